#pragma once
// FFTW's measurements ("wisdom"), kept in the user's cache folder so that
// only the first process on a machine spends seconds measuring plans.
// Callers hold the planner lock: FFTW's planner state is not thread-safe.
#include <filesystem>
#include <optional>

namespace tarnell::vision {

// "fftw-wisdom.txt" in the per-user cache folder, or absent when the
// environment names none.
std::optional<std::filesystem::path> WisdomFile();

// Adds the wisdom of `file` to FFTW's; false when it is missing or not wisdom.
bool LoadWisdom(const std::filesystem::path& file);
// Writes FFTW's wisdom to `file` (replaced whole, never left half written);
// false on failure.
bool SaveWisdom(const std::filesystem::path& file);

// The two above on WisdomFile(): loading happens once per process.
void LoadWisdomOnce();
void SaveWisdom();

}  // namespace tarnell::vision
