/*
 * Feeds pieces of text to a LoggerStream and checks the records that a LogCapture receives. Text
 * is held back until a line break completes it or Flush is called, and empty lines give no record.
 * The table drives one parameterised test, and a separate test checks the level.
 */
#include "common/logger_stream.h"

#include <gtest/gtest.h>

#include "tests/kit/log_capture.h"
#include "tests/support/case_names.h"

using namespace tarnell::common;
using tarnell::tests::LogCapture;

namespace {
struct StreamCase {
  const char* name;
  std::vector<std::string> writes;
  bool flush;
  std::vector<std::string> expected;
};

class LoggerStreamSplitting : public testing::TestWithParam<StreamCase> {};
}  // namespace

TEST_P(LoggerStreamSplitting, GivesOneRecordPerNonEmptyLine) {
  // Has to exist before the first Write, since records are sent out while the text is being
  // written.
  LogCapture capture;
  LoggerStream stream(LogLevel::Error);
  for (const std::string& text : GetParam().writes) stream.Write(text);
  // Without the flush the unfinished tail stays in the stream: "a\n\nb\nc" gives a and b, and with
  // it also c.
  if (GetParam().flush) stream.Flush();
  EXPECT_EQ(capture.Messages(), GetParam().expected);
  for (const LogRecord& record : capture.Records()) EXPECT_EQ(record.level, LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoggerStreamSplitting,
    testing::Values(StreamCase{"last_line_waits", {"a\n\nb\nc"}, false, {"a", "b"}},
                    StreamCase{"flush_gives_the_last_line", {"a\n\nb\nc"}, true, {"a", "b", "c"}},
                    StreamCase{"pieces_make_one_line", {"par", "tial", "\n"}, false, {"partial"}},
                    StreamCase{"no_break_no_record", {"no break"}, false, {}},
                    StreamCase{"empty_lines_only", {"\n\n\n"}, true, {}},
                    StreamCase{"crlf", {"crlf\r\n"}, false, {"crlf"}},
                    // flushing an empty buffer adds nothing
                    StreamCase{"flush_after_a_whole_line", {"done\n"}, true, {"done"}}),
    tarnell::tests::ByCaseName());

TEST(LoggerStream, KeepsTheLevelItWasMadeWith) {
  LogCapture capture;
  // The line break completes the record inside Write, so this temporary needs no Flush.
  LoggerStream(LogLevel::Debug).Write("x\n");
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Debug);
}
