// Painting a screen: a textured background, fresh grain (the game's
// animation: no two captures are alike, a still view stays nearly the same),
// then the template sprites where the screen shows them.
#include <functional>
#include <map>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "sim/sim_state.h"
#include "sim/template_art.h"

namespace tarnell::sim {
using namespace tarnell::common;

namespace {

// Two rows drawn independently from 0 to 29 differ by about 10 levels on average, and 10 / 255 is
// the 0.04 named here. Raising the range brings still views closer to the walk-stop limit.
constexpr int kGrain = 30;  // grey levels of grain: still views differ by ~0.04, under the walk-stop 0.1
const cv::Size kScreen{900, 1600};

// Smooth colour fields: nothing in them looks like the block-patterned sprites.
cv::Mat SmoothTexture(cv::Size size, std::uint32_t seed, cv::Scalar tint) {
  std::mt19937 random(seed);
  // One random colour per 50 pixels, plus two spare so that small sizes still have a grid to
  // interpolate: 900x1600 gives 20 columns and 34 rows.
  cv::Mat coarse(size.height / 50 + 2, size.width / 50 + 2, CV_8UC3);
  for (int y = 0; y < coarse.rows; ++y) {
    for (int x = 0; x < coarse.cols; ++x) {
      // Staying below 160 leaves headroom for the tint and the grain, which are added later and
      // clip at 255.
      coarse.at<cv::Vec3b>(y, x) = cv::Vec3b(random() % 160, random() % 160, random() % 160);
    }
  }
  cv::Mat texture;
  cv::resize(coarse, texture, size, 0, 0, cv::INTER_CUBIC);
  texture += tint;
  return texture;
}

// Makes the picture on the first request for a key and hands out the same one from then on, so the
// key must name everything the picture depends on. The reference stays valid because map nodes
// don't move and nothing is erased. Copying a cv::Mat shares its pixels, so a caller that draws
// must clone first.
const cv::Mat& Cached(const std::string& key, const std::function<cv::Mat()>& make) {
  static std::mutex mutex;
  static std::map<std::string, cv::Mat> cache;
  // Held while make() runs, so two threads can't build the same key twice. The mutex is not
  // recursive: a make that itself calls Cached would deadlock.
  std::lock_guard lock(mutex);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make()).first;
  return it->second;
}

// 32-bit FNV-1a, with unsigned overflow wrapping as intended. Unlike std::hash, its result is
// fixed by the code, so a name gets the same seed in every run and build.
std::uint32_t KeySeed(const std::string& key) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  return hash;
}

// The tint is not part of the cache key: the first call for a name settles its tint, so use each
// name with one tint only. The clone lets the caller paint over its copy.
cv::Mat Background(const std::string& name, cv::Scalar tint = {40, 40, 40}) {
  return Cached("bg/" + name, [&] { return SmoothTexture(kScreen, KeySeed(name), tint); }).clone();
}

// Row by row, so the picture still compresses like a real screen.
void AddGrain(cv::Mat& frame, int paint) {
  // Multiplying by an odd constant modulo 2^32 maps different paint numbers to different seeds.
  // The cast comes first so that the product wraps as unsigned instead of overflowing an int.
  std::mt19937 random(static_cast<std::uint32_t>(paint) * 2654435761u);
  for (int y = 0; y < frame.rows; ++y) {
    const int offset = static_cast<int>(random() % kGrain);
    // row(y) is a view into the frame, so this changes the frame itself, clipping at 255. Painters
    // add grain before any sprite, which keeps the sprites' pixels exactly as in their templates.
    frame.row(y) += cv::Scalar(offset, offset, offset);
  }
}

// Overwrites the pixels below without blending. The sprite must lie wholly inside the frame, since
// OpenCV throws on a region that sticks out; PaintMap clips its icons itself for that reason.
void Put(cv::Mat& frame, const std::string& sprite, cv::Point top_left) {
  Sprite(sprite).copyTo(frame(layout::Placed(sprite, top_left)));
}

void Label(cv::Mat& frame, const std::string& text, cv::Point at, double scale = 0.9) {
  cv::putText(frame, text, at, cv::FONT_HERSHEY_SIMPLEX, scale, {250, 250, 250}, 2, cv::LINE_AA);
}

void Box(cv::Mat& frame, const cv::Rect& rect, const std::string& text, cv::Scalar colour = {90, 70, 50}) {
  cv::rectangle(frame, rect, colour, cv::FILLED);
  cv::rectangle(frame, rect, {200, 200, 200}, 2);
  if (!text.empty()) Label(frame, text, {rect.x + 8, rect.y + rect.height / 2 + 8}, 0.6);
}

// A modal dialog veils what lies under it enough that no sprite there is recognised.
void Veil(cv::Mat& frame) {
  // This reference is the shared cached picture and is only read here. Whatever lay in the frame
  // keeps 35% of its contrast, a step of 200 levels shrinking to 70, so a dialog's own sprites
  // must be put after the veil.
  const cv::Mat& veil = Cached("veil", [] { return SmoothTexture(kScreen, 99, {20, 20, 20}); });
  cv::addWeighted(frame, 0.35, veil, 0.65, 0, frame);
}

// Screens that show the same things every time.
struct StillScreen {
  Screen screen;
  std::string background;
  std::vector<std::pair<std::string, cv::Point>> sprites;
  std::vector<std::pair<cv::Rect, std::string>> boxes;
  std::string text;
};

// Evaluated once, while FindStill builds its table, so the Edge of Town keeps the entrances known
// at that moment.
std::vector<std::pair<std::string, cv::Point>> Entrances() {
  std::vector<std::pair<std::string, cv::Point>> entrances;
  for (const auto& [d, at] : EdgeOfTownEntrances()) entrances.emplace_back(d->entrance, at);
  return entrances;
}

// Null means that Paint's switch draws the screen. Paint runs that switch after a still screen
// too, so a screen listed here must not also get a case there, or it would be painted twice.
const StillScreen* FindStill(Screen screen) {
  using namespace layout;
  // Built at first use: the layout's points live in another file.
  static const std::vector<StillScreen> screens = {
      {Screen::Home, "home", {}, {}, "launcher"},
      {Screen::Title, "title", {}, {}, "KELVANE - tap to start"},
      {Screen::Town, "town", {{"Inn", kInn}, {"EdgeOfTown", kEdgeOfTown}, {"guild", kGuild}}, {}, ""},
      {Screen::Inn, "inn", {{"Stay", kStay}}, {}, ""},
      {Screen::InnRooms, "inn", {{"Economy", kEconomy}}, {}, ""},
      {Screen::InnConfirm, "inn", {{"OK", kInnOk}}, {}, ""},
      {Screen::InnRested, "inn", {}, {}, "The party rested. Tap to go on."},
      {Screen::EdgeOfTown, "edge", Entrances(), {}, ""},
      {Screen::BattleResult, "result", {}, {}, "Victory! Tap to go on."},
      {Screen::ChestLoot, "result", {}, {}, "The chest is open. Tap to go on."},
      {Screen::Camp, "camp", {{"trait", kTrait}}, {{kPartyPanel, "PARTY"}}, ""},
      {Screen::Recover, "camp", {{"recover", kRecover}}, {{kHealButton, "HEAL ALL"}}, ""},
      {Screen::RiseAgain, "rise", {{"RiseAgain", kRiseAgain}}, {{kReviveButton, "RISE"}}, ""},
      {Screen::ReturnToTown, "return", {{"returntoTown", kReturnToTown}}, {}, ""},
      {Screen::Blank, "blank", {}, {}, ""},
  };
  for (const StillScreen& still : screens) {
    if (still.screen == screen) return &still;
  }
  return nullptr;
}

}  // namespace

cv::Mat State::Paint() {
  using namespace layout;
  // Plain black: no grain, no overlay, and the paint counter stays where it is.
  if (screen == Screen::Splash) return cv::Mat::zeros(kScreen, CV_8UC3);
  cv::Mat frame;
  const auto corridor = [&] {
    const cv::Mat& hall = Cached("hall/" + dungeon, [&] {
      // 400 pixels wider and taller than the screen, the room in which the view below can shift.
      return SmoothTexture({1300, 2000}, KeySeed(dungeon), {30, 30, 30});
    });
    // Hashing floor, cell and facing gives each standing place a repeatable view, while a step or
    // a turn usually jumps to quite another part of the hall.
    const std::uint32_t h = KeySeed(std::to_string(floor) + "/" + std::to_string(cell.x) + "/" +
                                    std::to_string(cell.y) + "/" + std::to_string(facing));
    // Both offsets run from 0 to 399, so the crop ends at 1299 and 1999 at most, inside the hall.
    // A hash of 123456 gives x = 256 and y = 308.
    return hall(cv::Rect(h % 400, (h / 400) % 400, 900, 1600)).clone();
  };
  const auto dungeon_view = [&] {
    frame = corridor();
    // Counting up before each use gives every capture its own grain seed.
    AddGrain(frame, ++paints);
    Put(frame, "dungFlag", kDungFlag);
    Box(frame, kMapButton, "MAP");
    Box(frame, kCampButton, "CAMP");
    Box(frame, {262, 1395, 120, 60}, "ITEM");
    Box(frame, {546, 1395, 120, 60}, "MENU");
    Put(frame, fast_forward_on ? "fastforward" : "fastforward_off", kFastForward);
    if (StandingOn(FeatureKind::WayOut)) Put(frame, "leaveDung", kWayOut);
    if (StandingOn(FeatureKind::Candelabra)) PaintCandelabra(frame);
  };
  const auto plain = [&](const std::string& name) {
    frame = Background(name);
    AddGrain(frame, ++paints);
  };

  if (const StillScreen* still = FindStill(screen)) {
    plain(still->background);
    for (const auto& [sprite, at] : still->sprites) Put(frame, sprite, at);
    for (const auto& [rect, text] : still->boxes) Box(frame, rect, text);
    if (!still->text.empty()) Label(frame, still->text, {120, 800});
  }
  switch (screen) {
    case Screen::EnterDungeon:
      plain("edge");
      Label(frame, dungeon, {330, 700});
      Put(frame, "GotoDung", kGotoDung);
      break;
    case Screen::Dungeon:
      dungeon_view();
      break;
    case Screen::Map:
      frame = PaintMap();
      break;
    case Screen::Battle:
      frame = PaintBattle();
      break;
    case Screen::Chest:
      // The chest fills the view: no dungeon interface, so the chest is what identification sees.
      frame = corridor();
      AddGrain(frame, ++paints);
      Put(frame, "chestFlag", kChestFlag);
      break;
    case Screen::ChestOpener:
      plain("opener");
      Put(frame, "whowillopenit", kWhoWillOpenIt);
      for (int slot = 0; slot < 6; ++slot) {
        // Centres the 220x140 box on the slot by stepping back half its size.
        Box(frame, cv::Rect(SlotCentre(slot) - cv::Point(110, 70), cv::Size(220, 140)),
            "member " + std::to_string(slot + 1), {60, 90, 60});
        if (chest->fear[slot]) Put(frame, "chestfear", FearMarkAt(slot));
      }
      break;
    case Screen::ChestLock:
      frame = PaintLock();
      break;
    case Screen::ReturnPrompt:
      dungeon_view();
      // The veil covers the dungeon's own sprites, leaving the prompt as the one to be recognised.
      Veil(frame);
      Put(frame, "returnText", kReturnText);
      break;
    case Screen::Scene:
      frame = PaintScene();
      break;
    default:
      break;
  }
  // Last, because an overlay has to veil everything the screen has drawn.
  PaintOverlay(frame);
  return frame;
}

// A flickering flame: lit in the first `shown` views of every three, its
// two pictures taking turns from one round of three to the next.
void State::PaintCandelabra(cv::Mat& frame) {
  // Counts dark views as well; otherwise the flame would stay stuck in its first dark phase. With
  // two shown of three, phases 0 and 1 use the first picture, 2 is dark, 3 and 4 use the second.
  const int phase = candelabra_paints++;
  if (phase % 3 >= CandelabraShown()) return;
  Put(frame, (phase / 3) % 2 == 0 ? "gaint_candelabra_1" : "gaint_candelabra_2", layout::kCandelabra);
}

void State::PaintOverlay(cv::Mat& frame) {
  using namespace layout;
  if (overlay == Overlay::None) return;
  Veil(frame);
  Box(frame, {120, 650, 660, 300}, overlay == Overlay::UnknownDialog ? "Something is happening..." : "",
      {70, 60, 90});
  if (overlay == Overlay::Retry) Put(frame, "retry", kRetry);
  if (overlay == Overlay::RetryBlank) Put(frame, "retry_blank", kRetry);
  if (overlay == Overlay::EventChoice) Put(frame, event_choice, kEventChoice);
}

cv::Mat State::PaintMap() {
  using namespace layout;
  const std::string key = "map/" + dungeon + "/" + std::to_string(floor);
  const cv::Mat& whole = Cached(key, [&] {
    cv::Mat map = SmoothTexture({kMapWidth, kMapHeight}, KeySeed(key), {20, 30, 20});
    for (int x = 0; x < kMapWidth; x += kCell) cv::line(map, {x, 0}, {x, kMapHeight}, {15, 15, 15}, 1);
    for (int y = 0; y < kMapHeight; y += kCell) cv::line(map, {0, y}, {kMapWidth, y}, {15, 15, 15}, 1);
    return map;
  });
  // In map pixels. map_offset must keep the whole screen inside the map, or taking the view
  // throws.
  const cv::Rect view(map_offset, kScreen);
  cv::Mat frame = whole(view).clone();
  AddGrain(frame, ++paints);
  const auto put_on_map = [&](const std::string& sprite, cv::Point on_map) {
    const cv::Mat& image = Sprite(sprite);
    const cv::Point centre = on_map - map_offset;
    const cv::Rect place(centre - cv::Point(image.cols / 2, image.rows / 2), image.size());
    // Icons at the border are cut to their visible part. A 60-pixel icon placed at x = -20 shows
    // columns 0 to 39 of the screen, copied from its own column 20 onwards.
    const cv::Rect shown = place & cv::Rect({0, 0}, kScreen);
    if (shown.empty()) return;
    image(shown - place.tl()).copyTo(frame(shown));
  };
  const auto& features = CurrentFloor().features;
  for (std::size_t i = 0; i < features.size(); ++i) {
    const std::string icon = IconOf(features[i]);
    // A feature's own mark, where it has one, takes precedence over the centre of its cell.
    const cv::Point at = features[i].mark.value_or(CellCentre(features[i].cell));
    if (!icon.empty() && FeatureOpen(static_cast<int>(i))) put_on_map(icon, at);
  }
  put_on_map("cursor_" + std::to_string(facing), CellCentre(cell));
  // Drawn after the icons and the cursor so that the panels hide those beneath them, as a fixed
  // interface over a scrolling map.
  for (const cv::Rect& panel : kMapPanels) Box(frame, panel, "", {50, 45, 40});
  Put(frame, "mapFlag", kMapFlag);
  if (floor < 3) Put(frame, "stair_" + std::to_string(floor + 1), kFloorMarker);
  Box(frame, kMoveButton, "MOVE");
  return frame;
}

cv::Mat State::PaintBattle() {
  using namespace layout;
  const Battle& b = *battle;
  cv::Mat frame = Background(b.elite ? "battle_elite" : "battle", {30, 20, 40});
  AddGrain(frame, ++paints);
  Put(frame, b.elite ? "combatActive_2" : "combatActive", kCombatActive);
  Put(frame, "combatSpd", kCombatSpd);
  if (b.auto_on) {
    // Fills the button's exact place without its sprite, so "combatAuto" is found only while auto
    // is off.
    Box(frame, layout::Placed("combatAuto", kCombatAuto), "AUTO ON", {30, 30, 30});
  } else {
    Put(frame, "combatAuto", kCombatAuto);
  }
  for (int i = 0; i < 3; ++i) Box(frame, {100 + i * 250, 620, 200, 200}, "enemy", {40, 40, 120});
  // While a round resolves, no command is painted: no flee, attack or skill button to find.
  if (b.stage == BattleStage::Resolving) {
    Label(frame, b.auto_on ? "auto battle..." : "the party acts...", {300, 1000});
    return frame;
  }
  if (!b.feature.empty()) Put(frame, "spellskill/" + b.feature, kFeature);
  Put(frame, "flee", kFlee);
  Box(frame, kAttackButton, "ATK");
  if (!b.menu_closed) {
    const auto& skills = options.party_skills;
    for (std::size_t i = 0; i < skills.size() && i < 12; ++i) {
      const bool lv1 = std::find(b.lv1_skills.begin(), b.lv1_skills.end(), skills[i]) != b.lv1_skills.end();
      // A skill listed in lv1_skills shows the common "lv1" sprite in its slot instead of its own.
      Put(frame, "spellskill/" + (lv1 ? std::string("lv1") : skills[i]), SkillButton(static_cast<int>(i)));
    }
    Put(frame, "combatClose", kCombatClose);
  }
  // The shortage notice opens over the confirmation, which stays up behind it.
  if (b.stage == BattleStage::Confirm || (b.stage == BattleStage::Notice && b.confirm))
    Put(frame, "OK", kBattleOk);
  if (b.stage == BattleStage::Target) Put(frame, "next", kNext);
  if (b.stage == BattleStage::Notice) {
    Put(frame, b.notice_mp ? "notenoughmp" : "notenoughsp", kNotice);
    Put(frame, "notenough_close", kNoticeClose);
  }
  return frame;
}

cv::Mat State::PaintScene() {
  cv::Mat frame = Background("scene/" + scene->background);
  AddGrain(frame, ++paints);
  for (const SceneTap& tap : scene->taps) {
    // Only area taps need drawing here; a sprite tap is visible through the scene's shows.
    if (tap.sprite.empty()) Box(frame, tap.area, "");
  }
  for (std::size_t i = 0; i < scene->shows.size(); ++i) {
    const auto& [sprite, at] = scene->shows[i];
    // Hidden by index, not by name: the alliance's list shows one sprite at several places, and
    // marking one must leave the others.
    if (std::find(hidden.begin(), hidden.end(), i) == hidden.end()) Put(frame, sprite, at);
  }
  if (!scene->caption.empty()) Label(frame, scene->caption, {60, 560});
  return frame;
}

cv::Mat State::PaintLock() {
  using namespace layout;
  cv::Mat frame = Background("lock", {20, 20, 20});
  AddGrain(frame, ++paints);
  const cv::Rect band(kBandLeft, kBandTop, kBandRight - kBandLeft, kBandBottom - kBandTop);
  frame(band).setTo(cv::Scalar(50, 50, 50));
  frame(cv::Rect(chest->zone_left, kBandTop, options.lock_zone_width, band.height))
      .setTo(cv::Scalar(235, 235, 235));
  const cv::Mat& cursor = Sprite("cursor");
  // Keeps the whole cursor on the 900-pixel screen, as Put needs: one 60 pixels wide has its
  // centre held between 30 and 870, its left edge between 0 and 840.
  const int centre = std::clamp(static_cast<int>(LockCursorX(time)), cursor.cols / 2, 900 - cursor.cols / 2);
  Put(frame, "cursor", {centre - cursor.cols / 2, kLockCursorTop});
  Put(frame, "chestOpening", kChestOpening);
  Box(frame, kLockButton, "DISARM");
  return frame;
}

}  // namespace tarnell::sim
