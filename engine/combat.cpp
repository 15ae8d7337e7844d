// One command phase of a battle: spell sequence, automatic battle, defend,
// the user's skill list, or the default action.
#include <random>
#include <string>

#include <fmt/format.h>

#include "common/log.h"
#include "common/skills.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

// Nothing on the battle screen names this point; two taps there serve as the
// default command whenever no skill is used.
constexpr Position kDefaultActionPoint{850, 1100};
const std::string kDefend = "spellskill/defend"_tpl;

// Printed the way the quest catalogue's author reads it: {'key': ['A', 'B']}.
std::string PrintJson(const nlohmann::ordered_json& value) {
  if (value.is_string()) return "'" + value.get<std::string>() + "'";
  if (value.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + PrintJson(value[i]);
    return out + "]";
  }
  if (value.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      out += (first ? "'" : ", '") + key + "': " + PrintJson(item);
      first = false;
    }
    return out + "}";
  }
  return value.dump();
}

void DefaultAction(FarmRun& run) {
  auto& device = run.device();
  device.Press(kDefaultActionPoint);
  device.Sleep(0.5);
  device.Press(kDefaultActionPoint);
  device.Sleep(3);
}

// True when the phase was spent on the sequence (a skill cast, or the
// fallback taps for a skill that is not on screen).
bool CastFromSpellSequence(FarmRun& run, const cv::Mat& screen) {
  auto& sequence = *run.setting().run.activespellsequence;
  LOG_INFO(fmt::format("当前施法序列:{}", PrintJson(sequence)));
  for (auto& [feature, skills] : sequence.items()) {
    if (!skills.is_array() || skills.empty()) continue;
    if (!CheckIf(screen, SkillTemplate(feature))) continue;
    const std::string skill = SkillTemplate(skills.front().get<std::string>());
    const auto position = CheckIf(screen, skill);
    if (!position) {
      LOG_ERROR("错误:施法序列包含不可用的技能");
      DefaultAction(run);
      return true;
    }
    LOG_INFO(fmt::format("使用技能{}, 施法序列特征: {}:{}", skill, feature, PrintJson(skills)));
    // The last entry stays in force for every later phase.
    if (skills.size() > 1) skills.erase(skills.begin());
    run.device().Press(position);
    if (skill != kDefend) run.doubleConfirmCastSpell();
    return true;
  }
  return false;
}

void CastFromSkillList(FarmRun& run, const cv::Mat& screen) {
  auto& setting = run.setting();
  for (const auto& name : setting.options.spellskillconfig) {
    if (setting.run.enough_aoe && IsAllEnemiesAoeSkill(name)) continue;
    const auto position = CheckIf(screen, SkillTemplate(name));
    if (!position) continue;
    run.device().Press(position);
    LOG_INFO(fmt::format("使用技能 {}", name));
    const bool confirmed = run.doubleConfirmCastSpell();
    if (confirmed && setting.options.aoe_once && IsAllEnemiesAoeSkill(name)) {
      setting.run.enough_aoe = true;
      LOG_INFO("已经释放了首次全体aoe.");
    }
    return;
  }
  run.device().Press(CheckIf(run.device().ScreenShot(), "combatClose"_tpl));
  DefaultAction(run);
}

// A point from x - 15 to x + 15 and from y + 150 to y + 180: the enemy row
// below the target prompt.
Position RandomTargetPoint(FarmRun& run, Position next) {
  std::uniform_int_distribution<int> offset(0, 30);
  const int a = offset(run.random());
  const int b = offset(run.random());
  return {next.x - 15 + a, next.y + 150 + b};
}

bool NotEnoughPoints(const cv::Mat& screen) {
  return CheckIf(screen, "notenoughsp"_tpl) || CheckIf(screen, "notenoughmp"_tpl);
}

// Closes the shortage notice and picks the skill's level-1 variant instead.
void FallBackToLevelOne(FarmRun& run, const cv::Mat& notice) {
  auto& device = run.device();
  device.Press(CheckIf(notice, "notenough_close"_tpl));
  device.Press(CheckIf(device.ScreenShot(), "spellskill/lv1"_tpl));
}

}  // namespace

void FarmRun::StateCombat() {
  auto& s = setting();
  auto& dev = device();
  if (s.run.time_combat == 0) s.run.time_combat = clock().Now();
  const cv::Mat screen = dev.ScreenShot();

  if (!s.run.combatspd && dev.Press(CheckIf(screen, "combatSpd"_tpl))) {
    s.run.combatspd = true;
    dev.Sleep(1);
  }
  if (s.run.activespellsequence && CastFromSpellSequence(*this, screen)) return;

  if (s.options.systemautocombat || (s.run.enough_aoe && s.options.auto_after_aoe)) {
    dev.Press(CheckIf(WrapImage(screen, 0, 0.5, 0.7), "combatAuto"_tpl));
    dev.Sleep(5);
    return;
  }
  if (!CheckIf(screen, "flee"_tpl)) return;  // not the party's command phase
  if (s.run.suicide) {
    dev.Press(CheckIf(screen, kDefend));
    return;
  }
  CastFromSkillList(*this, screen);
}

bool FarmRun::doubleConfirmCastSpell() {
  auto& dev = device();
  dev.Sleep(1);
  const cv::Mat screen = dev.ScreenShot();
  bool confirmed = false;

  if (const auto ok = CheckIf(screen, "OK"_tpl)) {
    dev.Press(ok);
    confirmed = true;
    dev.Sleep(2);
    const cv::Mat after = dev.ScreenShot();
    if (NotEnoughPoints(after)) {
      FallBackToLevelOne(*this, after);
      dev.Press(CheckIf(after, "OK"_tpl));
      dev.Sleep(1);
    }
  } else if (const auto next = CheckIf(screen, "next"_tpl)) {
    dev.Press(RandomTargetPoint(*this, *next));
    dev.Sleep(1);
    const cv::Mat after = dev.ScreenShot();
    if (NotEnoughPoints(after)) {
      FallBackToLevelOne(*this, after);
      dev.Press(RandomTargetPoint(*this, *next));
      dev.Sleep(1);
    }
  } else {
    // No dialog: sweep the enemy line so a single-target skill finds someone.
    for (int x : {150, 300, 450, 550, 650, 750}) {
      dev.Press(Position{x, 750});
      dev.Sleep(0.1);
    }
    dev.Sleep(2);
  }
  dev.Sleep(1);
  return confirmed;
}

}  // namespace tarnell::engine
