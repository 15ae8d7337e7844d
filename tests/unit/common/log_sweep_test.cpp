/*
 * Checks that sweeping the log folder removes files past the three-day age and leaves subfolders
 * alone. The first test ages real files by setting their write times, sweeps, then looks at what
 * is still on disk. The second sweeps a folder that does not exist yet and expects it to be
 * created.
 */
#include <gtest/gtest.h>

#include "common/log_files.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;

TEST(LogSweep, DeletesFilesOlderThanThreeDaysOnly) {
  TempFolder folder;
  const fs::path logs = folder / "logs";
  fs::create_directories(logs / "kept_folder");
  // The same instant dates the files and drives the sweep, so the boundary file is exactly 259200
  // seconds old, three days, and survives.
  const auto now = fs::file_time_type::clock::now();
  const struct {
    const char* name;
    double age_seconds;
    bool survives;
  } cases[] = {{"fresh.txt", 0, true},
               {"boundary.txt", 259200, true},
               {"just_older.txt", 259201, false},
               {"ancient.png", 30 * 86400, false}};
  for (const auto& c : cases) {
    WriteFileText(logs / c.name, "x");
    fs::last_write_time(logs / c.name, now - std::chrono::duration_cast<fs::file_time_type::duration>(
                                                 std::chrono::duration<double>(c.age_seconds)));
  }
  fs::last_write_time(logs / "kept_folder", now - std::chrono::hours(24 * 30));

  SweepLogFolder(logs, now);

  for (const auto& c : cases) EXPECT_EQ(fs::exists(logs / c.name), c.survives) << c.name;
  EXPECT_TRUE(fs::exists(logs / "kept_folder"));
}

TEST(LogSweep, CreatesTheFolderWhenMissing) {
  TempFolder folder;
  SweepLogFolder(folder / "logs", fs::file_time_type::clock::now());
  EXPECT_TRUE(fs::is_directory(folder / "logs"));
}
