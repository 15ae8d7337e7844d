// How the game moves on: walks, encounters, battle turns, chests, exits and relaunches.
#include "sim/sim_state.h"

namespace tarnell::sim {
using namespace tarnell::common;

// A "nowhere" fault takes the game to a blank screen instead of the one it
// goes to; the launcher's own screens stay what they are. Where the game
// went, blank or not, is where a relaunch resumes.
void State::Show(Screen next, const Scene* to) {
  // The label is fixed before any swap to the blank screen below, so counts and fault triggers
  // follow the screen that was asked for.
  const std::string label = to ? to->name : ScreenLabel(next);
  if (record.screens.empty() || record.screens.back() != label) {
    FireDue(FaultTrigger::Screen, ++shown[label], label);
  }
  const bool launcher = next == Screen::Home || next == Screen::Splash || next == Screen::Title;
  const bool inn = next == Screen::Inn || next == Screen::InnRooms || next == Screen::InnConfirm ||
                   next == Screen::InnRested;
  // Moving among the inn screens or dropping to the launcher keeps the town's name. This must be
  // settled before resume_scene is worked out from it.
  if (!launcher && !inn) inn_town.clear();
  // A town's inn resumes where the town does.
  if (!launcher)
    resume_scene = to ? to->resume : inn_town.empty() ? std::string() : FindScene(inn_town)->resume;
  if (to && !to->in_dungeon) {
    dungeon.clear();
    walk = {};
  }
  const bool changes = next != screen || to != scene;
  // A pending fault waits for a real change: StartWalk showing the dungeon screen that is already
  // up does not use it up. Dropping `to` comes after resume_scene was filled, so a relaunch still
  // leads to the intended place.
  if (nowhere_next && changes && next != Screen::Home && next != Screen::Splash) {
    nowhere_next = false;
    next = Screen::Blank;
    to = nullptr;
  }
  if (to != scene) hidden.clear();
  screen = next;
  scene = to;
  scene_page = 0;
  scene_until = to && to->elapse ? time + to->seconds : kNever;
  const std::string shown_label = to ? to->name : ScreenLabel(next);
  if (record.screens.empty() || record.screens.back() != shown_label) record.screens.push_back(shown_label);
}

void State::GoTo(const std::string& scene_name) { Show(Screen::Scene, FindScene(scene_name)); }

void State::Follow(const Lead& lead) {
  // The gains are booked before the switch, because its cases return straight into the next
  // screen.
  record.gold += lead.gold;
  if (!lead.request.empty()) record.requests.push_back(lead.request);
  if (lead.trap) ++record.traps;
  if (lead.chapter) chapter = *lead.chapter;
  switch (lead.kind) {
    case LeadKind::Scene:
      return GoTo(lead.name);
    case LeadKind::Enter:
      return EnterDungeon(lead.name);
    case LeadKind::View:
      return Show(Screen::Dungeon);
    case LeadKind::Battle:
      return StartBattle("", Between(options.battle_phases_min, options.battle_phases_max), lead.name);
    case LeadKind::Town:
      return ReturnToTown();
    case LeadKind::Out:
      ++record.laps;
      return GoTo(lead.name);
    case LeadKind::Inn:
      // Must come before Show, which replaces `scene` and looks inn_town up to find where a
      // relaunch resumes.
      inn_town = scene->name;
      return Show(Screen::Inn);
    case LeadKind::Mark:
      return;  // the tap itself ticks the sprite off
    case LeadKind::EdgeOfTown:
      return Show(Screen::EdgeOfTown);
  }
}

const Feature* State::StandingOn(FeatureKind kind) const {
  if (dungeon.empty() || !walk.path.empty()) return nullptr;
  const auto& features = CurrentFloor().features;
  for (std::size_t i = 0; i < features.size(); ++i) {
    const Feature& f = features[i];
    if (f.cell == cell && f.kind == kind && FeatureOpen(static_cast<int>(i))) return &f;
  }
  return nullptr;
}

// The list is indexed by visit, and its last entry serves later visits too: with {2, 0}, the first
// visit gives 2 and the second and third give 0. EnterDungeon raises the count from 1 up, so the
// index starts at 0.
int State::CandelabraShown() const {
  const auto& shown = options.candelabra;
  if (shown.empty()) return 0;
  const auto visit = visits.find(dungeon);
  const int n = visit == visits.end() ? 1 : visit->second;
  return shown[std::min<std::size_t>(n, shown.size()) - 1];
}

const Floor& State::CurrentFloor() const { return FindDungeon(dungeon)->floors[floor]; }

// `opened` lists the features already used up on a floor, so a feature is open while its index is
// absent.
bool State::FeatureOpen(int index) const {
  const auto& used = opened[floor];
  return std::find(used.begin(), used.end(), index) == used.end();
}

// When features share a cell, the first open one in list order wins; the next surfaces once that
// one is used.
std::optional<int> State::FeatureAt(Cell c) const {
  const auto& features = CurrentFloor().features;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (features[i].cell == c && FeatureOpen(static_cast<int>(i))) return static_cast<int>(i);
  }
  return std::nullopt;
}

void State::EnterDungeon(const std::string& code) {
  const Dungeon* d = FindDungeon(code);
  dungeon = code;
  floor = 0;
  cell = d->start;
  facing = 0;
  destination.reset();
  // One empty list per floor: features used up on an earlier visit are back.
  opened.assign(d->floors.size(), {});
  warden_at = kNever;
  warden_done = false;
  ++visits[code];
  record.floors.push_back(1);
  Show(Screen::Dungeon);
}

void State::ReturnToTown() {
  // Show drops the dungeon only when given a scene outside it; the town screen comes without a
  // scene, so it is cleared here.
  dungeon.clear();
  walk = {};
  ++record.laps;
  Show(Screen::Town);
}

// Straight along x, then along y: the map has no walls that matter.
void State::StartWalk() {
  if (!destination || *destination == cell) {
    // Moving onto the cell it stands on: whatever is there takes effect again.
    destination.reset();
    Show(Screen::Dungeon);
    return Arrive();
  }
  walk.path.clear();
  // From (2, 5) to (4, 4) the path becomes (3, 5), (4, 5), (4, 4): the starting cell is left out
  // and the length is 3.
  Cell at = cell;
  while (at.x != destination->x) walk.path.push_back(at = {at.x + (destination->x > at.x ? 1 : -1), at.y});
  while (at.y != destination->y) walk.path.push_back(at = {at.x, at.y + (destination->y > at.y ? 1 : -1)});
  walk.length = walk.path.size();
  ++walks;
  destination.reset();
  warden_at = kNever;
  walk.next_step = time + kStepSeconds;
  Show(Screen::Dungeon);
}

void State::Step() {
  const Cell next = walk.path.front();
  walk.path.erase(walk.path.begin());
  facing = next.y < cell.y ? 0 : next.x > cell.x ? 1 : next.y > cell.y ? 2 : 3;
  cell = next;
  warden_done = false;
  // An ambush springs even on a cell the party is merely crossing. It is marked as used first, so
  // the cell lets the party by afterwards.
  if (const auto index = FeatureAt(cell);
      index && CurrentFloor().features[*index].kind == FeatureKind::Ambush) {
    opened[floor].push_back(*index);
    walk = {};
    return StartBattle("", Between(options.battle_phases_min, options.battle_phases_max));
  }
  // Step shortens the path while length stays fixed. With integer halves, a walk of 5 fires when 2
  // cells remain, after the third step; a walk of 1 fires on its single step.
  if (walk.path.size() == walk.length / 2) FireDue(FaultTrigger::Walk, walks);
  // Tested before the path, since a walk thrown away may have no cells left and would pass for an
  // arrival.
  if (walk.next_step == kNever) return;  // a fault ended the walk
  if (walk.path.empty()) {
    walk = {};
    return Arrive();
  }
  if (Chance() < options.encounter_rate) {
    walk = {};
    return StartBattle("", Between(options.battle_phases_min, options.battle_phases_max));
  }
  walk.next_step = time + kStepSeconds;
}

void State::Arrive() {
  const auto index = FeatureAt(cell);
  if (!index) return;
  const Feature& f = CurrentFloor().features[*index];
  switch (f.kind) {
    case FeatureKind::Chest:
      chest = ChestRun{*index};
      return Show(Screen::Chest);
    case FeatureKind::StairUp:
    case FeatureKind::StairDown:
    case FeatureKind::StairTeleport:
      // `f` still refers to the stair on the old floor after this line, so to_cell is read from
      // the stair just taken. Arrive is not run again for the landing cell, so a stair there does
      // not carry the party straight back.
      floor = f.to_floor;
      cell = f.to_cell;
      record.floors.push_back(floor + 1);
      return;
    case FeatureKind::LeaveDung:
      return Show(Screen::ReturnPrompt);
    case FeatureKind::Harken:
      return Show(Screen::ReturnToTown);
    case FeatureKind::Altar:
      // This sets a deadline, not a battle. StartWalk cancels it, and a step clears warden_done so
      // that a later arrival can set it again.
      if (!warden_done) warden_at = time + kWardenDelay;
      return;
    case FeatureKind::Giant:
      if (CandelabraShown() == 0) {
        StartBattle("gaint", Between(options.battle_phases_min, options.battle_phases_max), f.scene, *index);
      }
      return;
    case FeatureKind::Meeting:
      opened[floor].push_back(*index);
      record.met.push_back(f.scene);
      return GoTo(f.scene);
    case FeatureKind::Foe:
      StartBattle("", Between(options.battle_phases_min, options.battle_phases_max));
      // Set after StartBattle, which builds a fresh Battle without it.
      battle->foe = *index;
      return;
    case FeatureKind::Exit:
      return Follow(OutTo(f.scene));
    case FeatureKind::Mechanism:
    case FeatureKind::Ambush:
    case FeatureKind::WayOut:
    case FeatureKind::Skirmish:
    case FeatureKind::Candelabra:
      return;
  }
}

void State::StartBattle(const std::string& feature, int phases, const std::string& after, int giant) {
  Battle b;
  b.phases = phases;
  b.feature = feature;
  b.after = after;
  b.giant = giant;
  // A battle with a feature name draws no random number here, so swapping the two conditions would
  // shift the random sequence.
  b.elite = feature.empty() && Chance() < 0.2;
  battle = b;
  ++battles_started;
  FireDue(FaultTrigger::Battle, battles_started);
  Show(Screen::Battle);
}

void State::StartResolving() {
  battle->stage = BattleStage::Resolving;
  battle->menu_closed = false;
  battle->resolve_until = time + (combat_speed ? kResolveSeconds / 2 : kResolveSeconds);
}

void State::ResolvePhase() {
  Battle& b = *battle;
  ++record.battle_phases;
  // With 3 phases the third call ends the battle. EndBattle resets `battle`, which `b` refers to,
  // so nothing may touch `b` after it.
  if (++b.phase >= b.phases) return EndBattle();
  b.stage = BattleStage::Command;
  b.lv1_skills.clear();
  if (b.auto_on) StartResolving();
}

void State::EndBattle() {
  const bool wiped = battle->wipe;
  const int foe = battle->foe;
  const int giant = battle->giant;
  after_battle = battle->after;
  battle.reset();
  // The foe or giant is used up only by a win; after a wipe it stays on the floor, and the lead
  // that was to follow the battle is dropped.
  if (!wiped) {
    ++record.battles;
    if (foe >= 0) {
      opened[floor].push_back(foe);
      ++record.foes;
    }
    if (giant >= 0) {
      opened[floor].push_back(giant);
      ++record.giants;
    }
    return Show(Screen::BattleResult);
  }
  after_battle.clear();
  if (revivals_left > 0) return Show(Screen::RiseAgain);
  ++record.time_leaps;
  GoTo("time_leap");
}

void State::OpenChestDialog() {
  for (bool& fear : chest->fear) fear = Chance() < options.chest_fear_rate;
  chest->lock_phase = Chance() * options.lock_period;
  // Taking the zone's width off the range keeps its right edge within kBandRight; the zone must be
  // no wider than the band.
  chest->zone_left =
      layout::kBandLeft + Between(0, layout::kBandRight - layout::kBandLeft - options.lock_zone_width);
  Show(Screen::ChestOpener);
}

// The party keeps its place; what was under way on screen is lost.
void State::ForceStop() {
  walk = {};
  battle.reset();
  chest.reset();
  overlay = Overlay::None;
  frozen = false;
  frozen_frame.release();
  splash_until = kNever;
  warden_at = kNever;
  after_battle.clear();
  // As a launcher screen, Home leaves inn_town and resume_scene alone, and without a scene it
  // leaves the dungeon alone.
  Show(Screen::Home);
}

void State::Launch() {
  ++record.relaunches;
  combat_speed = false;
  fast_forward_on = !options.fast_forward_off_at_launch;
  splash_until = time + kSplashSeconds;
  Show(Screen::Splash);
}

}  // namespace tarnell::sim
