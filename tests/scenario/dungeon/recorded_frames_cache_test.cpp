// Frames the engine captured on a walk in the simulated dungeon, checked as a
// still screen gives them (every picture captured twice) with the result
// cache and without: the same results and the same log lines, while the
// cache answers every check of each second capture.
#include <gtest/gtest.h>

#include "common/png_codec.h"
#include "tests/kit/log_capture.h"
#include "tests/kit/result_cache_access.h"
#include "tests/kit/sim_stay_fixture.h"
#include "vision/result_cache.h"
#include "vision/template_match.h"

using namespace tarnell::common;
using namespace tarnell::device;
using namespace tarnell::engine;
using namespace tarnell::sim;
using namespace tarnell::vision;
using namespace tarnell::tests;

namespace {

// Keeps the bytes of every capture that passes through.
class RecordingDevice final : public DeviceHandle {
 public:
  explicit RecordingDevice(std::shared_ptr<DeviceHandle> device) : device_(std::move(device)) {}
  std::string Serial() const override { return device_->Serial(); }
  std::string Shell(const std::string& command, std::chrono::milliseconds limit) override {
    return device_->Shell(command, limit);
  }
  std::vector<std::uint8_t> ScreenCapture() override {
    captures.push_back(device_->ScreenCapture());
    return captures.back();
  }
  std::vector<std::vector<std::uint8_t>> captures;

 private:
  std::shared_ptr<DeviceHandle> device_;
};

// Up to `count` captures of a walk to a chest and its opening, spread over them.
std::vector<std::vector<std::uint8_t>> RecordedWalk(size_t count) {
  std::shared_ptr<RecordingDevice> recorder;
  SimOptions options = Quiet("mossyCellar");
  SimStay stay(options, "mossyCellar", 7, [&](std::shared_ptr<DeviceHandle> device) {
    recorder = std::make_shared<RecordingDevice>(std::move(device));
    return recorder;
  });
  if (WalkOnce(stay, stay.Targets().front()) == DungeonState::Chest) stay.run->StateChest();
  std::vector<std::vector<std::uint8_t>> picked;
  const size_t n = recorder->captures.size();
  for (size_t i = 0; i < std::min(count, n); ++i)
    picked.push_back(recorder->captures[i * n / std::min(count, n)]);
  return picked;
}

struct Checked {
  std::vector<std::optional<Position>> results;
  std::vector<std::string> lines;
  long hits = 0;
};

// Identification's dungeon screens, a check with a region list and one on a
// colour-filtered frame, on each picture as two captures.
Checked CheckAll(const std::vector<std::vector<std::uint8_t>>& pictures, bool cached) {
  ResultCacheAccess::SetEnabled(cached);
  const RegionList lower_half{{0, 800, 900, 800}, {0, 1265, 900, 335}};
  Checked checked;
  LogCapture log;
  const long hits = ResultCacheAccess::Hits();
  for (const auto& png : pictures) {
    for (int capture = 0; capture < 2; ++capture) {
      const cv::Mat frame = DecodePng(png);
      for (const char* name :
           {"combatActive", "dungFlag", "chestFlag", "whowillopenit", "mapFlag", "combatActive_2"})
        checked.results.push_back(CheckIf(frame, name));
      checked.results.push_back(CheckIf(frame, "someonedead", lower_half));
      checked.results.push_back(CheckIf(WrapImage(frame, 0, 0.5, 0.7), "combatAuto"));
    }
  }
  checked.lines = log.Messages();
  checked.hits = ResultCacheAccess::Hits() - hits;
  ResultCacheAccess::SetEnabled(true);
  return checked;
}

TEST(ResultCacheOnRecordedFrames, SameResultsAndLinesWithAndWithoutTheCache) {
  const auto pictures = RecordedWalk(6);
  ASSERT_EQ(pictures.size(), 6u);
  const Checked without = CheckAll(pictures, false);
  const Checked with = CheckAll(pictures, true);
  EXPECT_EQ(without.hits, 0);
  EXPECT_EQ(with.hits, static_cast<long>(with.results.size() / 2));
  EXPECT_EQ(with.results, without.results);
  // The map, the chest and its opener dialog: some checks must find something.
  EXPECT_TRUE(
      std::any_of(with.results.begin(), with.results.end(), [](const auto& r) { return r.has_value(); }));
  ASSERT_EQ(with.lines.size(), without.lines.size());
  for (size_t i = 0; i < with.lines.size(); ++i) ASSERT_EQ(with.lines[i], without.lines[i]) << "line " << i;
}

}  // namespace
