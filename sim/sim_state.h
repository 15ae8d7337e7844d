#pragma once
// Inside the simulated game: its places, its state and the operations that
// move it. Only sim/*.cpp include this.
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/sim_game.h"
#include "sim/sim_scene.h"

namespace tarnell::sim {

// The map: 1500 x 2500 map pixels in cells of 30, seen through a 900 x 1600
// window whose offset the swipes move; every corner drag reaches its corner.
inline constexpr int kCell = 30;
inline constexpr int kMapWidth = 1500, kMapHeight = 2500;
inline constexpr int kMaxOffsetX = kMapWidth - 900, kMaxOffsetY = kMapHeight - 1600;
inline constexpr double kStepSeconds = 0.25;
inline constexpr double kResolveSeconds = 2.5;
inline constexpr double kSplashSeconds = 3;
inline constexpr double kWardenDelay = 3;
inline constexpr double kNever = std::numeric_limits<double>::infinity();

struct Cell {
  int x = 0, y = 0;
  bool operator==(const Cell&) const = default;
};
inline cv::Point CellCentre(Cell c) { return {c.x * kCell + kCell / 2, c.y * kCell + kCell / 2}; }
inline Cell CellOf(cv::Point map_pixel) { return {map_pixel.x / kCell, map_pixel.y / kCell}; }
// The map's corner drags: each leaves the window at its corner of the map.
enum class Corner { UpperLeft, UpperRight, LowerRight, LowerLeft };
// The map pixel under a screen point once the corner's drag is made.
cv::Point OnMap(Corner corner, cv::Point screen);
// The cell under it: where a quest's map point lies.
inline Cell Seen(Corner corner, cv::Point screen) { return CellOf(OnMap(corner, screen)); }

// WayOut: standing on it, the view shows "leaveDung", whose tap leads to the
// feature's scene. Skirmish: standing on it, an upward drag on the view
// starts a battle whose victory leads to the feature's scene. Candelabra:
// standing on it, the view shows the giant's candelabra while the giant is
// away. Giant: arriving there while the giant is in, a battle with it; once
// won, the cell's next feature takes over. Meeting: arriving there, the
// feature's scene shows, once a visit. A cell may hold several features:
// arrivals meet the first one still open.
// Mechanism: standing on it, a drag on the view the feature's way shows its
// scene. Ambush: stepping into it, a battle, once a visit. Foe: arriving
// there, a battle with it, until it is beaten this visit. Exit: arriving
// there leads out of the dungeon to the feature's scene (a lap); the map
// shows it as the feature's icon.
enum class FeatureKind {
  Chest,
  StairUp,
  StairDown,
  StairTeleport,
  LeaveDung,
  Harken,
  Altar,
  WayOut,
  Skirmish,
  Candelabra,
  Giant,
  Meeting,
  Mechanism,
  Ambush,
  Foe,
  Exit
};

struct Feature {
  FeatureKind kind;
  Cell cell;
  int to_floor = -1;  // stairs: where they lead
  Cell to_cell;
  std::string scene = {};              // a way out's prompt, a skirmish's after-battle talk
  Way way = Way::Up;                   // a mechanism's drag
  std::string icon = {};               // an exit's map icon
  std::optional<cv::Point> mark = {};  // the map pixel its icon is centred on; absent: its cell's centre
};

struct Floor {
  std::vector<Feature> features;
};

struct Dungeon {
  std::string code;
  Cell start;
  std::vector<Floor> floors;
  std::string entrance = {};  // its Edge-of-Town button
  std::string gate = {};      // the scene that button leads to; empty: the dungeon's own GotoDung screen
};

const std::vector<Dungeon>& Dungeons();
// The parts of the dungeon table, one per story (sim_dungeons_*.cpp; the
// dungeon farm's and the waterway's in sim_layout.cpp).
std::vector<Dungeon> FarmDungeons();
std::vector<Dungeon> FordraigDungeons();
std::vector<Dungeon> GorgonDungeons();
std::vector<Dungeon> GoldenChestDungeons();
std::vector<Dungeon> GiantDungeons();
std::vector<Dungeon> SeparationDungeons();
// Builders of the table's features.
Feature Stair(FeatureKind kind, Cell at, int to_floor, Cell to);
Feature At(FeatureKind kind, Cell at);
Feature Leading(FeatureKind kind, Cell at, std::string scene);
Feature Contraption(Cell at, Way way, std::string scene);
Feature ExitTo(Cell at, std::string icon, std::string scene);
// A staircase whose icon is centred on the map pixel under `screen` after the corner's drag.
Feature StairSeen(FeatureKind kind, Corner corner, cv::Point screen, int to_floor, Cell to);
const Dungeon* FindDungeon(const std::string& code);
// The Edge-of-Town buttons: each dungeon with an entrance, and where its button is.
std::vector<std::pair<const Dungeon*, cv::Point>> EdgeOfTownEntrances();
// Template name of a feature's map icon; empty for a place the map does not mark.
std::string FeatureIcon(FeatureKind kind);
// The map icon of a feature: its own, else its kind's.
std::string IconOf(const Feature& feature);

enum class Screen {
  Home,
  Splash,
  Title,
  Town,
  Inn,
  InnRooms,
  InnConfirm,
  InnRested,
  EdgeOfTown,
  EnterDungeon,
  Dungeon,
  Map,
  Battle,
  BattleResult,
  Chest,
  ChestOpener,
  ChestLock,
  ChestLoot,
  Camp,
  Recover,
  RiseAgain,
  ReturnPrompt,
  ReturnToTown,
  Blank,
  Scene  // Scene: a story scene of the table, State::scene
};
std::string ScreenLabel(Screen screen);
// A screen's label or a scene's name.
bool IsScreenLabel(const std::string& label);

enum class Overlay { None, Retry, RetryBlank, UnknownDialog, EventChoice };

enum class BattleStage { Command, Confirm, Target, RowTarget, Notice, Resolving };

struct Battle {
  int phases = 1;
  int phase = 0;
  BattleStage stage = BattleStage::Command;
  std::string skill;  // the chosen skill while confirming or targeting
  bool lv1 = false;
  bool confirm = false;  // the chosen skill asks for a confirmation
  bool notice_mp = false;
  double resolve_until = 0;
  bool auto_on = false;
  bool menu_closed = false;
  bool elite = false;
  bool wipe = false;
  std::string feature;                  // spell-sequence feature shown in command phases, or empty
  std::string after;                    // the scene its victory leads to, or empty: the dungeon view
  int foe = -1;                         // the floor's foe feature fought, or -1
  int giant = -1;                       // the floor's feature of the giant fought, or -1
  std::vector<std::string> lv1_skills;  // skills whose button shows the level-1 variant
};

struct ChestRun {
  int feature = -1;  // index into the floor's features
  std::array<bool, 6> fear{};
  double lock_phase = 0;
  int zone_left = 0;  // screen x of the bright zone's first column
};

struct Walk {
  std::vector<Cell> path;  // cells still to enter
  std::size_t length = 0;  // cells of the whole walk
  double next_step = kNever;
};

struct PendingInput {
  double landing;
  std::string command;
};

struct State {
  State(std::shared_ptr<common::Clock> clock, SimOptions options);

  std::shared_ptr<common::Clock> clock;
  SimOptions options;
  std::mt19937 random;
  std::mutex mutex;
  double start_time = 0;
  double time = 0;  // the model's own time, moved forward by Advance

  Screen screen = Screen::Town;
  const Scene* scene = nullptr;  // the scene shown when `screen` is Scene
  int scene_page = 0;            // pages of its dialogue turned
  double scene_until = kNever;   // when it leads on by itself
  std::string resume_scene;      // where a relaunch resumes (Scene::resume of the latest place)
  std::string after_battle;      // the scene the shown victory leads to
  Overlay overlay = Overlay::None;
  std::string event_choice;  // template shown by an event-choice overlay

  // Where the party is; an empty dungeon means town.
  std::string dungeon;
  int floor = 0;
  Cell cell;
  int facing = 0;  // 0 up, 1 right, 2 down, 3 left: the marker "cursor_{facing}"
  std::optional<Cell> destination;
  cv::Point map_offset{300, 450};
  std::vector<std::vector<int>> opened;  // per floor: features of this visit used up
  Walk walk;
  std::optional<Battle> battle;
  std::optional<ChestRun> chest;
  double warden_at = kNever;
  bool warden_done = false;
  std::string inn_town;               // the town scene whose inn the party is in; empty: the town
  std::vector<std::size_t> hidden;    // sprites of the scene shown tapped off it, by index into its shows
  std::map<std::string, int> visits;  // entries into each dungeon
  std::string chapter;                // where the story stands (Lead::chapter)
  int walks = 0;                      // walks begun
  int candelabra_paints = 0;          // views painted at the candelabra: its flame's phase

  bool fast_forward_on = false;
  bool combat_speed = false;
  int revivals_left = 0;
  double splash_until = kNever;
  bool frozen = false;
  cv::Mat frozen_frame;
  int battles_started = 0;
  int paints = 0;  // every picture gets its own grain
  int commands = 0;
  double gone_until = -1;
  std::vector<bool> fired;  // per scripted fault
  int capture_fault_left = 0;
  FaultKind capture_fault = FaultKind::Landscape;
  int command_fault_left = 0;
  FaultKind command_fault = FaultKind::Hang;
  bool nowhere_next = false;         // the next screen the game goes to is a blank one
  bool dying = false;                // the next capture or command finds the device dying
  std::map<std::string, int> shown;  // times each screen was gone to

  std::deque<PendingInput> inputs;
  double input_delay = 0;  // seconds from the latest input's arrival to its landing
  SimRecord record;

  // Draws from the seeded generator, the same on every standard library.
  double Chance() { return random() / 4294967296.0; }
  int Between(int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); }

  // --- time ---
  void Advance(double now);
  double NextTimedEvent() const;
  void RunTimedEvent();

  // --- inputs (sim_input.cpp) ---
  void ApplyInput(const std::string& command);
  void Tap(cv::Point p);
  void Back();
  void Swipe(cv::Point from, cv::Point to);
  void TapBattle(cv::Point p);
  void TapLock();
  void Cast(const std::string& cast, bool spell);
  void TapScene(cv::Point p);
  // The shown, not hidden, instance of the scene's sprite under the point.
  std::optional<std::size_t> ShownAt(const std::string& sprite, cv::Point p) const;
  void SwipeScene(Way way);
  void SwipeDungeon(Way way);
  void TapDungeon(cv::Point p);

  // --- world changes ---
  // `to`: the scene, when `next` is Screen::Scene.
  void Show(Screen next, const Scene* to = nullptr);
  void GoTo(const std::string& scene_name);
  void Follow(const Lead& lead);
  // The feature of kind `kind` where the party stands, when it stands still.
  const Feature* StandingOn(FeatureKind kind) const;
  void EnterDungeon(const std::string& code);
  void ReturnToTown();
  void StartWalk();
  void Step();
  void Arrive();
  void StartBattle(const std::string& feature, int phases, const std::string& after = {}, int giant = -1);
  // How many of every three views at the candelabra show it on this visit; 0: the giant is in.
  int CandelabraShown() const;
  void StartResolving();
  void ResolvePhase();
  void EndBattle();
  void OpenChestDialog();
  void Launch();
  void ForceStop();
  const Floor& CurrentFloor() const;
  bool FeatureOpen(int index) const;
  std::optional<int> FeatureAt(Cell c) const;
  double LockCursorX(double at) const;

  // --- faults (sim_faults.cpp) ---
  void Fire(const FaultEvent& fault);
  // Fires the scripted faults whose trigger has come; `count` is the capture,
  // command, battle or screen's number, `screen_label` the screen gone to.
  void FireDue(FaultTrigger trigger, int count, const std::string& screen_label = {});
  // Adds faults whose triggers count from now.
  void Arm(const std::vector<FaultEvent>& faults);
  // The death of the device when a "die" fault waits for it.
  std::optional<SimTransport> DeathFault();
  void CaptureFaults();
  // True when the command meets a transport fault instead of being carried out.
  bool CommandFaults(SimTransport& transport);

  // --- painting (sim_render.cpp) ---
  cv::Mat Paint();
  cv::Mat PaintMap();
  cv::Mat PaintBattle();
  cv::Mat PaintLock();
  cv::Mat PaintScene();
  void PaintOverlay(cv::Mat& frame);
  void PaintCandelabra(cv::Mat& frame);
};

// Where things are drawn and tapped (sim_layout.cpp).
namespace layout {
cv::Rect Placed(const std::string& sprite, cv::Point top_left);
extern const cv::Point kInn, kEdgeOfTown, kGuild, kStay, kEconomy, kInnOk, kGotoDung, kDungFlag, kMapFlag,
    kFloorMarker, kFastForward, kTrait, kRecover, kCombatActive, kFeature, kCombatSpd, kCombatAuto, kFlee,
    kCombatClose, kNext, kBattleOk, kNotice, kNoticeClose, kChestFlag, kWhoWillOpenIt, kChestOpening,
    kRiseAgain, kTimeLeap, kReturnText, kReturnToTown, kRetry, kEventChoice, kWayOut;
extern const cv::Point kCandelabra;  // on the view at the giant's spot
extern const cv::Rect kMapButton, kMoveButton, kCampButton, kPartyPanel, kHealButton, kAttackButton,
    kEnemyRow, kLockButton, kReviveButton, kRestedContinue;
extern const std::vector<cv::Rect> kMapPanels;  // map interface over the map; taps there are not map taps
cv::Point SlotCentre(int slot);
cv::Point FearMarkAt(int slot);
cv::Point SkillButton(int index);
inline constexpr int kBandTop = 62, kBandBottom = 115, kBandLeft = 30, kBandRight = 880;
inline constexpr int kLockCursorTop = 122;
}  // namespace layout

}  // namespace tarnell::sim
