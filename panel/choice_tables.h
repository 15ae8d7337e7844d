#pragma once
// The fixed mappings behind the opener and karma combo boxes.
#include <array>
#include <optional>
#include <string>

namespace tarnell::panel {

// Opener number (the index) to its text.
inline const std::array<std::string, 7> open_chest_mapping = {"随机", "左上", "中上", "右上",
                                                              "左下", "中下", "右下"};

struct KarmaChoice {
  std::string text;
  std::string count_text;
  int count;
};

// In combo box order.
inline const std::array<KarmaChoice, 3> karma_adjust_mapping = {{
    {"维持现状", "+0", 0},
    {"恶→中立,中立→善", "+17", 17},
    {"善→中立,中立→恶", "-17", -17},
}};

// A count text is an optional sign and decimal digits; absent otherwise.
std::optional<int> ParseKarmaCount(const std::string& text);
// Digits without a sign get "+" in front; anything else is kept.
std::string standardize_karma_input(const std::string& text);
// The index into karma_adjust_mapping that shows this count: by its sign.
std::size_t KarmaChoiceForCount(int count);
// The new count text after picking `choice` while `pending` is stored; absent
// when the pick changes nothing (no count pending and none wanted, or a count in
// the same direction already pending). An unreadable pending text counts as 0.
std::optional<std::string> KarmaAfterPick(const std::string& pending, const KarmaChoice& choice);

}  // namespace tarnell::panel
