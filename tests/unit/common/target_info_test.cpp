/*
 * Checks how a JSON target row, or a bare target name, becomes a TargetInfo. A row holds up to
 * four places: target name, swipes, region and a spell override flag; missing places fall back on
 * presets, some of which depend on the name. Each case pairs a row with the swipes, roi and flag
 * it must produce, and malformed rows must throw std::invalid_argument.
 */
#include "common/target_info.h"

#include <gtest/gtest.h>

#include "tests/support/case_names.h"

using namespace tarnell::common;

using Json = nlohmann::ordered_json;

namespace {
// The swipes used when a row gives null or nothing: no swipe first, then five drags.
const std::vector<std::optional<Drag>> kSixSwipes = {std::nullopt,
                                                     Drag{100, 100, 700, 1200},
                                                     Drag{400, 1200, 400, 100},
                                                     Drag{700, 800, 100, 800},
                                                     Drag{400, 100, 400, 1200},
                                                     Drag{100, 800, 700, 800}};
// The numbers fit x, y, width, height on a 900 x 1600 screen: {0, 1265, 900, 335} ends at 1265 +
// 335 = 1600, and {763, 636, 137, 222} at 763 + 137 = 900.
const RegionList kExclusions = {{0, 0, 900, 208},     {0, 1265, 900, 335}, {0, 636, 137, 222},
                                {763, 636, 137, 222}, {336, 208, 228, 77}, {336, 1168, 228, 97}};

// Takes a by value, so appending leaves shared constants such as kExclusions unchanged.
RegionList Concat(RegionList a, const RegionList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RowCase {
  const char* name;
  const char* row;
  std::vector<std::optional<Drag>> swipes;
  TargetRoi roi;
  bool override_flag;
};

class TargetRows : public testing::TestWithParam<RowCase> {};
}  // namespace

TEST_P(TargetRows, ApplyThePresets) {
  const TargetInfo info = TargetInfoFromRow(Json::parse(GetParam().row));
  EXPECT_EQ(info.target, Json::parse(GetParam().row)[0].get<std::string>());
  EXPECT_EQ(info.swipeDir, GetParam().swipes);
  EXPECT_EQ(info.roi, GetParam().roi);
  EXPECT_EQ(info.activeSpellSequenceOverride, GetParam().override_flag);
}

// The chest target appends the exclusions to the regions it ends up with. An explicit "default"
// already includes them, so that chest row has them twice, while regions given for gate_quit stay
// as written. A corner name becomes one drag, and a null region gives monostate.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, TargetRows,
    testing::Values(RowCase{"chest_alone", R"(["chest"])", kSixSwipes,
                            Concat({{0, 0, 900, 1600}}, kExclusions), false},
                    RowCase{"position_top_left_with_override",
                            R"(["position", "左上", [560, 982], true])",
                            {Drag{100, 250, 700, 1200}},
                            Position{560, 982},
                            true},
                    RowCase{"inn_default_roi", R"(["Inn", null, "default"])", kSixSwipes,
                            Concat({{0, 0, 900, 1600}}, kExclusions), false},
                    RowCase{"chest_top_right_default",
                            R"(["chest", "右上", "default"])",
                            {Drag{700, 250, 100, 1200}},
                            Concat(Concat({{0, 0, 900, 1600}}, kExclusions), kExclusions),
                            false},
                    RowCase{"chest_bottom_right_regions",
                            R"(["chest", "右下", [[10, 20, 30, 40]]])",
                            {Drag{700, 1200, 100, 250}},
                            Concat({{10, 20, 30, 40}}, kExclusions),
                            false},
                    RowCase{"stair_down_bottom_left_position",
                            R"(["stair_down", "左下", [300, 400]])",
                            {Drag{100, 1200, 700, 250}},
                            Position{300, 400},
                            false},
                    RowCase{"gate_quit_own_swipes",
                            R"(["gate_quit", [null, [1, 2, 3, 4]], [[0, 0, 90, 90], [5, 5, 10, 10]], false])",
                            {std::nullopt, Drag{1, 2, 3, 4}},
                            RegionList{{0, 0, 90, 90}, {5, 5, 10, 10}},
                            false},
                    RowCase{"inn_no_roi", R"(["Inn", null, null])", kSixSwipes, std::monostate{}, false}),
    tarnell::tests::ByCaseName());

TEST(TargetRows, RowsOfOtherShapesAreRejected) {
  // The pair [5, 6] is refused for chest, although stair_down accepts a position in the same
  // place.
  for (const char* row : {"[]", R"(["a", null, null, false, 5])", "[1]", R"("chest")", R"(["a", "北"])",
                          R"(["a", [[1, 2, 3]]])", R"(["a", null, [[1, 2]]])", R"(["chest", null, [5, 6]])",
                          R"(["a", null, null, "yes"])"})
    EXPECT_THROW(TargetInfoFromRow(Json::parse(row)), std::invalid_argument) << row;
}

TEST(MakeTargetInfo, ServesTargetsWrittenInTheProgram) {
  // A name alone gives the same presets as the one-element row ["chest"].
  const TargetInfo info = MakeTargetInfo("chest");
  EXPECT_EQ(info.swipeDir, kSixSwipes);
  EXPECT_EQ(info.roi, TargetRoi(Concat({{0, 0, 900, 1600}}, kExclusions)));
}
