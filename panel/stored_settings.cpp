/*
 * Converts settings between the JSON of the file and the values held by the panel. On the way in,
 * a stored value must pass a kind check and then a display check, or the default replaces it, and
 * Text rows become strings. On the way out, whole numbers typed as text are parsed back into
 * integers.
 */
#include "panel/stored_settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/log.h"
#include "panel/choice_tables.h"

namespace tarnell::panel {
using namespace tarnell::common;

namespace {

using nlohmann::ordered_json;

bool IsTextList(const ordered_json& value) {
  // An empty array passes, as there is no item to fail the test.
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const ordered_json& item) { return item.is_string(); });
}

bool FitsKind(const ordered_json& value, const ConfigVar& row) {
  switch (row.kind) {
    case ConfigKind::YesNo:
      return value.is_boolean();
    case ConfigKind::WholeNumber:
      return value.is_number_integer();
    case ConfigKind::TextList:
      return IsTextList(value);
    case ConfigKind::Text:
      // Null or an integer is accepted only where the row's default has that same type; a row
      // whose default is a string takes strings alone.
      return value.is_string() || (value.is_null() && row.default_value.is_null()) ||
             (value.is_number_integer() && row.default_value.is_number_integer());
  }
  return false;
}

// The combo boxes show only these; anything else would be written back unseen.
bool Showable(const ordered_json& value, const ConfigVar& row) {
  if (row.key == "_WHOWILLOPENIT") {
    const auto number = value.get<long long>();
    // The number is used as an index, so a table of 6 entries would allow 0 to 5.
    return number >= 0 && number < static_cast<long long>(open_chest_mapping.size());
  }
  if (row.key == "_KARMAADJUST") return ParseKarmaCount(value.get<std::string>()).has_value();
  return true;
}

// Text variables hold text: the port's number shows as its digits, an
// absent version as the empty text.
ordered_json AsPanelText(const ordered_json& value) {
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_null()) return "";
  return value;
}

ordered_json StoredOrDefault(const ordered_json& config, const ConfigVar& row) {
  // A missing key is normal and gives the default silently; only a stored value that gets rejected
  // is logged.
  if (!config.is_object() || !config.contains(row.key)) return row.default_value;
  const ordered_json& stored = config.at(row.key);
  // The kind check must come first, because Showable reads the value with typed gets that throw on
  // another type.
  if (FitsKind(stored, row) && Showable(stored, row)) return stored;
  LOG_INFO(fmt::format("警告: 配置项{}的值{}无法显示, 已改用默认值{}。", row.key, stored.dump(),
                       row.default_value.dump()));
  return row.default_value;
}

}  // namespace

ordered_json PanelValueOf(const ordered_json& config, const ConfigVar& row) {
  const ordered_json value = StoredOrDefault(config, row);
  // Defaults take this path too, so an integer default also reaches the panel as text.
  return row.kind == ConfigKind::Text ? AsPanelText(value) : value;
}

std::optional<ordered_json> StoredValueOf(const ordered_json& value, const ConfigVar& row) {
  if (row.kind != ConfigKind::WholeNumber || value.is_number_integer()) return value;
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Parsing stops at the first character that does not fit, so the end check is what rejects
  // "12a". "-3" parses but is refused as negative, a number too large for long long sets the
  // error, and "007" gives 7.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0)
    return std::nullopt;
  return number;
}

}  // namespace tarnell::panel
