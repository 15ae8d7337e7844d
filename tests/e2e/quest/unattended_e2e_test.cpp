// The real program left alone: a stop condition ends the headless run after
// one giant lap, the game is closed, the webhook on loopback is told with the
// run's totals, the token stays out of the log and the program ends by itself.
#include <gtest/gtest.h>

#include <QNetworkProxy>

#include "tests/support/core_application.h"
#include "tests/support/headless_farm_test.h"
#include "tests/unit/update/loopback_http_server.h"

using namespace tarnell::tests;

using namespace std::chrono_literals;

namespace {

constexpr char kHookPath[] = "/hook/T0KEN-s3cr3t";

class UnattendedEndToEnd : public HeadlessFarmTest {
 protected:
  void SetUp() override {
    HeadlessFarmTest::SetUp();
    if (IsSkipped()) return;
    EnsureCoreApplication();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    server_ = std::make_unique<LoopbackHttpServer>();
    server_->Serve(kHookPath, {Reply(204, "")});
    ASSERT_EQ(farm_->MakeEmulator({"--seed", "3", "--encounters", "0"}), "");
    auto settings = farm_->Settings();
    settings["_FARMTARGET_TEXT"] = "巨人";
    settings["_FARMTARGET"] = "gaintKiller";
    settings["_RESTINTERVEL"] = 0;
    settings["_SKIPCOMBATRECOVER"] = true;
    settings["_STOPAFTERLAPS"] = 1;
    settings["_AFTERRUNACTION"] = 1;
    settings["_WEBHOOKURL"] = server_->origin() + kHookPath;
    settings["_WEBHOOKBODY"] = R"({"text": "{title}\n{message}"})";
    ASSERT_TRUE(farm_->Start(settings));
  }

  std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(UnattendedEndToEnd, OneLapThenTheGameIsClosedTheWebhookToldAndTheProgramEnds) {
  ASSERT_NE(WaitForLines({"第1次巨人完成. 本次用时:", "已完成设定的1次, 停止运行.", "运行结束, 关闭游戏.",
                          "运行已结束, 程序退出."},
                         300s),
            std::string::npos)
      << Log();
  const std::optional<ProgramEnd> end = farm_->WaitForEnd(30s);
  ASSERT_TRUE(end) << "the program still runs";
  EXPECT_FALSE(end->signalled);
  EXPECT_EQ(end->code, 0);

  ASSERT_TRUE(server_->AwaitRequests(1));
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::json::parse(requests[0].body);
  const std::string text = body.at("text");
  EXPECT_TRUE(text.starts_with("Tarnell: 已停止运行\n已完成设定的1次, 停止运行. 共完成1次, 运行")) << text;
  EXPECT_EQ(Log().find("s3cr3t"), std::string::npos) << Log();
  EXPECT_EQ(farm_->ConsoleOutput().find("s3cr3t"), std::string::npos);
}

}  // namespace
