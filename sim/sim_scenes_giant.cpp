// The impregnable fortress, entered from the Edge of Town: the list of its
// floors, the seventh basement's gate, and inside it the way out.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Scene> GiantScenes() {
  using namespace layout;
  return {
      {.name = "fortress_floors",
       .background = "fortress_floors",
       .shows = {{"fortressb7f", {370, 900}}},
       .caption = "The fortress. Which floor?",
       .taps = {{"fortressb7f", {}, To("fortress_b7f_gate")}}},
      {.name = "fortress_b7f_gate",
       .background = "fortress_floors",
       .shows = {{"GotoDung", kGotoDung}},
       .caption = "B7F",
       .taps = {{"GotoDung", {}, Into("fortressB7F")}}},
      WayOutPrompt("fortress_exit", "fortress_b7f", "Leave the fortress?"),
  };
}

}  // namespace tarnell::sim
