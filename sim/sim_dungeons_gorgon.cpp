// The gorgons' cave "LBC": three gorgons at the quest's map points, and its
// way out where the party came in, which the map marks with "LBC/LBC_quit"
// and which leads back to the royal city.
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Dungeon> GorgonDungeons() {
  using K = FeatureKind;
  const Cell entry{20, 40};
  return {
      {"LBC",
       entry,
       {{{At(K::Foe, Seen(Corner::UpperLeft, {134, 342})), At(K::Foe, Seen(Corner::UpperRight, {500, 395})),
          At(K::Foe, Seen(Corner::LowerRight, {340, 1027})), ExitTo(entry, "LBC/LBC_quit", "royal_city")}}}},
  };
}

}  // namespace tarnell::sim
