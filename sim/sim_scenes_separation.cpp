// The cave of separation: its chapter's leap on the cursed wheel, with Arna's
// past on the way (the quests not taken are marked in red, beside a
// look-alike that only a plain search takes for the mark); after the leap the
// royal city's guild asks the party to look for Ena's party; the cave's gate
// at the Edge of Town; and inside the cave the people met on its floors.
#include "sim/sim_scene.h"
#include "sim/template_art.h"

namespace tarnell::sim {

std::vector<Scene> SeparationScenes() {
  const std::string ruins = "ruins", city = "royal_city", not_taken = "COS/didnottakethequest";
  const std::string decoy = kDecoyPrefix;
  const cv::Point option{300, 900};
  return {
      {.name = "cos_leap_confirm",
       .background = "chapter",
       .shows = {{"CSC", {370, 700}}, {"leap", {370, 1000}}},
       .caption = "Leap to the ghosts of yore?",
       .taps = {{"CSC", {}, To("cos_arnas_past")},
                {"leap", {}, InChapter(kSeparationChapter, To("leaping"))}},
       .back = To("fortress_chapter_bottom"),
       .resume = ruins},
      {.name = "cos_arnas_past",
       .background = "past",
       .shows = {{"COS/ArnasPast", {250, 220}},
                 {not_taken, {80, 450}},
                 {decoy + not_taken, {480, 450}},
                 {not_taken, {480, 650}},
                 {not_taken, {80, 850}}},
       .caption = "Arna's past",
       .taps = {{not_taken, {}, MarkOff()}, {decoy + not_taken, {}, MarkOff()}},
       .back = To("cos_leap_confirm"),
       .resume = ruins},
      // Reached from the royal city's guild in the chapter of the leap; answered, the guild is as before.
      {.name = "cos_guild",
       .background = "guild",
       .shows = {{"COS/Okay", option}},
       .caption = "Ena's party went into the cave of separation.",
       .taps = {{"COS/Okay", {}, InChapter("", Accepting("COS/Okay", To("cos_guild_accepted")))}},
       .resume = city},
      Dialogue("cos_guild_accepted", "guild", "Bring them back.", 1, To(city), city),
      {.name = "cos_gate",
       .background = "cave",
       .shows = {{"COS/COSENT", {370, 900}}},
       .caption = "The cave of separation",
       .taps = {{"COS/COSENT", {}, Into("caveOfSeparation")}}},
      InDungeon(Choice("cos_take_him", "cave", "COS/takehimwithyou", option, BackToView(), "")),
      // Ena is no dungeon screen: her sight ends the search of her floor.
      InDungeon(Dialogue("cos_ena", "cave", "Ena the adventurer.", 2, BackToView(), "",
                         {{"COS/EnaTheAdventurer", {300, 700}}})),
      InDungeon(Choice("cos_request_was_for", "cave", "COS/requestwasfor", option, BackToView(), "")),
  };
}

}  // namespace tarnell::sim
