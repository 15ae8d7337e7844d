// The gorgons' cave: its chapter's leap on the cursed wheel, with the
// alliance's list of the chapter's quests on the way (the quests not taken
// are marked in red, beside look-alikes that only a plain search takes for
// the mark), and the cave south of the royal city on the world map.
#include "sim/sim_scene.h"
#include "sim/template_art.h"

namespace tarnell::sim {

std::vector<Scene> GorgonScenes() {
  const std::string ruins = "ruins", city = "royal_city";
  const std::string not_taken = "LBC/didnottakethequest", ena = "LBC/EnaWasSaved";
  const std::string decoy = kDecoyPrefix;
  return {
      {.name = "lbc_leap_confirm",
       .background = "chapter",
       .shows = {{"CSC", {370, 700}}, {"leap", {370, 1000}}},
       .caption = "Leap to the ghosts of yore?",
       .taps = {{"CSC", {}, To("lbc_alliance")}, {"leap", {}, To("leaping")}},
       .back = To("fortress_chapter_bottom"),
       .resume = ruins},
      {.name = "lbc_alliance",
       .background = "alliance",
       .shows = {{"LBC/symbolofalliance", {250, 220}},
                 {not_taken, {80, 450}},
                 {decoy + not_taken, {480, 450}},
                 {not_taken, {80, 600}},
                 {not_taken, {480, 750}},
                 {ena, {80, 1000}},
                 {decoy + ena, {480, 1000}}},
       .caption = "The alliance's quests",
       .taps = {{not_taken, {}, MarkOff()},
                {decoy + not_taken, {}, MarkOff()},
                {ena, {}, MarkOff()},
                {decoy + ena, {}, MarkOff()}},
       .back = To("lbc_leap_confirm"),
       .resume = ruins},
      {.name = "world_map_gorgons",
       .background = "world_south",
       .shows = {{"worldmapflag", {30, 72}}, {"LBC/LBC", {400, 900}}},
       .taps = {{"LBC/LBC", {}, Into("LBC")}},
       .swipes = {{Way::Up, To("world_map_luknalia")}},
       .back = To(city),
       .resume = city},
  };
}

}  // namespace tarnell::sim
