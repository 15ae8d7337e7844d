/*
 * Drives AutoUpdater's download from the announcement to the unpacked release, with a loopback
 * HTTP server in place of the real site. A test scripts the server's replies, lets Announce store
 * a manifest in the updater through check_for_updates, then calls Download and judges the run by
 * the queued messages, the printed retry lines, the recorded pauses and the files in the work
 * folder. Announce has to come before Download, since a download with no stored manifest ends in
 * an error, and after a second MakeUpdater, since the manifest lives in the updater object that
 * call replaces.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/utf8_path.h"
#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"
#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

using nlohmann::ordered_json;

// Contains the repository name "repo" that MakeUpdater hands to the updater, so the two have to
// change together.
constexpr char kManifestPath[] = "/repo/release.json";

class DownloadTest : public testing::Test {
 protected:
  DownloadTest() { MakeUpdater(); }

  // Replaces the updater but keeps the queue, clock, server and work folder. The constructor
  // builds a default one, and tests that need a short timeout or small caps call this again before
  // they announce anything.
  void MakeUpdater(std::chrono::milliseconds stall_timeout = std::chrono::minutes(1),
                   const std::function<void(UpdaterOptions&)>& adjust = {}) {
    UpdaterOptions options;
    options.site_origin = server_.origin();
    options.work_dir = work_.path();
    options.program_file_name = "tarnell";
    options.clock = clock_;
    options.stall_timeout = stall_timeout;
    // Runs after the fixture's own values are set, so it can override them. The default argument
    // is an empty function, which tests false and is skipped.
    if (adjust) adjust(options);
    updater_ = std::make_unique<AutoUpdater>(queue_, "owner", "repo", "1.7.13", options);
  }

  // Announces a release whose archive is served at `archive_path` by `archive_server`.
  void Announce(const std::string& archive_url, const std::string& md5,
                const std::string& version = "1.7.14") {
    // The archive's address is a full URL, so the archive may sit on another server than the
    // manifest, which is served by server_.
    const ordered_json manifest = {{"version", version}, {"download_url", archive_url}, {"md5", md5}};
    server_.Serve(kManifestPath, {Reply(200, manifest.dump())});
    RunOnBackgroundThread([this] { updater_->check_for_updates(); });
    // Taking the messages also empties the queue, so a later Download returns only its own. The
    // comparison is with the whole list, so this also fails if something else was queued before. A
    // failed ASSERT leaves only this function, not the calling test.
    ASSERT_EQ(Commands(TakeAll(*queue_)), std::vector<std::string>{"update_available"});
  }

  std::vector<Message> Download() {
    // The queue is read straight after this line, which relies on the background call having
    // finished.
    RunOnBackgroundThread([this] { updater_->download(); });
    return TakeAll(*queue_);
  }

  std::filesystem::path Temp(const std::string& name) const {
    return work_.path() / "__update_temp__" / name;
  }

  // Members are destroyed in reverse order, so the updater goes first, while the queue, clock,
  // server and folder it was given still exist.
  TempFolder work_;
  LoopbackHttpServer server_;
  std::shared_ptr<MessageQueue> queue_ = std::make_shared<MessageQueue>();
  std::shared_ptr<RecordingClock> clock_ = std::make_shared<RecordingClock>();
  std::unique_ptr<AutoUpdater> updater_;
};

// Needs a non-empty list whose last message carries text: back() on an empty vector is undefined,
// and std::get throws when the value holds another type.
std::string LastText(const std::vector<Message>& messages) {
  return std::get<std::string>(messages.back().value);
}

TEST_F(DownloadTest, TransferBrokenThreeTimesSucceedsOnTheFourthAttempt) {
  const std::string archive = MakeZip({{"tarnell", Incompressible(2000000)}});
  const auto size = static_cast<std::int64_t>(archive.size());
  ServedResponse broken = Reply(200, archive);
  // The break comes 1000 bytes after the 819200 mark, so a broken attempt gets far enough to
  // report progress once and no further.
  broken.break_after = 819200 + 1000;
  server_.Serve("/files/release.zip", {broken, broken, broken, Reply(200, archive)});
  Announce(server_.origin() + "/files/release.zip", Md5Hex(archive));

  std::vector<Message> messages;
  const std::vector<std::string> lines = StdoutLines([&] { messages = Download(); });

  EXPECT_EQ(lines, (std::vector<std::string>{"下载中断，正在重试 (1/3)...", "下载中断，正在重试 (2/3)...",
                                             "下载中断，正在重试 (3/3)..."}));
  // One pause of two seconds per retry, read from the recording clock. The first attempt and the
  // final success add none.
  EXPECT_EQ(clock_->Pauses(), (std::vector<double>{2, 2, 2}));
  EXPECT_EQ(Counts(messages, "download_started"), (std::vector<std::int64_t>(4, size)));
  // Each broken attempt gives one 819200 and the next starts again from zero. The fourth gives
  // 819200, then 1638400, then the full size, which is a little over 2000000 and so falls short of
  // a third step.
  EXPECT_EQ(Counts(messages, "progress"),
            (std::vector<std::int64_t>{819200, 819200, 819200, 819200, 1638400, size}));
  const std::vector<std::string> commands = Commands(messages);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "download_complete"), 1);
  EXPECT_EQ(commands.back(), "restart_ready");
  EXPECT_EQ(ReadFile(Temp("release.zip")), archive);
  EXPECT_EQ(ReadFile(Temp("unpacked/tarnell")).size(), 2000000u);
}

// A transfer that stops sending, before its headers or in its body, fails
// like a broken one and says so in the progress window before the retry.
TEST_F(DownloadTest, AStalledTransferIsRetriedAndTheProgressWindowIsToldWhy) {
  // 300 milliseconds is what the messages below show as 0.3 seconds. The new updater must exist
  // before Announce, or the manifest would be stored in the old one.
  MakeUpdater(std::chrono::milliseconds(300));
  const std::string archive = MakeZip({{"tarnell", Incompressible(3000)}});
  // The archive holds 3000 incompressible bytes, so stopping after 1000 is sure to fall inside the
  // body.
  const ServedResponse stalled = StalledAfter(Reply(200, archive), 1000);
  struct Case {
    const char* name;
    std::vector<ServedResponse> script;
    std::size_t retries;
    const char* last;
  };
  // A script's last reply is served again when requests outnumber the replies, so the single
  // stalled reply of "EveryTime" covers the first attempt and all three retries.
  const Case cases[] = {
      {"InTheBody", {stalled, Reply(200, archive)}, 1, "restart_ready"},
      {"BeforeTheHeaders", {Hang(), Reply(200, archive)}, 1, "restart_ready"},
      {"EveryTime", {stalled}, 3, "error"},
  };
  for (const Case& c : cases) {
    server_.Serve("/release.zip", c.script);
    Announce(server_.origin() + "/release.zip", Md5Hex(archive));
    std::vector<Message> messages;
    const std::vector<std::string> lines = StdoutLines([&] { messages = Download(); });

    std::vector<std::string> retry_lines;
    std::vector<std::string> window_notes;
    // Retries are numbered from 1, and the console and the window must show the same number. With
    // every attempt stalled there are three notes, not four, because the last failure is reported
    // as the error instead.
    for (std::size_t i = 1; i <= c.retries; ++i) {
      retry_lines.push_back(fmt::format("下载中断，正在重试 ({}/3)...", i));
      window_notes.push_back(fmt::format("0.3秒未收到任何数据，正在重试 ({}/3)...", i));
    }
    EXPECT_EQ(lines, retry_lines) << c.name;
    std::vector<std::string> notes;
    for (const Message& message : messages)
      if (message.command == "download_stalled") notes.push_back(std::get<std::string>(message.value));
    EXPECT_EQ(notes, window_notes) << c.name;
    EXPECT_EQ(messages.back().command, c.last) << c.name;
    if (std::string(c.last) == "error") {
      EXPECT_EQ(LastText(messages), "更新失败: 0.3秒未收到任何数据");
    }
  }
}

// Stale files there would be copied over the program with the new release.
TEST_F(DownloadTest, FilesLeftInTheUnpackingFolderByAnEarlierAttemptAreGone) {
  WriteFile(Temp("unpacked/stale.dll"), "from 1.7.12");
  WriteFile(Temp("unpacked/resources/images/old.png"), "from 1.7.12");
  const std::string archive = MakeZip({{"tarnell", "new program"}, {"resources/images/new.png", "new"}});
  server_.Serve("/release.zip", {Reply(200, archive)});
  Announce(server_.origin() + "/release.zip", Md5Hex(archive));

  EXPECT_EQ(Download().back().command, "restart_ready");

  EXPECT_EQ(ReadFile(Temp("unpacked/tarnell")), "new program");
  EXPECT_EQ(ReadFile(Temp("unpacked/resources/images/new.png")), "new");
  // _extract_archive by itself leaves unrelated files where they are, as its own test shows with
  // kept.txt. The clearing is therefore part of download(), and calling the extraction alone does
  // not give this result.
  EXPECT_FALSE(std::filesystem::exists(Temp("unpacked/stale.dll")));
  EXPECT_FALSE(std::filesystem::exists(Temp("unpacked/resources/images/old.png")));
}

TEST_F(DownloadTest, FourFailedAttemptsEndInOneError) {
  // Breaking at 5000 of 100000 bytes means no attempt completes, so the body need not be a zip and
  // the announced digest need not match it.
  ServedResponse broken = Reply(200, Incompressible(100000));
  broken.break_after = 5000;
  server_.Serve("/release.zip", {broken});
  Announce(server_.origin() + "/release.zip", "0123456789abcdef0123456789abcdef");

  std::vector<Message> messages;
  const std::vector<std::string> lines = StdoutLines([&] { messages = Download(); });

  // Four attempts give three retry lines, because the fourth failure has no retry after it. Each
  // attempt still announces its own start.
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(Counts(messages, "download_started").size(), 4u);
  const std::vector<std::string> commands = Commands(messages);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "error"), 1);
  EXPECT_EQ(commands.back(), "error");
  EXPECT_TRUE(LastText(messages).starts_with("更新失败: ")) << LastText(messages);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "download_complete"), 0);
}

TEST_F(DownloadTest, HttpErrorStatusIsRetriedLikeABrokenTransfer) {
  server_.Serve("/release.zip", {Reply(404, "gone")});
  Announce(server_.origin() + "/release.zip", "0123456789abcdef0123456789abcdef");
  std::vector<Message> messages;
  const std::vector<std::string> lines = StdoutLines([&] { messages = Download(); });
  EXPECT_EQ(lines.size(), 3u);
  // This is the whole list: unlike a transfer that breaks in its body, a 404 queues no
  // download_started, so the status is judged before the transfer is announced to the window.
  EXPECT_EQ(Commands(messages), std::vector<std::string>{"error"});
  EXPECT_TRUE(LastText(messages).starts_with("更新失败: "));
}

// The two flags alter the correct digest before it is announced, and accepted selects which group
// of checks the test runs.
struct DigestCase {
  const char* name;
  bool upper_case;
  bool corrupt;
  bool accepted;
};

// DownloadTest already derives from testing::Test, so only the parameter interface is added. Using
// TestWithParam here would bring in a second Test base.
class DigestTest : public DownloadTest, public testing::WithParamInterface<DigestCase> {};

// The address ends in ".ZIP": the archive is still unpacked as a zip.
TEST_P(DigestTest, OnlyTheExactLowerCaseDigestIsAccepted) {
  const std::string archive = MakeZip({{"tarnell", "new program"}});
  std::string digest = Md5Hex(archive);
  if (GetParam().upper_case) std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
  // Swaps the first digit for a different one, so "a1..." becomes "01..." and "01..." becomes
  // "11...". Length and character set stay valid, which leaves the mismatch as the only ground for
  // refusal.
  if (GetParam().corrupt) digest[0] = digest[0] == '0' ? '1' : '0';
  server_.Serve("/release.ZIP", {Reply(200, archive)});
  Announce(server_.origin() + "/release.ZIP", digest);

  const std::vector<Message> messages = Download();

  if (GetParam().accepted) {
    EXPECT_EQ(messages.back().command, "restart_ready");
    EXPECT_EQ(ReadFile(Temp("unpacked/tarnell")), "new program");
  } else {
    EXPECT_EQ(messages.back().command, "error");
    // This text lacks the "更新失败: " prefix that the other failures carry, so it is compared whole.
    EXPECT_EQ(LastText(messages), "文件校验失败，请手动更新");
    // After a mismatch the archive stays on disk under the name from its address, capitals
    // included, but nothing is unpacked and no restart script is written.
    EXPECT_EQ(ReadFile(Temp("release.ZIP")), archive);
    EXPECT_FALSE(std::filesystem::exists(Temp("unpacked")));
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "_update_restart.sh"));
  }
}

INSTANTIATE_TEST_SUITE_P(Digests, DigestTest,
                         testing::Values(DigestCase{"LowerCase", false, false, true},
                                         DigestCase{"UpperCase", true, false, false},
                                         DigestCase{"OtherDigest", false, true, false}),
                         tarnell::tests::ByCaseName());

TEST_F(DownloadTest, Md5OfAFileIsItsLowerCaseHexDigest) {
  // RFC 1321's test suite.
  const std::filesystem::path file = work_.path() / "digest.bin";
  WriteFile(file, "message digest");
  EXPECT_TRUE(AutoUpdater::_verify_md5(file, "f96b697d7cb7938d525a2f31aaf161d0"));
  // The same digest in capitals is refused, so the comparison is by exact text and a manifest has
  // to publish lower case.
  EXPECT_FALSE(AutoUpdater::_verify_md5(file, "F96B697D7CB7938D525A2F31AAF161D0"));
  EXPECT_FALSE(AutoUpdater::_verify_md5(file, ""));
  // 12305 bytes: three full blocks of 4096 and 17 bytes over, so a reader working in such blocks
  // must also hash a short last one.
  const std::string big = Incompressible(3 * 4096 + 17);
  WriteFile(file, big);
  EXPECT_TRUE(AutoUpdater::_verify_md5(file, Md5Hex(big)));
  // A file that cannot be opened throws instead of returning false, which keeps "could not check"
  // apart from "does not match".
  EXPECT_THROW(AutoUpdater::_verify_md5(work_.path() / "missing.bin", Md5Hex(big)), std::runtime_error);
}

TEST_F(DownloadTest, ResponseWithoutSizeReportsATotalOfZero) {
  const std::string archive = MakeZip({{"tarnell", Incompressible(900000)}});
  ServedResponse unsized = Reply(200, archive);
  unsized.content_length = false;
  server_.Serve("/release.zip", {unsized});
  Announce(server_.origin() + "/release.zip", Md5Hex(archive));

  const std::vector<Message> messages = Download();

  // Zero stands for an unknown total, so a reader of this message must not divide by it. Progress
  // still counts received bytes: one step at 819200 and the full size at the end.
  EXPECT_EQ(Counts(messages, "download_started"), std::vector<std::int64_t>{0});
  EXPECT_EQ(Counts(messages, "progress"),
            (std::vector<std::int64_t>{819200, static_cast<std::int64_t>(archive.size())}));
  EXPECT_EQ(messages.back().command, "restart_ready");
}

TEST_F(DownloadTest, DefectiveManifestsAndArchivesEndInUpdateFailed) {
  const std::string archive = MakeZip({{"tarnell", "x"}});
  // The cases announce the digest of the cut archive itself, so the digest check passes and the
  // failure has to come from unpacking.
  const std::string damaged = archive.substr(0, archive.size() / 2);
  server_.Serve("/release.zip", {Reply(200, damaged)});
  server_.Serve("/release.7z", {Reply(200, archive)});
  const std::filesystem::path local_file = work_.path() / "local.zip";
  WriteFile(local_file, archive);

  struct Case {
    ordered_json manifest;
    std::string error_start;
    // Set when error_start is the complete message. Otherwise only the beginning is fixed, and a
    // later check makes sure that some reason follows the prefix.
    bool exact = false;
  };
  const std::string zip_url = server_.origin() + "/release.zip";
  const std::vector<Case> cases = {
      {{{"version", "1.7.14"}, {"md5", Md5Hex(damaged)}}, "更新失败: "},
      {{{"version", "1.7.14"}, {"download_url", zip_url}}, "更新失败: "},
      {{{"version", "1.7.14"}, {"download_url", zip_url}, {"md5", Md5Hex(damaged)}}, "更新失败: "},
      {{{"version", "1.7.14"}, {"download_url", server_.origin() + "/release.7z"}, {"md5", Md5Hex(archive)}},
       "更新失败: 不支持的压缩格式: .7z",
       true},
      {{{"version", "1.7.14"}, {"download_url", server_.origin() + "/"}, {"md5", Md5Hex(archive)}},
       "更新失败: "},
      // On Windows these would be written outside "__update_temp__".
      {{{"version", "1.7.14"},
        {"download_url", server_.origin() + "/C:config.json"},
        {"md5", Md5Hex(archive)}},
       "更新失败: the download address names no file that can be stored safely: "},
      {{{"version", "1.7.14"},
        {"download_url", server_.origin() + "/..\\config.json"},
        {"md5", Md5Hex(archive)}},
       "更新失败: the download address names no file that can be stored safely: "},
      {{{"version", "1.7.14"}, {"download_url", "file://" + PathUtf8(local_file)}, {"md5", Md5Hex(archive)}},
       "更新失败: not an http or https address: "},
  };
  for (const Case& c : cases) {
    // Announce is not used here because it writes all three fields, while some of these manifests
    // lack one.
    server_.Serve(kManifestPath, {Reply(200, c.manifest.dump())});
    RunOnBackgroundThread([this] { updater_->check_for_updates(); });
    // Dropped so that Download returns only the messages of the download itself.
    TakeAll(*queue_);
    const std::vector<Message> messages = Download();
    ASSERT_FALSE(messages.empty()) << c.manifest.dump();
    EXPECT_EQ(messages.back().command, "error") << c.manifest.dump();
    const std::string text = LastText(messages);
    EXPECT_TRUE(text.starts_with(c.error_start)) << text;
    EXPECT_GT(text.size(), std::string("更新失败: ").size()) << text;
    if (c.exact) {
      EXPECT_EQ(text, c.error_start);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(work_.path() / "_update_restart.sh"));
  // The two addresses with unusable file names must be refused before any request goes out, so the
  // server may not have seen either of them.
  for (const ReceivedRequest& request : server_.Requests())
    EXPECT_EQ(request.path.find("config.json"), std::string::npos) << request.path;
}

TEST_F(DownloadTest, DownloadBeforeAnyAnnouncementFails) {
  const std::vector<Message> messages = Download();
  ASSERT_EQ(Commands(messages), std::vector<std::string>{"error"});
  EXPECT_TRUE(LastText(messages).starts_with("更新失败: "));
}

TEST_F(DownloadTest, OneDownloadAtATimeOnTheManifestTakenAtItsStart) {
  // A server of its own keeps the manifest requests out of the request counts below.
  LoopbackHttpServer archive_server;
  std::promise<void> release;
  const std::string archive = MakeZip({{"tarnell", "new program"}});
  ServedResponse held = Reply(200, archive);
  // The reply is held back until the promise is fulfilled, which keeps the first download running
  // for as long as the test needs.
  held.gate = release.get_future().share();
  archive_server.Serve("/release.zip", {held});
  Announce(archive_server.origin() + "/release.zip", Md5Hex(archive));

  std::thread first([this] { updater_->download(); });
  // Once the request has arrived the first download is certainly under way, so the second call
  // cannot win the race and become the real one.
  ASSERT_TRUE(archive_server.AwaitRequests(1));

  const LogCapture capture;
  RunOnBackgroundThread([this] { updater_->download(); });
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Info);
  EXPECT_EQ(capture.Records()[0].message, "更新下载已在进行中，本次请求被忽略");
  // Still one request: the ignored call returned without contacting the server.
  EXPECT_EQ(archive_server.Requests().size(), 1u);

  // A newer manifest stored meanwhile does not change the running download.
  Announce(archive_server.origin() + "/other.zip", "00000000000000000000000000000000", "1.7.15");
  // Announce has just found nothing but update_available in the queue, so download_started is sent
  // only after this point and is still there to be counted. The thread is joined before the queue
  // is read, or late messages could be missed.
  release.set_value();
  first.join();

  const std::vector<Message> messages = TakeAll(*queue_);
  EXPECT_EQ(messages.back().command, "restart_ready");
  EXPECT_EQ(Counts(messages, "download_started").size(), 1u);
  EXPECT_EQ(archive_server.Requests().size(), 1u);
}

// A release larger than the caps is refused with the limit in the message,
// and is not fetched again: the next attempt would get the same bytes.
TEST_F(DownloadTest, ADownloadOrAnUnpackingBeyondItsCapIsRefusedWithTheLimit) {
  // The defaults are checked on a fresh options object, 524288000 bytes each, because the rest of
  // the test works with much smaller caps.
  EXPECT_EQ(UpdaterOptions{}.download_size_cap, 500LL * 1024 * 1024);
  EXPECT_EQ(UpdaterOptions{}.unpacked_size_cap, 500ULL * 1024 * 1024);
  MakeUpdater(std::chrono::minutes(1), [](UpdaterOptions& options) {
    options.download_size_cap = 10000;
    options.unpacked_size_cap = 100000;
  });
  const std::string large = MakeZip({{"tarnell", Incompressible(20000)}});
  ServedResponse unsized = Reply(200, large);
  // Without a declared length the excess shows only as the bytes arrive, yet the message must be
  // the same as for a sized reply.
  unsized.content_length = false;
  // 200 kB of zeros deflate to a few hundred bytes.
  const std::string bomb = MakeZip({{"tarnell", "x"}, {"zeros.bin", std::string(200000, '\0')}});
  // 10000 / 1024 = 9.766, shown as 9.77 KB. The unpacking cap gives 100000 / 1024 = 97.656, shown
  // as 97.66 KB.
  const std::string too_large =
      fmt::format("更新失败: {}/release.zip的大小超过9.77 KB的上限", server_.origin());
  const struct {
    const char* name;
    ServedResponse response;
    std::string md5;
    std::string error;
  } cases[] = {
      {"SizedDownload", Reply(200, large), Md5Hex(large), too_large},
      {"UnsizedDownload", unsized, Md5Hex(large), too_large},
      {"Unpacking", Reply(200, bomb), Md5Hex(bomb),
       "更新失败: 压缩包解压后超过97.66 KB的上限，已停止解压，请手动更新"},
  };
  for (const auto& c : cases) {
    server_.Serve("/release.zip", {c.response});
    Announce(server_.origin() + "/release.zip", c.md5);
    std::vector<Message> messages;
    const std::vector<std::string> lines = StdoutLines([&] { messages = Download(); });
    ASSERT_FALSE(messages.empty()) << c.name;
    EXPECT_EQ(messages.back().command, "error") << c.name;
    EXPECT_EQ(LastText(messages), c.error) << c.name;
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(lines.empty()) << c.name << ": " << lines.front();
    EXPECT_TRUE(clock_->Pauses().empty()) << c.name;
    // In the last case "tarnell" is one byte and comes before the large entry, yet it must not be
    // there either.
    EXPECT_FALSE(std::filesystem::exists(Temp("unpacked/tarnell"))) << c.name;
  }
}

}  // namespace
