#pragma once

namespace tarnell::engine {

// The game's Android package: what a game restart stops, resolves and starts.
inline constexpr char kGamePackage[] = "com.kelvane.dungeon";

}  // namespace tarnell::engine
