#pragma once
// The game's fixed points and limits that several parts of the engine use.
#include "common/geometry.h"

namespace tarnell::engine {
using namespace tarnell::common;

// A tap here lands on nothing but dismisses dialogues and speeds up text.
inline constexpr Position kCorner{1, 1};
inline constexpr Position kMapButton{777, 150};
// The dungeon view's move button, which also brings the view back after a walk.
inline constexpr Position kMoveButton{280, 1433};
// The longest a chest or a battle may keep the party before the game is thought stuck.
inline constexpr double kChestOrBattleLimit = 400;

}  // namespace tarnell::engine
