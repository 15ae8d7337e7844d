#pragma once
// A table of text for the console: columns padded to their widest cell,
// Chinese characters counting two columns as a console shows them.
#include <string>
#include <vector>

namespace tarnell::app {

using TableRow = std::vector<std::string>;

// Columns two spaces apart; the first column left-aligned, the others right;
// no trailing spaces.
std::string PlainTable(const TableRow& head, const std::vector<TableRow>& rows);

// The columns a UTF-8 text takes on a console.
int ConsoleWidth(const std::string& text);

}  // namespace tarnell::app
