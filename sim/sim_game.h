#pragma once
// The simulated game: a deterministic model of the screens the engine meets,
// painted from the template set, answering the shell commands a device takes.
//
// Time comes from the injected clock (a VirtualClock in-process, the system
// clock in tarnell-sim). Inputs land `input_latency` seconds after they are
// received, are judged `input_reaction` later and show at once; walks, battle
// turns and the lock cursor move with the clock. Same seed, same options,
// same commands at the same times: same game. Thread-safe: every call takes
// one lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/clock.h"
#include "sim/fault_script.h"

namespace tarnell::sim {

inline constexpr char kSimGamePackage[] = "com.kelvane.dungeon";
inline constexpr char kSimGameActivity[] = "com.kelvane.dungeon/.MainActivity";

struct SimOptions {
  std::uint32_t seed = 1;
  double input_latency = 0.25;  // seconds from a received input to its landing, when its command answers
  double input_jitter = 0;      // up to this many seconds more, drawn per input
  // Seconds a busy game takes after an input has landed before it acts on it
  // and shows the result: a device slower than the engine's fixed pauses.
  double input_reaction = 0;
  // Empty: the party starts in town. Otherwise the code of the dungeon it
  // starts in, at that dungeon's entry. Each Edge-of-Town entrance is named
  // by its dungeon's code ("mossyCellar", "ashenShrine", "saltMarsh"); the
  // trade waterway's ("tradeWaterway") by "TradeWaterway", through its gate;
  // the fortress's seventh basement's ("fortressB7F") by "impregnableFortress",
  // through the fortress's list of floors; the cave of separation's
  // ("caveOfSeparation") by "COS/COS", through its gate.
  std::string start_dungeon;
  // Empty: as `start_dungeon` says. Otherwise the story scene it starts at
  // (a name of SceneNames(): "time_leap" for the screen the party meets when
  // its revivals are used up, "ruins" where a "7000G" lap ends, ...).
  std::string start_scene;
  // Skill buttons of the battle menu, in menu order (names after "spellskill/").
  std::vector<std::string> party_skills = {"KANTIOS",  "SAoLABADIOS", "SAoLAERLIK", "LAERLIK",
                                           "LAHALITO", "maerlik",     "FPS",        "defend"};
  double encounter_rate = 0.04;                      // chance per step walked
  int battle_phases_min = 1, battle_phases_max = 3;  // drawn per battle, the shrine warden's too
  double chest_fear_rate = 0.3;                      // chance per party slot per opener dialog
  double chest_trap_battle_rate = 0;                 // chance that an opened chest springs a battle
  double sp_shortage_rate = 0.1;                     // chance a confirmed skill lacks SP or MP
  double lock_period = 1.6;                          // seconds of a full left-right-left cursor sweep
  int lock_zone_width = 130;                         // pixels of the lock bar's bright zone
  int revivals = 3;                                  // revival fires before the time-leap screen
  bool fast_forward_off_at_launch = true;
  // The giant of the fortress floor "fortressB7F", entry by entry (the last
  // entry stands for every later one): 0, the giant is in; 1 to 3, it is
  // away, and the candelabra at its spot shows in that many of every three
  // consecutive views there.
  std::vector<int> candelabra = {0};
  // The screen as `wm size` reports it; a wider than high one turns every
  // capture, as an emulator set to landscape does.
  int screen_width = 900, screen_height = 1600;
  double random_fault_rate = 0;  // chance per capture of a harmless fault, from the seed
  std::vector<FaultEvent> faults;
  // Called with a fault's name as the game shows it, under the game's lock.
  std::function<void(const std::string&)> fault_shown;
};

// What the game went through; tests assert these.
struct SimRecord {
  std::vector<std::string> commands;  // shell commands as received
  int captures = 0;
  int laps = 0;  // returns from a dungeon to town
  int rests = 0;
  int battles = 0;  // battles won
  int battle_phases = 0;
  std::vector<std::string> skills_cast;  // "LAHALITO", "LAHALITO/lv1", "attack", "defend", "auto"
  int chests_opened = 0;
  int fear_refusals = 0;               // opener taps on a party member struck by fear
  int lock_hits = 0, lock_misses = 0;  // lock taps judged at landing
  int recoveries = 0;
  int revivals = 0;
  int time_leaps = 0;
  int relaunches = 0;
  // Gold paid by the princess: 7000 at the end of every "7000G" lap, when her
  // last words lead the party back to the ruins.
  int gold = 0;
  std::vector<std::string> requests;  // guild requests accepted, by template ("LBC/Request", ...)
  int traps = 0;                      // traps passed: walls pushed open, switches turned off
  int foes = 0;                       // foes of the dungeon maps beaten (the gorgons)
  // Markers tapped off a scene, by sprite name ("decoy:" first for a look-alike).
  std::vector<std::string> marked;
  int giants = 0;                   // battles with the giant won
  std::vector<int> floors;          // the floor (from 1) of each entry into a dungeon and of each stair taken
  std::vector<std::string> met;     // the scenes of the people met on arrival, in order ("cos_ena", ...)
  std::vector<std::string> faults;  // names of the faults shown, in order
  std::vector<std::string> screens;  // each screen change: "town", "map", "ruins", ...
};

// The story scenes, in table order. The "7000G" lap goes
//   time_leap or ruins > cursed_wheel > wheel_chapters > wheel_chapters_fortress >
//   fortress_chapter > fortress_chapter_bottom > fortress_chapter_arrival > leap_confirm > leaping >
//   fortress_arrival > fortress_blessing > fortress_gate > fortress_town > fortress_town_menu >
//   world_map > world_map_luknalia > luknalia_road > royal_city >
//   (stage -1) guild_hall > guild_summons > princess_journey > princess_hall > princess_hungry >
//     princess_meal > princess_olddist >
//   (stage 0) old_district_leaving > old_district_talk > old_district_journey > old_district_arrival >
//     old_district_choice > capital_return >
//   (stages 1 to 3, N = 1, 2, 3) capital_N > princess_N_open > princess_N > princess_N_why >
//     princess_N_after > (3 to 5) princess_leave_child > princess_disagree_talk > princess_disagree >
//     princess_request_talk > princess_request_olddist > princess_request > princess_illgo >
//     princess_task_talk > princess_noeasytask > princess_reward > ruins;
// a relaunch resumes at the start of the stage under way (royal_city, old_district_talk, capital_N,
// princess_disagree_talk, princess_request_talk), before the leap at the ruins, after it at fortress_town.
// The trade waterway: edge_of_town > waterway_gate > waterway_districts > waterway_7th > the
// dungeon "tradeWaterway"; inside it waterway_after_battle (after each battle at its spot) and
// waterway_exit (the prompt of its way out).
// The special requests: cursed_wheel > special_requests > request_fordraig or request_ssc > ..._ok >
// ..._leaping > fordraig_arrival (to royal_city) or ssc_arrival (to fortress_town).
// The guild's board: royal_city > guild_hall > guild_requests > guild_list > (a fling) guild_list_end
// (the dagger's and the gorgons' requests) > (small drags down) guild_list_end_1 > ... > guild_list_end_3
// (the golden chest's) > guild_request_taken > guild_hall.
// The dagger: world_map_luknalia > world_map_fordraig > fordraig_entrance > fordraig_gate > the dungeon
// "fordraig"; inside it fordraig_wall > fordraig_push (at each of its two walls), fordraig_dagger,
// fordraig_insert, and fordraig_exit out to world_map_luknalia.
// The gorgons: fortress_chapter_bottom > lbc_leap_confirm (> lbc_alliance and back) > leaping;
// world_map_luknalia > world_map_gorgons > the dungeon "LBC", whose way out leads to royal_city.
// The golden chest: world_map > the dungeon "SSC"; inside it ssc_trap_switch > ssc_trap_off,
// ssc_dotdotdot and ssc_shadow; its way out leads to royal_city.
// The giant's floor: edge_of_town > fortress_floors > fortress_b7f_gate > the dungeon "fortressB7F";
// inside it fortress_exit (the prompt of its ways out, at the giant's spot and where the giant stood).
// The cave of separation: fortress_chapter_bottom > cos_leap_confirm (> cos_arnas_past and back) >
// leaping, into the chapter in which royal_city's guild leads to cos_guild > cos_guild_accepted >
// royal_city; edge_of_town > cos_gate > the dungeon "caveOfSeparation", whose floors meet
// cos_take_him (floor 1), cos_ena (floor 2) and cos_request_was_for (floor 3); its way out leads
// to royal_city.
std::vector<std::string> SceneNames();

// How a command or capture is answered at the transport level; Die: the
// device ends while answering.
enum class SimTransport { Answer, Hang, Drop, Gone, Die };

struct SimShellReply {
  SimTransport transport = SimTransport::Answer;
  std::string output;
};

struct SimCaptureReply {
  SimTransport transport = SimTransport::Answer;
  std::vector<std::uint8_t> bytes;  // the encoded frame; empty or corrupt when a fault says so
};

// How a capture command turns the frame shown into the bytes it prints.
using SimFrameEncoder = std::function<std::vector<std::uint8_t>(const cv::Mat& bgr)>;

class SimGame {
 public:
  SimGame(std::shared_ptr<common::Clock> clock, SimOptions options = {});
  ~SimGame();
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  // A shell command as a device receives it ("input tap 450 800", "date +%s.%N", ...).
  // An input command answers once it has landed, `input_latency` after it arrived.
  SimShellReply Shell(const std::string& command);
  // The screen as PNG bytes with zlib level `png_level` (0: stored and unfiltered, the fastest).
  SimCaptureReply Capture(int png_level = 0);
  // The screen as `encode` writes it; faults that damage a capture replace its bytes.
  SimCaptureReply Capture(const SimFrameEncoder& encode);
  // The current screen as the device would show it, without counting a capture.
  cv::Mat Render();

  // Name of the screen shown now: "town", "inn", "inn_rooms", "inn_confirm",
  // "inn_rested", "edge_of_town", "enter_dungeon", "dungeon", "map", "battle",
  // "battle_result", "chest", "chest_opener", "chest_lock", "chest_loot", "camp",
  // "recover", "rise_again", "return_prompt", "return_to_town", "home",
  // "splash", "title", "blank", or the name of the story scene shown (SceneNames()).
  std::string ScreenName();
  // Whether the device answers at all now ("gone" faults).
  bool Online();
  // The cursor's x on the lock bar at a time (unclamped: 0 left edge, 900 right).
  double LockCursorX(double time);
  SimRecord Record();
  // Adds faults while the game runs; their triggers count from now ("capture 1": the next capture).
  void Arm(const std::vector<FaultEvent>& faults);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnell::sim
