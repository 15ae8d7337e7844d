#include "engine/states.h"

std::string ToString(State state) {
  switch (state) {
    case State::Dungeon:
      return "State.Dungeon";
    case State::Inn:
      return "State.Inn";
    case State::EoT:
      return "State.EoT";
    case State::Quit:
      return "State.Quit";
  }
  return "State.?";
}

std::string ToString(DungeonState state) {
  switch (state) {
    case DungeonState::Dungeon:
      return "DungeonState.Dungeon";
    case DungeonState::Map:
      return "DungeonState.Map";
    case DungeonState::Chest:
      return "DungeonState.Chest";
    case DungeonState::Combat:
      return "DungeonState.Combat";
    case DungeonState::Quit:
      return "DungeonState.Quit";
  }
  return "DungeonState.?";
}

std::string ToString(const std::optional<State>& state) { return state ? ToString(*state) : "None"; }

std::string ToString(const std::optional<DungeonState>& state) {
  return state ? ToString(*state) : "None";
}
