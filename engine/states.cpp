/*
 * Turns the screen states into log text by using the enumerator's value as an index into an array
 * of names.
 */
#include "engine/states.h"

#include <array>

namespace tarnell::engine {

namespace {

// Member names in declaration order.
constexpr std::array<const char*, 4> kStateNames{"Dungeon", "Inn", "EoT", "Quit"};
constexpr std::array<const char*, 5> kDungeonStateNames{"Dungeon", "Map", "Chest", "Combat", "Quit"};

}  // namespace

std::string ToString(State state) {
  // State::EoT has the value 2 and picks the third name. A value past the array makes at() throw
  // std::out_of_range.
  return std::string("State.") + kStateNames.at(static_cast<std::size_t>(state));
}

std::string ToString(DungeonState state) {
  return std::string("DungeonState.") + kDungeonStateNames.at(static_cast<std::size_t>(state));
}

std::string ToString(const std::optional<State>& state) { return state ? ToString(*state) : "None"; }

std::string ToString(const std::optional<DungeonState>& state) { return state ? ToString(*state) : "None"; }

}  // namespace tarnell::engine
