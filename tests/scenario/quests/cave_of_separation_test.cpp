// "CaveOfSeperation" laps on the simulated game: the leap with Arna's past,
// the guild's request, the three floors of the cave with the people met on
// them, the quit symbols that end floors 2 and 3 with targets left, the way
// back; and a game killed on the first floor, after which the floor's search
// walks on to the targets it had not reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "common/log_output.h"
#include "tests/scenario/quests/quest_run.h"

using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

const std::string kStepOne = "第一步: 重置因果", kFloor1 = "第六步: 1层找人", kFloor2 = "第七步: 2层找人";
const std::string kFloor3 = "第八步: 3层找人", kWayBack = "第九步: 离开洞穴";
const std::vector<std::string> kMet = {"cos_take_him", "cos_ena", "cos_request_was_for"};

// The map targets looked for after the `nth` line `from` until the next line
// `to` or `from`, each once, in the order first looked for.
std::vector<std::string> TargetsLookedFor(const std::vector<std::string>& all, const std::string& from,
                                          const std::string& to, int nth = 1) {
  auto at = all.begin();
  for (int i = 0; i < nth; ++i) at = std::find(i == 0 ? at : at + 1, all.end(), from);
  std::vector<std::string> targets;
  for (auto line = at == all.end() ? at : at + 1; line != all.end() && *line != to && *line != from; ++line) {
    if (line->starts_with("当前目标: ") && std::ranges::count(targets, *line) == 0) targets.push_back(*line);
  }
  return targets;
}

template <typename T>
std::vector<T> Twice(const std::vector<T>& once) {
  std::vector<T> both = once;
  both.insert(both.end(), once.begin(), once.end());
  return both;
}

// Calls `action` as the `count`-th line beginning with `prefix` is logged, on the thread that logs it.
class WhenLogged {
 public:
  WhenLogged(std::string prefix, int count, std::function<void()> action)
      : output_(std::make_shared<Output>(std::move(prefix), count, std::move(action))) {
    AddLogOutput(output_);
  }
  ~WhenLogged() { RemoveLogOutput(output_); }

 private:
  class Output final : public LogOutput {
   public:
    Output(std::string prefix, int count, std::function<void()> action)
        : LogOutput(LogLevel::Debug, MessageLayout),
          prefix_(std::move(prefix)),
          left_(count),
          action_(std::move(action)) {}

   protected:
    void Write(const std::string& text, const LogRecord&) override {
      if (text.starts_with(prefix_) && --left_ == 0) action_();
    }

   private:
    std::string prefix_;
    int left_;
    std::function<void()> action_;
  };
  std::shared_ptr<Output> output_;
};

TEST(CaveOfSeparation, TwoLapsSearchTheFloorsEndTwoOfThemOnTheirQuitSymbolsAndComeBack) {
  QuestRun quest("CaveOfSeperation", AtScene("ruins"));
  StopWhenLogged stop(quest.setting->run.forcestoping, "第2次约定之剑完成", 1);
  std::optional<std::vector<std::string>> options_at_lap_2, quits_at_lap_2;
  WhenLogged lap_2(kStepOne, 2, [&] {
    options_at_lap_2 = quest.run->quest().specialdialogoption;
    quits_at_lap_2 = quest.run->quest().specialforcestopingsymbol;
  });
  const SimRecord record = quest.Farm();

  const auto summaries = quest.Summaries();
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_TRUE(summaries[0].message.starts_with("第1次约定之剑完成. 本次用时:")) << summaries[0].message;
  EXPECT_EQ(record.met, Twice(kMet));
  EXPECT_EQ(record.floors, Twice(std::vector<int>{1, 2, 3, 2, 1}));
  // Ena and the one the request was for end their floors' searches before the floors' last points.
  const std::vector<std::string> lines = quest.log.Messages();
  EXPECT_EQ(TargetsLookedFor(lines, kFloor2, kFloor3),
            (std::vector<std::string>{"当前目标: 地点[394, 448]", "当前目标: 地点[446, 1088]"}));
  EXPECT_EQ(TargetsLookedFor(lines, kFloor3, kWayBack),
            (std::vector<std::string>{"当前目标: 楼梯stair_3", "当前目标: 地点[239, 600]",
                                      "当前目标: 地点[185, 1185]"}));
  // The second lap begins as the first one's way back left the quest record.
  EXPECT_EQ(options_at_lap_2, std::vector<std::string>{"COS/requestwasfor"});
  EXPECT_EQ(quits_at_lap_2, std::nullopt);
  EXPECT_EQ(record.marked, std::vector<std::string>(6, "COS/didnottakethequest")) << "never the look-alike";
  EXPECT_EQ(record.requests, Twice(std::vector<std::string>{"COS/Okay"}));
  EXPECT_EQ(record.rests, 2);
  EXPECT_EQ(record.laps, 2);
  EXPECT_EQ(record.relaunches, 0);
  EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
  EXPECT_EQ(quest.finished, 1);
}

TEST(CaveOfSeparation, AGameKilledOnTheWayToTheThirdPointOfFloorOneWalksOnToItAndTheStairOnly) {
  SimOptions options = AtScene("ruins");
  options.faults = *ParseFaultScript("kill walk 3\n");  // the cave's third walk, halfway
  QuestRun quest("CaveOfSeperation", options);
  StopWhenLogged stop(quest.setting->run.forcestoping, "第1次约定之剑完成", 1);
  const SimRecord record = quest.Farm();

  ASSERT_EQ(record.faults, std::vector<std::string>{"kill"});
  EXPECT_EQ(record.relaunches, 1);
  const std::vector<std::string> lap = quest.MessagesBefore("第1次约定之剑完成");
  EXPECT_EQ(std::ranges::count(lap, kFloor1), 2) << "the floor's block began again";
  EXPECT_EQ(TargetsLookedFor(lap, kFloor1, kFloor2),
            (std::vector<std::string>{"当前目标: 地点[232, 440]", "当前目标: 地点[819, 707]",
                                      "当前目标: 地点[605, 501]"}));
  EXPECT_EQ(TargetsLookedFor(lap, kFloor1, kFloor2, 2),
            (std::vector<std::string>{"当前目标: 地点[605, 501]", "当前目标: 楼梯stair_2"}));
  EXPECT_EQ(record.met, kMet);
  EXPECT_EQ(record.floors, (std::vector<int>{1, 2, 3, 2, 1}));
  EXPECT_EQ(quest.Summaries().size(), 1u);
  EXPECT_EQ(quest.Errors(), std::vector<std::string>{});
}

}  // namespace
