/*
 * Sends log records through the macros and LogWrite and checks which registered outputs receive
 * them and in what layout. Outputs registers a file, a console and two in-memory collectors; the
 * first two are read back as text and reduced to bare messages by MessagesOf, the collectors are
 * asked directly. AddLogOutput names no registry, so registration is state shared between tests.
 * The remaining tests cover the layouts, the log file's name and an output that throws.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "common/log_files.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace {
// The message part of each line of a file or console output.
std::vector<std::string> MessagesOf(const std::string& text, const std::string& separator) {
  // Cuts at the first separator, so a line has to contain one, and later ones stay in the message:
  // with " - ", a line "<time> - INFO - info" comes back as "INFO - info".
  std::vector<std::string> messages;
  for (const std::string& line : SplitLines(text))
    messages.push_back(line.substr(line.find(separator) + separator.size()));
  return messages;
}

struct Outputs {
  TempFolder folder;
  std::shared_ptr<LogOutput> file = MakeFileOutput(folder / "file.txt");
  std::shared_ptr<LogOutput> console;
  std::shared_ptr<CollectingOutput> view = std::make_shared<CollectingOutput>(LogLevel::Info);
  std::shared_ptr<CollectingOutput> summary =
      std::make_shared<CollectingOutput>(LogLevel::Info, SummaryLogFilter);

  Outputs() {
    // The stream is closed before a record is written, so the test relies on the console output
    // keeping a usable descriptor of its own.
    std::FILE* target = std::fopen((folder / "console.txt").string().c_str(), "wb");
    console = MakeConsoleOutput(fileno(target));
    std::fclose(target);
    for (const auto& output : All()) AddLogOutput(output);
  }
  ~Outputs() {
    for (const auto& output : All()) RemoveLogOutput(output);
  }
  std::vector<std::shared_ptr<LogOutput>> All() const { return {file, console, view, summary}; }
};
}  // namespace

TEST(LogRouting, EachRecordReachesTheOutputsOfItsLevelAndFlag) {
  std::vector<std::string> file_messages, console_messages;
  std::vector<std::string> view_messages, summary_messages;
  {
    Outputs outputs;
    LOG_DEBUG("debug");
    LOG_INFO("info");
    LOG_SUMMARY("summary");
    // Flagged for the summary but below Info: the file takes it, while the summary collector drops
    // it, because the level and the filter both have to pass.
    LogWrite(LogLevel::Debug, __FILE__, __func__, __LINE__, "debug summary", true);
    LOG_ERROR("error");
    view_messages = outputs.view->Messages();
    summary_messages = outputs.summary->Messages();
    outputs.file.reset();
    outputs.console.reset();
    file_messages = MessagesOf(ReadFileText(outputs.folder / "file.txt"), "] - ");
    console_messages = MessagesOf(ReadFileText(outputs.folder / "console.txt"), " - ");
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(file_messages, (V{"debug", "info", "summary", "debug summary", "error"}));
  EXPECT_EQ(console_messages, (V{"INFO - info", "INFO - summary", "ERROR - error"}));
  EXPECT_EQ(view_messages, (V{"info", "summary", "error"}));
  EXPECT_EQ(summary_messages, (V{"summary"}));
}

TEST(LogRouting, FileAndConsoleLayouts) {
  TempFolder folder;
  {
    auto file = MakeFileOutput(folder / "file.txt");
    AddLogOutput(file);
    LOG_INFO("第一行\n第二行");
    RemoveLogOutput(file);
  }
  const std::string text = ReadFileText(folder / "file.txt");
  // A message of two lines gets one header, and its second line follows without a prefix. The
  // location shows the source name without its extension.
  const std::regex layout(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - INFO - \[log_routing_test:TestBody:\d+\] - 第一行\n第二行\n)");
  EXPECT_TRUE(std::regex_match(text, layout)) << text;

  LogRecord record{std::chrono::system_clock::now(), LogLevel::Error, "u", "f", 7, "m"};
  EXPECT_TRUE(
      std::regex_match(ConsoleLayout(record), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - ERROR - m)")));
  EXPECT_EQ(MessageLayout(record), "m");
}

TEST(LogRouting, AnExistingFileIsEmptiedAndTheNameCarriesTheStartTime) {
  TempFolder folder;
  WriteFileText(folder / "log.txt", "old content\n");
  // The returned output is dropped at once, so opening alone has to empty the file.
  MakeFileOutput(folder / "log.txt");
  EXPECT_EQ(ReadFileText(folder / "log.txt"), "");

  std::tm parts{};
  // tm_year counts from 1900 and tm_mon from 0, so 126, 0 and 2 give 260102 in the name.
  parts.tm_year = 126, parts.tm_mon = 0, parts.tm_mday = 2, parts.tm_hour = 3, parts.tm_min = 4,
  parts.tm_sec = 5;
  // Lets mktime work out daylight saving, so the local hour stays 3 in whatever zone the test
  // runs.
  parts.tm_isdst = -1;
  EXPECT_EQ(LogFileName(std::chrono::system_clock::from_time_t(std::mktime(&parts))),
            "log_260102-030405.txt");
}

TEST(LogRouting, AFailingOutputDoesNotStopTheOthersOrTheCaller) {
  // Takes Debug and up, so the Info record below does reach the throwing Write.
  struct Failing final : LogOutput {
    Failing() : LogOutput(LogLevel::Debug, MessageLayout) {}
    void Write(const std::string&, const LogRecord&) override { throw std::runtime_error("view gone"); }
  };
  auto failing = std::make_shared<Failing>();
  AddLogOutput(failing);
  {
    LogCapture capture;
    EXPECT_NO_THROW(LOG_INFO("still logged"));
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"still logged"});
  }
  RemoveLogOutput(failing);
}
