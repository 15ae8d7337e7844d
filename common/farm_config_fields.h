#pragma once
// By-name access to the 46 fields of FarmConfig under their settings names
// ("_FARMTARGET", "_MAXRETRYLIMIT", "LAST_VERSION"...), through one table.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/farm_config.h"

namespace tarnell::common {

// A field name the record (or a quest) does not have.
struct AttributeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table: calls visit(name, member) for each field in order, the options
// (CONFIG_VAR_LIST order) then the run state. Config is FarmConfig or
// const FarmConfig.
template <class Config, class Visit>
void ForEachField(Config& config, Visit&& visit) {
  auto& o = config.options;
  visit("_FARMTARGET_TEXT", o.farmtarget_text);
  visit("_FARMTARGET", o.farmtarget);
  visit("_SMARTDISARMCHEST", o.smartdisarmchest);
  visit("_WHOWILLOPENIT", o.whowillopenit);
  visit("_SKIPCOMBATRECOVER", o.skipcombatrecover);
  visit("_SKIPCHESTRECOVER", o.skipchestrecover);
  visit("_SYSTEMAUTOCOMBAT", o.systemautocombat);
  visit("_AOE_ONCE", o.aoe_once);
  visit("_AUTO_AFTER_AOE", o.auto_after_aoe);
  visit("_ACTIVE_REST", o.active_rest);
  visit("_RESTINTERVEL", o.restintervel);
  visit("_KARMAADJUST", o.karmaadjust);
  visit("_EMUPATH", o.emupath);
  visit("_ADBPORT", o.adbport);
  visit("LAST_VERSION", o.last_version);
  visit("LATEST_VERSION", o.latest_version);
  visit("_SPELLSKILLCONFIG", o.spellskillconfig);
  visit("_STOPAFTERLAPS", o.stopafterlaps);
  visit("_STOPAFTERHOURS", o.stopafterhours);
  visit("_STOPATTIME", o.stopattime);
  visit("_AFTERRUNACTION", o.afterrunaction);
  visit("_WEBHOOKURL", o.webhookurl);
  visit("_WEBHOOKBODY", o.webhookbody);
  visit("_NOTIFYEVERYLAPS", o.notifyeverylaps);
  auto& r = config.run;
  visit("_LAPTIME", r.laptime);
  visit("_TOTALTIME", r.totaltime);
  visit("_COUNTERDUNG", r.counterdung);
  visit("_COUNTERCOMBAT", r.countercombat);
  visit("_COUNTERCHEST", r.counterchest);
  visit("_TIME_COMBAT", r.time_combat);
  visit("_TIME_COMBAT_TOTAL", r.time_combat_total);
  visit("_TIME_CHEST", r.time_chest);
  visit("_TIME_CHEST_TOTAL", r.time_chest_total);
  visit("_FORCESTOPING", r.forcestoping);
  visit("_FINISHINGCALLBACK", r.finishingcallback);
  visit("_MSGQUEUE", r.msgqueue);
  visit("_MEET_CHEST_OR_COMBAT", r.meet_chest_or_combat);
  visit("_ENOUGH_AOE", r.enough_aoe);
  visit("_COMBATSPD", r.combatspd);
  visit("_SUICIDE", r.suicide);
  visit("_MAXRETRYLIMIT", r.maxretrylimit);
  visit("_ACTIVESPELLSEQUENCE", r.activespellsequence);
  visit("_SHOULDAPPLYSPELLSEQUENCE", r.shouldapplyspellsequence);
  visit("_ADBDEVICE", r.adbdevice);
  visit("_RUNSTART", r.runstart);
  visit("_LAPSDONE", r.lapsdone);
}

// Stop event, callback, queue and device handle: references, not values.
template <class T>
struct IsRunLink : std::false_type {};
template <class T>
struct IsRunLink<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsRunLink<std::function<T>> : std::true_type {};

[[noreturn]] void ThrowNoSuchField(std::string_view name);
[[noreturn]] void ThrowNoJsonValue(std::string_view name);

// Calls visit(name, member) for the field called `name`. Throws AttributeError
// "FarmConfig对象没有属性'{name}'" for an unknown name, std::invalid_argument
// for a run link (IsRunLink), which has no JSON value.
template <class Config, class Visit>
void VisitValueField(Config& config, std::string_view name, Visit&& visit) {
  bool found = false;
  ForEachField(config, [&](std::string_view field, auto& member) {
    if (found || field != name) return;
    found = true;
    if constexpr (IsRunLink<std::remove_cvref_t<decltype(member)>>::value)
      ThrowNoJsonValue(field);
    else
      visit(field, member);
  });
  if (!found) ThrowNoSuchField(name);
}

bool HasField(const FarmConfig& config, const std::string& name);
// As VisitValueField; a value of the wrong JSON kind throws
// std::invalid_argument naming the field, and leaves the record unchanged.
void SetField(FarmConfig& config, const std::string& name, const nlohmann::ordered_json& value);

}  // namespace tarnell::common
