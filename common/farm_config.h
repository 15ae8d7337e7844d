#pragma once
// The settings record of one run in two parts: the options CONFIG_VAR_LIST
// persists, and the state of the run in progress. Members carry the settings
// key's name without its leading underscore, in lower case
// (_FARMTARGET -> farmtarget).
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/message_queue.h"
#include "common/run_progress.h"
#include "common/stop_event.h"

namespace tarnell::device {
class DeviceHandle;
}  // namespace tarnell::device

namespace tarnell::common {

// What a run does once a stop condition has ended it.
enum class AfterRunAction { None = 0, CloseGame = 1, CloseEmulator = 2 };

// The webhook bodies the panel offers; {title} and {message} are filled in.
inline constexpr char kPlainWebhookBody[] = "{title}: {message}";
inline constexpr char kContentWebhookBody[] = R"({"content": "{title}\n{message}"})";
inline constexpr char kTextWebhookBody[] = R"({"text": "{title}\n{message}"})";

// What the user chose: the 17 options of CONFIG_VAR_LIST, then the later
// ones. A quest's extraConfig may change some of them for its run.
struct FarmOptions {
  std::string farmtarget_text;
  std::string farmtarget;
  bool smartdisarmchest = false;
  int whowillopenit = 0;
  bool skipcombatrecover = false;
  bool skipchestrecover = false;
  bool systemautocombat = false;
  bool aoe_once = false;
  bool auto_after_aoe = false;
  bool active_rest = true;
  int restintervel = 0;
  std::string karmaadjust = "+0";
  std::string emupath;
  nlohmann::ordered_json adbport = 5555;  // number or text, used as its decimal text
  std::string last_version;
  std::optional<std::string> latest_version;
  std::vector<std::string> spellskillconfig;
  // Left alone overnight: stop conditions (0 or empty: never), what follows
  // them, and where notifications go.
  int stopafterlaps = 0;
  int stopafterhours = 0;
  std::string stopattime;  // "HH:MM" of the local clock
  int afterrunaction = 0;  // AfterRunAction
  std::string webhookurl;
  std::string webhookbody = kPlainWebhookBody;
  int notifyeverylaps = 0;
};

// The run in progress; never saved.
struct RunState {
  // Tallies of the run and of its current lap, fights and chests.
  double laptime = 0;
  double totaltime = 0;
  int counterdung = 0;
  int countercombat = 0;
  int counterchest = 0;
  double time_combat = 0;
  double time_combat_total = 0;
  double time_chest = 0;
  double time_chest_total = 0;

  // Links to the rest of the program: the stop event, the end-of-run
  // callback, the panel's view of the run (no settings name), the queue to the
  // controller and the device.
  std::shared_ptr<StopEvent> forcestoping;
  std::function<void()> finishingcallback;
  ProgressCallback progresscallback;
  std::shared_ptr<MessageQueue> msgqueue;
  std::shared_ptr<device::DeviceHandle> adbdevice;

  // What the routine has met and decided on its way.
  bool meet_chest_or_combat = false;
  bool enough_aoe = false;
  bool combatspd = false;
  bool suicide = false;
  int maxretrylimit = 20;
  std::optional<nlohmann::ordered_json> activespellsequence;  // feature name -> skill list
  bool shouldapplyspellsequence = true;

  // When the run began and the laps it completed, kept across the switch to
  // the gold routine, which goes on with the same record.
  double runstart = 0;
  int lapsdone = 0;
};

struct FarmConfig {
  FarmOptions options;
  RunState run;
  // Not a by-name field: the settings file the run was built from, which
  // learns the karma count; absent: config.json in the user's files.
  std::optional<std::filesystem::path> settings_file;
};

}  // namespace tarnell::common
