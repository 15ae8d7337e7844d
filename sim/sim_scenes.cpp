// The scene table, assembled from its stories, and the builders they share.
#include "sim/sim_scene.h"
#include "sim/sim_state.h"

namespace tarnell::sim {

namespace {

std::vector<Scene> BuildScenes() {
  std::vector<Scene> all;
  for (auto part :
       {CursedWheelScenes, TravelScenes, GoldScenes, WaterwayScenes, SpecialRequestScenes, GuildScenes,
        FordraigScenes, GorgonScenes, GoldenChestScenes, GiantScenes, SeparationScenes}) {
    // part() returns a fresh vector that lives until the loop ends, so its scenes can be moved out
    // instead of copied.
    for (Scene& scene : part()) all.push_back(std::move(scene));
  }
  return all;
}

}  // namespace

const std::vector<Scene>& Scenes() {
  // Built on the first call, as the stories use points defined as globals in other files. The
  // table never changes afterwards, so pointers from FindScene stay valid.
  static const std::vector<Scene> scenes = BuildScenes();
  return scenes;
}

const Scene* FindScene(const std::string& name) {
  // A linear search for the exact name; were a name used twice, the earlier story's scene would
  // win.
  for (const Scene& scene : Scenes()) {
    if (scene.name == name) return &scene;
  }
  return nullptr;
}

Scene Dialogue(std::string name, std::string background, std::string caption, int pages, Lead next,
               std::string resume, std::vector<std::pair<std::string, cv::Point>> shows) {
  Scene scene{.name = std::move(name), .background = std::move(background), .shows = std::move(shows)};
  scene.caption = std::move(caption);
  scene.pages = pages;
  scene.turn = std::move(next);
  scene.resume = std::move(resume);
  return scene;
}

Scene Choice(std::string name, std::string background, std::string option, cv::Point at, Lead next,
             std::string resume) {
  // The option is copied here and again below, since the sprite shown and the sprite tapped must
  // be the same name. With no turn set, a tap elsewhere has no lead to follow.
  Scene scene{.name = std::move(name), .background = std::move(background), .shows = {{option, at}}};
  scene.taps = {{option, {}, std::move(next)}};
  scene.resume = std::move(resume);
  return scene;
}

Scene WayOutPrompt(std::string name, std::string background, std::string caption) {
  Scene scene{.name = std::move(name), .background = std::move(background)};
  scene.shows = {{"returnText", layout::kReturnText}};
  scene.caption = std::move(caption);
  scene.taps = {{"returnText", {}, OutToTown()}};
  // With resume left empty, this flag makes a relaunch return to the dungeon view.
  scene.in_dungeon = true;
  return scene;
}

// Sets only the flag, so the scene passed in should have an empty resume.
Scene InDungeon(Scene scene) {
  scene.in_dungeon = true;
  return scene;
}

Scene Passage(std::string name, std::string background, std::string caption, double seconds, Lead next,
              std::string resume) {
  Scene scene{.name = std::move(name), .background = std::move(background)};
  scene.caption = std::move(caption);
  // Must be above 0: the scene has no taps, turn or back, so time is its only way on.
  scene.seconds = seconds;
  scene.elapse = std::move(next);
  scene.resume = std::move(resume);
  return scene;
}

}  // namespace tarnell::sim
