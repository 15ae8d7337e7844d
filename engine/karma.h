#pragma once
// Karma steering: "-N" asks for N more ambushes, "+N" for N more parties let go.
#include <optional>
#include <string>

namespace tarnell::engine {

// The karma text after one choice of the kind `sign` ('-' ambush, '+' ignore):
// one count less, and the other sign once the count was 0. Absent when `value`
// asks for no such choice (another sign, or a count that is not all digits).
std::optional<std::string> NextKarma(const std::string& value, char sign);

}  // namespace tarnell::engine
