// The cursed wheel's special requests: leaps to the start of a quest's
// story, each picked from the list, asked for with "leap" and confirmed with
// "OK". Until the leap a relaunched game is back in the ruins; after it, at
// the town the leap arrives at.
#include "sim/sim_scene.h"

namespace tarnell::sim {

namespace {

// The request's three screens: asked for, confirmed, the leap under way.
std::vector<Scene> Request(const std::string& code, const std::string& caption, const std::string& arrival,
                           const std::string& town) {
  const std::string ask = "request_" + code;
  const std::string ruins = "ruins";
  return {
      {.name = ask,
       .background = "wheel",
       .shows = {{"leap", {370, 1000}}},
       .caption = caption,
       .taps = {{"leap", {}, To(ask + "_ok")}},
       .back = To("special_requests"),
       .resume = ruins},
      {.name = ask + "_ok",
       .background = "wheel",
       .shows = {{"OK", {370, 950}}},
       .caption = "Leap there?",
       .taps = {{"OK", {}, To(ask + "_leaping")}},
       .back = To(ask),
       .resume = ruins},
      Passage(ask + "_leaping", "leaping", "The wheel turns...", 4, To(arrival), town),
  };
}

}  // namespace

std::vector<Scene> SpecialRequestScenes() {
  std::vector<Scene> scenes = {
      {.name = "special_requests",
       .background = "wheel",
       .shows = {{"fordraig/Leap", {250, 500}}, {"SSC/Leap", {250, 700}}},
       .caption = "Special requests",
       .taps = {{"fordraig/Leap", {}, To("request_fordraig")}, {"SSC/Leap", {}, To("request_ssc")}},
       .back = To("cursed_wheel"),
       .resume = "ruins"},
  };
  for (auto part : {Request("fordraig", "The dagger of Fordraig", "fordraig_arrival", "royal_city"),
                    Request("ssc", "The golden chest", "ssc_arrival", "fortress_town")}) {
    for (Scene& scene : part) scenes.push_back(std::move(scene));
  }
  return scenes;
}

}  // namespace tarnell::sim
