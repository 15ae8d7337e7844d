#pragma once
// Names written into the restart scripts so that their shells read them as
// they are: a name never runs as a command or splits into words.
#include <optional>
#include <string>

namespace tarnell::update {

// One word for a POSIX shell: in single quotes, each ' written as '\''.
std::string QuoteForPosixShell(const std::string& text);

// One word in double quotes for a batch file run by cmd.exe; absent when the
// text holds what no quoting keeps literal there: '%' (expanded even inside
// quotes), '"' or a control character. '!' stays literal: the scripts do not
// enable delayed expansion.
std::optional<std::string> QuoteForBatch(const std::string& text);

}  // namespace tarnell::update
