// The trade waterway, entered from the Edge of Town: its gate, the district
// to go down at, and inside the dungeon the way out and the after-battle
// talk of the spot where its enemies gather.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Scene> WaterwayScenes() {
  using namespace layout;
  return {
      Dialogue("waterway_gate", "waterway", "The waterway's keeper greets the party.", 2,
               To("waterway_districts"), ""),
      {.name = "waterway_districts",
       .background = "waterway",
       .shows = {{"7thDist", {370, 900}}},
       .caption = "Which district?",
       .taps = {{"7thDist", {}, To("waterway_7th")}}},
      {.name = "waterway_7th",
       .background = "waterway",
       .shows = {{"GotoDung", kGotoDung}},
       .caption = "The 7th district",
       .taps = {{"GotoDung", {}, Into("tradeWaterway")}}},
      WayOutPrompt("waterway_exit", "waterway", "Leave the waterway?"),
      {.name = "waterway_after_battle",
       .background = "waterway",
       .shows = {{"icanstillgo", {300, 800}}, {"letswithdraw", {300, 1000}}},
       .caption = "More of them are coming.",
       .taps = {{"icanstillgo", {}, Fight("waterway_after_battle")}, {"letswithdraw", {}, BackToView()}},
       .in_dungeon = true},
  };
}

}  // namespace tarnell::sim
