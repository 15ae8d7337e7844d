/*
 * Builds the table that ties each panel variable to its settings key, value kind and default.
 * MakeConfigVarList makes it from a given quest list, and CONFIG_VAR_LIST keeps one copy for the
 * process, made from DUNGEON_TARGETS.
 */
#include "common/config_var_list.h"

#include "common/farm_config.h"

namespace tarnell::common {

// Keys must match the names in ForEachField, and a default must be JSON that SetField takes for
// its key: null suits LATEST_VERSION because that member is optional, and the number 5555 suits
// _ADBPORT because that member holds raw JSON. A trailing true sets optional_in_file.
std::vector<ConfigVar> MakeConfigVarList(const QuestReflection& dungeon_targets) {
  using K = ConfigKind;
  const std::string first_quest = dungeon_targets.empty() ? "" : dungeon_targets.front().first;
  return {
      {"farm_target_text_var", K::Text, "_FARMTARGET_TEXT", first_quest},
      {"farm_target_var", K::Text, "_FARMTARGET", ""},
      {"randomly_open_chest_var", K::YesNo, "_SMARTDISARMCHEST", false},
      {"who_will_open_it_var", K::WholeNumber, "_WHOWILLOPENIT", 0},
      {"skip_recover_var", K::YesNo, "_SKIPCOMBATRECOVER", false},
      {"skip_chest_recover_var", K::YesNo, "_SKIPCHESTRECOVER", false},
      {"system_auto_combat_var", K::YesNo, "_SYSTEMAUTOCOMBAT", false},
      {"aoe_once_var", K::YesNo, "_AOE_ONCE", false},
      {"auto_after_aoe_var", K::YesNo, "_AUTO_AFTER_AOE", false},
      {"active_rest_var", K::YesNo, "_ACTIVE_REST", true},
      {"rest_intervel_var", K::WholeNumber, "_RESTINTERVEL", 0},
      {"karma_adjust_var", K::Text, "_KARMAADJUST", "+0"},
      {"emu_path_var", K::Text, "_EMUPATH", ""},
      {"adb_port_var", K::Text, "_ADBPORT", 5555},
      {"last_version", K::Text, "LAST_VERSION", ""},
      {"latest_version", K::Text, "LATEST_VERSION", nullptr},
      {"_spell_skill_config_internal", K::TextList, "_SPELLSKILLCONFIG", nlohmann::ordered_json::array()},
      {"stop_after_laps_var", K::WholeNumber, "_STOPAFTERLAPS", 0, true},
      {"stop_after_hours_var", K::WholeNumber, "_STOPAFTERHOURS", 0, true},
      {"stop_at_time_var", K::Text, "_STOPATTIME", "", true},
      {"after_run_action_var", K::WholeNumber, "_AFTERRUNACTION", 0, true},
      {"webhook_url_var", K::Text, "_WEBHOOKURL", "", true},
      {"webhook_body_var", K::Text, "_WEBHOOKBODY", kPlainWebhookBody, true},
      {"notify_every_laps_var", K::WholeNumber, "_NOTIFYEVERYLAPS", 0, true},
  };
}

const std::vector<ConfigVar>& CONFIG_VAR_LIST() {
  // Initialised once even when threads race for it; if the build throws, nothing is kept and the
  // next call tries again.
  static const std::vector<ConfigVar> table = MakeConfigVarList(DUNGEON_TARGETS());
  return table;
}

}  // namespace tarnell::common
