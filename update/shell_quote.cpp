/*
 * Escapes text for a POSIX shell, but refuses what a batch file cannot quote.
 */
#include "update/shell_quote.h"

#include <algorithm>

namespace tarnell::update {

std::string QuoteForPosixShell(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::optional<std::string> QuoteForBatch(const std::string& text) {
  const bool unquotable = std::any_of(text.begin(), text.end(), [](char c) {
    // Without the cast, a signed char would make UTF-8 bytes above 0x7f negative and refuse them.
    return c == '%' || c == '"' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f;
  });
  if (unquotable) return std::nullopt;
  return "\"" + text + "\"";
}

}  // namespace tarnell::update
