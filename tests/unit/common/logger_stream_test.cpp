#include "common/logger_stream.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"

using namespace tarnell::common;

namespace {
struct StreamCase {
  std::vector<std::string> writes;
  bool flush;
  std::vector<std::string> expected;
};

class LoggerStreamSplitting : public testing::TestWithParam<StreamCase> {};
}  // namespace

TEST_P(LoggerStreamSplitting, GivesOneRecordPerNonEmptyLine) {
  LogCapture capture;
  LoggerStream stream(LogLevel::Error);
  for (const std::string& text : GetParam().writes) stream.Write(text);
  if (GetParam().flush) stream.Flush();
  EXPECT_EQ(capture.Messages(), GetParam().expected);
  for (const LogRecord& record : capture.Records()) EXPECT_EQ(record.level, LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoggerStreamSplitting,
    testing::Values(StreamCase{{"a\n\nb\nc"}, false, {"a", "b"}},  // c waits for its line break
                    StreamCase{{"a\n\nb\nc"}, true, {"a", "b", "c"}},
                    StreamCase{{"par", "tial", "\n"}, false, {"partial"}},
                    StreamCase{{"no break"}, false, {}}, StreamCase{{"\n\n\n"}, true, {}},
                    StreamCase{{"crlf\r\n"}, false, {"crlf"}},
                    StreamCase{{"done\n"}, true, {"done"}}));  // flushing an empty buffer adds nothing

TEST(LoggerStream, KeepsTheLevelItWasMadeWith) {
  LogCapture capture;
  LoggerStream(LogLevel::Debug).Write("x\n");
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].level, LogLevel::Debug);
}
