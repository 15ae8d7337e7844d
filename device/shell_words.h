#pragma once
// Making settings text safe to place in a shell command line: it must stay one
// word and can never add a command of its own.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarnell::device {

// Inside double quotes with \ " $ ` escaped, so sh expands nothing.
std::string QuotePosix(const std::string& word);
// Inside double quotes; absent for text cmd.exe would still expand or end
// early there (" and %) and for control characters, none of which a Windows
// path can hold anyway.
std::optional<std::string> QuoteWindows(const std::string& word);
std::optional<std::string> QuoteForShell(const std::string& word);

// The port's decimal text: a whole number 1-65535 given as a JSON number or as
// text of decimal digits; absent for anything else.
std::optional<std::string> AdbPortText(const nlohmann::ordered_json& port);

}  // namespace tarnell::device
