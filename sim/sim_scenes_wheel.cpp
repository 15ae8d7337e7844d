// The cursed wheel: from the time-leap screen (revivals used up) or the
// ruins, through its chapters to the fortress's arrival and the leap there.
// The fortress chapter is on the wheel's second page, and its arrival lies
// below the list's fold: a fling overshoots it and a small drag back shows it.
// The wheel's menu also turns to that page at once, and opens the special
// requests; the fortress chapter ends with the ghosts of yore.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Scene> CursedWheelScenes() {
  // Until the leap has happened, a relaunched game is back in the ruins.
  const std::string ruins = "ruins";
  return {
      {.name = "time_leap",
       .background = "leap",
       .shows = {{"cursedWheel_timeLeap", layout::kTimeLeap}},
       .taps = {{"cursedWheel_timeLeap", {}, To("wheel_chapters")}},
       .resume = "time_leap"},
      {.name = "ruins",
       .background = "ruins",
       .shows = {{"ruins", {60, 120}}, {"cursedWheel", {370, 1000}}},
       .caption = "The ruins. The cursed wheel turns here.",
       .taps = {{"cursedWheel", {}, To("cursed_wheel")}},
       .resume = ruins},
      {.name = "cursed_wheel",
       .background = "wheel",
       .shows = {{"cursedWheel_timeLeap", {300, 600}},
                 {"specialRequest", {300, 800}},
                 {"cursedWheelTapRight", {560, 1000}}},
       .taps = {{"cursedWheel_timeLeap", {}, To("wheel_chapters")},
                {"specialRequest", {}, To("special_requests")},
                {"cursedWheelTapRight", {}, To("wheel_chapters_fortress")}},
       .back = To(ruins),
       .resume = ruins},
      {.name = "wheel_chapters",
       .background = "wheel",
       .shows = {{"cursedWheelTapRight", {560, 760}}},
       .caption = "Chapters I - III",
       .taps = {{"cursedWheelTapRight", {}, To("wheel_chapters_fortress")}},
       .back = To("cursed_wheel"),
       .resume = ruins},
      {.name = "wheel_chapters_fortress",
       .background = "wheel",
       .shows = {{"cursedwheel_impregnableFortress", {100, 700}}},
       .caption = "Chapter IV",
       .taps = {{"cursedwheel_impregnableFortress", {}, To("fortress_chapter")}},
       .back = To("cursed_wheel"),
       .resume = ruins},
      {.name = "fortress_chapter",
       .background = "chapter",
       .caption = "The fortress: its events",
       .swipes = {{Way::Up, To("fortress_chapter_bottom")}},
       .back = To("wheel_chapters_fortress"),
       .resume = ruins},
      {.name = "fortress_chapter_bottom",
       .background = "chapter",
       .shows = {{"LBC/GhostsOfYore", {300, 700}}, {"COS/GhostsOfYore", {300, 900}}},
       .caption = "The end of the list",
       .taps = {{"LBC/GhostsOfYore", {}, To("lbc_leap_confirm")},
                {"COS/GhostsOfYore", {}, To("cos_leap_confirm")}},
       .swipes = {{Way::Down, To("fortress_chapter_arrival")}},
       .back = To("wheel_chapters_fortress"),
       .resume = ruins},
      {.name = "fortress_chapter_arrival",
       .background = "chapter",
       .shows = {{"FortressArrival", {300, 300}}},
       .taps = {{"FortressArrival", {}, To("leap_confirm")}},
       .swipes = {{Way::Up, To("fortress_chapter_bottom")}, {Way::Down, To("fortress_chapter")}},
       .back = To("wheel_chapters_fortress"),
       .resume = ruins},
      {.name = "leap_confirm",
       .background = "chapter",
       .shows = {{"leap", {370, 1000}}},
       .caption = "Leap to the fortress's arrival?",
       .taps = {{"leap", {}, To("leaping")}},
       .back = To("fortress_chapter_arrival"),
       .resume = ruins},
      // Once leapt, the party is at the fortress whatever happens.
      Passage("leaping", "leaping", "The wheel turns...", 4, To("fortress_arrival"), "fortress_town"),
  };
}

}  // namespace tarnell::sim
