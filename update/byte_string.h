#pragma once
// Short, human-readable sizes and percentages for the progress window.
#include <cstdint>
#include <string>

namespace tarnell::update {

// 1023 -> "1023 B", 1024 -> "1.0 KB", 1638400 -> "1.56 MB", 1610612736 -> "1.5 GB".
std::string short_byte_string(std::int64_t n);

// numerator / denominator rounded to hundredths, exactly halfway to the even
// digit, written with as few digits as show it but at least one after the point
// ("3.12", "50.0"). Non-negative numerator, positive denominator.
std::string RoundedHundredths(std::int64_t numerator, std::int64_t denominator);

}  // namespace tarnell::update
