// Saved transform measurements: written whole, read back, and anything that
// is not FFTW's wisdom refused without harm.
#include "vision/fft_wisdom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "vision/spectrum_plans.h"

using namespace tarnell::vision;

namespace fs = std::filesystem;

namespace {
// Gives each test a randomly named folder of its own. SetUp picks the path without creating it, so
// saving has to make the missing parents itself; remove_all accepts a path that was not created.
class WisdomFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnell-wisdom-" + std::to_string(std::random_device{}()));
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it. Binary mode keeps it byte for byte.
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
  // Counts regular files beside the saved one; a temporary left behind would make it 2.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(WisdomFolder, WhatIsNotWisdomIsRefused) {
  // The first opens with a parenthesis as wisdom does but goes on differently. The second has a
  // fitting start and 17 MiB of blanks, so its size is what sets it apart.
  const fs::path garbage = folder_ / "garbage.txt", huge = folder_ / "huge.txt";
  Write(garbage, "(not wisdom at all");
  Write(huge, "(fftw-3.3.10 fftwf_wisdom" + std::string(17 << 20, ' ') + ")");
  EXPECT_FALSE(LoadWisdom(garbage));
  EXPECT_FALSE(LoadWisdom(huge));
  EXPECT_FALSE(LoadWisdom(folder_ / "missing.txt"));
  // Plans are still made after a refused file.
  EXPECT_EQ(SpectrumPlans::For({41, 23})->size(), cv::Size(41, 23));
}

TEST(WisdomFile, TestProgramsKeepItInTheBuildsOwnCache) {
  const fs::path own = fs::path(TARNELL_TEST_USER_FOLDERS) / "cache" / "tarnell" / "fftw-wisdom.txt";
  EXPECT_EQ(WisdomFile(), own);
  // No explicit save here: making plans for a size is expected to write the file.
  SpectrumPlans::For({43, 31});  // measured and saved
  EXPECT_TRUE(fs::exists(own));
}

#ifndef _WIN32
// Sets (or with null unsets) an environment variable while alive.
class EnvironmentVariable {
 public:
  // The old value is copied because setenv may invalidate the pointer from getenv. The name is
  // kept as a bare pointer and must outlive the object, as the literals used here do.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty optional means the variable was unset, which is restored as unset and not as an empty
  // string.
  ~EnvironmentVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// XDG_CACHE_HOME counts when it is an absolute path; relative, empty or unset, it gives way to
// .cache under HOME. With HOME empty or unset as well there is no file.
TEST(WisdomFile, FollowsTheCacheFolderRules) {
  const struct {
    const char* xdg_cache_home;
    const char* home;
    std::optional<fs::path> file;
  } cases[] = {
      {"/x/cache", "/home/u", fs::path("/x/cache/tarnell/fftw-wisdom.txt")},
      {"relative/cache", "/home/u", fs::path("/home/u/.cache/tarnell/fftw-wisdom.txt")},
      {"", "/home/u", fs::path("/home/u/.cache/tarnell/fftw-wisdom.txt")},
      {nullptr, "/home/u", fs::path("/home/u/.cache/tarnell/fftw-wisdom.txt")},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Both are restored at the end of each round, so no case sees the previous one's environment.
    EnvironmentVariable cache("XDG_CACHE_HOME", c.xdg_cache_home), home("HOME", c.home);
    EXPECT_EQ(WisdomFile(), c.file) << (c.xdg_cache_home ? c.xdg_cache_home : "(unset)") << ", "
                                    << (c.home ? c.home : "(unset)");
  }
}

TEST(WisdomFile, LivesInTheUsersCacheFolder) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const auto file = WisdomFile();
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->filename(), "fftw-wisdom.txt");
  EXPECT_EQ(file->parent_path().filename(), "tarnell");
  // A relative or empty value is ignored by the rules above, so there is no parent to compare
  // then.
  if (cache && *cache == '/') {
    EXPECT_EQ(file->parent_path().parent_path(), fs::path(cache));
  }
}
#endif
}  // namespace
