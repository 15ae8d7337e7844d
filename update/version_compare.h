#pragma once
// Release version ordering: the first three dotted parts, compared as numbers.
#include <string>

namespace tarnell::update {

// Whether `candidate` is newer than `current`. The current version loses any
// suffix after its first "-"; the candidate does not. Missing parts count as 0,
// parts after the third are ignored. Throws std::invalid_argument when one of
// the compared parts is not a whole decimal number.
bool IsNewerVersion(const std::string& current, const std::string& candidate);

}  // namespace tarnell::update
