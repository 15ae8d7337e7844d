#pragma once
// The pictures of the simulated game: one sprite per template name, drawn
// deterministically from the name. The game model paints these sprites; the
// template generator writes each one's template file (the sprite as the
// engine matches it, after a colour filter where the engine applies one).
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tarnell::sim {

// Per-channel scale factors, red first, as the engine's colour filter takes them.
struct ColourFilter {
  double r = 1, g = 1, b = 1;
};

struct TemplateArt {
  std::string name;  // template name, sub-folders joined by "/"
  cv::Size size;
  // The engine searches this template in a filtered screen, so its file holds the filtered sprite.
  std::optional<ColourFilter> filter;
};

// Every template the program uses, in a fixed order, names unique.
const std::vector<TemplateArt>& TemplateArtList();
// Absent for a name outside the set.
const TemplateArt* FindTemplateArt(const std::string& name);

// The sprite as the game shows it: random colour blocks seeded by the name,
// with the name written across it. Same name, same pixels, on every run.
cv::Mat DrawSprite(const TemplateArt& art);
// What the template file holds: the sprite, filtered when the engine filters.
cv::Mat TemplateFileImage(const TemplateArt& art);
// The same arithmetic as the engine's colour filter: scale, clip, truncate.
cv::Mat ApplyColourFilter(const cv::Mat& image, const ColourFilter& filter);

// A look-alike of a filtered template, shown beside the real marker: the
// plain search takes it for the template, the filtered search does not (in a
// channel the filter scales up it is bright enough to clip to flat white, a
// channel the filter drops is flat, the others keep the template's values).
// The real sprite is the reverse: only the filtered search finds it. Sprite
// names "decoy:" + a filtered template's name stand for these pictures.
inline constexpr char kDecoyPrefix[] = "decoy:";
cv::Mat DrawDecoy(const TemplateArt& art);

// Sprite of a name (or of a decoy), cached; throws std::out_of_range for a name outside the set.
const cv::Mat& Sprite(const std::string& name);

}  // namespace tarnell::sim
