/*
 * Lays out text cells in columns by the width a console gives them, not by their byte count.
 * PlainTable measures the head and every row before it builds a line, because the padding of each
 * cell depends on the widest cell in its column.
 */
#include "app/plain_table.h"

#include <algorithm>

namespace tarnell::app {

namespace {

// East Asian wide and full-width code points (CJK, kana, hangul, full-width forms).
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

std::string Padding(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

}  // namespace

int ConsoleWidth(const std::string& text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte, and each following byte adds six more. For
    // "中" (E4 B8 AD) the length is 3 and the mask 0x0F, giving 4, then 0x138, then 0x4E2D, which
    // is wide and counts 2.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    width += IsWide(c) ? 2 : 1;
    i += length;
  }
  return width;
}

std::string PlainTable(const TableRow& head, const std::vector<TableRow>& rows,
                       const std::vector<Align>& aligns) {
  std::vector<int> widths(head.size(), 0);
  const auto measure = [&](const TableRow& row) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], ConsoleWidth(row[i]));
  };
  measure(head);
  for (const TableRow& row : rows) measure(row);
  const auto line = [&](const TableRow& row) {
    std::string text;
    // The head sets the number of columns: cells beyond it are dropped, and a shorter row simply
    // ends early.
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      const std::string pad = Padding(widths[i] - ConsoleWidth(row[i]));
      if (i > 0) text += "  ";
      text += i < aligns.size() && aligns[i] == Align::Right ? pad + row[i] : row[i] + pad;
    }
    while (text.ends_with(' ')) text.pop_back();
    return text + "\n";
  };
  std::string table = line(head);
  for (const TableRow& row : rows) table += line(row);
  return table;
}

}  // namespace tarnell::app
