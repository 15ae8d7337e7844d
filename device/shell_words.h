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

// Patterns for pkill -f and pgrep -f, which match an extended regular
// expression anywhere in a process's whole command line (its words joined by
// spaces). Both are anchored to the command's program, so a program that
// merely has the name among its arguments is never matched, and the name's
// characters stand for themselves.
// The program is `name` itself or a path ending in "/" `name` (a path with
// a space in a folder name is not matched: the command line cannot tell it
// from a later argument).
std::string ProgramNamePattern(const std::string& name);
// The program is exactly `path`.
std::string ProgramPathPattern(const std::string& path);

// The port's decimal text: a whole number 1-65535 given as a JSON number or as
// text of decimal digits; absent for anything else.
std::optional<std::string> AdbPortText(const nlohmann::ordered_json& port);

}  // namespace tarnell::device
