// The princess who pays 7000 gold: summoned at the royal city's guild, a
// trip to the old district and back, three talks in the capital each begun
// at its own spot (the fast-forward button shows once a talk is under way),
// then her request, answered and paid for back at the ruins.
//
// A relaunched game resumes at the start of the stage it was in, so a stage
// interrupted is played again and the stages before it are not.
#include <fmt/format.h>

#include "sim/sim_scene.h"

namespace tarnell::sim {

namespace {

const cv::Point kOption{300, 900};
const cv::Point kFastForwardButton{800, 40};

void Add(std::vector<Scene>& scenes, std::vector<Scene> more) {
  for (Scene& scene : more) scenes.push_back(std::move(scene));
}

// Stages 1 to 3: a talk begun at `spot` in the capital, with a "why" on the way.
std::vector<Scene> CapitalTalk(int stage, cv::Point spot, Lead after_talk) {
  const std::string capital = fmt::format("capital_{}", stage);
  const std::string talk = fmt::format("princess_{}", stage);
  const std::vector<std::pair<std::string, cv::Point>> fast_forward = {{"fastforward", kFastForwardButton}};
  return {
      {.name = capital,
       .background = "capital",
       .shows = {{"intoWorldMap", {20, 1260}}},
       .taps = {{"", {spot.x - 60, spot.y - 60, 120, 120}, To(talk + "_open")}},
       .resume = capital},
      Dialogue(talk + "_open", "princess", "The princess turns to the party.", 1, To(talk), capital),
      Dialogue(talk, "princess", "She speaks at length.", 2, To(talk + "_why"), capital, fast_forward),
      Choice(talk + "_why", "princess", "7000G/why", kOption, To(talk + "_after"), capital),
      Dialogue(talk + "_after", "princess", "She explains.", 2, std::move(after_talk), capital, fast_forward),
  };
}

}  // namespace

std::vector<Scene> GoldScenes() {
  const std::string guild = "royal_city", journey = "old_district_talk";
  const std::string disagree = "princess_disagree_talk", request = "princess_request_talk";
  std::vector<Scene> scenes = {
      // Stage -1: the guild's summons and the way to the princess.
      // The guild's request desk is open beside the messenger.
      {.name = "guild_hall",
       .background = "guild",
       .shows = {{"guildRequest", {560, 1300}}},
       .caption = "A messenger waits at the guild.",
       .taps = {{"guildRequest", {}, To("guild_requests")}},
       .pages = 2,
       .turn = To("guild_summons"),
       .back = To(guild),
       .resume = guild},
      Choice("guild_summons", "guild", "7000G/illgonow", kOption, To("princess_journey"), guild),
      Passage("princess_journey", "palace", "To the palace...", 10, To("princess_hall"), guild),
      Dialogue("princess_hall", "palace", "The princess receives the party.", 2, To("princess_hungry"),
               guild),
      Choice("princess_hungry", "palace", "7000G/iminhungry", kOption, To("princess_meal"), guild),
      Dialogue("princess_meal", "palace", "A meal is served.", 2, To("princess_olddist"), guild),
      Choice("princess_olddist", "palace", "7000G/olddist", kOption, To("old_district_leaving"), guild),
      // Stage 0: to the old district and back to the capital.
      Passage("old_district_leaving", "old_district", "Off to the old district...", 3, To(journey), journey),
      Dialogue(journey, "old_district", "The old district's people talk.", 2, To("old_district_journey"),
               journey),
      Passage("old_district_journey", "old_district", "Walking...", 6, To("old_district_arrival"), journey),
      Dialogue("old_district_arrival", "old_district", "A guard stops the party.", 2,
               To("old_district_choice"), journey),
      Choice("old_district_choice", "old_district", "7000G/royalcapital", kOption, To("capital_return"),
             journey),
      Dialogue("capital_return", "capital", "Back in the capital.", 2, To("capital_1"), journey),
  };
  // Stages 1 to 3.
  Add(scenes, CapitalTalk(1, {450, 1111}, To("capital_2")));
  Add(scenes, CapitalTalk(2, {200, 1180}, To("capital_3")));
  Add(scenes, CapitalTalk(3, {680, 1200}, To("princess_leave_child")));
  Add(scenes,
      {
          Choice("princess_leave_child", "princess", "7000G/leavethechild", kOption, To(disagree),
                 "capital_3"),
          // Stage 4.
          Dialogue(disagree, "princess", "She insists.", 2, To("princess_disagree"), disagree),
          Choice("princess_disagree", "princess", "7000G/icantagreewithU", kOption, To(request), disagree),
          // Stage 5: her request, answered; she pays at the ruins.
          Dialogue(request, "princess", "She has a request.", 2, To("princess_request_olddist"), request),
          Choice("princess_request_olddist", "princess", "7000G/olddist", kOption, To("princess_request"),
                 request),
          Dialogue("princess_request", "princess", "The old district again?", 2, To("princess_illgo"),
                   request),
          Choice("princess_illgo", "princess", "7000G/illgo", kOption, To("princess_task_talk"), request),
          Dialogue("princess_task_talk", "princess", "It will be hard.", 2, To("princess_noeasytask"),
                   request),
          Choice("princess_noeasytask", "princess", "7000G/noeasytask", kOption, To("princess_reward"),
                 request),
          Dialogue("princess_reward", "princess", "She pays 7000 gold.", 2, To("ruins", 7000), request),
      });
  return scenes;
}

}  // namespace tarnell::sim
