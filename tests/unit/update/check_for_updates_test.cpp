/*
 * Runs the updater's manifest check against HTTP servers on the loopback interface and looks at
 * what it leaves in the message queue, the log, standard output and update_data. A test typically
 * sets the reply for kPath, points an updater at that server and hands it to Check, which runs the
 * check on a background thread and gathers the traces into a CheckOutcome. A newer release gives
 * one message; a fault of the site gives an Error line, an unreachable or silent host an Info
 * line. The fixture and its updaters share one queue, which Check drains, so each outcome holds
 * only what was posted since the last one.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"
#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

// Has to agree with the repository name that MakeUpdater passes: the address is the origin, the
// repository, then release.json, so "repo" gives this path.
constexpr char kPath[] = "/repo/release.json";

struct CheckOutcome {
  std::vector<Message> messages;
  std::vector<LogRecord> records;
  std::vector<std::string> stdout_lines;

  // Takes records of exactly this level, not of those above it, in the order they were captured.
  std::vector<std::string> At(LogLevel level) const {
    std::vector<std::string> lines;
    for (const LogRecord& record : records) {
      if (record.level == level) lines.push_back(record.message);
    }
    return lines;
  }
  std::vector<std::string> Errors() const { return At(LogLevel::Error); }
  // Relies on LogLevel being ordered by severity. Lines below Info do not count, so a quiet check
  // may still log there.
  bool AnyAtInfoOrAbove() const {
    for (const LogRecord& record : records) {
      if (record.level >= LogLevel::Info) return true;
    }
    return false;
  }
};

class CheckForUpdatesTest : public testing::Test {
 protected:
  // The origin in the options is overwritten, so callers set only limits in them. The running
  // version is 1.7.13, which the versions served below are measured against.
  AutoUpdater MakeUpdater(const std::string& origin, UpdaterOptions options = {}) {
    options.site_origin = origin;
    return AutoUpdater(queue_, "owner", "repo", "1.7.13", options);
  }

  // The capture is in place before the check begins, and the records and the queue are read after
  // it, so nothing the check logged on the way is lost.
  CheckOutcome Check(AutoUpdater& updater) {
    CheckOutcome outcome;
    const LogCapture capture;
    outcome.stdout_lines = StdoutLines([&] { RunOnBackgroundThread([&] { updater.check_for_updates(); }); });
    outcome.records = capture.Records();
    outcome.messages = TakeAll(*queue_);
    return outcome;
  }

  std::shared_ptr<MessageQueue> queue_ = std::make_shared<MessageQueue>();
  LoopbackHttpServer server_;
};

// No options are passed, so the origin is the default one: the owner goes into the origin and the
// repository into the path.
TEST(ManifestAddressTest, IsFormedFromOwnerAndRepository) {
  const AutoUpdater updater(std::make_shared<MessageQueue>(), "tarnell-team", "tarnell", "1.7.13");
  EXPECT_EQ(updater.manifest_url(), DefaultSiteOrigin("tarnell-team") + "/tarnell/release.json");
  EXPECT_TRUE(updater.manifest_url().starts_with("https://"));
  EXPECT_NE(DefaultSiteOrigin("tarnell-team").find("tarnell-team"), std::string::npos);
}

TEST_F(CheckForUpdatesTest, NewerReleaseIsAnnouncedWithTheWholeManifest) {
  // Nested values and keys out of alphabetical order ("zeta" first, "b" before "a") make a dropped
  // member or a sorted object show up in the comparisons below.
  const std::string body =
      R"({"version": "1.7.14", "zeta": [1, {"b": 2, "a": 1}], "download_url": "http://x/a.zip", "md5": "ab", "notes": "修复"})";
  server_.Serve(kPath, {Reply(200, body)});
  AutoUpdater updater = MakeUpdater(server_.origin());

  const CheckOutcome outcome = Check(updater);

  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].command, "update_available");
  const auto& manifest = std::get<ordered_json>(outcome.messages[0].value);
  EXPECT_EQ(manifest, ordered_json::parse(body));
  EXPECT_EQ(manifest.dump(), ordered_json::parse(body).dump());  // member order kept too
  EXPECT_EQ(updater.update_data(), manifest);
  EXPECT_EQ(outcome.stdout_lines, std::vector<std::string>{"发现新版本: 1.7.14"});
  EXPECT_FALSE(outcome.AnyAtInfoOrAbove());

  const std::vector<ReceivedRequest> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kPath);
  // With no-cache, a cache on the way may not answer from its store without asking the site again,
  // which could hide a new release.
  EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
}

TEST_F(CheckForUpdatesTest, ReleaseThatIsNotNewerChangesNothing) {
  AutoUpdater updater = MakeUpdater(server_.origin());
  server_.Serve(kPath, {Reply(200, R"({"version": "1.7.14", "md5": "first"})")});
  // Fills update_data with "first" and drains the announcement of 1.7.14, so the loop can tell
  // whether a later manifest replaces the data or posts anything.
  Check(updater);
  for (const std::string version : {"1.7.13", "1.7.9", "1.7.13.1"}) {
    server_.Serve(kPath, {Reply(200, R"({"version": ")" + version + R"(", "md5": "second"})")});
    const CheckOutcome outcome = Check(updater);
    EXPECT_TRUE(outcome.messages.empty()) << version;
    EXPECT_TRUE(outcome.stdout_lines.empty()) << version;
    EXPECT_FALSE(outcome.AnyAtInfoOrAbove()) << version;
    EXPECT_EQ(updater.update_data()->at("md5"), "first") << version;
  }
}

TEST_F(CheckForUpdatesTest, SameNewerReleaseIsAnnouncedByEveryCheck) {
  // Two parts are enough for a version: 8 > 7 decides against 1.7.13. The one reply answers both
  // checks, and the updater does not hold back a release it has already announced.
  server_.Serve(kPath, {Reply(200, R"({"version": "1.8"})")});
  AutoUpdater updater = MakeUpdater(server_.origin());
  EXPECT_EQ(Commands(Check(updater).messages), std::vector<std::string>{"update_available"});
  EXPECT_EQ(Commands(Check(updater).messages), std::vector<std::string>{"update_available"});
}

TEST_F(CheckForUpdatesTest, RedirectionsAreFollowed) {
  // A second server on its own port, so the redirection leads to another origin; both are plain
  // HTTP, unlike the refused step from a secure site to a plain one further down.
  LoopbackHttpServer mirror;
  mirror.Serve("/moved.json", {Reply(200, R"({"version": "2"})")});
  server_.Serve(kPath, {Redirect(mirror.origin() + "/moved.json")});
  AutoUpdater updater = MakeUpdater(server_.origin());
  EXPECT_EQ(Commands(Check(updater).messages), std::vector<std::string>{"update_available"});
}

TEST_F(CheckForUpdatesTest, CompressedManifestIsRead) {
  // Static sites often deflate JSON; its length then counts compressed bytes.
  const QByteArray deflated = qCompress(QByteArray(R"({"version": "1.7.14", "notes": "压缩"})")).mid(4);
  // qCompress puts a four-byte length before its data; without it, what is left is the zlib stream
  // that HTTP calls "deflate".
  ServedResponse response = Reply(200, deflated.toStdString());
  response.headers = {{"Content-Encoding", "deflate"}};
  server_.Serve(kPath, {response});
  AutoUpdater updater = MakeUpdater(server_.origin());
  const CheckOutcome outcome = Check(updater);
  ASSERT_EQ(Commands(outcome.messages), std::vector<std::string>{"update_available"});
  EXPECT_EQ(std::get<ordered_json>(outcome.messages[0].value).at("notes"), "压缩");
}

TEST_F(CheckForUpdatesTest, TrustedHttpsSiteIsRead) {
  // The counterpart of the "untrusted" fixture below: with this one passing, the failure there
  // comes from the certificate and not from HTTPS as such.
  LoopbackHttpServer secure(LoadFixtureTls("trusted"));
  secure.Serve(kPath, {Reply(200, R"({"version": "1.7.14"})")});
  AutoUpdater updater = MakeUpdater(secure.origin());
  EXPECT_EQ(Commands(Check(updater).messages), std::vector<std::string>{"update_available"});
}

// A copy or a dump of what it parsed would recurse 200,000 levels deep.
TEST_F(CheckForUpdatesTest, ADeeplyNestedManifestIsRefusedUnparsed) {
  // The brackets balance, so this is valid JSON and only its depth can be refused. At about
  // 400,000 bytes the body stays below the default cap of 1024 * 1024, so the size check does not
  // step in first.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  server_.Serve(kPath, {Reply(200, R"({"version": "1.7.14", "notes": )" + deep + "}")});
  AutoUpdater updater = MakeUpdater(server_.origin());
  const CheckOutcome outcome = Check(updater);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(updater.update_data().has_value());
  EXPECT_EQ(outcome.Errors(),
            std::vector<std::string>{"检查更新失败: 无法解析 " + updater.manifest_url() + ": 嵌套超过64层"});
}

// Shared by the two parameterised suites below. The name goes into the test's name, where
// GoogleTest takes only letters, digits and underscores.
struct FailureCase {
  const char* name;
  ServedResponse response;
};

// WithParamInterface adds the parameter without a second testing::Test base, which the fixture
// already brings.
class CheckFailureTest : public CheckForUpdatesTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CheckFailureTest, LogsOneErrorAndPostsNothing) {
  server_.Serve(kPath, {GetParam().response});
  AutoUpdater updater = MakeUpdater(server_.origin());
  const CheckOutcome outcome = Check(updater);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_FALSE(updater.update_data().has_value());
  const std::vector<std::string> errors = outcome.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("检查更新失败: ")) << errors[0];
  // Something must follow the prefix: an error without its reason fails.
  EXPECT_GT(errors[0].size(), std::string("检查更新失败: ").size());
}

// Replies that count as faults of the site. A release candidate's version is reported, not passed
// over as merely not newer, and the 503 carries a valid newer manifest to show that the status
// decides before the body.
INSTANTIATE_TEST_SUITE_P(FirstKind, CheckFailureTest,
                         testing::Values(FailureCase{"ReleaseCandidate",
                                                     Reply(200, R"({"version": "1.8.0-rc1"})")},
                                         FailureCase{"NotJson", Reply(200, "<html>release</html>")},
                                         FailureCase{"NotUtf8", Reply(200, "{\"version\": \"1.7.14\xff\"}")},
                                         FailureCase{"NotFound", Reply(404, "missing")},
                                         FailureCase{"ServerError", Reply(503, R"({"version": "1.7.14"})")}),
                         tarnell::tests::ByCaseName());

class CheckSilentEndTest : public CheckForUpdatesTest, public testing::WithParamInterface<FailureCase> {};

// Only messages, errors and update_data are checked, so these endings may still log at a lower
// level.
TEST_P(CheckSilentEndTest, EndsWithoutMessageOrError) {
  server_.Serve(kPath, {GetParam().response});
  AutoUpdater updater = MakeUpdater(server_.origin());
  const CheckOutcome outcome = Check(updater);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_TRUE(outcome.Errors().empty());
  EXPECT_FALSE(updater.update_data().has_value());
}

// Apart from the broken body, these are valid JSON without a version text, which ends the check
// quietly where unparsable text is an error. The number 2 is not accepted, while the text "2" is
// in RedirectionsAreFollowed.
INSTANTIATE_TEST_SUITE_P(
    SecondKind, CheckSilentEndTest,
    testing::Values(FailureCase{"BodyBreaksOff",
                                BrokenAfter(Reply(200, R"({"version": "1.7.14", "notes": "long text"})"),
                                            12)},
                    FailureCase{"NotAnObject", Reply(200, R"(["1.7.14"])")},
                    FailureCase{"NoVersion", Reply(200, R"({"md5": "ab"})")},
                    FailureCase{"VersionNotText", Reply(200, R"({"version": 2})")}),
    tarnell::tests::ByCaseName());

// A machine without a network is normal: one INFO line, no ERROR.
TEST_F(CheckForUpdatesTest, UnreachableHostsAndUntrustedSitesAreFailures) {
  // Port 0 lets the system pick a free port. It is read before close(), since a closed server
  // reports 0, and afterwards nothing listens there, so connections are refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();

  LoopbackHttpServer untrusted(LoadFixtureTls("untrusted"));
  // Offers a newer release, so a client that accepted this certificate would post a message and
  // fail the test.
  untrusted.Serve(kPath, {Reply(200, R"({"version": "1.7.14"})")});

  // The archive named by the manifest is code that will run: a secure site
  // may not hand the client over to a plain one.
  LoopbackHttpServer secure(LoadFixtureTls("trusted"));
  // The plain server holds a newer release too: following the redirection would succeed and be
  // noticed.
  server_.Serve(kPath, {Reply(200, R"({"version": "1.7.14"})")});
  secure.Serve(kPath, {Redirect(server_.origin() + kPath)});

  for (const std::string& origin : {refused, untrusted.origin()}) {
    AutoUpdater updater = MakeUpdater(origin);
    const CheckOutcome outcome = Check(updater);
    EXPECT_TRUE(outcome.messages.empty()) << origin;
    EXPECT_TRUE(outcome.Errors().empty()) << origin;
    const std::vector<std::string> infos = outcome.At(LogLevel::Info);
    ASSERT_EQ(infos.size(), 1u) << origin;
    EXPECT_TRUE(infos[0].starts_with("无法检查更新: ")) << infos[0];
  }
  // A server that answers with a redirection it may not follow is a fault of the site.
  AutoUpdater updater = MakeUpdater(secure.origin());
  const CheckOutcome outcome = Check(updater);
  EXPECT_TRUE(outcome.messages.empty());
  ASSERT_EQ(outcome.Errors().size(), 1u);
  EXPECT_TRUE(outcome.Errors()[0].starts_with("检查更新失败: ")) << outcome.Errors()[0];
  // The client stopped at the redirection itself, without even asking the plain server.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(CheckForUpdatesTest, SilentServerTimesOutAfterTenSeconds) {
  // No reply comes, so the test really waits out the timeout. The silence is logged like a missing
  // network, at Info, and the bound of 9.5 seconds leaves the timer some slack.
  server_.Serve(kPath, {Hang()});
  AutoUpdater updater = MakeUpdater(server_.origin());
  const auto start = std::chrono::steady_clock::now();
  const CheckOutcome outcome = Check(updater);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_TRUE(outcome.Errors().empty());
  ASSERT_EQ(outcome.At(LogLevel::Info).size(), 1u);
  EXPECT_TRUE(outcome.At(LogLevel::Info)[0].starts_with("无法检查更新: "));
  EXPECT_GE(seconds, 9.5);
}

TEST_F(CheckForUpdatesTest, ATrickledManifestEndsAtTheWholeRequestsDeadline) {
  // One byte every 200 ms never trips the wait for each byte.
  server_.Serve(kPath, {Trickled(Reply(200, R"({"version": "1.7.14", "notes": "慢慢来"})"), 200ms)});
  UpdaterOptions options;
  // The body is 43 bytes long, so at 200 ms each it would need over eight seconds. Ending within
  // four shows that the deadline cut it off, not the end of the body.
  options.manifest_deadline = 1500ms;
  AutoUpdater updater = MakeUpdater(server_.origin(), options);
  const auto start = std::chrono::steady_clock::now();
  const CheckOutcome outcome = Check(updater);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_GE(took, 1400ms);
  EXPECT_LT(took, 4s);
}

TEST_F(CheckForUpdatesTest, AManifestLargerThanItsCapIsRefusedUnread) {
  const std::string large = R"({"version": "1.7.14", "notes": ")" + std::string(5000, 'x') + R"("})";
  // Without a Content-Length the size is not known beforehand, so the cap has to hold while the
  // body arrives; with one it can be refused at once. Both must give the same error, where 4096
  // bytes read as 4.0 KB.
  ServedResponse unsized = Reply(200, large);
  unsized.content_length = false;
  for (const ServedResponse& response : {Reply(200, large), unsized}) {
    server_.Serve(kPath, {response});
    UpdaterOptions options;
    options.manifest_size_cap = 4096;
    AutoUpdater updater = MakeUpdater(server_.origin(), options);
    const CheckOutcome outcome = Check(updater);
    EXPECT_TRUE(outcome.messages.empty());
    ASSERT_EQ(outcome.Errors().size(), 1u);
    EXPECT_EQ(outcome.Errors()[0], "检查更新失败: " + server_.origin() + kPath + "的大小超过4.0 KB的上限");
  }
  // Pins the defaults used by updaters that set no limits; whoever changes them has to change
  // these lines as well.
  EXPECT_EQ(UpdaterOptions{}.manifest_size_cap, 1024 * 1024);
  EXPECT_EQ(UpdaterOptions{}.manifest_deadline, 30s);
}

TEST_F(CheckForUpdatesTest, ACheckDoesNotStartWhileAnotherRuns) {
  std::promise<void> open;
  ServedResponse held = Reply(200, R"({"version": "1.7.14"})");
  // The reply is held until the promise is set. A shared future stays ready from then on, so the
  // same reply also answers the last check without waiting.
  held.gate = open.get_future().share();
  server_.Serve(kPath, {held});
  AutoUpdater updater = MakeUpdater(server_.origin());
  std::thread first([&updater] { updater.check_for_updates(); });
  // Waits until the first check's request has arrived; otherwise the second could start before it
  // and be the one that runs.
  ASSERT_TRUE(server_.AwaitRequests(1));

  // Returns while the first reply is still held: the second check gives up at once and does not
  // queue behind the first.
  const CheckOutcome second = Check(updater);
  // The gate has to open before the join, since the first check cannot end without its reply; the
  // queue is read only after the join, when its message has been posted.
  open.set_value();
  first.join();

  EXPECT_TRUE(second.messages.empty());
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(Commands(TakeAll(*queue_)), std::vector<std::string>{"update_available"});
  // Once the first has ended, the next one runs.
  EXPECT_EQ(Commands(Check(updater).messages), std::vector<std::string>{"update_available"});
}

}  // namespace
