// A push server that never answers cannot hold a run up: the run only queues
// its events, so a simulated lap takes the same virtual time to the
// millisecond with the dead server as without one.
#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <atomic>
#include <thread>

#include "notify/notifier.h"
#include "tests/kit/sim_stay_fixture.h"
#include "tests/unit/update/loopback_http_server.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
namespace {

// The virtual times of the run's log lines, its events sent on to `notifier`
// as the controller would.
std::vector<double> LapTimes(notify::Notifier* notifier) {
  auto time = std::make_shared<VirtualClock>();
  SimOptions options = Quiet("");
  options.encounter_rate = 0.02;
  auto game = std::make_shared<SimGame>(time, std::move(options));
  auto device = std::make_shared<SimDevice>(game, time);
  auto setting = std::make_shared<FarmConfig>();
  setting->options.farmtarget = "mossyCellar";
  setting->options.farmtarget_text = "模拟";
  setting->options.restintervel = 1;
  setting->options.stopafterlaps = 2;
  setting->options.notifyeverylaps = 1;
  setting->run.forcestoping = std::make_shared<StopEvent>();
  setting->run.msgqueue = std::make_shared<MessageQueue>();

  std::atomic<bool> done = false;
  std::atomic<int> forwarded = 0;
  std::thread controller([&] {
    while (!done || setting->run.msgqueue->Size() > 0) {
      if (auto message = setting->run.msgqueue->TryTake()) {
        if (message->command != "notify") continue;
        const auto& event = std::get<nlohmann::ordered_json>(message->value);
        if (notifier) notifier->Post({event["title"], event["message"]});
        ++forwarded;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  TimedLog log(time);
  FarmRun run(
      setting,
      RunEnvironment{time, [device](FarmConfig&) -> std::shared_ptr<DeviceHandle> { return device; }, 5});
  run.Farm();
  done = true;
  controller.join();
  EXPECT_EQ(forwarded, 3);  // two laps and the stop
  std::vector<double> times;
  for (const auto& line : log.Lines()) times.push_back(line.time);
  return times;
}

TEST(UnhinderedRun, ADeadPushServerLeavesTheRunsTimingsAsTheyWere) {
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  LoopbackHttpServer dead;
  dead.Serve("/hook", {Hang()});
  const std::vector<double> without = LapTimes(nullptr);
  notify::Notifier notifier;
  notifier.SetWebhook({dead.origin() + "/hook", "{title}"});
  const std::vector<double> with = LapTimes(&notifier);
  EXPECT_EQ(with, without);
  // The dead server was really asked, and is still being waited for.
  EXPECT_TRUE(dead.AwaitRequests(1));
}

}  // namespace
}  // namespace tarnell::tests
