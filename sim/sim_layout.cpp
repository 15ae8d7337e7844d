// The simulated dungeons and where each screen shows its things. The quest
// catalogue's map points are these cells seen through a corner preset.
#include "sim/sim_state.h"
#include "sim/template_art.h"

namespace tarnell::sim {
using namespace tarnell::common;

namespace {

// Builds the table of simulated dungeons from several part lists, and maps features, screens and
// buttons to their pictures, labels and positions. The small feature builders fill in one Feature
// each for those lists. The table is made once on first use, and lookups hand out pointers into
// it, so it must not change afterwards. Its order also decides the rows at the edge of town. The
// layout constants at the end are shared with the input handling, which tests taps against them.
std::vector<Dungeon> BuildDungeons() {
  std::vector<Dungeon> all;
  for (auto part : {FarmDungeons, FordraigDungeons, GorgonDungeons, GoldenChestDungeons, GiantDungeons,
                    SeparationDungeons}) {
    for (Dungeon& d : part()) all.push_back(std::move(d));
  }
  return all;
}

}  // namespace

// `to_floor` is an index into the dungeon's floors, and `to` is the cell reached there. The
// builders below put -1 in its place for features that lead to no floor.
Feature Stair(FeatureKind kind, Cell at, int to_floor, Cell to) { return {kind, at, to_floor, to, {}}; }
Feature At(FeatureKind kind, Cell at) { return {kind, at, -1, {}, {}}; }
Feature Leading(FeatureKind kind, Cell at, std::string scene) { return {kind, at, -1, {}, std::move(scene)}; }

// `way` is the swipe direction that sets the mechanism off while the party stands on its cell; the
// scene is where it then leads.
Feature Contraption(Cell at, Way way, std::string scene) {
  Feature f = Leading(FeatureKind::Mechanism, at, std::move(scene));
  f.way = way;
  return f;
}

// Gives this exit its own icon, which IconOf prefers to the one for its kind.
Feature ExitTo(Cell at, std::string icon, std::string scene) {
  Feature f = Leading(FeatureKind::Exit, at, std::move(scene));
  f.icon = std::move(icon);
  return f;
}

// For a stair known from a screen point with the map dragged to a corner. The cell comes from
// Seen, while `mark` keeps the exact map point, which the cell alone could not give back.
Feature StairSeen(FeatureKind kind, Corner corner, cv::Point screen, int to_floor, Cell to) {
  Feature f = Stair(kind, Seen(corner, screen), to_floor, to);
  f.mark = OnMap(corner, screen);
  return f;
}

cv::Point OnMap(Corner corner, cv::Point screen) {
  // Indexed by the Corner value, so the order must match the enum: entry 0 adds nothing, 1 the
  // largest x offset, 2 both and 3 the largest y offset. These are the limits that the map drag is
  // clamped to.
  static const cv::Point offsets[] = {{0, 0}, {kMaxOffsetX, 0}, {kMaxOffsetX, kMaxOffsetY}, {0, kMaxOffsetY}};
  return screen + offsets[static_cast<int>(corner)];
}

std::vector<Dungeon> FarmDungeons() {
  using K = FeatureKind;
  // Stairs name their target by floor index: saltMarsh's teleport at {6, 60} on floor 0 leads to
  // {40, 12} on floor 1. The two stairs of mossyCellar share the cell {44, 66}, so going down and
  // up again ends where it began. When adding or reordering floors, adjust these indexes too.
  return {
      {"mossyCellar",
       {25, 40},
       {{{At(K::Chest, {20, 30}), At(K::Chest, {32, 52}), Stair(K::StairDown, {44, 66}, 1, {44, 66})}},
        {{Stair(K::StairUp, {44, 66}, 0, {44, 66}), At(K::LeaveDung, {38, 20})}}},
       "mossyCellar"},
      {"ashenShrine", {10, 60}, {{{At(K::Altar, {35, 18}), At(K::Harken, {8, 70})}}}, "ashenShrine"},
      {"saltMarsh",
       {25, 75},
       {{{Stair(K::StairTeleport, {6, 60}, 1, {40, 12})}},
        {{At(K::Chest, {42, 70}), At(K::Chest, {30, 10}), At(K::LeaveDung, {12, 20})}}},
       "saltMarsh"},
      // Entered and left at the same place, the map point (612, 448) after the
      // upper-left drag; the spot is (559, 599) then (186, 813) after the lower-left drag.
      {"tradeWaterway",
       {20, 14},
       {{{Leading(K::WayOut, {20, 14}, "waterway_exit"),
          Leading(K::Skirmish, {6, 57}, "waterway_after_battle")}}},
       "TradeWaterway",
       "waterway_gate"},
  };
}

const std::vector<Dungeon>& Dungeons() {
  // A function-local static is built on the first call and kept for the rest of the run, so the
  // pointers returned by FindDungeon and EdgeOfTownEntrances stay valid.
  static const std::vector<Dungeon> dungeons = BuildDungeons();
  return dungeons;
}

// Null for an unknown code. If two dungeons had the same code, the earlier one in the table would
// be found.
const Dungeon* FindDungeon(const std::string& code) {
  for (const Dungeon& d : Dungeons()) {
    if (d.code == code) return &d;
  }
  return nullptr;
}

std::vector<std::pair<const Dungeon*, cv::Point>> EdgeOfTownEntrances() {
  // One row each, top down, in table order; dungeons reached otherwise take none.
  std::vector<std::pair<const Dungeon*, cv::Point>> rows;
  for (const Dungeon& d : Dungeons()) {
    // The row number is the count of rows so far, so a dungeon without an entrance leaves no gap.
    // The first rows are mossyCellar at y 500, ashenShrine at 650, saltMarsh at 800 and
    // tradeWaterway at 950.
    if (!d.entrance.empty()) rows.emplace_back(&d, cv::Point{350, 500 + 150 * static_cast<int>(rows.size())});
  }
  return rows;
}

std::string FeatureIcon(FeatureKind kind) {
  // Indexed by the FeatureKind value, so a new kind needs an entry at the same place, or later
  // kinds get the wrong icon and the last one reads past the end. An empty name means the kind has
  // no icon of its own.
  static const char* const names[] = {"chest",
                                      "stair_up",
                                      "stair_down",
                                      "stair_teleport",
                                      "leaveDung",
                                      "harken",
                                      "shrineAltar",
                                      "leaveDung",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      ""};
  return names[static_cast<int>(kind)];
}

std::string ScreenLabel(Screen screen) {
  // The same rule holds here for Screen: one label for each value, in the enum's order.
  static const char* const labels[] = {
      "home",          "splash",         "title",         "town",       "inn",  "inn_rooms", "inn_confirm",
      "inn_rested",    "edge_of_town",   "enter_dungeon", "dungeon",    "map",  "battle",    "battle_result",
      "chest",         "chest_opener",   "chest_lock",    "chest_loot", "camp", "recover",   "rise_again",
      "return_prompt", "return_to_town", "blank",         "scene"};
  return labels[static_cast<int>(screen)];
}

std::string IconOf(const Feature& feature) {
  return feature.icon.empty() ? FeatureIcon(feature.kind) : feature.icon;
}

bool IsScreenLabel(const std::string& label) {
  // Stops before Screen::Scene, so the general label "scene" is not accepted by this loop; a scene
  // is known by its own name, through FindScene. This relies on Scene being the last value of the
  // enum.
  for (int i = 0; i < static_cast<int>(Screen::Scene); ++i) {
    if (ScreenLabel(static_cast<Screen>(i)) == label) return true;
  }
  return FindScene(label) != nullptr;
}

namespace layout {

// The size is read from the template picture, so replacing a picture also changes the area that
// reacts to a tap.
cv::Rect Placed(const std::string& sprite, cv::Point top_left) { return {top_left, Sprite(sprite).size()}; }

// Points from here to kCandelabra are top-left corners of what is shown, not centres.
const cv::Point kInn{370, 620}, kEdgeOfTown{370, 900}, kGuild{370, 1100};
const cv::Point kStay{370, 700}, kEconomy{370, 800}, kInnOk{370, 950};
const cv::Point kGotoDung{370, 900};
const cv::Point kDungFlag{30, 220}, kMapFlag{30, 72}, kFloorMarker{520, 72};
// Inside the engine's 100 x 100 fast-forward window; the engine taps the top-left corner.
const cv::Point kFastForward{205, 1455};
const cv::Point kTrait{60, 400}, kRecover{300, 1000};
const cv::Point kCombatActive{30, 220}, kFeature{30, 300}, kCombatSpd{420, 220}, kCombatAuto{620, 220};
const cv::Point kFlee{30, 1160}, kCombatClose{700, 1500};
const cv::Point kNext{370, 520}, kBattleOk{370, 950}, kNotice{100, 870}, kNoticeClose{560, 870};
const cv::Point kChestFlag{370, 700}, kWhoWillOpenIt{320, 900}, kChestOpening{330, 400};
const cv::Point kRiseAgain{370, 500}, kTimeLeap{300, 500};
const cv::Point kReturnText{370, 900}, kReturnToTown{370, 700};
const cv::Point kRetry{370, 780}, kEventChoice{300, 780};
// Clear of every point the engine taps on the dungeon view.
const cv::Point kWayOut{418, 1000};
const cv::Point kCandelabra{370, 560};

// Rectangles are x, y, width and height. As Hit includes the far edges, this one takes x 717 to
// 837 and y 110 to 190.
const cv::Rect kMapButton{717, 110, 120, 80};
const cv::Rect kMoveButton{180, 1393, 200, 80};
const cv::Rect kCampButton{0, 1395, 72, 60};
const cv::Rect kPartyPanel{760, 780, 140, 130};
const cv::Rect kHealButton{500, 1150, 200, 100};
const cv::Rect kAttackButton{780, 1040, 120, 120};
const cv::Rect kEnemyRow{60, 600, 780, 250};
const cv::Rect kLockButton{400, 850, 240, 150};
const cv::Rect kReviveButton{300, 650, 300, 200};
const cv::Rect kRestedContinue{0, 0, 900, 1600};
// The map's own interface: top and bottom bars, side buttons, the compass boxes.
// The side buttons are narrow: the quests tap map points beside them.
const std::vector<cv::Rect> kMapPanels{{0, 0, 900, 208},    {0, 1265, 900, 335}, {0, 636, 48, 222},
                                       {852, 636, 48, 222}, {336, 208, 228, 77}, {336, 1168, 228, 97}};

// Three slots to a row, two rows: slot 4 is column 1, row 1, so its centre is (516, 1345). The
// fear mark is placed from this centre, at (476, 1270) for the same slot.
cv::Point SlotCentre(int slot) { return {258 + (slot % 3) * 258, 1161 + ((slot / 3) % 2) * 184}; }
cv::Point FearMarkAt(int slot) { return SlotCentre(slot) + cv::Point(-40, -75); }
// Four buttons to a row, filled from the left: index 5 gives (200, 1330). The index is the skill's
// position in party_skills, so the order of that list sets where each button is.
cv::Point SkillButton(int index) { return {30 + (index % 4) * 170, 1250 + (index / 4) * 80}; }

}  // namespace layout

}  // namespace tarnell::sim
