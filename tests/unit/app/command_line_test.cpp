#include "app/command_line.h"

#include <gtest/gtest.h>

using namespace tarnell::app;

namespace {
ParseOutcome Parse(std::initializer_list<const char*> words) {
  QStringList arguments{"tarnell"};
  for (const char* word : words) arguments << QString::fromUtf8(word);
  return parse_args(arguments);
}
}  // namespace

TEST(CommandLine, TakesTheOptionsInBothForms) {
  const struct {
    std::initializer_list<const char*> words;
    bool headless;
    std::optional<std::string> config;
  } cases[] = {
      {{}, false, std::nullopt},
      {{"-headless"}, true, std::nullopt},
      {{"--headless"}, true, std::nullopt},
      {{"-headless", "-config", "c:/配置.json"}, true, "c:/配置.json"},
      {{"--config=my.json", "--headless"}, true, "my.json"},
      {{"--config", "my.json"}, false, "my.json"},
  };
  for (const auto& c : cases) {
    const ParseOutcome outcome = Parse(c.words);
    ASSERT_TRUE(outcome.options) << outcome.output;
    EXPECT_EQ(outcome.options->headless, c.headless);
    EXPECT_EQ(outcome.options->config, c.config);
  }
}

TEST(CommandLine, HelpEndsWellAndAnythingElseEndsWithTheUsage) {
  for (const char* help : {"-h", "--help"}) {
    const ParseOutcome outcome = Parse({help});
    EXPECT_FALSE(outcome.options);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_NE(outcome.output.find("Tarnell命令行参数"), std::string::npos);
    EXPECT_NE(outcome.output.find("以无头模式运行程序"), std::string::npos);
    EXPECT_NE(outcome.output.find("配置文件路径 (例如: c:/config.json)"), std::string::npos);
    EXPECT_NE(outcome.output.find("Usage: tarnell"), std::string::npos);
  }
  for (auto words : {std::initializer_list<const char*>{"--verbose"}, {"-hl"}, {"stray"}, {"-config"}}) {
    const ParseOutcome outcome = Parse(words);
    EXPECT_FALSE(outcome.options);
    EXPECT_NE(outcome.exit_status, 0);
    EXPECT_NE(outcome.output.find("Usage: tarnell"), std::string::npos) << outcome.output;
  }
}
