// The whole update as the program runs it: the hourly check on a background
// thread, the controller's reactions on the UI thread (the progress window),
// the button's download on another background thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/unit/update/update_test_support.h"
#include "update/auto_updater.h"
#include "update/progress_window.h"

using namespace tarnell::common;
using namespace tarnell::update;
using namespace tarnell::tests;

namespace {

// Follows one update through its messages: the check's update_available starts the download,
// download_started opens the window, progress feeds it, download_complete closes it, and
// restart_ready ends the event loop. The loop's exit code tells the outcomes apart: 0 for ready, 1
// for an error message, 2 for no result within 30 seconds. Needs a QApplication to exist already.
TEST(UpdateEndToEndTest, AnnouncedReleaseIsDownloadedVerifiedUnpackedAndReadyToRestart) {
  TempFolder work;
  LoopbackHttpServer site;
  // Three full progress steps that barely compress, so the archive is a little larger than 2457600
  // bytes and the window gets several labels to show.
  const std::string program = Incompressible(3 * 819200);
  const std::string archive =
      MakeZip({{"tarnell", program}, {"resources/quest/quest.json", R"({"quests": []})"}});
  const nlohmann::ordered_json manifest = {{"version", "1.7.14"},
                                           {"download_url", site.origin() + "/releases/tarnell-1.7.14.zip"},
                                           {"md5", Md5Hex(archive)},
                                           {"changes", "更快"}};
  site.Serve("/releases/tarnell-1.7.14.zip", {Reply(200, archive)});
  // The folder in this path is the repository name handed to the updater below, not the owner.
  site.Serve("/tarnell/release.json", {Reply(200, manifest.dump())});

  auto queue = std::make_shared<MessageQueue>();
  UpdaterOptions options;
  options.site_origin = site.origin();
  options.work_dir = work.path();
  options.program_file_name = "tarnell";
  AutoUpdater updater(queue, "tarnell-team", "tarnell", "1.7.13", options);

  // The controller's side, polled as its queue is.
  QWidget panel;
  std::unique_ptr<Progressbar> progress_window;
  std::vector<std::string> seen;
  std::string announced_version;
  std::string restart_command;
  std::vector<std::string> labels;
  std::vector<std::thread> background;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Takes at most one message per tick and never blocks, so the UI thread stays free to draw
    // between messages.
    const std::optional<Message> message = queue->TryTake();
    if (!message) return;
    seen.push_back(message->command);
    if (message->command == "update_available") {
      announced_version = std::get<nlohmann::ordered_json>(message->value).at("version");
      // Runs off the UI thread, as a blocking download here would stop the polling that shows its
      // progress. Threads are added from the UI thread alone, so the vector needs no lock.
      background.emplace_back([&updater] { updater.download(); });
    } else if (message->command == "download_started") {
      // A retried transfer sends download_started again; the window that is already open is then
      // kept.
      if (!progress_window || !progress_window->is_open()) {
        progress_window =
            std::make_unique<Progressbar>(&panel, "下载中...", std::get<std::int64_t>(message->value));
      }
    } else if (message->command == "progress") {
      if (progress_window && progress_window->is_open()) {
        // Updated before its label is read, so each recorded label belongs to this message.
        progress_window->update_progress(std::get<std::int64_t>(message->value));
        labels.push_back(progress_window->label_text());
      }
    } else if (message->command == "download_complete" || message->command == "error") {
      if (progress_window && progress_window->is_open()) progress_window->close();
      if (message->command == "error") QApplication::exit(1);
    } else if (message->command == "restart_ready") {
      restart_command = std::get<std::string>(message->value);
      QApplication::exit(0);
    }
  });
  poll.start(10);
  // Ends the event loop if no final message ever comes; otherwise exec() would not return.
  QTimer::singleShot(30000, [] { QApplication::exit(2); });
  // Started before the event loop runs; messages sent meanwhile wait in the queue for the first
  // tick.
  background.emplace_back([&updater] { updater.check_for_updates(); });

  const int result = QApplication::exec();
  // The updater outlives its threads, unlike in the program, where they are
  // left to end with the process.
  for (std::thread& thread : background) thread.join();
  // Checked after the joins, because an early return with threads still joinable would end the
  // whole test program.
  ASSERT_EQ(result, 0);

  EXPECT_EQ(announced_version, "1.7.14");
  EXPECT_EQ(seen.front(), "update_available");
  EXPECT_EQ(seen.back(), "restart_ready");
  EXPECT_EQ(restart_command, "nohup ./_update_restart.sh &");
  ASSERT_FALSE(labels.empty());
  // The first step is 819200 bytes, which is 800.0 KB at 1024 bytes each and just under a third of
  // the archive.
  EXPECT_EQ(labels.front(),
            "800.0 KB / " + short_byte_string(static_cast<std::int64_t>(archive.size())) + " (" +
                RoundedHundredths(819200 * 100LL, static_cast<std::int64_t>(archive.size())) + "%)");
  EXPECT_TRUE(labels.back().ends_with("(100.0%)")) << labels.back();
  // Closed by download_complete; restart_ready itself leaves the window alone.
  EXPECT_FALSE(progress_window->is_open());
  EXPECT_EQ(ReadFile(work.path() / "__update_temp__/tarnell-1.7.14.zip"), archive);
  EXPECT_EQ(ReadFile(work.path() / "__update_temp__/unpacked/tarnell"), program);
  EXPECT_EQ(ReadFile(work.path() / "__update_temp__/unpacked/resources/quest/quest.json"),
            R"({"quests": []})");
  // The script is compared as a whole with the stored fixture, so any change to its text has to be
  // made in both places.
  EXPECT_EQ(ReadFile(work.path() / "_update_restart.sh"), ReadFile(FixturePath("restart_unix.sh")));
}

}  // namespace
