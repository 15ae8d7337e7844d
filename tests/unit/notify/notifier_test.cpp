// Notifications go out on their own thread, against a real HTTP server on
// loopback: the body the template says, a hard limit per send, two retries,
// one log line when given up, and never a token in the log.
#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <algorithm>
#include <chrono>
#include <future>
#include <ranges>

#include "notify/notifier.h"
#include "tests/kit/log_capture.h"
#include "tests/unit/update/loopback_http_server.h"

namespace tarnell::notify {
namespace {
using namespace std::chrono_literals;
using tests::LoopbackHttpServer;

// The token is part of the path, so a log line that quoted the whole address would give it away.
constexpr char kSecretPath[] = "/hook/T0KEN-s3cr3t";

// The limit holds for each try, the retries come on top of the first try, the pause lies between
// tries, and the capacity bounds the events waiting.
SendPolicy Policy(std::chrono::milliseconds limit, int retries, std::chrono::milliseconds pause,
                  std::size_t capacity = 50) {
  SendPolicy policy;
  policy.limit = limit;
  policy.retries = retries;
  policy.pause = pause;
  policy.capacity = capacity;
  return policy;
}

// Waits for `done` of every posted event.
class Outcomes {
 public:
  // Hands out the callback for one Post. The outcomes are numbered in the order of these calls,
  // from 0.
  SendDone Next() {
    // A promise can be moved but not copied; sharing it lets the callback be copied and keeps the
    // promise alive as long as a copy exists.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    futures_.push_back(promise->get_future());
    // A promise takes one value, so a second call for the same event would throw.
    return [promise](const std::optional<std::string>& failure) { promise->set_value(failure); };
  }
  // Taking the value empties the future, so each index can be waited for once. An empty result
  // means that no failure was reported.
  std::optional<std::string> Wait(std::size_t index) {
    EXPECT_EQ(futures_[index].wait_for(30s), std::future_status::ready);
    return futures_[index].get();
  }

 private:
  std::vector<std::future<std::optional<std::string>>> futures_;
};

class NotifierTest : public ::testing::Test {
 protected:
  // A proxy set on the machine must not come between the test and its loopback server.
  void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
  std::string Url() const { return server.origin() + kSecretPath; }
  bool LogMentionsTheToken() const {
    return std::ranges::any_of(log.Messages(),
                               [](const std::string& m) { return m.find("s3cr3t") != std::string::npos; });
  }
  int GiveUps() const {
    return static_cast<int>(std::ranges::count_if(
        log.Messages(), [](const std::string& m) { return m.find("未能发送") != std::string::npos; }));
  }

  // The tests make their Notifier as a local, so it is gone before the log, the server and the
  // outcomes it reports to.
  tests::LogCapture log;
  LoopbackHttpServer server;
  Outcomes outcomes;
};

TEST_F(NotifierTest, PostsTheFilledTemplateAndKeepsTheTokenOutOfTheLog) {
  server.Serve(kSecretPath, {tests::Reply(200, "ok")});
  Notifier notifier;
  // In a raw string \n is a backslash and an n, which is JSON's escape for a line break. It must
  // reach the server unchanged; only the two placeholders are filled.
  notifier.SetWebhook({Url(), R"({"content": "{title}\n{message}"})"});
  notifier.Post({"Tarnell: 已停止运行", "已完成设定的20次, 停止运行."}, outcomes.Next());
  EXPECT_EQ(outcomes.Wait(0), std::nullopt);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"content": "Tarnell: 已停止运行\n已完成设定的20次, 停止运行."})");
  EXPECT_FALSE(LogMentionsTheToken());
}

TEST_F(NotifierTest, AServerThatNeverAnswersIsGivenUpAfterItsLimitAndTwoRetries) {
  server.Serve(kSecretPath, {tests::Hang()});
  // Three tries of 300 ms with 50 ms between them take about a second, far below the upper bound
  // checked later.
  Notifier notifier(Policy(300ms, 2, 50ms));
  notifier.SetWebhook({Url(), "{title}"});
  const auto start = std::chrono::steady_clock::now();
  notifier.Post({"卡住了", "..."}, outcomes.Next());
  const std::optional<std::string> failure = outcomes.Wait(0);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(failure);
  // The text gives the limit of a single try, not the time of all three.
  EXPECT_EQ(*failure, "0.3秒内无应答");
  // Three tries that each ran out their limit (timers may end a little early).
  EXPECT_GE(took, 3 * 270ms);
  EXPECT_LT(took, 10s);
  // The server counts a request when it arrives, answered or not, so this is the number of tries.
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(GiveUps(), 1);
  EXPECT_FALSE(LogMentionsTheToken());
}

TEST_F(NotifierTest, AFailingServerGetsTwoRetriesThenOneLogLine) {
  server.Serve(kSecretPath,
               {tests::Reply(500, "down"), tests::Reply(502, "down"), tests::Reply(503, "down")});
  Notifier notifier(Policy(2s, 2, 50ms));
  notifier.SetWebhook({Url(), "{title}"});
  notifier.Post({"出错", "..."}, outcomes.Next());
  // The last answer is the one reported: 500 and 502 were retried, and 503 used up the second
  // retry.
  EXPECT_EQ(outcomes.Wait(0), "服务器答复HTTP 503");
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(GiveUps(), 1);
  const std::vector<std::string> messages = log.Messages();
  const auto line = std::ranges::find_if(
      messages, [](const std::string& m) { return m.find("未能发送") != std::string::npos; });
  ASSERT_NE(line, messages.end());
  // The line names the event's title and the server's scheme and host; the port and the path are
  // left out.
  EXPECT_EQ(*line, "通知\"出错\"未能发送到http://127.0.0.1, 已放弃: 服务器答复HTTP 503");
}

TEST_F(NotifierTest, PostNeverWaitsAndAFullQueueDropsItsOldest) {
  std::promise<void> release;
  tests::ServedResponse held = tests::Reply(200, "ok");
  // The answer to the first request waits for this gate, which keeps the sending thread busy while
  // the others are posted.
  held.gate = release.get_future().share();
  server.Serve(kSecretPath, {held});
  Notifier notifier(Policy(20s, 0, 0ms, 2));
  notifier.SetWebhook({Url(), "{title}"});
  notifier.Post({"1", ""}, outcomes.Next());
  // Once the server has the request, "1" has left the queue. Posting earlier could find it still
  // waiting, and it might be the one dropped.
  ASSERT_TRUE(server.AwaitRequests(1));
  const auto start = std::chrono::steady_clock::now();
  // With room for two, "2" and "3" fill the queue, "4" pushes out "2" and "5" pushes out "3".
  for (const char* title : {"2", "3", "4", "5"}) notifier.Post({title, ""}, outcomes.Next());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  release.set_value();
  // Index 0 is "1", 3 is "4" and 4 is "5". The two dropped events are not waited for.
  for (std::size_t i : {0u, 3u, 4u}) EXPECT_EQ(outcomes.Wait(i), std::nullopt);
  std::vector<std::string> sent;
  for (const auto& request : server.Requests()) sent.push_back(request.body);
  // "1" was on its way when the rest came; of the four queued behind it the two newest stay.
  EXPECT_EQ(sent, (std::vector<std::string>{"1", "4", "5"}));
}

TEST_F(NotifierTest, ClosingEndsASendInProgressAtOnce) {
  server.Serve(kSecretPath, {tests::Hang()});
  // The limit of 60 s and the pause of 3 s are both longer than the 2 s allowed below, so the
  // destructor can pass only by breaking the send off, not by waiting it out.
  auto notifier = std::make_unique<Notifier>(Policy(60s, 2, 3s));
  notifier->SetWebhook({Url(), "{title}"});
  notifier->Post({"挂起", ""});
  // Makes sure that the send is really under way when the notifier is destroyed.
  ASSERT_TRUE(server.AwaitRequests(1));
  const auto start = std::chrono::steady_clock::now();
  notifier.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(NotifierTest, NoWebhookSendsNothingAndOnlyHttpAddressesAreSentTo) {
  Notifier notifier(Policy(2s, 0, 0ms));
  // With no webhook set, the callback still comes and reports no failure.
  notifier.Post({"无", ""}, outcomes.Next());
  EXPECT_EQ(outcomes.Wait(0), std::nullopt);
  // The scheme is checked before anything is sent. The refusal arrives through the same callback
  // as a failed send.
  notifier.SetWebhook({"file:///etc/passwd", "{title}"});
  notifier.Post({"文件", ""}, outcomes.Next());
  EXPECT_EQ(outcomes.Wait(1), "地址不是http或https");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace tarnell::notify
