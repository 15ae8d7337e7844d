#pragma once
// gzip data as the device's gzip writes it, inflated with zlib.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarnell::device {

// Absent when the bytes are no complete gzip stream or inflate to more than
// `limit` bytes; room for `expected` bytes is made at once.
std::optional<std::vector<std::uint8_t>> Gunzip(std::span<const std::uint8_t> bytes, std::size_t expected,
                                                std::size_t limit);

}  // namespace tarnell::device
