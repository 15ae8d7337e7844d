/*
 * Sets and looks up FarmConfig fields by settings name. SetField finds the member through
 * VisitValueField, and the member's C++ type then picks the Decode overload that checks the JSON
 * kind and assigns. Each overload checks before it assigns, which is what leaves the record
 * unchanged when a value is refused.
 */
#include "common/farm_config_fields.h"

#include <fmt/format.h>

#include <climits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;

[[noreturn]] void WrongKind(std::string_view name, std::string_view kind, const Json& value) {
  throw std::invalid_argument(fmt::format("FarmConfig字段'{}'需要{}, 得到: {}", name, kind, value.dump()));
}

// A member's C++ value from a JSON value.
void Decode(std::string_view name, const Json& j, std::string& v) {
  if (!j.is_string()) WrongKind(name, "文本", j);
  v = j.get<std::string>();
}

void Decode(std::string_view name, const Json& j, bool& v) {
  if (!j.is_boolean()) WrongKind(name, "true/false", j);
  v = j.get<bool>();
}

// Whole numbers only: 2.0 is refused although it has no fraction, and so is 2147483648, one above
// INT_MAX.
void Decode(std::string_view name, const Json& j, int& v) {
  // A count beyond the signed range reads as negative; it is out of range too.
  if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<unsigned long long>() > INT_MAX) ||
      j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX)
    WrongKind(name, "整数", j);
  v = j.get<int>();
}

void Decode(std::string_view name, const Json& j, double& v) {
  if (!j.is_number()) WrongKind(name, "数值", j);
  v = j.get<double>();
}

void Decode(std::string_view, const Json& j, Json& v) { v = j; }

void Decode(std::string_view name, const Json& j, std::optional<std::string>& v) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  // Decoded into a local first, so a wrong kind throws while the old value is still in place.
  std::string text;
  Decode(name, j, text);
  v = std::move(text);
}

void Decode(std::string_view, const Json& j, std::optional<Json>& v) {
  if (j.is_null())
    v.reset();
  else
    v = j;
}

void Decode(std::string_view name, const Json& j, std::vector<std::string>& v) {
  if (!j.is_array()) WrongKind(name, "文本列表", j);
  // One item that is not text refuses the whole list; an empty array passes and clears it.
  for (const Json& item : j)
    if (!item.is_string()) WrongKind(name, "文本列表", j);
  v = j.get<std::vector<std::string>>();
}
}  // namespace

void ThrowNoSuchField(std::string_view name) {
  throw AttributeError(fmt::format("FarmConfig对象没有属性'{}'", name));
}

void ThrowNoJsonValue(std::string_view name) {
  throw std::invalid_argument(fmt::format("FarmConfig字段'{}'是运行时引用, 没有JSON值", name));
}

// Run links count as fields here: "_MSGQUEUE" gives true, yet SetField throws for it.
bool HasField(const FarmConfig& config, const std::string& name) {
  bool found = false;
  ForEachField(config, [&](std::string_view field, const auto&) { found = found || field == name; });
  return found;
}

void SetField(FarmConfig& config, const std::string& name, const nlohmann::ordered_json& value) {
  // A field of a new C++ type needs its own Decode overload above, unless IsRunLink covers it.
  VisitValueField(config, name, [&](std::string_view field, auto& member) { Decode(field, value, member); });
}

}  // namespace tarnell::common
