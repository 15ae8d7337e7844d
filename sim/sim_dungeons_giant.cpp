// The fortress's seventh basement, entered from the Edge of Town through the
// fortress's list of floors. After the upper-left drag the giant's spot is
// the map point (560, 928) and the giant two cells further down, (560, 982);
// both are ways out of the fortress, the giant's once it has been beaten.
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Dungeon> GiantDungeons() {
  using K = FeatureKind;
  const Cell spot{18, 30}, giant{18, 32};
  return {
      {"fortressB7F",
       {10, 24},
       {{{At(K::Candelabra, spot), Leading(K::WayOut, spot, "fortress_exit"), At(K::Giant, giant),
          Leading(K::WayOut, giant, "fortress_exit")}}},
       "impregnableFortress",
       "fortress_floors"},
  };
}

}  // namespace tarnell::sim
