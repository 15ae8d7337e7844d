// The guild's request board at the royal city: the requests desk, the
// featured list, which a fling takes to its end and each small downward drag
// takes a little way back up. The quests' requests sit at the end and three
// drags above it; each is accepted at its own spot beside its picture, where
// the quest taps it.
#include <fmt/format.h>

#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

namespace {

const std::string kCity = "royal_city";
constexpr int kDragsToTheGoldenChest = 3;

// A request's picture at `at`, and its accept spot at `offset` from the picture's centre.
struct Posted {
  std::string request;
  cv::Point at;
  cv::Point offset;
};

// The list `drags` small drags above its end.
Scene ListPage(int drags, const std::vector<Posted>& posted) {
  Scene page{.name = drags == 0 ? "guild_list_end" : fmt::format("guild_list_end_{}", drags),
             .background = "guild_list",
             .caption = fmt::format("Featured requests ({} up from the end)", drags)};
  for (const Posted& p : posted) {
    const cv::Rect picture = layout::Placed(p.request, p.at);
    const cv::Point spot = p.at + cv::Point(picture.width / 2, picture.height / 2) + p.offset;
    page.shows.emplace_back(p.request, p.at);
    page.taps.push_back(
        {"", {spot.x - 60, spot.y - 40, 120, 80}, Accepting(p.request, To("guild_request_taken"))});
  }
  const int above = std::min(drags + 1, kDragsToTheGoldenChest);
  page.swipes = {{Way::Up, To("guild_list_end")}, {Way::Down, To(fmt::format("guild_list_end_{}", above))}};
  page.back = To("guild_requests");
  page.resume = kCity;
  return page;
}

}  // namespace

std::vector<Scene> GuildScenes() {
  std::vector<Scene> scenes = {
      {.name = "guild_requests",
       .background = "guild",
       .shows = {{"guildFeatured", {370, 400}}},
       .caption = "Requests",
       .taps = {{"guildFeatured", {}, To("guild_list")}},
       .back = To("guild_hall"),
       .resume = kCity},
      {.name = "guild_list",
       .background = "guild_list",
       .caption = "Featured requests",
       .swipes = {{Way::Up, To("guild_list_end")}},
       .back = To("guild_requests"),
       .resume = kCity},
      ListPage(0,
               {{"fordraig/RequestAccept", {40, 300}, {350, 180}}, {"LBC/Request", {40, 800}, {266, 257}}}),
  };
  for (int drags = 1; drags < kDragsToTheGoldenChest; ++drags) scenes.push_back(ListPage(drags, {}));
  scenes.push_back(ListPage(kDragsToTheGoldenChest, {{"SSC/Request", {100, 500}, {300, 150}}}));
  scenes.push_back(
      Dialogue("guild_request_taken", "guild", "The request is yours.", 1, To("guild_hall"), kCity));
  return scenes;
}

}  // namespace tarnell::sim
