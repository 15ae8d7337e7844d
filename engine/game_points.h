#pragma once
// The game's fixed points and limits that several parts of the engine use.
#include "common/geometry.h"

namespace tarnell::engine {

// A tap here lands on nothing but dismisses dialogues and speeds up text.
inline constexpr common::Position kCorner{1, 1};
inline constexpr common::Position kMapButton{777, 150};
// The dungeon view's move button, which also brings the view back after a walk.
inline constexpr common::Position kMoveButton{280, 1433};
// The longest a chest or a battle may keep the party before the game is thought stuck.
inline constexpr double kChestOrBattleLimit = 400;

}  // namespace tarnell::engine
