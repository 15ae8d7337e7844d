#include "bench/soak/soak_faults.h"

namespace tarnell::bench {

namespace {

// What the program logs when a cure has worked.
const std::string kReconnected = "ADB服务重启成功，设备重新连接";
const std::string kRelaunched = "Kelvane, 启动!";
const std::string kEmulatorStarted = "模拟器(应该)启动完毕.";
// The lines that begin a cure of their kind.
const std::string kCommandFailed = "ADB异常(";
const std::string kCaptureFailed = "adb重启中...";
const std::string kUnknownScreen = "看起来遇到了一些非同寻常的情况...重启游戏.";
const std::string kStuck = "疑似卡死. 重启游戏.";

std::vector<SoakFault> BuildSoakFaults() {
  using A = SoakAction;
  using namespace std::chrono_literals;
  const std::vector<std::vector<std::string>> link_back{{kCommandFailed, kReconnected},
                                                        {kCaptureFailed, kReconnected}};
  const std::vector<std::vector<std::string>> emulator_back{{kEmulatorStarted, kReconnected}};
  const std::vector<std::vector<std::string>> retry_tapped{{"发现并点击了\"重试\". 你遇到了网络波动."}};
  return {
      {"die", A::SimulatorScript, "die capture 1", false, emulator_back, 0, 300s},
      {"hang",
       A::SimulatorScript,
       "hang command 1",
       false,
       {{"ADB异常(TimeoutError)，尝试重启服务...", kReconnected}}},
      // The adb server brings a dropped connection back by itself, often before
      // the program's next command: then there is nothing to cure, and a lap
      // after it shows that it was survived.
      {"drop", A::SimulatorScript, "drop command 1", false, {}},
      {"gone", A::SimulatorScript, "gone time 0 seconds=20", false, link_back},
      {"landscape",
       A::SimulatorScript,
       "landscape capture 1",
       false,
       {{"截图尺寸错误: 当前(900, 1600, 3), 为横屏.", kRelaunched}}},
      {"wrongsize",
       A::SimulatorScript,
       "wrongsize capture 1",
       false,
       {{"截图尺寸错误: 期望(1600,900,3), 实际(1280, 720, 3).", kReconnected}}},
      {"corrupt",
       A::SimulatorScript,
       "corrupt capture 1",
       false,
       {{"OpenCV解码失败：图像数据损坏", kReconnected}}},
      {"empty", A::SimulatorScript, "empty capture 1", false, {{"截图数据为空！", kReconnected}}},
      // Only a relaunch unfreezes a game or leaves a blank screen.
      {"freeze",
       A::SimulatorScript,
       "freeze time 0",
       false,
       {{"由于画面卡死, 在state:None中重启.", kRelaunched},
        {kStuck, kRelaunched},
        {kUnknownScreen, kRelaunched}}},
      {"nowhere",
       A::SimulatorScript,
       "nowhere time 0",
       false,
       {{"警告: 游戏画面长时间处于黑屏中", kRelaunched},
        {"由于画面卡死, 在state:None中重启.", kRelaunched},
        {kStuck, kRelaunched},
        {kUnknownScreen, kRelaunched}}},
      // A battle with no end holds the lap for 400 s before the relaunch.
      {"endless",
       A::SimulatorScript,
       "endless battle 1",
       true,
       {{"由于战斗用时过久, 在state:None中重启.", kRelaunched}},
       0,
       600s},
      // The game's revivals run out at the fourth wipe; the time leap ends the dungeon run.
      {"wipe", A::SimulatorScript, "wipe battle 1", true, {{"快快请起."}}, 2},
      {"retry", A::SimulatorScript, "retry capture 1", false, retry_tapped},
      {"retry_blank", A::SimulatorScript, "retry_blank capture 1", false, retry_tapped},
      // The back key of the dialog answers closes it; a search that never presses it relaunches.
      {"dialog",
       A::SimulatorScript,
       "dialog capture 1",
       false,
       {{"看起来遇到了一些不太寻常的情况..."}, {kUnknownScreen, kRelaunched}}},
      {"event",
       A::SimulatorScript,
       "event capture 1",
       false,
       {{"我要选安戈拉的祝福!...好吧随便选一个吧."},
        {"等我买? 你白等了, 我不买."},
        {"不帮你了."},
        {"是骨头!"},
        {"有骨头的话我会买的."},
        {"但是, 我拒绝."},
        {kUnknownScreen, kRelaunched}}},
      // The game's process ends halfway through the lap's first walk.
      {"kill",
       A::SimulatorScript,
       "kill walk 1",
       true,
       {{kUnknownScreen, kRelaunched}, {kEmulatorStarted, kReconnected}, {kCaptureFailed, kReconnected}},
       0,
       300s},
      {"adb-server-killed", A::KillAdbServer, "", false, {{"adb服务未启动!", kReconnected}}},
      {"emulator-killed", A::KillEmulator, "", false, emulator_back, 0, 300s},
  };
}

}  // namespace

// The vector is never changed after it is built, so pointers to its elements stay valid; the
// soak's draw bag and its injection records keep such pointers.
const std::vector<SoakFault>& SoakFaults() {
  static const std::vector<SoakFault> faults = BuildSoakFaults();
  return faults;
}

// Names must match exactly. The nullptr for an unknown name is what lets the command line refuse
// it before a soak starts.
const SoakFault* FindSoakFault(const std::string& name) {
  for (const SoakFault& fault : SoakFaults()) {
    if (fault.name == name) return &fault;
  }
  return nullptr;
}

}  // namespace tarnell::bench
