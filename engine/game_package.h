#pragma once
// The game's Android package: what a game restart stops, resolves and starts.
inline constexpr char kGamePackage[] = "com.kelvane.dungeon";
