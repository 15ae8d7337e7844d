/*
 * Builds the list of templates and draws their pictures from nothing but name, size and filter. A
 * sprite is random blocks seeded by its name with a label on top; for a filtered template, the
 * channels the filter drops are then overwritten with noise. The template file image is that
 * sprite after the filter, and a decoy is made in turn from the file image. Sprite looks names up
 * in the list, draws on first use and keeps the result in a cache shared under a mutex.
 */
#include "sim/template_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace tarnell::sim {

namespace {

// Sizes by role: what the engine needs of each (markers fit the 66 x 66
// probe, the fast-forward switch its 100 x 100 window, map icons are large
// enough that the party marker over one still leaves it recognisable).
const cv::Size kMarker{24, 24};
const cv::Size kMapIcon{64, 64};
const cv::Size kSwitch{60, 60};
const cv::Size kLockCursor{36, 72};
const cv::Size kFearMark{80, 50};
const cv::Size kSkill{150, 60};
const cv::Size kFullScreen{900, 1600};
constexpr int kButtonHeight = 64;

// Renaming an entry changes its picture: the name is the lookup key, the seed of the blocks and
// the label, and it sets the button's width.
const char* const kButtons[] = {
    // town, inn, guild, edge of town
    "Inn",
    "Stay",
    "Economy",
    "OK",
    "EdgeOfTown",
    "GotoDung",
    "guild",
    "guildRequest",
    "guildFeatured",
    "request_accepted",
    "mossyCellar",
    "ashenShrine",
    "saltMarsh",
    // screen flags and identification
    "combatActive",
    "combatActive_2",
    "dungFlag",
    "chestFlag",
    "whowillopenit",
    "mapFlag",
    "someonedead",
    "returnText",
    "returntoTown",
    "openworldmap",
    "RoyalCityLuknalia",
    "fortressworldmap",
    "RiseAgain",
    "cursedWheel_timeLeap",
    "ambush",
    "ignore",
    "blessing",
    "DontBuyIt",
    "donthelp",
    "adventurersbones",
    "buyNothing",
    "Nope",
    "dontGiveAntitoxin",
    "multipeopledead",
    "skull",
    "startdownload",
    "totitle",
    "retry",
    "retry_blank",
    // dungeon, recovery, combat, chest
    "trait",
    "recover",
    "combatClose",
    "combatSpd",
    "flee",
    "next",
    "notenoughsp",
    "notenoughmp",
    "notenough_close",
    "chestOpening",
    "stair_1",
    "stair_2",
    "stair_3",
    // scripted quests
    "cursedWheel",
    "cursedWheelTapRight",
    "cursedwheel_impregnableFortress",
    "FortressArrival",
    "ruins",
    "specialRequest",
    "leap",
    "intoWorldMap",
    "worldmapflag",
    "closePartyInfo",
    "closePartyInfo_fortress",
    "TradeWaterway",
    "7thDist",
    "CSC",
    "labyrinthOfFordraig",
    "impregnableFortress",
    "fortressb7f",
    "gaint_candelabra_1",
    "gaint_candelabra_2",
    "icanstillgo",
    "letswithdraw",
    "7000G/icantagreewithU",
    "7000G/illgo",
    "7000G/illgonow",
    "7000G/iminhungry",
    "7000G/leavethechild",
    "7000G/noeasytask",
    "7000G/olddist",
    "7000G/royalcapital",
    "7000G/why",
    "COS/ArnasPast",
    "COS/COS",
    "COS/COSENT",
    "COS/EnaTheAdventurer",
    "COS/GhostsOfYore",
    "COS/Okay",
    "COS/requestwasfor",
    "COS/takehimwithyou",
    "LBC/GhostsOfYore",
    "LBC/LBC",
    "LBC/LBC_quit",
    "LBC/Request",
    "LBC/symbolofalliance",
    "SSC/Leap",
    "SSC/Request",
    "SSC/SSC",
    "SSC/SSC_quit",
    "SSC/dotdotdot",
    "SSC/shadow",
    "SSC/trapdeactived",
    // "Fordraig/Leap" is this picture too: names that differ only in letter case share one file.
    "fordraig/Entrance",
    "fordraig/InsertTheDagger",
    "fordraig/Leap",
    "fordraig/RequestAccept",
    "fordraig/TryPushingIt",
    "fordraig/thedagger",
};

const char* const kMapIcons[] = {"chest",      "harken",         "leaveDung",  "stair_up",
                                 "stair_down", "stair_teleport", "shrineAltar"};

// Skill buttons and the spell-sequence features of the shipped catalogue.
const char* const kSkills[] = {
    "KANTIOS", "SAoLABADIOS", "SAoLAERLIK", "SAoLAFOROS",   "LAERLIK", "LAMIGAL",  "LAZELOS",
    "LACONES", "LAFOROS",     "LAHALITO",   "LAFERU",       "maerlik", "mahalito", "mamigal",
    "mazelos", "maferu",      "macones",    "maforos",      "FPS",     "tzalik",   "QS",
    "PS",      "DTS",         "AP",         "AB",           "BCS",     "HA",       "FS",
    "SB",      "defend",      "lv1",        "shrineWarden", "gaint",
};

// Matched in WrapImage(screen, r, g, b) by the engine.
const std::pair<const char*, ColourFilter> kFiltered[] = {
    {"combatAuto", {0, 0.5, 0.7}},
    {"LBC/didnottakethequest", {2, 0, 0}},
    {"LBC/EnaWasSaved", {2, 1, 0}},
    {"COS/didnottakethequest", {2, 0, 0}},
};

constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;

// Leaves 14 pixels on either side of the text: a name 200 wide gives a button of 228, and short
// names get 160.
int ButtonWidth(const std::string& name) {
  int baseline = 0;
  const cv::Size text = cv::getTextSize(name, kFont, 0.6, 2, &baseline);
  return std::max(160, text.width + 28);
}

std::vector<TemplateArt> BuildList() {
  std::vector<TemplateArt> list;
  for (const char* name : kButtons) list.push_back({name, {ButtonWidth(name), kButtonHeight}, std::nullopt});
  for (const char* name : kMapIcons) list.push_back({name, kMapIcon, std::nullopt});
  for (int i = 0; i < 4; ++i) list.push_back({"cursor_" + std::to_string(i), kMarker, std::nullopt});
  list.push_back({"cursor", kLockCursor, std::nullopt});
  list.push_back({"fastforward_off", kSwitch, std::nullopt});
  list.push_back({"fastforward", kSwitch, std::nullopt});
  list.push_back({"chestfear", kFearMark, std::nullopt});
  for (const char* name : kSkills) list.push_back({std::string("spellskill/") + name, kSkill, std::nullopt});
  for (const auto& [name, filter] : kFiltered)
    list.push_back({name, {ButtonWidth(name), kButtonHeight}, filter});
  list.push_back({"blackScreen", kFullScreen, std::nullopt});
  return list;
}

// FNV-1a: a seed that is the same on every platform and standard library.
std::uint32_t NameSeed(const std::string& name) {
  // The unsigned 32-bit product wraps around, as the hash requires; `unsigned char` keeps bytes
  // above 127 from being sign-extended.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Independent random channels keep every channel varied, so the red-only
// and red-green filters still leave a pattern to match.
void PaintBlocks(cv::Mat& image, std::uint32_t seed, int block) {
  std::mt19937 random(seed);
  for (int y = 0; y < image.rows; y += block) {
    for (int x = 0; x < image.cols; x += block) {
      const cv::Scalar colour(random() % 256, random() % 256, random() % 256);
      // Blocks may overhang the edge, where OpenCV clips them: in the fear mark, 50 high, the last
      // row of 8-pixel blocks shows 2 pixels.
      cv::rectangle(image, cv::Rect(x, y, block, block), colour, cv::FILLED);
    }
  }
}

// The label the sprite shows: the part after the last "/" when that is all that fits.
void PaintLabel(cv::Mat& image, const std::string& name) {
  std::string label = name;
  double scale = 0.6;
  int baseline = 0;
  cv::Size text = cv::getTextSize(label, kFont, scale, 2, &baseline);
  if (text.width > image.cols - 6) {
    label = name.substr(name.find_last_of('/') + 1);
    // The scale fits the label to the width less 6 pixels and can go up as well as down: a short
    // label 72 wide in a sprite of 150 gets 0.6 * 144 / 72 = 1.2. Below 0.25 it stops shrinking,
    // and the text may then be cut at the edges.
    scale = std::max(0.25, 0.6 * (image.cols - 6) / cv::getTextSize(label, kFont, 0.6, 2, &baseline).width);
    text = cv::getTextSize(label, kFont, scale, 1, &baseline);
  }
  const cv::Point origin((image.cols - text.width) / 2, (image.rows + text.height) / 2);
  const int thickness = scale >= 0.5 ? 2 : 1;
  // The wider black stroke goes first and leaves an outline round the white one, so the label
  // stands out from blocks of whatever colour.
  cv::putText(image, label, origin, kFont, scale, cv::Scalar(0, 0, 0), thickness + 2, cv::LINE_AA);
  cv::putText(image, label, origin, kFont, scale, cv::Scalar(255, 255, 255), thickness, cv::LINE_AA);
}

// Where the engine's filter drops a channel, the sprite carries a harsh
// pattern of its own there: its file is the same, and only the filtered
// search finds the sprite.
void ScrambleDroppedChannels(cv::Mat& image, const ColourFilter& filter, std::uint32_t seed, int block) {
  // A changed seed, so the noise does not replay the numbers PaintBlocks drew for the same sprite.
  std::mt19937 random(seed ^ 0x5bd1e995u);
  // Blue first, to match the channel order of the image.
  const double factors[3] = {filter.b, filter.g, filter.r};
  for (int y = 0; y < image.rows; y += block) {
    for (int x = 0; x < image.cols; x += block) {
      // Pixels are written directly below, without OpenCV's clipping, so the block has to be cut
      // to the image here.
      const cv::Rect cell = cv::Rect(x, y, block, block) & cv::Rect({0, 0}, image.size());
      for (int c = 0; c < 3; ++c) {
        // Drawn even for a channel that is kept, so the noise in one channel does not depend on
        // which others are dropped.
        const auto value = static_cast<std::uint8_t>(random() % 2 ? 255 : 0);
        if (factors[c] != 0) continue;
        for (int row = cell.y; row < cell.br().y; ++row) {
          for (int col = cell.x; col < cell.br().x; ++col) image.at<cv::Vec3b>(row, col)[c] = value;
        }
      }
    }
  }
}

cv::Mat DrawLockCursor(const TemplateArt& art) {
  // A tall narrow marker: the label runs along it, drawn sideways.
  cv::Mat sideways(art.size.width, art.size.height, CV_8UC3);
  // The image has its sides swapped, 36 rows by 72 columns, and the turn makes it 36 wide and 72
  // high. Blocks of 6 divide both sides evenly.
  PaintBlocks(sideways, NameSeed(art.name), 6);
  PaintLabel(sideways, art.name);
  cv::Mat upright;
  cv::rotate(sideways, upright, cv::ROTATE_90_CLOCKWISE);
  return upright;
}

cv::Mat DrawBlackScreen(const TemplateArt& art) {
  cv::Mat image(art.size, CV_8UC3, cv::Scalar(0, 0, 0));
  // Grey 24 of 255 is barely visible, yet it keeps the picture from being one flat colour.
  cv::putText(image, art.name, {330, 800}, kFont, 1.0, cv::Scalar(24, 24, 24), 2, cv::LINE_AA);
  return image;
}

}  // namespace

const std::vector<TemplateArt>& TemplateArtList() {
  // Built once, on first use, and never changed, so pointers from FindTemplateArt stay valid while
  // the program runs.
  static const std::vector<TemplateArt> list = BuildList();
  return list;
}

// Compares exactly, letter case included: "fordraig/Leap" is found, "Fordraig/Leap" is not. Decoy
// names are not known here; Sprite strips their prefix first.
const TemplateArt* FindTemplateArt(const std::string& name) {
  for (const TemplateArt& art : TemplateArtList()) {
    if (art.name == name) return &art;
  }
  return nullptr;
}

cv::Mat DrawSprite(const TemplateArt& art) {
  // The size alone picks the special drawings, so a new template given one of these two sizes
  // would be drawn the same way, and its filter would be ignored.
  if (art.size == kFullScreen) return DrawBlackScreen(art);
  if (art.size == kLockCursor) return DrawLockCursor(art);
  cv::Mat image(art.size, CV_8UC3);
  // Markers are 24 pixels high, so blocks of 4 give them a 6 by 6 pattern where blocks of 8 would
  // leave 3 by 3.
  const int block = art.size.height <= kMarker.height ? 4 : 8;
  PaintBlocks(image, NameSeed(art.name), block);
  PaintLabel(image, art.name);
  // Runs after the label, so the noise also covers the label's strokes in the dropped channels.
  if (art.filter) ScrambleDroppedChannels(image, *art.filter, NameSeed(art.name), block);
  return image;
}

// Expects 8-bit, 3-channel pixels in blue-green-red order. A factor of 2 turns 200 into 400,
// clipped to 255; a factor of 0.5 turns 101 into 50.
cv::Mat ApplyColourFilter(const cv::Mat& image, const ColourFilter& filter) {
  cv::Mat out(image.size(), CV_8UC3);
  for (int y = 0; y < image.rows; ++y) {
    const auto* in = image.ptr<cv::Vec3b>(y);
    auto* row = out.ptr<cv::Vec3b>(y);
    for (int x = 0; x < image.cols; ++x) {
      const double factors[3] = {filter.b, filter.g, filter.r};
      for (int c = 0; c < 3; ++c)
        row[x][c] = static_cast<std::uint8_t>(std::clamp(in[x][c] * factors[c], 0.0, 255.0));
    }
  }
  return out;
}

// Starts from the filtered file image, so a channel scaled by less than 1 gets scaled twice in a
// filtered search: green 200 in the sprite is 100 in the decoy at factor 0.5, and 50 once
// filtered. An art without a filter would come out as its plain sprite.
cv::Mat DrawDecoy(const TemplateArt& art) {
  const ColourFilter filter = art.filter.value_or(ColourFilter{});
  const double factors[3] = {filter.b, filter.g, filter.r};
  std::vector<cv::Mat> channels;
  cv::split(TemplateFileImage(art), channels);
  for (int c = 0; c < 3; ++c) {
    if (factors[c] == 0) {
      channels[c].setTo(0);
    } else if (factors[c] > 1) {
      // From the lowest value the filter lifts to 255 up to 255, in step with the template.
      const double low = std::ceil(255 / factors[c]);
      // For a factor of 2, low is 128: values 0 to 255 are squeezed into 128 to 255, and doubling
      // any of those clips to 255.
      channels[c].convertTo(channels[c], CV_8U, (255 - low) / 255, low);
    }
  }
  cv::Mat decoy;
  cv::merge(channels, decoy);
  return decoy;
}

cv::Mat TemplateFileImage(const TemplateArt& art) {
  cv::Mat sprite = DrawSprite(art);
  return art.filter ? ApplyColourFilter(sprite, *art.filter) : sprite;
}

// References stay valid because map nodes do not move and nothing is erased. Copies of a cv::Mat
// share pixels, so clone a sprite before drawing on it. The lock is held while drawing, so the
// drawing functions must not call Sprite themselves.
const cv::Mat& Sprite(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, cv::Mat> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const bool decoy = name.rfind(kDecoyPrefix, 0) == 0;
  const TemplateArt* art = FindTemplateArt(decoy ? name.substr(std::string(kDecoyPrefix).size()) : name);
  // Thrown before anything is stored, so a failed name leaves no cache entry. A decoy of a
  // template without a filter is refused as well.
  if (!art || (decoy && !art->filter)) throw std::out_of_range("no sprite for template " + name);
  return cache.emplace(name, decoy ? DrawDecoy(*art) : DrawSprite(*art)).first->second;
}

}  // namespace tarnell::sim
