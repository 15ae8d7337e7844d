// The labyrinth of Fordraig: five floors on the quest's fixed path, each
// place where the quest's step table taps it after its corner drag. Two
// walls hold the party on the first two floors; on the fourth, a battle on
// each of the two stretches the quest walks there and the dagger's dialogues
// at their ends; the last teleport leads to the way out.
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Dungeon> FordraigDungeons() {
  using K = FeatureKind;
  const Corner up = Corner::UpperLeft, down = Corner::LowerLeft;
  const Cell exit = Seen(up, {665, 395});
  return {
      {"fordraig",
       {24, 30},
       {{{Contraption(Seen(up, {720, 608}), Way::Right, "fordraig_wall"),
          StairSeen(K::StairDown, up, {721, 236}, 1, {8, 50})}},
        {{Contraption(Seen(down, {240, 921}), Way::Right, "fordraig_wall"),
          StairSeen(K::StairDown, down, {453, 1027}, 2, Seen(down, {453, 1027}))}},
        {{StairSeen(K::StairTeleport, down, {80, 1026}, 3, {4, 64})}},
        {{At(K::Ambush, {10, 64}), Leading(K::Meeting, Seen(down, {508, 1025}), "fordraig_dagger"),
          At(K::Ambush, {20, 64}), Leading(K::Meeting, Seen(down, {720, 1025}), "fordraig_insert"),
          StairSeen(K::StairTeleport, up, {665, 395}, 4, exit)}},
        {{Leading(K::WayOut, exit, "fordraig_exit")}}}},
  };
}

}  // namespace tarnell::sim
