#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "common/quest_catalogue.h"
#include "common/resource_path.h"
#include "common/run_signals.h"
#include "engine/script.h"
#include "tests/scenario/frame/frame_rig.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Runs Farm to its end with a connector that behaves as given; counts finishing callbacks.
struct EntryCase {
  const char* label;
  std::string farmtarget;
  std::function<void()> connect_failure;  // thrown inside the connector, when set
  std::string error;                      // the ERROR line that ends the run
};

// The shipped catalogue and a scripted quest the program has no routine for,
// as a user's edited catalogue may have; the resource base points there while it lives.
class CatalogueWithUnknownRoutine {
 public:
  CatalogueWithUnknownRoutine() : shipped_(ResourceBase()) {
    std::ifstream in(ResourcePath(kQuestCatalogue));
    auto catalogue = nlohmann::ordered_json::parse(in);
    catalogue["lostScroll"] = {{"questName", "lostScroll"}, {"type", "quest"}};
    std::filesystem::create_directories(folder_.path() / "resources/quest");
    std::ofstream(folder_.path() / kQuestCatalogue) << catalogue.dump();
    SetResourceBase(folder_.path());
  }
  ~CatalogueWithUnknownRoutine() { SetResourceBase(shipped_); }

 private:
  std::filesystem::path shipped_;
  TempFolder folder_;
};

TEST(Farm, EveryEndOfARunOutsideTheLapLoopIsLoggedAndCallsBack) {
  const CatalogueWithUnknownRoutine catalogue;
  const EntryCase cases[] = {
      {"unknown quest", "noSuchQuest", {}, "错误: 脚本因异常停止: 任务目录中没有任务'noSuchQuest'"},
      {"scripted quest without a routine", "lostScroll", {}, "错误: 没有任务\"lostScroll\"的流程, 无法运行."},
      {"restart outside a sequence", "mossyCellar", [] { throw RestartSignal{}; },
       "错误: 游戏在任务序列之外重启, 脚本停止."},
      {"failure", "mossyCellar", [] { throw std::runtime_error("网线断了"); },
       "错误: 脚本因异常停止: 网线断了"},
      {"unknown failure", "mossyCellar", [] { throw 42; }, "错误: 脚本因未知异常停止."},
  };
  for (const EntryCase& c : cases) {
    FrameRig rig;
    int callbacks = 0;
    rig.setting->options.farmtarget = c.farmtarget;
    rig.setting->run.finishingcallback = [&] { ++callbacks; };
    auto screen = rig.screen;
    const auto failure = c.connect_failure;
    RunEnvironment env{rig.clock, [screen, failure](FarmConfig&) -> std::shared_ptr<DeviceHandle> {
                         if (failure) failure();
                         return screen;
                       }};
    Factory(env)(rig.setting);
    EXPECT_EQ(callbacks, 1) << c.label;
    EXPECT_EQ(rig.Lines(LogLevel::Error), std::vector<std::string>{c.error}) << c.label;
  }
}

TEST(Farm, TimeLeapEndsTheWorkerWithoutTheFinishingCallback) {
  FrameRig rig;
  int callbacks = 0;
  rig.setting->options.farmtarget = "mossyCellar";
  rig.setting->run.finishingcallback = [&] { ++callbacks; };
  rig.screen->Show({"cursedWheel_timeLeap"});
  rig.run->Farm();
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(rig.setting->run.msgqueue->TryTake()->command, "turn_to_7000G");
  EXPECT_TRUE(rig.Lines(LogLevel::Error).empty());
}

TEST(Farm, StopBeforeTheFirstTurnEndsTheLoopAndCallsBack) {
  FrameRig rig;
  int callbacks = 0;
  rig.setting->options.farmtarget = "mossyCellar";
  rig.setting->run.finishingcallback = [&] { ++callbacks; };
  rig.setting->run.forcestoping->Set();
  rig.run->Farm();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"======================", "即将停止脚本..."}));
  // The pause before connecting and the one of the loop's first turn.
  EXPECT_DOUBLE_EQ(rig.Elapsed(), 2);
  EXPECT_EQ(rig.setting->run.adbdevice, rig.screen);
}

}  // namespace
