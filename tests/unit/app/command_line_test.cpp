/*
 * Feeds short lists of words to parse_args and compares what comes back. Parse builds the argument
 * list, and the outcome takes one of two shapes: options filled in, or options absent with a text
 * and an exit status to end with. Accepted cases pin the option fields, refused ones the status
 * and a piece of the text. The tests share no state, so their order does not matter.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

using namespace tarnell::app;

namespace {
// Puts a program name in front because an argument list begins with one: with no words at all
// "tarnell" is accepted, while the word "stray" behind it is refused. The words are decoded as
// UTF-8, so a path such as c:/配置.json can be compared unchanged at the other end.
ParseOutcome Parse(std::initializer_list<const char*> words) {
  QStringList arguments{"tarnell"};
  for (const char* word : words) arguments << QString::fromUtf8(word);
  return parse_args(arguments);
}
}  // namespace

// One dash or two give the same option, a value may follow as the next word or after an equals
// sign, and the order of the options is free.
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
    // Ends the test when the words were refused, since the lines below read through options, which
    // is empty then.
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
  // "-hl" must not be taken for -h with a second letter behind it, and "-config" fails for want of
  // its value. The first list spells out its type because the bare braces after it cannot supply
  // one.
  for (auto words : {std::initializer_list<const char*>{"--verbose"}, {"-hl"}, {"stray"}, {"-config"}}) {
    const ParseOutcome outcome = Parse(words);
    EXPECT_FALSE(outcome.options);
    EXPECT_NE(outcome.exit_status, 0);
    EXPECT_NE(outcome.output.find("Usage: tarnell"), std::string::npos) << outcome.output;
  }
}

TEST(CommandLine, TakesTheTemplateOptionsAndTheCheckedFrame) {
  const struct {
    std::initializer_list<const char*> words;
    bool templates;
    bool check_templates;
    std::optional<std::string> frame;
  } cases[] = {
      {{"--templates"}, true, false, std::nullopt},
      {{"-templates", "-config", "my.json"}, true, false, std::nullopt},
      {{"--check-templates"}, false, true, std::nullopt},
      {{"-check-templates", "画面.png"}, false, true, "画面.png"},
      {{"frame.png", "--check-templates"}, false, true, "frame.png"},
  };
  // The frame is a plain word without an option name, so it may stand on either side of
  // --check-templates.
  for (const auto& c : cases) {
    const ParseOutcome outcome = Parse(c.words);
    ASSERT_TRUE(outcome.options) << outcome.output;
    EXPECT_EQ(outcome.options->templates, c.templates);
    EXPECT_EQ(outcome.options->check_templates, c.check_templates);
    EXPECT_EQ(outcome.options->frame, c.frame);
  }
  // A frame belongs to the check, and the check takes one.
  for (auto words : {std::initializer_list<const char*>{"frame.png"},
                     {"--templates", "frame.png"},
                     {"--check-templates", "a.png", "b.png"}}) {
    const ParseOutcome outcome = Parse(words);
    EXPECT_FALSE(outcome.options);
    EXPECT_NE(outcome.exit_status, 0);
    EXPECT_NE(outcome.output.find("未知参数: "), std::string::npos) << outcome.output;
  }
  const std::string help = Parse({"--help"}).output;
  EXPECT_NE(help.find("--check-templates"), std::string::npos) << help;
  EXPECT_NE(help.find("[FRAME.png]"), std::string::npos) << help;
}

TEST(CommandLine, TakesTheDetectOptionInBothForms) {
  for (const char* word : {"--detect", "-detect"}) {
    const ParseOutcome outcome = Parse({word});
    ASSERT_TRUE(outcome.options) << outcome.output;
    EXPECT_TRUE(outcome.options->detect);
    EXPECT_FALSE(outcome.options->headless);
  }
  EXPECT_FALSE(Parse({}).options->detect);
  EXPECT_NE(Parse({"--help"}).output.find("--detect"), std::string::npos);
}

// The day count is 7 unless given, even when no history is asked for. The boundary lies between 1,
// which is taken, and 0, which is refused.
TEST(CommandLine, TakesTheHistoryAndItsDays) {
  const struct {
    std::initializer_list<const char*> words;
    bool history;
    int days;
  } cases[] = {
      {{}, false, 7},
      {{"--history"}, true, 7},
      {{"-history", "-days", "30"}, true, 30},
      {{"--days=1", "--history"}, true, 1},
  };
  for (const auto& c : cases) {
    const ParseOutcome outcome = Parse(c.words);
    ASSERT_TRUE(outcome.options) << outcome.output;
    EXPECT_EQ(outcome.options->history, c.history);
    EXPECT_EQ(outcome.options->history_days, c.days);
  }
  // Days are a count of days, and belong to the history.
  for (auto words : {std::initializer_list<const char*>{"--history", "--days", "0"},
                     {"--history", "--days", "-3"},
                     {"--history", "--days", "week"},
                     {"--history", "--days"},
                     {"--days", "3"}}) {
    const ParseOutcome outcome = Parse(words);
    EXPECT_FALSE(outcome.options);
    // Pinned to exactly 2, where the refusals in the tests above need only differ from 0.
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_NE(outcome.output.find("Usage: tarnell"), std::string::npos) << outcome.output;
  }
  EXPECT_NE(Parse({"--help"}).output.find("--history"), std::string::npos);
}

// The field is a negative: false, its value without the switch, means that the check takes place.
TEST(CommandLine, TheUpdateCheckIsOnUnlessSwitchedOff) {
  const struct {
    std::initializer_list<const char*> words;
    bool no_update_check;
  } cases[] = {
      {{"--headless"}, false},
      {{"--headless", "--no-update-check"}, true},
      {{"-no-update-check"}, true},
  };
  for (const auto& c : cases) {
    const ParseOutcome outcome = Parse(c.words);
    ASSERT_TRUE(outcome.options) << outcome.output;
    EXPECT_EQ(outcome.options->no_update_check, c.no_update_check);
  }
  EXPECT_NE(Parse({"--help"}).output.find("--no-update-check"), std::string::npos);
}
