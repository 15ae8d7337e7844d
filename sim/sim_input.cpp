// What a tap, a swipe or the back key does on each screen.
#include <cstdlib>
#include <sstream>
#include <utility>

#include "sim/sim_state.h"
#include "sim/template_art.h"

namespace tarnell::sim {
using namespace tarnell::common;

namespace {

// Turns an adb-style input command into a change of the simulated game's state. ApplyInput parses
// the text and hands it to Tap, Swipe or Back, which look first at the overlay and then at the
// current screen. Scenes, the dungeon view, battles and chest locks have handlers of their own.
// Tap areas come from the layout constants, mostly sized by the template picture shown there, so
// what is drawn and what reacts stay together. Some screens need state set by an earlier one: a
// battle or chest screen dereferences its optional record, and the enter-dungeon screen reads the
// dungeon chosen at the edge of town.
bool Hit(const cv::Rect& rect, cv::Point p) {
  // Inclusive of the far edges: the engine taps corners of matched areas.
  return p.x >= rect.x && p.y >= rect.y && p.x <= rect.x + rect.width && p.y <= rect.y + rect.height;
}

bool HitSprite(const std::string& sprite, cv::Point top_left, cv::Point p) {
  return Hit(layout::Placed(sprite, top_left), p);
}

// Spells of every group but the physical skills ask for a confirmation; row
// skills take a row; physical skills a single target.
enum class SkillUse { Confirm, Row, Target, Immediate };

// The order and the case of the prefixes matter: "defend" is matched whole, then "SAo" and "LA" by
// their start, then "ma". A name that matches none of these falls through to Target, so a new
// spell family needs its own line here or it will wait for a single enemy.
SkillUse UseOf(const std::string& skill) {
  if (skill == "defend") return SkillUse::Immediate;
  if (skill == "KANTIOS" || skill.rfind("SAo", 0) == 0 || skill.rfind("LA", 0) == 0) return SkillUse::Confirm;
  if (skill.rfind("ma", 0) == 0) return SkillUse::Row;
  return SkillUse::Target;
}

// Only passed to Cast, which keeps it in notice_mp for the shortage notice.
bool IsSpell(const std::string& skill) {
  return UseOf(skill) == SkillUse::Confirm || UseOf(skill) == SkillUse::Row;
}

// The finger's main direction; a drag with no movement has none.
std::optional<Way> WayOf(cv::Point from, cv::Point to) {
  const cv::Point d = to - from;
  if (d == cv::Point()) return std::nullopt;
  // Strictly greater, so an exact diagonal counts as vertical: from (100, 500) to (200, 400) the
  // difference is (100, -100), which gives Up. Screen y grows downwards, hence Down for a positive
  // y.
  if (std::abs(d.x) > std::abs(d.y)) return d.x > 0 ? Way::Right : Way::Left;
  return d.y > 0 ? Way::Down : Way::Up;
}

}  // namespace

// The first word is read and skipped without a check, so "input tap 450 800" becomes Tap({450,
// 800}). An unknown verb, or a missing or non-numeric coordinate, changes nothing.
void State::ApplyInput(const std::string& command) {
  std::istringstream in(command);
  std::string input, verb;
  in >> input >> verb;
  if (verb == "tap") {
    int x = 0, y = 0;
    if (in >> x >> y) Tap({x, y});
  } else if (verb == "swipe") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (in >> x1 >> y1 >> x2 >> y2) Swipe({x1, y1}, {x2, y2});
  } else if (verb == "keyevent") {
    std::string key;
    in >> key;
    // Both spellings of Android's back key are accepted, its name and its number.
    if (key == "KEYCODE_BACK" || key == "4") Back();
  }
}

void State::Swipe(cv::Point from, cv::Point to) {
  // An open overlay swallows swipes, so the map or scene beneath it can't move.
  if (overlay != Overlay::None) return;
  const auto way = WayOf(from, to);
  if (way && screen == Screen::Scene) return SwipeScene(*way);
  if (way && screen == Screen::Dungeon) return SwipeDungeon(*way);
  if (screen != Screen::Map) return;
  // The map follows the finger, so the offset moves against the drag: at offset 150, a drag 100 to
  // the right leaves 50, and a further one stops at 0. The clamp keeps the view inside the map,
  // which the tap-to-cell sum in Tap relies on.
  map_offset.x = std::clamp(map_offset.x - (to.x - from.x), 0, kMaxOffsetX);
  map_offset.y = std::clamp(map_offset.y - (to.y - from.y), 0, kMaxOffsetY);
}

// The first entry for this direction wins, and a direction with no entry does nothing. Returning
// with Follow also ends the loop before it could read the scene's list again after a change of
// scene.
void State::SwipeScene(Way way) {
  for (const auto& [swiped, lead] : scene->swipes) {
    if (swiped == way) return Follow(lead);
  }
}

void State::SwipeDungeon(Way way) {
  // A mechanism reacts only to its own direction. Any other swipe goes on to the skirmish check,
  // which wants an upward one.
  if (const Feature* mechanism = StandingOn(FeatureKind::Mechanism); mechanism && mechanism->way == way) {
    return GoTo(mechanism->scene);
  }
  const Feature* skirmish = StandingOn(FeatureKind::Skirmish);
  if (way != Way::Up || !skirmish) return;
  StartBattle("", Between(options.battle_phases_min, options.battle_phases_max), skirmish->scene);
}

void State::Back() {
  // This dialog closes by the back key alone, as Tap ignores it. The key press is used up by that,
  // and the screen beneath stays where it was.
  if (overlay == Overlay::UnknownDialog) {
    overlay = Overlay::None;
    return;
  }
  if (overlay != Overlay::None) return;
  switch (screen) {
    case Screen::Scene:
      if (scene->back) Follow(*scene->back);
      return;
    case Screen::Inn:
      // An inn entered from a story town leads back to that town's scene; with inn_town empty it
      // leads to the ordinary town screen.
      return inn_town.empty() ? Show(Screen::Town) : GoTo(inn_town);
    case Screen::InnRooms:
      return Show(Screen::Inn);
    case Screen::InnConfirm:
      return Show(Screen::InnRooms);
    case Screen::EdgeOfTown:
      return Show(Screen::Town);
    case Screen::EnterDungeon:
      return Show(Screen::EdgeOfTown);
    case Screen::Map:
      return Show(Screen::Dungeon);
    case Screen::Camp:
      return Show(Screen::Dungeon);
    case Screen::Recover:
      return Show(Screen::Camp);
    case Screen::ReturnPrompt:
      return Show(Screen::Dungeon);
    case Screen::ReturnToTown:
      return ReturnToTown();
    default:
      return;
  }
}

void State::Tap(cv::Point p) {
  using namespace layout;
  // Overlays come before the screen, and a tap that misses their button is dropped instead of
  // reaching what lies beneath. Both retry variants sit at the same point but take their tap area
  // from different pictures.
  if (overlay == Overlay::Retry || overlay == Overlay::RetryBlank) {
    if (HitSprite(overlay == Overlay::Retry ? "retry" : "retry_blank", kRetry, p)) overlay = Overlay::None;
    return;
  }
  if (overlay == Overlay::EventChoice) {
    if (HitSprite(event_choice, kEventChoice, p)) overlay = Overlay::None;
    return;
  }
  if (overlay == Overlay::UnknownDialog) return;

  switch (screen) {
    case Screen::Title:
      // A scene to resume takes precedence over a dungeon in progress; the town is the last
      // choice.
      if (!resume_scene.empty()) return GoTo(resume_scene);
      return Show(dungeon.empty() ? Screen::Town : Screen::Dungeon);
    case Screen::Scene:
      return TapScene(p);
    case Screen::Town:
      if (HitSprite("Inn", kInn, p)) return Show(Screen::Inn);
      if (HitSprite("EdgeOfTown", kEdgeOfTown, p)) return Show(Screen::EdgeOfTown);
      return;
    case Screen::Inn:
      if (HitSprite("Stay", kStay, p)) Show(Screen::InnRooms);
      return;
    case Screen::InnRooms:
      if (HitSprite("Economy", kEconomy, p)) Show(Screen::InnConfirm);
      return;
    case Screen::InnConfirm:
      if (HitSprite("OK", kInnOk, p)) {
        ++record.rests;
        Show(Screen::InnRested);
      }
      return;
    case Screen::InnRested:
      return Show(Screen::Inn);
    case Screen::EdgeOfTown:
      for (const auto& [d, at] : EdgeOfTownEntrances()) {
        if (!HitSprite(d->entrance, at, p)) continue;
        // A gated dungeon starts with its scene and leaves `dungeon` unset here. The others store
        // their code first, because the next screen passes it to EnterDungeon.
        if (!d->gate.empty()) return GoTo(d->gate);
        dungeon = d->code;
        return Show(Screen::EnterDungeon);
      }
      return;
    case Screen::EnterDungeon:
      if (HitSprite("GotoDung", kGotoDung, p)) EnterDungeon(dungeon);
      return;
    case Screen::Dungeon:
      return TapDungeon(p);
    case Screen::Map: {
      // The move button must be tested before the panels: it lies at y 1393 to 1473, inside the
      // bottom bar that starts at 1265, and would otherwise be swallowed.
      if (Hit(kMoveButton, p)) return StartWalk();
      if (p.x < 20) return;
      for (const cv::Rect& panel : kMapPanels) {
        if (Hit(panel, p)) return;
      }
      // Adding the offset turns a screen point into a map point, and the division then gives the
      // cell. The tap only sets the destination; walking starts with the move button.
      const cv::Point on_map = p + map_offset;
      destination = Cell{on_map.x / kCell, on_map.y / kCell};
      return;
    }
    case Screen::Camp:
      if (Hit(kPartyPanel, p)) Show(Screen::Recover);
      return;
    case Screen::Recover:
      if (Hit(kHealButton, p)) ++record.recoveries;
      return;
    case Screen::Battle:
      return TapBattle(p);
    case Screen::BattleResult:
      // The exchange empties after_battle before the scene is entered, so a later battle without a
      // scene of its own returns to the dungeon.
      if (!after_battle.empty()) return GoTo(std::exchange(after_battle, {}));
      return Show(Screen::Dungeon);
    case Screen::ChestLoot:
      return Show(Screen::Dungeon);
    case Screen::Chest:
      if (HitSprite("chestFlag", kChestFlag, p)) OpenChestDialog();
      return;
    case Screen::ChestOpener:
      for (int slot = 0; slot < 6; ++slot) {
        // Each slot's area is 220 by 140 around its centre. Slot 0, centred at (258, 1161), takes
        // x 148 to 368 and y 1091 to 1231; neighbours are 258 and 184 apart, so no two areas
        // overlap.
        if (!Hit(cv::Rect(SlotCentre(slot) - cv::Point(110, 70), cv::Size(220, 140)), p)) continue;
        // A frightened character refuses: the refusal is counted and the screen stays, so another
        // slot can be tapped.
        if (chest->fear[slot]) {
          ++record.fear_refusals;
          return;
        }
        return Show(Screen::ChestLock);
      }
      return;
    case Screen::ChestLock:
      if (Hit(kLockButton, p)) TapLock();
      return;
    case Screen::RiseAgain:
      if (Hit(kReviveButton, p)) {
        ++record.revivals;
        --revivals_left;
        battle.reset();
        Show(Screen::Dungeon);
      }
      return;
    case Screen::ReturnPrompt:
      if (HitSprite("returnText", kReturnText, p)) ReturnToTown();
      return;
    default:
      return;
  }
}

void State::TapDungeon(cv::Point p) {
  using namespace layout;
  if (Hit(kMapButton, p)) {
    // Opening the map drops the current path, so the walk stops there.
    walk = {};
    return Show(Screen::Map);
  }
  if (!fast_forward_on && HitSprite("fastforward_off", kFastForward, p)) {
    fast_forward_on = true;
    return;
  }
  if (const Feature* way_out = StandingOn(FeatureKind::WayOut);
      way_out && HitSprite("leaveDung", kWayOut, p)) {
    return GoTo(way_out->scene);
  }
  // Camp can't be opened in the middle of a walk.
  if (walk.path.empty() && Hit(kCampButton, p)) Show(Screen::Camp);
}

// Returns an index into the scene's shows, not a name, so that two copies of one sprite can be
// ticked off separately. Copies already in `hidden` are passed over.
std::optional<std::size_t> State::ShownAt(const std::string& sprite, cv::Point p) const {
  for (std::size_t i = 0; i < scene->shows.size(); ++i) {
    const auto& [shown, at] = scene->shows[i];
    const bool ticked_off = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
    if (shown == sprite && !ticked_off && HitSprite(sprite, at, p)) return i;
  }
  return std::nullopt;
}

// Buttons first; a dialogue turns its page at any other tap.
void State::TapScene(cv::Point p) {
  for (const SceneTap& tap : scene->taps) {
    if (!tap.chapter.empty() && tap.chapter != chapter) continue;
    if (tap.sprite.empty()) {
      if (Hit(tap.area, p)) return Follow(tap.lead);
      continue;
    }
    const auto shown = ShownAt(tap.sprite, p);
    if (!shown) continue;
    // A Mark lead stays on the scene: it hides the tapped copy and records the sprite, while other
    // leads are followed at once.
    if (tap.lead.kind != LeadKind::Mark) return Follow(tap.lead);
    hidden.push_back(*shown);
    record.marked.push_back(tap.sprite);
    return;
  }
  // The page only advances in a scene that has a turn. With 3 pages, starting from page 0, the
  // third such tap makes the count 3 and follows the lead.
  if (scene->turn && ++scene_page >= scene->pages) Follow(*scene->turn);
}

// A lock tap takes effect where the cursor is when it lands.
void State::TapLock() {
  const double x = LockCursorX(time);
  // The left edge is in the zone and the right edge is not: with a left of 300 and a width of 80,
  // 300 hits and 380 misses.
  if (x >= chest->zone_left && x < chest->zone_left + options.lock_zone_width) {
    ++record.lock_hits;
    ++record.chests_opened;
    // The feature has to be stored before the reset on the next line, which destroys the chest it
    // is read from.
    opened[floor].push_back(chest->feature);
    chest.reset();
    if (Chance() < options.chest_trap_battle_rate) return StartBattle("", Between(1, 2));
    return Show(Screen::ChestLoot);
  }
  ++record.lock_misses;
}

void State::TapBattle(cv::Point p) {
  using namespace layout;
  Battle& b = *battle;
  // Nothing reacts while a round resolves, not even the speed button.
  if (b.stage == BattleStage::Resolving) return;
  if (HitSprite("combatAuto", kCombatAuto, p) && !b.auto_on) {
    b.auto_on = true;
    record.skills_cast.push_back("auto");
    return StartResolving();
  }
  if (HitSprite("combatSpd", kCombatSpd, p)) {
    combat_speed = !combat_speed;
    return;
  }
  // Built from the skill chosen by an earlier tap, for example "KANTIOS/lv1" when it was picked at
  // level one.
  const std::string cast = b.skill + (b.lv1 ? "/lv1" : "");
  switch (b.stage) {
    case BattleStage::Confirm:
      if (HitSprite("OK", kBattleOk, p)) return Cast(cast, IsSpell(b.skill));
      // A tap beside the expected area goes on to the general buttons below, so the player can
      // still attack or pick another skill.
      break;
    case BattleStage::Target:
    case BattleStage::RowTarget:
      if (Hit(kEnemyRow, p)) return Cast(cast, IsSpell(b.skill));
      break;
    case BattleStage::Notice:
      if (HitSprite("notenough_close", kNoticeClose, p)) {
        // From now on the skill's button shows the level-one picture, and picking it again skips
        // the shortage check in Cast.
        b.lv1_skills.push_back(b.skill);
        b.stage = BattleStage::Command;
      }
      return;
    default:
      break;
  }
  if (Hit(kAttackButton, p)) {
    record.skills_cast.push_back("attack");
    return StartResolving();
  }
  if (HitSprite("combatClose", kCombatClose, p)) {
    b.menu_closed = true;
    return;
  }
  if (b.menu_closed) return;
  const auto& skills = options.party_skills;
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const bool lv1 = std::find(b.lv1_skills.begin(), b.lv1_skills.end(), skills[i]) != b.lv1_skills.end();
    // Level-one skills share one picture, so the position on the grid tells them apart.
    const std::string sprite = "spellskill/" + (lv1 ? std::string("lv1") : skills[i]);
    if (!HitSprite(sprite, SkillButton(static_cast<int>(i)), p)) continue;
    b.skill = skills[i];
    b.lv1 = lv1;
    b.confirm = UseOf(skills[i]) == SkillUse::Confirm;
    switch (UseOf(skills[i])) {
      case SkillUse::Immediate:
        record.skills_cast.push_back(skills[i]);
        return StartResolving();
      case SkillUse::Confirm:
        b.stage = BattleStage::Confirm;
        return;
      case SkillUse::Row:
        b.stage = BattleStage::RowTarget;
        return;
      case SkillUse::Target:
        b.stage = BattleStage::Target;
        return;
    }
  }
}

// A confirmed skill goes off, unless the caster lacks the points for its full level.
void State::Cast(const std::string& cast, bool spell) {
  Battle& b = *battle;
  // The level-one test comes first, so such a cast can't run short and takes no draw from Chance.
  // On a shortage nothing is recorded as cast: the notice must be closed and the skill picked
  // again.
  if (!b.lv1 && Chance() < options.sp_shortage_rate) {
    b.stage = BattleStage::Notice;
    b.notice_mp = spell;
    return;
  }
  record.skills_cast.push_back(cast);
  StartResolving();
}

}  // namespace tarnell::sim
