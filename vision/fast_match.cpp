#include "vision/fast_match.h"

MatchScore FastMatch(const cv::Mat& image, const CachedTemplate& templ) { return MatchDirect(image, templ.image); }
