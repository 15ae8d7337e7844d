/*
 * Converts between karma count texts, their numbers and the three combo box choices, and decides
 * whether a pick replaces the pending count.
 */
#include "panel/choice_tables.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnell::panel {

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::optional<int> ParseKarmaCount(const std::string& text) {
  const bool has_sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  const std::string digits = has_sign ? text.substr(1) : text;
  if (!AllDigits(digits)) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for int, such as 99999999999, is refused here rather than cut short.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return text[0] == '-' ? -value : value;
}

std::string standardize_karma_input(const std::string& text) { return AllDigits(text) ? "+" + text : text; }

std::size_t KarmaChoiceForCount(int count) { return count == 0 ? 0 : (count > 0 ? 1 : 2); }

std::optional<std::string> KarmaAfterPick(const std::string& pending, const KarmaChoice& choice) {
  const long long pending_count = ParseKarmaCount(pending).value_or(0);
  if (pending_count == 0 && choice.count == 0) return std::nullopt;
  // A positive product means both counts have the same sign: with +5 pending, picking +17 gives 85
  // and keeps +5, while -5 gives -85 and is replaced by "+17". The long long operand keeps the
  // product from overflowing.
  if (pending_count * choice.count > 0) return std::nullopt;
  return choice.count_text;
}

}  // namespace tarnell::panel
