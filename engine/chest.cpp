// A chest from the opener dialog through the lock screen to its end.
#include <algorithm>
#include <random>
#include <vector>

#include "common/log.h"
#include "common/template_literal.h"
#include "engine/farm_run.h"
#include "engine/game_points.h"
#include "engine/paced.h"
#include "vision/chest_open.h"
#include "vision/template_match.h"

namespace tarnell::engine {
using namespace tarnell::common;
using namespace tarnell::vision;
using namespace tarnell::device;

namespace {

constexpr Position kDisarmPoint{515, 934};
constexpr int kSlotCount = 6;

Position SlotCentre(int slot) { return {258 + (slot % 3) * 258, 1161 + ((slot / 3) % 2) * 184}; }

RegionList FearRect(int slot) {
  const Position centre = SlotCentre(slot);
  return {{centre.x - 125, centre.y - 82, 250, 164}};
}

int RandomOf(FarmRun& run, const std::vector<int>& slots) {
  std::uniform_int_distribution<std::size_t> pick(0, slots.size() - 1);
  return slots[pick(run.random())];
}

// Local state of one StateChest call.
struct OpenerChoice {
  std::vector<int> available{0, 1, 2, 3, 4, 5};
  bool configured_tried = false;
};

// The slot to tap: the configured opener once, otherwise a random slot not
// struck off for fear. With every slot struck off a random slot is tapped
// anyway; the dialog would otherwise stay up for ever.
int ChooseOpener(FarmRun& run, OpenerChoice& choice, const cv::Mat& screen) {
  const int configured = run.setting().options.whowillopenit - 1;
  while (!choice.available.empty()) {
    const bool configured_usable =
        configured != -1 && !choice.configured_tried && std::ranges::count(choice.available, configured) > 0;
    const int candidate = configured_usable ? configured : RandomOf(run, choice.available);
    if (!CheckIf(screen, "chestfear"_tpl, FearRect(candidate))) return candidate;
    std::erase(choice.available, candidate);
  }
  std::vector<int> all(kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) all[i] = i;
  return RandomOf(run, all);
}

// Each tap together with its following wait takes at least 0.3 s.
void RapidDisarm(FarmRun& run) {
  for (int i = 0; i < 8; ++i) TakeAtLeast(run, 0.3, [&] { run.device().Press(kDisarmPoint); });
}

FallbackPlan DisarmFallback() { return FallbackPlan::List(std::vector<FallbackStep>(8, kDisarmPoint)); }

ChestOpenIo MakeChestOpenIo(FarmRun& run) {
  auto& device = run.device();
  return {
      .device_shell = [&device](const std::string& command) { return device.DeviceShell(command); },
      .screen_shot = [&device] { return device.ScreenShot(); },
      .clock = run.clock(),
      .stop_requested = [&run] { return run.StopRequested(); },
      .deadline = run.setting().run.time_chest + kChestOrBattleLimit,
  };
}

}  // namespace

std::optional<DungeonState> FarmRun::StateChest() {
  auto& s = setting();
  auto& dev = device();
  if (s.run.time_chest == 0) s.run.time_chest = clock().Now();
  OpenerChoice choice;

  while (true) {
    FindCoordsOrElseExecuteFallbackAndWait(
        {"dungFlag"_tpl, "combatActive"_tpl, "chestOpening"_tpl, "whowillopenit"_tpl, "RiseAgain"_tpl},
        {kCorner, kCorner, "chestFlag"_tpl}, 1);
    // The searches return at once when stopping, and nobody may be able to
    // open the chest: without this the loop would spin while the opener
    // dialog or the lock screen stays up. Past its time limit the stay's
    // identification restarts the game.
    if (StopRequested() || clock().Now() - s.run.time_chest > kChestOrBattleLimit) return std::nullopt;
    const cv::Mat screen = dev.ScreenShot();

    if (CheckIf(screen, "whowillopenit"_tpl)) {
      const int opener = ChooseOpener(*this, choice, screen);
      dev.Press(SlotCentre(opener));
      dev.Sleep(1.5);
      if (!s.options.smartdisarmchest) RapidDisarm(*this);
      choice.configured_tried = true;
    }
    if (CheckIf(screen, "chestOpening"_tpl)) {
      dev.Sleep(1);
      if (s.options.smartdisarmchest) ChestOpen(MakeChestOpenIo(*this));
      FindCoordsOrElseExecuteFallbackAndWait(
          {"dungFlag"_tpl, "combatActive"_tpl, "chestFlag"_tpl, "RiseAgain"_tpl}, DisarmFallback(), 1);
    }
    if (CheckIf(screen, "RiseAgain"_tpl)) {
      RiseAgainReset("chest");
      return std::nullopt;
    }
    if (CheckIf(screen, "dungFlag"_tpl)) return DungeonState::Dungeon;
    if (CheckIf(screen, "combatActive"_tpl)) return DungeonState::Combat;
    TapRetry(screen);
  }
}

}  // namespace tarnell::engine
