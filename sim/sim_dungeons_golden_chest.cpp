// The golden chest's cave "SSC": the trap's switch at the entry, the two
// places of the quest's first room with their dialogues, one chest in each
// of the four regions its chest targets search after their corner drags
// (and in no other), and the way out that "SSC/SSC_quit" marks.
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Dungeon> GoldenChestDungeons() {
  using K = FeatureKind;
  const Cell entry{23, 45};
  return {
      {"SSC",
       entry,
       {{{Contraption(entry, Way::Up, "ssc_trap_switch"),
          Leading(K::Meeting, Seen(Corner::UpperLeft, {719, 1088}), "ssc_dotdotdot"),
          Leading(K::Meeting, Seen(Corner::UpperLeft, {346, 874}), "ssc_shadow"),
          At(K::Chest, Seen(Corner::UpperLeft, {315, 495})),
          At(K::Chest, Seen(Corner::UpperRight, {645, 495})),
          At(K::Chest, Seen(Corner::LowerRight, {645, 1005})),
          At(K::Chest, Seen(Corner::LowerLeft, {315, 1005})),
          ExitTo(Seen(Corner::LowerRight, {465, 675}), "SSC/SSC_quit", "royal_city")}}}},
  };
}

}  // namespace tarnell::sim
