#pragma once
// Story scenes: the game's still pictures with buttons (towns, the cursed
// wheel, the world map, dialogues), described as data. A scene shows some
// templates; taps on them or on areas, dialogue pages, swipes, the back key
// and elapsed time lead elsewhere. The game and its tests include this.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::sim {

enum class LeadKind {
  Scene,       // another scene, by name
  Enter,       // into the dungeon named, at its entry
  View,        // the dungeon view where the party stands
  Battle,      // a battle where the party stands; its victory leads to the scene named
  Town,        // out of the dungeon, back to town (a lap)
  Out,         // out of the dungeon to the scene named (a lap)
  Inn,         // into the inn of the town scene shown; its back key returns there
  Mark,        // the sprite tapped stops showing until the scene is left (SimRecord::marked)
  EdgeOfTown,  // the town's Edge of Town, whose entrances lead into the dungeons
};

struct Lead {
  LeadKind kind = LeadKind::Scene;
  std::string name = {};
  int gold = 0;              // paid to the party on the way
  std::string request = {};  // a guild request accepted on the way (SimRecord::requests)
  bool trap = false;         // a trap passed on the way (SimRecord::traps)
  // The story moves on to this chapter on the way (a time leap, a request answered).
  std::optional<std::string> chapter = {};
};

inline Lead To(std::string scene, int gold = 0) { return {LeadKind::Scene, std::move(scene), gold}; }
inline Lead Into(std::string dungeon) { return {LeadKind::Enter, std::move(dungeon)}; }
inline Lead BackToView() { return {LeadKind::View, {}}; }
inline Lead Fight(std::string after) { return {LeadKind::Battle, std::move(after)}; }
inline Lead OutToTown() { return {LeadKind::Town, {}}; }
inline Lead OutTo(std::string scene) { return {LeadKind::Out, std::move(scene)}; }
inline Lead IntoTheInn() { return {LeadKind::Inn, {}}; }
inline Lead MarkOff() { return {LeadKind::Mark, {}}; }
inline Lead ToTheEdgeOfTown() { return {LeadKind::EdgeOfTown, {}}; }
inline Lead Accepting(std::string request, Lead next) {
  next.request = std::move(request);
  return next;
}
inline Lead PastTrap(Lead next) {
  next.trap = true;
  return next;
}
inline Lead InChapter(std::string chapter, Lead next) {
  next.chapter = std::move(chapter);
  return next;
}

// A tap on a sprite the scene shows, or anywhere inside an area.
struct SceneTap {
  std::string sprite = {};  // empty: the area
  cv::Rect area = {};
  Lead lead = {};
  std::string chapter = {};  // non-empty: the tap leads so only in this chapter of the story
};

// From the leap to the cave of separation's chapter until its guild request is answered.
inline constexpr char kSeparationChapter[] = "COS";

// A swipe's main direction: the way the finger moves.
enum class Way { Up, Down, Left, Right };

struct Scene {
  std::string name = {};
  std::string background = {};                                // the picture under the sprites, by name
  std::vector<std::pair<std::string, cv::Point>> shows = {};  // sprite and its top-left corner
  std::string caption = {};         // what the picture says, for people who look at it
  std::vector<SceneTap> taps = {};  // first hit wins; area taps are drawn as boxes
  // A dialogue: every tap that hits no tap above turns a page; the last page leads on.
  int pages = 0;
  std::optional<Lead> turn = {};
  std::vector<std::pair<Way, Lead>> swipes = {};
  std::optional<Lead> back = {};
  double seconds = 0;  // > 0: after this long the scene leads on by itself
  std::optional<Lead> elapse = {};
  // The scene a relaunched game resumes at; empty: the town, or the
  // dungeon view when the party is in a dungeon.
  std::string resume = {};
  bool in_dungeon = false;  // shown inside a dungeon: the party keeps its place
};

// Every scene, names unique.
const std::vector<Scene>& Scenes();
// Absent for a name that is no scene.
const Scene* FindScene(const std::string& name);

// The parts of the table, one per story (sim_scenes_*.cpp).
std::vector<Scene> CursedWheelScenes();
std::vector<Scene> TravelScenes();
std::vector<Scene> GoldScenes();
std::vector<Scene> WaterwayScenes();
std::vector<Scene> SpecialRequestScenes();
std::vector<Scene> GuildScenes();
std::vector<Scene> FordraigScenes();
std::vector<Scene> GorgonScenes();
std::vector<Scene> GoldenChestScenes();
std::vector<Scene> GiantScenes();
std::vector<Scene> SeparationScenes();

// Builders for the common kinds of scene.
// A dialogue of `pages` taps anywhere, showing `shows`.
Scene Dialogue(std::string name, std::string background, std::string caption, int pages, Lead next,
               std::string resume, std::vector<std::pair<std::string, cv::Point>> shows = {});
// A choice: only the tap on its one option leads on.
Scene Choice(std::string name, std::string background, std::string option, cv::Point at, Lead next,
             std::string resume);
// A dungeon's way out: a modal prompt whose "returnText" leads out to town;
// the back key does not close it.
Scene WayOutPrompt(std::string name, std::string background, std::string caption);
// The scene shown inside a dungeon: the party keeps its place, a relaunch returns to the view.
Scene InDungeon(Scene scene);
// A wait that takes no input and leads on after `seconds`.
Scene Passage(std::string name, std::string background, std::string caption, double seconds, Lead next,
              std::string resume);

}  // namespace tarnell::sim
