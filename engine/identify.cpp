/*
 * Works out from screenshots where the game stands, clearing away whatever hides the answer. A
 * pass tests one capture against known screens in a fixed order and ends with a result, a request
 * to count afresh, or nothing, in which case the next pass follows. The pass number c decides how
 * far it goes: early passes only tap the corner, later ones also answer dialogs, then warn of a
 * black screen, and finally restart the game.
 */
#include <fmt/format.h>
#include <opencv2/core.hpp>

#include "common/log.h"
#include "common/run_signals.h"
#include "common/settings_file.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "engine/karma.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

// The dungeon screens, tested in this order; the first visible one decides.
struct DungeonScreen {
  const char* name;
  DungeonState state;
};
constexpr DungeonScreen kDungeonScreens[] = {
    {"combatActive"_tpl, DungeonState::Combat}, {"dungFlag"_tpl, DungeonState::Dungeon},
    {"chestFlag"_tpl, DungeonState::Chest},     {"whowillopenit"_tpl, DungeonState::Chest},
    {"mapFlag"_tpl, DungeonState::Map},         {"combatActive_2"_tpl, DungeonState::Combat},
};

// Dialog choices answered from the fifth pass on, every visible one in a pass.
struct DialogAnswer {
  const char* name;
  const char* line;
};
constexpr DialogAnswer kDialogAnswers[] = {
    {"blessing"_tpl, "我要选安戈拉的祝福!...好吧随便选一个吧."},
    {"DontBuyIt"_tpl, "等我买? 你白等了, 我不买."},
    {"donthelp"_tpl, "不帮你了."},
    {"adventurersbones"_tpl, "是骨头!"},
    {"buyNothing"_tpl, "有骨头的话我会买的."},
    {"Nope"_tpl, "但是, 我拒绝."},
    {"dontGiveAntitoxin"_tpl, "但是, 我拒绝."},
};

// Town arrivals that lead through a world map: tap the map until the inn or a dungeon shows.
constexpr const char* kWorldMaps[] = {"RoyalCityLuknalia"_tpl, "fortressworldmap"_tpl};

// The two karma choices: the sign a choice uses up, its template and its line.
struct KarmaChoice {
  char sign;
  const char* name;
  const char* line;
};
constexpr KarmaChoice kKarmaChoices[] = {{'-', "ambush"_tpl, "伏击起手!"}, {'+', "ignore"_tpl, "积善行德!"}};

constexpr int kDialogPass = 4;        // c from which unknown dialogs are answered
constexpr int kBlackScreenPass = 15;  // c above which a black screen is reported
// c counts from 0, so the restart is first reached in the 26th pass.
constexpr int kRestartPass = 25;
// On the 0 to 1 scale of MeanDifference, so about 5 of 255 brightness levels.
constexpr double kBlackScreenBelow = 0.02;

// Both images need the same size and type, and three channels, because the sum is divided by 3.
// Channel means of 3, 6 and 9 average 6, which gives about 0.024.
double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  const cv::Scalar mean = cv::mean(diff);
  return (mean[0] + mean[1] + mean[2]) / 3.0 / 255.0;
}

}  // namespace

// What one pass decided: a result, a fresh identification, or the next pass.
struct FarmRun::PassOutcome {
  std::optional<IdentifyResult> result;
  // Set after a step that should have changed the screen; the count then returns to 0.
  bool afresh = false;
};

IdentifyResult FarmRun::IdentifyState() {
  for (;;) {
    bool afresh = false;
    // Only passes that end without a result or a fresh start raise c, so the restart needs an
    // unbroken row of them.
    for (int c = 0; !afresh; ++c) {
      PassOutcome outcome = IdentifyPass(c);
      if (outcome.result) return std::move(*outcome.result);
      afresh = outcome.afresh;
    }
  }
}

FarmRun::PassOutcome FarmRun::IdentifyPass(int c) {
  cv::Mat image = device().ScreenShot();
  LOG_INFO(fmt::format("状态机检查中...(第{}次)", c + 1));
  if (StopRequested()) return {IdentifyResult{State::Quit, DungeonState::Quit, image}};
  // A reconnect gives no frame: nothing to identify; the pass ends as one that recognised nothing.
  if (image.empty()) {
    LOG_INFO("重新连接后没有画面, 重新截图.");
    // The pass still counts, so captures that stay empty also lead to the restart.
    return EndUnrecognisedPass(c);
  }
  if (TapRetry(image)) device().Sleep(2);

  for (const DungeonScreen& screen : kDungeonScreens) {
    if (CheckIf(image, screen.name)) return {IdentifyResult{State::Dungeon, screen.state, image}};
  }
  // The loop lasts as long as the notice is visible, so it has to look for a stop request itself.
  // Later tests use the last image taken here.
  while (CheckIf(image, "someonedead"_tpl)) {
    if (StopRequested()) {
      LOG_INFO("收到停止请求, 不再关闭阵亡提示.");
      return {IdentifyResult{State::Quit, DungeonState::Quit, image}};
    }
    device().Press(Position{400, 800});
    device().Sleep(1);
    image = device().ScreenShot();
  }
  if (device().Press(CheckIf(image, "returnText"_tpl))) {
    device().Sleep(2);
    return {{}, true};
  }
  if (CheckIf(image, "returntoTown"_tpl)) {
    FindCoordsOrElseExecuteFallbackAndWait("Inn"_tpl, {kBack, kCorner}, 1);
    return {IdentifyResult{State::Inn, DungeonState::Quit, image}};
  }
  if (device().Press(CheckIf(image, "openworldmap"_tpl))) return {{}, true};
  for (const char* world_map : kWorldMaps) {
    if (!CheckIf(image, world_map)) continue;
    FindCoordsOrElseExecuteFallbackAndWait({"Inn"_tpl, "dungFlag"_tpl}, {world_map, kCorner}, 1);
    // The search ends on either template without saying which one it saw, so a new capture decides
    // between inn and dungeon.
    const cv::Mat arrived = device().ScreenShot();
    if (CheckIf(arrived, "Inn"_tpl)) return {IdentifyResult{State::Inn, DungeonState::Quit, image}};
    if (CheckIf(arrived, "dungFlag"_tpl)) return {IdentifyResult{State::Dungeon, std::nullopt, image}};
  }
  if (CheckIf(image, "Inn"_tpl)) return {IdentifyResult{State::Inn, std::nullopt, image}};
  // A quest can name symbols that count as a stop; the cave quest changes its symbol between
  // floors. Without a list nothing is tested.
  for (const std::string& symbol : quest().specialforcestopingsymbol.value_or(std::vector<std::string>{})) {
    if (CheckIf(image, symbol)) return {IdentifyResult{State::Quit, DungeonState::Quit, image}};
  }

  if (c >= kDialogPass && AnswerDialogs(image)) return {{}, true};
  if (c > kBlackScreenPass) WarnBlackScreen(image, c);
  return EndUnrecognisedPass(c);
}

// The corner taps dismiss dialogues or speed up text, and the empty outcome lets IdentifyState go
// on to c + 1.
FarmRun::PassOutcome FarmRun::EndUnrecognisedPass(int c) {
  if (c >= kRestartPass) {
    LOG_INFO("看起来遇到了一些非同寻常的情况...重启游戏.");
    restartGame();
  }
  device().Press(kCorner);
  device().Sleep(0.25);
  device().Press(kCorner);
  device().Sleep(0.25);
  device().Press(kCorner);
  device().Sleep(1);
  return {};
}

// Returns true when identification should count afresh. The quest's own options come first, and
// the first one tapped ends the method. Answers from the table do not end it: the remaining checks
// still run on the same image, and unless a later one returns true the pass counts as
// unrecognised.
bool FarmRun::AnswerDialogs(const cv::Mat& image) {
  LOG_INFO("看起来遇到了一些不太寻常的情况...");
  for (const std::string& option : quest().specialdialogoption.value_or(std::vector<std::string>{})) {
    if (device().Press(CheckIf(image, option))) return true;
  }
  if (CheckIf(image, "RiseAgain"_tpl)) {
    RiseAgainReset("combat");
    return true;
  }
  if (CheckIf(image, "cursedWheel_timeLeap"_tpl)) {
    // The message has to go out before the throw, which leaves the method at once. Without a queue
    // only the signal is raised.
    if (setting().run.msgqueue) setting().run.msgqueue->Put("turn_to_7000G", std::string());
    throw WorkerEndSignal{};
  }
  SteerKarma(image);
  for (const DialogAnswer& answer : kDialogAnswers) {
    if (!device().Press(CheckIf(image, answer.name))) continue;
    LOG_INFO(answer.line);
    device().Sleep(2);
  }
  if (CheckIf(image, "multipeopledead"_tpl)) {
    setting().run.suicide = true;
    LOG_INFO("死了好几个, 惨哦");
    device().Press(CheckIf(image, "skull"_tpl));
    device().Sleep(2);
  }
  if (device().Press(CheckIf(image, "startdownload"_tpl))) {
    LOG_INFO("确认, 下载, 确认.");
    device().Sleep(2);
  }
  if (device().Press(CheckIf(image, "totitle"_tpl))) {
    LOG_INFO("网络故障警报! 网络故障警报! 返回标题, 重复, 返回标题!");
    return true;
  }
  device().PressReturn();
  device().Sleep(0.5);
  device().PressReturn();
  return false;
}

void FarmRun::SteerKarma(const cv::Mat& image) {
  for (const KarmaChoice& choice : kKarmaChoices) {
    const std::optional<Position> button = CheckIf(image, choice.name);
    if (!button) continue;
    // The setting is read anew for each choice, since the previous one may have changed it. With
    // "-2", a visible ambush button is tapped and "-1" remains, while the ignore button is left
    // alone because its sign differs.
    const std::optional<std::string> next = NextKarma(setting().options.karmaadjust, choice.sign);
    if (!next) continue;
    LOG_INFO(fmt::format("即将进行善恶值调整. 剩余次数:{}", *next));
    setting().options.karmaadjust = *next;
    // The file learns the new count before the tap, so a run that ends right
    // after still knows how many choices remain.
    SetOneVarInConfig("_KARMAADJUST", *next, setting().settings_file.value_or(UserFilePath(kConfigFile)));
    device().Press(button);
    LOG_INFO(choice.line);
    device().Sleep(2);
  }
}

void FarmRun::WarnBlackScreen(const cv::Mat& image, int c) {
  if (image.empty()) return;
  const std::optional<cv::Mat> black = LoadTemplateImage("blackScreen"_tpl);
  // The comparison needs matching matrices, so without a template of the same size and type no
  // warning is given.
  if (!black || black->size() != image.size() || black->type() != image.type()) return;
  if (MeanDifference(image, *black) < kBlackScreenBelow) {
    // c is at least 16 here, so the countdown starts at 9.
    LOG_INFO(fmt::format("警告: 游戏画面长时间处于黑屏中, 即将重启({})", kRestartPass - c));
  }
}

}  // namespace tarnell::engine
