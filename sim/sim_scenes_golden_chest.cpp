// The golden chest's cave: the arrival of its leap at the fortress, and
// inside the cave the trap's switch (an upward drag at the entry opens it, a
// tap on its lever turns the trap off) and the two dialogues of its first room.
#include "sim/sim_scene.h"

namespace tarnell::sim {

std::vector<Scene> GoldenChestScenes() {
  const std::string fortress = "fortress_town";
  const cv::Point option{300, 900};
  return {
      Dialogue("ssc_arrival", "fortress", "Back before the golden chest was found.", 2, To(fortress),
               fortress),
      InDungeon({.name = "ssc_trap_switch",
                 .background = "ssc",
                 .caption = "A lever in the wall",
                 .taps = {{"", {385, 661, 120, 120}, PastTrap(To("ssc_trap_off"))}},
                 .back = BackToView()}),
      InDungeon(Dialogue("ssc_trap_off", "ssc", "Click.", 1, BackToView(), "",
                         {{"SSC/trapdeactived", {370, 400}}})),
      InDungeon(Choice("ssc_dotdotdot", "ssc", "SSC/dotdotdot", option, BackToView(), "")),
      InDungeon(Choice("ssc_shadow", "ssc", "SSC/shadow", option, BackToView(), "")),
  };
}

}  // namespace tarnell::sim
