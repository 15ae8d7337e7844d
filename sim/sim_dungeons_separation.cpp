// The cave of separation, entered from the Edge of Town through its gate:
// three floors on which the quest's map points lie where it taps them. On
// the first floor a wounded man waits at its third point; on the second Ena
// at its second, on the third the one the request was for at its second. The
// stairs down lie at the floors' stair targets, the stairs up at those of the
// way back, and the way out at the first floor's last point leads to the royal city.
#include "sim/sim_state.h"

namespace tarnell::sim {

std::vector<Dungeon> SeparationDungeons() {
  using K = FeatureKind;
  using C = Corner;
  const Cell down_to_2 = Seen(C::UpperRight, {72, 342}), down_to_3 = Seen(C::UpperLeft, {720, 822});
  const Cell up_to_2 = Seen(C::LowerLeft, {827, 547}), up_to_1 = Seen(C::UpperLeft, {666, 448});
  const Floor first = {{Leading(K::Meeting, Seen(C::UpperRight, {605, 501}), "cos_take_him"),
                        Stair(K::StairDown, down_to_2, 1, down_to_2),
                        ExitTo(Seen(C::LowerRight, {660, 919}), "", "royal_city")}};
  const Floor second = {{Leading(K::Meeting, Seen(C::UpperRight, {446, 1088}), "cos_ena"),
                         Stair(K::StairDown, down_to_3, 2, down_to_3),
                         Stair(K::StairUp, up_to_1, 0, up_to_1)}};
  const Floor third = {{Leading(K::Meeting, Seen(C::LowerLeft, {185, 1185}), "cos_request_was_for"),
                        Stair(K::StairUp, up_to_2, 1, up_to_2)}};
  return {{"caveOfSeparation", {30, 60}, {first, second, third}, "COS/COS", "cos_gate"}};
}

}  // namespace tarnell::sim
