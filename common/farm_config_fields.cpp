#include "common/farm_config_fields.h"

#include <fmt/format.h>

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;

[[noreturn]] void WrongKind(std::string_view name, std::string_view kind, const Json& value) {
  throw std::invalid_argument(fmt::format("FarmConfig字段'{}'需要{}, 得到: {}", name, kind, value.dump()));
}

// How a member's C++ type meets a JSON value.
template <class T>
struct Codec;

template <>
struct Codec<std::string> {
  static Json Get(const std::string& v) { return v; }
  static std::string Set(std::string_view name, const Json& j) {
    if (!j.is_string()) WrongKind(name, "文本", j);
    return j.get<std::string>();
  }
};

template <>
struct Codec<bool> {
  static Json Get(bool v) { return v; }
  static bool Set(std::string_view name, const Json& j) {
    if (!j.is_boolean()) WrongKind(name, "true/false", j);
    return j.get<bool>();
  }
};

template <>
struct Codec<int> {
  static Json Get(int v) { return v; }
  static int Set(std::string_view name, const Json& j) {
    // A count beyond the signed range reads as negative; it is out of range too.
    if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<unsigned long long>() > INT_MAX) ||
        j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX)
      WrongKind(name, "整数", j);
    return j.get<int>();
  }
};

template <>
struct Codec<double> {
  static Json Get(double v) { return v; }
  static double Set(std::string_view name, const Json& j) {
    if (!j.is_number()) WrongKind(name, "数值", j);
    return j.get<double>();
  }
};

template <>
struct Codec<Json> {
  static Json Get(const Json& v) { return v; }
  static Json Set(std::string_view, const Json& j) { return j; }
};

template <>
struct Codec<std::optional<std::string>> {
  static Json Get(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }
  static std::optional<std::string> Set(std::string_view name, const Json& j) {
    if (j.is_null()) return std::nullopt;
    return Codec<std::string>::Set(name, j);
  }
};

template <>
struct Codec<std::optional<Json>> {
  static Json Get(const std::optional<Json>& v) { return v.value_or(Json()); }
  static std::optional<Json> Set(std::string_view, const Json& j) {
    if (j.is_null()) return std::nullopt;
    return j;
  }
};

template <>
struct Codec<std::vector<std::string>> {
  static Json Get(const std::vector<std::string>& v) { return v; }
  static std::vector<std::string> Set(std::string_view name, const Json& j) {
    if (!j.is_array()) WrongKind(name, "文本列表", j);
    for (const Json& item : j)
      if (!item.is_string()) WrongKind(name, "文本列表", j);
    return j.get<std::vector<std::string>>();
  }
};

// Stop event, callback, queue and device handle: references, not values.
template <class T>
struct IsReference : std::false_type {};
template <class T>
struct IsReference<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsReference<std::function<T>> : std::true_type {};

[[noreturn]] void NoValue(std::string_view name) {
  throw std::invalid_argument(fmt::format("FarmConfig字段'{}'是运行时引用, 没有JSON值", name));
}

struct FieldRow {
  std::string_view name;
  std::function<Json(const FarmConfig&, std::string_view)> get;
  std::function<void(FarmConfig&, std::string_view, const Json&)> set;
};

template <auto Member>
FieldRow Field(std::string_view name) {
  using T = std::remove_cvref_t<decltype(std::declval<FarmConfig>().*Member)>;
  if constexpr (IsReference<T>::value) {
    return {name, [](const FarmConfig&, std::string_view n) -> Json { NoValue(n); },
            [](FarmConfig&, std::string_view n, const Json&) { NoValue(n); }};
  } else {
    return {name, [](const FarmConfig& c, std::string_view) { return Codec<T>::Get(c.*Member); },
            [](FarmConfig& c, std::string_view n, const Json& j) { c.*Member = Codec<T>::Set(n, j); }};
  }
}

const std::array<FieldRow, 46>& Table() {
  static const std::array<FieldRow, 46> table = {
      Field<&FarmConfig::farmtarget_text>("_FARMTARGET_TEXT"),
      Field<&FarmConfig::farmtarget>("_FARMTARGET"),
      Field<&FarmConfig::smartdisarmchest>("_SMARTDISARMCHEST"),
      Field<&FarmConfig::whowillopenit>("_WHOWILLOPENIT"),
      Field<&FarmConfig::skipcombatrecover>("_SKIPCOMBATRECOVER"),
      Field<&FarmConfig::skipchestrecover>("_SKIPCHESTRECOVER"),
      Field<&FarmConfig::systemautocombat>("_SYSTEMAUTOCOMBAT"),
      Field<&FarmConfig::aoe_once>("_AOE_ONCE"),
      Field<&FarmConfig::auto_after_aoe>("_AUTO_AFTER_AOE"),
      Field<&FarmConfig::active_rest>("_ACTIVE_REST"),
      Field<&FarmConfig::restintervel>("_RESTINTERVEL"),
      Field<&FarmConfig::karmaadjust>("_KARMAADJUST"),
      Field<&FarmConfig::emupath>("_EMUPATH"),
      Field<&FarmConfig::adbport>("_ADBPORT"),
      Field<&FarmConfig::last_version>("LAST_VERSION"),
      Field<&FarmConfig::latest_version>("LATEST_VERSION"),
      Field<&FarmConfig::spellskillconfig>("_SPELLSKILLCONFIG"),
      Field<&FarmConfig::stopafterlaps>("_STOPAFTERLAPS"),
      Field<&FarmConfig::stopafterhours>("_STOPAFTERHOURS"),
      Field<&FarmConfig::stopattime>("_STOPATTIME"),
      Field<&FarmConfig::afterrunaction>("_AFTERRUNACTION"),
      Field<&FarmConfig::webhookurl>("_WEBHOOKURL"),
      Field<&FarmConfig::webhookbody>("_WEBHOOKBODY"),
      Field<&FarmConfig::notifyeverylaps>("_NOTIFYEVERYLAPS"),
      Field<&FarmConfig::laptime>("_LAPTIME"),
      Field<&FarmConfig::totaltime>("_TOTALTIME"),
      Field<&FarmConfig::counterdung>("_COUNTERDUNG"),
      Field<&FarmConfig::countercombat>("_COUNTERCOMBAT"),
      Field<&FarmConfig::counterchest>("_COUNTERCHEST"),
      Field<&FarmConfig::time_combat>("_TIME_COMBAT"),
      Field<&FarmConfig::time_combat_total>("_TIME_COMBAT_TOTAL"),
      Field<&FarmConfig::time_chest>("_TIME_CHEST"),
      Field<&FarmConfig::time_chest_total>("_TIME_CHEST_TOTAL"),
      Field<&FarmConfig::forcestoping>("_FORCESTOPING"),
      Field<&FarmConfig::finishingcallback>("_FINISHINGCALLBACK"),
      Field<&FarmConfig::msgqueue>("_MSGQUEUE"),
      Field<&FarmConfig::meet_chest_or_combat>("_MEET_CHEST_OR_COMBAT"),
      Field<&FarmConfig::enough_aoe>("_ENOUGH_AOE"),
      Field<&FarmConfig::combatspd>("_COMBATSPD"),
      Field<&FarmConfig::suicide>("_SUICIDE"),
      Field<&FarmConfig::maxretrylimit>("_MAXRETRYLIMIT"),
      Field<&FarmConfig::activespellsequence>("_ACTIVESPELLSEQUENCE"),
      Field<&FarmConfig::shouldapplyspellsequence>("_SHOULDAPPLYSPELLSEQUENCE"),
      Field<&FarmConfig::adbdevice>("_ADBDEVICE"),
      Field<&FarmConfig::runstart>("_RUNSTART"),
      Field<&FarmConfig::lapsdone>("_LAPSDONE"),
  };
  return table;
}

const FieldRow* Find(std::string_view name) {
  for (const FieldRow& row : Table())
    if (row.name == name) return &row;
  return nullptr;
}

const FieldRow& Require(const std::string& name) {
  const FieldRow* row = Find(name);
  if (!row) throw AttributeError(fmt::format("FarmConfig对象没有属性'{}'", name));
  return *row;
}
}  // namespace

bool HasField(const FarmConfig&, const std::string& name) { return Find(name) != nullptr; }

nlohmann::ordered_json GetField(const FarmConfig& config, const std::string& name) {
  const FieldRow& row = Require(name);
  return row.get(config, row.name);
}

void SetField(FarmConfig& config, const std::string& name, const nlohmann::ordered_json& value) {
  const FieldRow& row = Require(name);
  row.set(config, row.name, value);
}

std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  for (const FieldRow& row : Table()) names.emplace_back(row.name);
  return names;
}

}  // namespace tarnell::common
