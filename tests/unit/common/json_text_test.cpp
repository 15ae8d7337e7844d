/*
 * Checks how JSON text is parsed under a nesting limit and a size limit, and how its faults are
 * worded. ParseFault turns a throw from ParseJsonText into its message for comparison. The last
 * test goes through TryLoadJson, which logs the fault and gives nothing instead of throwing.
 */
#include "common/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/load_json.h"
#include "tests/kit/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

using Json = nlohmann::ordered_json;

namespace {
// With "[", "1", "]" and 2 levels this gives [[1]]; the inner text adds no level of its own.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

std::string ParseFault(const std::string& text, const JsonLimits& limits = kSettingsJsonLimits) {
  try {
    ParseJsonText(text, limits, "config.json");
  } catch (const JsonTextError& e) {
    return e.what();
  }
  // Empty text means the parse succeeded, which no expected fault can match.
  return "";
}
}  // namespace

TEST(ParseJsonText, AFaultNamesTheSourceAndWhereItIs) {
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"{\n  \"a\": 1,\n  \"b\": [1,,2]\n}", "无法解析 config.json: 第3行第11列不是有效的JSON"},
      // Columns count characters, not bytes.
      {"{\"名字\": x}", "无法解析 config.json: 第1行第8列不是有效的JSON"},
      {"{\"a\": 1}\n}", "无法解析 config.json: 第2行第1列不是有效的JSON"},
      {"{\n  \"a\": ", "无法解析 config.json: 内容在第2行第8列意外结束"},
      {"", "无法解析 config.json: 内容为空"},
      {" \r\n\t", "无法解析 config.json: 内容为空"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFault(c.text), c.fault) << c.text;
}

TEST(ParseJsonText, TakesSixtyFourLevelsAndRefusesTheSixtyFifth) {
  EXPECT_EQ(ParseJsonText(Nested("[", "1", "]", 64), kSettingsJsonLimits, "x"),
            Json::parse(Nested("[", "1", "]", 64)));
  EXPECT_EQ(ParseFault(Nested("[", "1", "]", 65)), "无法解析 config.json: 嵌套超过64层");
  EXPECT_EQ(ParseFault(Nested("{\"a\":", "1", "}", 65)), "无法解析 config.json: 嵌套超过64层");
  // The object around the 64 arrays is a level too, which makes 65.
  EXPECT_EQ(ParseFault("{\"_ADBPORT\": " + Nested("[", "1", "]", 64) + "}"),
            "无法解析 config.json: 嵌套超过64层");
}

// Deep enough that any recursion over the levels (the parse, or a copy, a
// comparison or a dump of what it gave) overruns the stack.
TEST(ParseJsonText, RefusesHundredsOfThousandsOfLevelsWithoutRunningOutOfStack) {
  for (const int levels : {100000, 200000}) {
    EXPECT_EQ(ParseFault("{\"_ADBPORT\": " + Nested("[", "1", "]", levels) + "}"),
              "无法解析 config.json: 嵌套超过64层")
        << levels;
    // At 200000 levels of 6 bytes this text is about 1.2 million bytes, over the settings limit of
    // 1048576, so 16 MiB is allowed to let the nesting be what fails.
    EXPECT_EQ(ParseFault(Nested("{\"a\":", "1", "}", levels), JsonLimits{16u << 20}),
              "无法解析 config.json: 嵌套超过64层")
        << levels;
  }
}

TEST(ParseJsonText, RefusesATextLargerThanItsLimit) {
  EXPECT_EQ(ParseJsonText("[1, 2, 3]", JsonLimits{9}, "x"), Json::parse("[1, 2, 3]"));
  // The trailing space is the 10th byte: white space counts towards the size.
  EXPECT_EQ(ParseFault("[1, 2, 3] ", JsonLimits{9}), "无法解析 config.json: 超过大小上限9字节");
}

TEST(LoadJson, ADeepOrLargeFileGivesNothingAndNamesTheFile) {
  TempFolder folder;
  WriteFileText(folder / "deep.json", "{\"_ADBPORT\": " + Nested("[", "1", "]", 100000) + "}");
  // Valid JSON of 1048576 spaces and 3 other characters, so only its size can be refused.
  WriteFileText(folder / "large.json", "[" + std::string(kSettingsJsonLimits.max_bytes, ' ') + "1]");
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"deep.json", "错误: 无法解析 " + (folder / "deep.json").string() + ": 嵌套超过64层。将使用默认配置。"},
      {"large.json",
       "错误: 无法解析 " + (folder / "large.json").string() + ": 超过大小上限1048576字节。将使用默认配置。"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so that Messages holds only the lines of its own load.
    LogCapture capture;
    EXPECT_EQ(TryLoadJson(folder / c.name), std::nullopt) << c.name;
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.message});
  }
}
