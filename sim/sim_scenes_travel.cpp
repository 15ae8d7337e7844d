// After the leap: the arrival at the fortress, its town, the world map and
// the royal city. The fortress town keeps its world-map button in a side
// menu opened at its bottom-left corner; the royal city lies west of the
// fortress, off the map until the map is dragged to the right; the
// labyrinth of Fordraig further west still, the gorgons' cave south of the
// city, the golden chest's cave on the fortress's side. The royal city has
// an inn to rest at, its Edge of Town and a way to the ruins.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Scene> TravelScenes() {
  using namespace layout;
  const std::string fortress = "fortress_town";
  const cv::Point into_world_map{20, 1260}, world_map_flag{30, 72};
  return {
      Dialogue("fortress_arrival", "fortress", "The party arrives at the fortress.", 3,
               To("fortress_blessing"), fortress),
      Choice("fortress_blessing", "fortress", "blessing", {370, 900}, To("fortress_gate"), fortress),
      {.name = "fortress_gate",
       .background = "fortress",
       .shows = {{"returntoTown", kReturnToTown}},
       .taps = {{"returntoTown", {}, To(fortress)}},
       .back = To(fortress),
       .resume = fortress},
      {.name = "fortress_town",
       .background = "fortress_town",
       .shows = {{"Inn", kInn}},
       .taps = {{"", {0, 1150, 120, 70}, To("fortress_town_menu")}},
       .resume = fortress},
      {.name = "fortress_town_menu",
       .background = "fortress_town",
       .shows = {{"Inn", kInn}, {"intoWorldMap", into_world_map}},
       .taps = {{"intoWorldMap", {}, To("world_map")}},
       .back = To(fortress),
       .resume = fortress},
      {.name = "world_map",
       .background = "world",
       .shows = {{"worldmapflag", world_map_flag}, {"SSC/SSC", {500, 900}}},
       .taps = {{"SSC/SSC", {}, Into("SSC")}},
       .swipes = {{Way::Right, To("world_map_luknalia")}},
       .back = To(fortress),
       .resume = fortress},
      {.name = "world_map_luknalia",
       .background = "world_west",
       .shows = {{"worldmapflag", world_map_flag}, {"RoyalCityLuknalia", {300, 700}}},
       .taps = {{"RoyalCityLuknalia", {}, To("luknalia_road")}},
       .swipes = {{Way::Left, To("world_map")},
                  {Way::Right, To("world_map_fordraig")},
                  {Way::Down, To("world_map_gorgons")}},
       .back = To(fortress),
       .resume = fortress},
      Passage("luknalia_road", "world_west", "On the road to the royal city...", 3, To("royal_city"),
              "royal_city"),
      {.name = "royal_city",
       .background = "royal_city",
       .shows = {{"Inn", kInn},
                 {"guild", kGuild},
                 {"intoWorldMap", into_world_map},
                 {"ruins", {620, 300}},
                 {"EdgeOfTown", kEdgeOfTown}},
       .taps = {{"guild", {}, To("cos_guild"), kSeparationChapter},
                {"guild", {}, To("guild_hall")},
                {"intoWorldMap", {}, To("world_map_luknalia")},
                {"Inn", {}, IntoTheInn()},
                {"ruins", {}, To("ruins")},
                {"EdgeOfTown", {}, ToTheEdgeOfTown()}},
       .resume = "royal_city"},
  };
}

}  // namespace tarnell::sim
