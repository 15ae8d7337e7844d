// Saved transform measurements: written whole, read back, and anything that
// is not FFTW's wisdom refused without harm.
#include "vision/fft_wisdom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "vision/spectrum_plans.h"

using namespace tarnell::vision;

namespace fs = std::filesystem;

namespace {
class WisdomFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnell-wisdom-" + std::to_string(std::random_device{}()));
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path folder_;
};

TEST_F(WisdomFolder, SavedWisdomIsReadBackAndLeavesNoTemporaryFile) {
  SpectrumPlans::For({37, 29});  // something measured to save
  const fs::path file = folder_ / "cache" / "fftw-wisdom.txt";
  ASSERT_TRUE(SaveWisdom(file));
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_TRUE(first.starts_with("(fftw-3")) << first;
  EXPECT_TRUE(LoadWisdom(file));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(WisdomFolder, WhatIsNotWisdomIsRefused) {
  const fs::path garbage = folder_ / "garbage.txt", huge = folder_ / "huge.txt";
  Write(garbage, "(not wisdom at all");
  Write(huge, "(fftw-3.3.10 fftwf_wisdom" + std::string(17 << 20, ' ') + ")");
  EXPECT_FALSE(LoadWisdom(garbage));
  EXPECT_FALSE(LoadWisdom(huge));
  EXPECT_FALSE(LoadWisdom(folder_ / "missing.txt"));
  // Plans are still made after a refused file.
  EXPECT_EQ(SpectrumPlans::For({41, 23})->size(), cv::Size(41, 23));
}

#ifndef _WIN32
TEST(WisdomFile, LivesInTheUsersCacheFolder) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const auto file = WisdomFile();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->filename(), "fftw-wisdom.txt");
  EXPECT_EQ(file->parent_path().filename(), "tarnell");
  if (cache && *cache == '/') {
    EXPECT_EQ(file->parent_path().parent_path(), fs::path(cache));
  }
}
#endif
}  // namespace
