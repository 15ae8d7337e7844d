// Saving the panel's settings and the states that follow from them.
#include <fmt/format.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/config_var_list.h"
#include "common/log.h"
#include "common/quest_catalogue.h"
#include "common/settings_file.h"
#include "common/skills.h"
#include "panel/choice_tables.h"
#include "panel/gui.h"
#include "panel/skill_list.h"
#include "panel/stored_settings.h"

namespace tarnell::panel {
using namespace tarnell::common;

// Drops the result, for callers that have no further step to cancel; btn_command() calls
// try_save() directly because it does.
void ConfigPanelApp::save_config() { try_save(); }

// Normalises some variables, gathers the values into a copy, and only then replaces config_ and
// writes the file. True means the values were accepted, not that the write succeeded. The
// normalised variables stay changed even when false is returned.
bool ConfigPanelApp::try_save() {
  vars_["karma_adjust_var"].Set(standardize_karma_input(vars_.Text("karma_adjust_var")));
  std::string emu_path = vars_.Text("emu_path_var");
  // Each HD-Adb.exe in the path becomes HD-Player.exe, so a path ending in \HD-Adb.exe then ends
  // in \HD-Player.exe. The search can resume at the same position because the new name doesn't
  // contain the old one.
  for (std::size_t at = emu_path.find("HD-Adb.exe"); at != std::string::npos;
       at = emu_path.find("HD-Adb.exe", at))
    emu_path.replace(at, std::string("HD-Adb.exe").size(), "HD-Player.exe");
  vars_["emu_path_var"].Set(emu_path);
  vars_["farm_target_var"].Set(
      QuestCodeOf(DUNGEON_TARGETS(), vars_.Text("farm_target_text_var")).value_or(""));

  // Gathered first, so an unreadable value leaves the file and the map as they were.
  nlohmann::ordered_json gathered = config_.is_object() ? config_ : nlohmann::ordered_json::object();
  for (const ConfigVar& row : CONFIG_VAR_LIST()) {
    if (row.kind == ConfigKind::TextList) continue;
    const nlohmann::ordered_json& value = vars_[row.var_name].Get();
    const std::optional<nlohmann::ordered_json> stored = StoredValueOf(value, row);
    if (!stored) {
      LOG_ERROR(fmt::format("保存配置时发生错误: {}的值\"{}\"不是整数, 配置未保存。", row.key,
                            vars_.Text(row.var_name)));
      return false;
    }
    // The copy starts from config_, so stored keys that have no row in the list are kept.
    gathered[row.key] = *stored;
  }
  // During a run the file holds the run's own karma count; the panel's dates
  // from the start and would undo the run's steps.
  if (quest_active_) {
    // If the file has no count, the panel's value gathered above stays in place.
    const nlohmann::ordered_json on_disk = LoadConfigFromFile();
    if (on_disk.is_object() && on_disk.contains("_KARMAADJUST"))
      gathered["_KARMAADJUST"] = on_disk["_KARMAADJUST"];
  }
  // With automatic combat on, an empty list is stored; the marker held in the working list doesn't
  // go into the file.
  gathered["_SPELLSKILLCONFIG"] = vars_.Bool("system_auto_combat_var")
                                      ? std::vector<std::string>{}
                                      : InAllSkillsOrder(spell_skill_config_internal_);
  // The flag is cleared only after the old file has been moved aside, so a failed attempt is
  // repeated at the next save and the unreadable file isn't overwritten.
  if (keep_unreadable_config_) {
    if (!KeepUnreadableConfig()) return false;
    keep_unreadable_config_ = false;
  }
  config_ = std::move(gathered);
  // A failed write is logged there; the caller carries on, as after any save.
  SaveConfigToFile(config_);
  return true;
}

void ConfigPanelApp::update_active_rest_state() {
  const bool resting = vars_.Bool("active_rest_var");
  rest_intervel_entry_->setEnabled(resting);
  button_save_rest_intervel_->setEnabled(resting);
}

void ConfigPanelApp::update_change_aoe_once_check() {
  if (vars_.Bool("aoe_once_var")) {
    auto_after_aoe_check_->setEnabled(true);
    return;
  }
  // This option depends on the single AOE option, so it is cleared and not just greyed out;
  // otherwise a save would keep a tick the user can't change. Saving is left to the caller.
  vars_["auto_after_aoe_var"].Set(false);
  auto_after_aoe_check_->setEnabled(false);
}

void ConfigPanelApp::update_system_auto_combat() {
  const bool automatic = vars_.Bool("system_auto_combat_var");
  if (automatic) {
    // The marker replaces the list, but the boxes keep their ticks in the variables, which is what
    // the list is rebuilt from when automatic combat is switched off.
    spell_skill_config_internal_ = {kSystemAutoMarker};
  } else if (spell_skill_config_internal_ == SkillNames{kSystemAutoMarker}) {
    // Reached only when the marker was in the list. At start-up with automatic combat off, the
    // loaded list is therefore kept as it is, including skills that don't complete any row.
    spell_skill_config_internal_.clear();
    for (const SpellSkillRow& row : SPELLSEKILL_TABLE) {
      if (vars_.Bool(row.button_name + "_var"))
        spell_skill_config_internal_.insert(spell_skill_config_internal_.end(), row.skills.begin(),
                                            row.skills.end());
    }
  }
  for (QCheckBox* box : skill_checks_) box->setEnabled(!automatic);
  aoe_once_check_->setEnabled(!automatic);
  if (automatic) {
    auto_after_aoe_check_->setEnabled(false);
  } else {
    update_change_aoe_once_check();
  }
  save_config();
}

void ConfigPanelApp::update_spell_config(const std::vector<std::string>& skills,
                                         const std::string& button_name, const std::string& label) {
  if (vars_.Bool("system_auto_combat_var")) return;
  const bool ticked = vars_.Bool(button_name + "_var");
  SkillNames& working = spell_skill_config_internal_;
  // The first row of the table acts as a master switch: its tick replaces the whole list with its
  // skills, or empties it, and is copied to the other boxes. Those are set through their
  // variables, which emits no clicked signal, so this method isn't entered again for each box.
  if (button_name == SPELLSEKILL_TABLE.front().button_name) {
    working = ticked ? skills : SkillNames{};
    for (const SpellSkillRow& row : SPELLSEKILL_TABLE) {
      if (row.button_name != button_name) vars_[row.button_name + "_var"].Set(ticked);
    }
    LOG_INFO(ticked ? "已启用所有技能: " + FormatSkillList(working) : std::string("已取消所有技能。"));
  } else if (ticked) {
    // Adds only what isn't there yet: a list of A and a row of A and B give A, B.
    AppendMissing(working, skills);
    LOG_INFO("已启用" + label + "技能. 当前技能: " + FormatSkillList(working));
  } else {
    RemoveAll(working, skills);
    LOG_INFO("已禁用" + label + "技能. 当前技能: " + FormatSkillList(working));
  }
  RemoveRepeats(working);
  save_config();
}

void ConfigPanelApp::handle_open_chest_selection() {
  vars_["who_will_open_it_var"].Set(who_will_open_combobox_->currentData().toInt());
  save_config();
}

void ConfigPanelApp::handle_karma_adjust_selection() {
  const KarmaChoice& picked = karma_adjust_mapping.at(karma_adjust_combobox_->currentData().toInt());
  const std::optional<std::string> count = KarmaAfterPick(vars_.Text("karma_adjust_var"), picked);
  // No count means the pick changes nothing, so the pending count stays and nothing is saved.
  if (!count) return;
  vars_["karma_adjust_var"].Set(*count);
  save_config();
}

void ConfigPanelApp::checkcommand() {
  update_active_rest_state();
  save_config();
}

void ConfigPanelApp::aoe_once_command() {
  if (vars_.Bool("aoe_once_var")) {
    // The single AOE option needs AOE skills in the list, so both AOE boxes are ticked with it.
    // click() is used because it runs update_spell_config(), which setChecked() would not. Both
    // names must match button_name entries in SPELLSEKILL_TABLE.
    for (const char* name : {"btn_enable_full_aoe", "btn_enable_secret_aoe"}) {
      auto* box = findChild<QCheckBox*>(name);
      // click() on a disabled box does nothing, as a user's click would.
      if (!box->isChecked()) box->click();
    }
  }
  update_change_aoe_once_check();
  // Each click above has already saved, but this save also covers the option itself and the
  // dependent box changed just before.
  save_config();
}

}  // namespace tarnell::panel
