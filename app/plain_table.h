#pragma once
// A table of text for the console: columns padded to their widest cell,
// Chinese characters counting two columns as a console shows them.
#include <string>
#include <vector>

namespace tarnell::app {

using TableRow = std::vector<std::string>;

enum class Align { Left, Right };

// Columns two spaces apart, each aligned as `aligns` says (left where it
// says nothing); no trailing spaces.
std::string PlainTable(const TableRow& head, const std::vector<TableRow>& rows,
                       const std::vector<Align>& aligns);

// The columns a UTF-8 text takes on a console.
int ConsoleWidth(const std::string& text);

}  // namespace tarnell::app
