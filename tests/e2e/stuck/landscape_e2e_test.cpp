// The real program on an emulator in landscape for the whole run, in real
// time: `tarnell --headless` through Debian's adb server relaunches the game
// on every landscape capture, leaving a dump each time; after three
// relaunches with no lap it says the emulator is in landscape, restarts the
// emulator once through its launcher, and three relaunches later stops the
// run with the same message. A webhook on loopback is told of both.
#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/core_application.h"
#include "tests/support/headless_farm_test.h"
#include "tests/support/png_size.h"
#include "tests/unit/update/loopback_http_server.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

constexpr char kLandscape[] = "模拟器为横屏, 请改为900x1600竖屏";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::vector<std::string> DumpFolders(const std::string& log) {
  static const std::regex saved(R"(故障现场已保存在(logs/dump_[0-9]{8}_[0-9]{6}(?:_[0-9]+)?)中)");
  std::vector<std::string> folders;
  for (std::sregex_iterator it(log.begin(), log.end(), saved), end; it != end; ++it)
    folders.push_back((*it)[1].str());
  return folders;
}

class LandscapeEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    // Every capture of every start of the game, the emulator's restart included.
    const std::string faults = FaultScript("landscape capture 1 times=1000000\n");
    ASSERT_EQ(farm_->MakeEmulator({"--seed", "5", "--faults", faults}), "");
    EnsureCoreApplication();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    server_ = std::make_unique<LoopbackHttpServer>();
    server_->Serve("/hook", {Reply(200, "ok")});
    auto settings = farm_->Settings();
    settings["_WEBHOOKURL"] = server_->origin() + "/hook";
    settings["_WEBHOOKBODY"] = R"({"text": "{title}\n{message}"})";
    ASSERT_TRUE(farm_->Start(settings));
  }

  std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(LandscapeEndToEnd, NamesTheLandscapeRestartsTheEmulatorOnceThenStops) {
  const std::string stuck =
      std::string("30分钟内3次重启游戏或重连, 未完成一圈: ") + kLandscape + ". 即将重启模拟器.";
  const std::string stopped =
      std::string("重启模拟器后又重启了3次游戏, 仍未完成一圈: ") + kLandscape + ". 脚本停止.";
  const auto first = WaitForLog("截图尺寸错误: 当前(900, 1600, 3), 为横屏.", 120s);
  ASSERT_NE(first, std::string::npos) << Log();
  const auto named = WaitForLog(stuck, 120s, first);
  ASSERT_NE(named, std::string::npos) << Log();
  const auto restarted =
      WaitForLines({"正在检查并关闭已运行的模拟器实例MuMuPlayer.exe...", "启动模拟器: "}, 30s, named);
  ASSERT_NE(restarted, std::string::npos);
  const auto ended = WaitForLog(stopped, 180s, restarted);
  ASSERT_NE(ended, std::string::npos) << Log();
  // The stop's dump is written after its line.
  ASSERT_NE(WaitForLog("故障现场已保存在", 60s, ended), std::string::npos) << Log();

  const std::string log = Log();
  EXPECT_EQ(Count(log, stuck), 1) << log;
  EXPECT_EQ(Count(log, stopped), 1) << log;
  // Two game starts before the first verdict; the third relaunch starts the
  // game after the emulator's restart, two more follow, and the sixth makes
  // none: the run stops instead.
  const std::string before = log.substr(0, named), after = log.substr(named, ended - named);
  EXPECT_EQ(Count(before, "Kelvane, 启动!"), 2) << before;
  EXPECT_EQ(Count(after, "Kelvane, 启动!"), 3) << after;
  EXPECT_EQ(Count(log.substr(ended), "Kelvane, 启动!"), 0) << log;

  // A dump for every relaunch and for each verdict, each with the landscape captures it had.
  const std::vector<std::string> dumps = DumpFolders(log);
  EXPECT_EQ(dumps.size(), 6u) << log;
  for (const std::string& dump : dumps) {
    EXPECT_EQ(PngSize(farm_->work() / dump / "capture_1.png"), std::make_pair(1600, 900)) << dump;
  }
  ASSERT_FALSE(dumps.empty());
  std::ifstream tail(farm_->work() / dumps.back() / "log_tail.txt");
  const std::string tail_text((std::istreambuf_iterator<char>(tail)), std::istreambuf_iterator<char>());
  EXPECT_NE(tail_text.find(stopped), std::string::npos) << tail_text;
  EXPECT_EQ(log.find("脚本因异常停止"), std::string::npos) << log;

  // The webhook heard of the stuck farm once and of its stop once.
  ASSERT_TRUE(server_->AwaitRequests(2));
  std::vector<std::string> told;
  for (const auto& request : server_->Requests())
    told.push_back(nlohmann::json::parse(request.body).at("text"));
  EXPECT_EQ(told, (std::vector<std::string>{"Tarnell: 运行卡住, 即将重启模拟器\n" + stuck,
                                            "Tarnell: 运行卡住, 已停止\n" + stopped}));
}

}  // namespace
