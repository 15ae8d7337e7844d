// The dagger of Fordraig: the arrival of its leap at the royal city, the
// labyrinth far west on the world map and its gate, and inside it the walls
// that hold the party until it pushes (a drag along the top of the view,
// then taps through the party's talk, bring up "fordraig/TryPushingIt"), the
// dagger's two dialogues and the way out to the world map.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Scene> FordraigScenes() {
  using namespace layout;
  const std::string city = "royal_city";
  const cv::Point option{300, 900};
  return {
      Dialogue("fordraig_arrival", "royal_city", "Back in the days of the dagger.", 2, To(city), city),
      {.name = "world_map_fordraig",
       .background = "world_far_west",
       .shows = {{"worldmapflag", {30, 72}}, {"labyrinthOfFordraig", {300, 600}}},
       .taps = {{"labyrinthOfFordraig", {}, To("fordraig_entrance")}},
       .swipes = {{Way::Left, To("world_map_luknalia")}},
       .back = To(city),
       .resume = city},
      {.name = "fordraig_entrance",
       .background = "fordraig",
       .shows = {{"fordraig/Entrance", {370, 900}}},
       .caption = "The labyrinth of Fordraig",
       .taps = {{"fordraig/Entrance", {}, To("fordraig_gate")}},
       .back = To("world_map_fordraig"),
       .resume = city},
      {.name = "fordraig_gate",
       .background = "fordraig",
       .shows = {{"GotoDung", kGotoDung}},
       .caption = "Go down?",
       .taps = {{"GotoDung", {}, Into("fordraig")}},
       .back = To("fordraig_entrance"),
       .resume = city},
      InDungeon(
          Dialogue("fordraig_wall", "fordraig", "The wall gives a little...", 3, To("fordraig_push"), "")),
      InDungeon(
          Choice("fordraig_push", "fordraig", "fordraig/TryPushingIt", option, PastTrap(BackToView()), "")),
      InDungeon(Choice("fordraig_dagger", "fordraig", "fordraig/thedagger", option, BackToView(), "")),
      InDungeon(Choice("fordraig_insert", "fordraig", "fordraig/InsertTheDagger", option, BackToView(), "")),
      {.name = "fordraig_exit",
       .background = "fordraig",
       .shows = {{"returnText", kReturnText}},
       .caption = "Leave the labyrinth?",
       .taps = {{"returnText", {}, OutTo("world_map_luknalia")}},
       .in_dungeon = true},
  };
}

}  // namespace tarnell::sim
