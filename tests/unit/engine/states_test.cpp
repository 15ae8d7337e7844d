/*
 * Checks that ToString puts the enumeration's name before the member's, which keeps State and
 * DungeonState apart where both have a Dungeon and a Quit, and that an empty optional of either
 * type gives None.
 */
#include "engine/states.h"

#include <gtest/gtest.h>

using namespace tarnell::engine;

namespace {

TEST(StateText, EnumerationAndMemberNamesOrNone) {
  EXPECT_EQ(ToString(State::Dungeon), "State.Dungeon");
  EXPECT_EQ(ToString(State::Inn), "State.Inn");
  EXPECT_EQ(ToString(State::EoT), "State.EoT");
  EXPECT_EQ(ToString(State::Quit), "State.Quit");
  EXPECT_EQ(ToString(DungeonState::Dungeon), "DungeonState.Dungeon");
  EXPECT_EQ(ToString(DungeonState::Map), "DungeonState.Map");
  EXPECT_EQ(ToString(DungeonState::Chest), "DungeonState.Chest");
  EXPECT_EQ(ToString(DungeonState::Combat), "DungeonState.Combat");
  EXPECT_EQ(ToString(DungeonState::Quit), "DungeonState.Quit");
  EXPECT_EQ(ToString(std::optional<State>{}), "None");
  EXPECT_EQ(ToString(std::optional<DungeonState>{}), "None");
  EXPECT_EQ(ToString(std::optional<State>{State::Inn}), "State.Inn");
}

}  // namespace
