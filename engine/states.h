#pragma once
// The engine's screen states; log lines print them as "State.Inn",
// "DungeonState.Map", and an unset state as "None".
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace tarnell::engine {

enum class State { Dungeon, Inn, EoT, Quit };
enum class DungeonState { Dungeon, Map, Chest, Combat, Quit };

std::string ToString(State state);
std::string ToString(DungeonState state);
std::string ToString(const std::optional<State>& state);
std::string ToString(const std::optional<DungeonState>& state);

struct IdentifyResult {
  State state;
  std::optional<DungeonState> dungeon_state;
  cv::Mat image;  // the screen the decision was made on; may be empty
};

}  // namespace tarnell::engine
