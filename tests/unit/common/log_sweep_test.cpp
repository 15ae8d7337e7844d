/*
 * Runs SweepLogFolder on a folder of files and subfolders with forged ages and checks which of
 * them are left. Deletion depends on two things together, a name of the program's own pattern and
 * an age above three days, and the table varies both. The same instant goes into SetAge and the
 * sweep, so ages are exact to the second.
 */
#include <gtest/gtest.h>

#include "common/log_files.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
void SetAge(const fs::path& path, fs::file_time_type now, double age_seconds) {
  fs::last_write_time(path, now - std::chrono::duration_cast<fs::file_time_type::duration>(
                                      std::chrono::duration<double>(age_seconds)));
}
}  // namespace

TEST(LogSweep, DeletesTheProgramsOwnFilesOlderThanThreeDaysOnly) {
  TempFolder folder;
  const fs::path logs = folder / "logs";
  fs::create_directories(logs);
  // Taken once: a second clock reading for the sweep would add the time spent in between and push
  // the 259200 second file over the limit.
  const auto now = fs::file_time_type::clock::now();
  constexpr double kOld = 30 * 86400;
  // Three days are 3 * 86400 = 259200 seconds. A file of just that age stays and one of 259201
  // goes, so the comparison is strict.
  const struct {
    const char* name;
    double age_seconds;
    bool survives;
  } cases[] = {{"log_270101-120000.txt", 0, true},
               {"log_261231-120000.txt", 259200, true},
               {"log_261230-120000.txt", 259201, false},
               {"20261201_101500.png", kOld, false},
               {"update_restart.log", kOld, false},
               // The user's own files, however old, and names merely like the program's.
               {"my_notes.txt", kOld, true},
               {"ancient.png", kOld, true},
               {"log_old.txt", kOld, true},
               {"log_261230-120000.txt.bak", kOld, true},
               {"20261201_101500.png.txt", kOld, true}};
  for (const auto& c : cases) {
    WriteFileText(logs / c.name, "x");
    SetAge(logs / c.name, now, c.age_seconds);
  }
  // Dumps are folders of the program's; any other folder is the user's.
  for (const char* name :
       {"dump_20261201_101500", "dump_20261201_101500_2", "dump_20270101_101500", "photos"}) {
    fs::create_directories(logs / name);
    WriteFileText(logs / name / "capture_1.png", "x");
    // Set after the capture is written, because creating an entry in a folder renews that folder's
    // own modification time.
    SetAge(logs / name, now, std::string(name) == "dump_20270101_101500" ? 0 : kOld);
  }

  SweepLogFolder(logs, now);

  for (const auto& c : cases) EXPECT_EQ(fs::exists(logs / c.name), c.survives) << c.name;
  EXPECT_FALSE(fs::exists(logs / "dump_20261201_101500"));
  EXPECT_FALSE(fs::exists(logs / "dump_20261201_101500_2"));
  EXPECT_TRUE(fs::exists(logs / "dump_20270101_101500/capture_1.png"));
  EXPECT_TRUE(fs::exists(logs / "photos/capture_1.png"));
}

TEST(LogSweep, CreatesTheFolderWhenMissing) {
  TempFolder folder;
  SweepLogFolder(folder / "logs", fs::file_time_type::clock::now());
  EXPECT_TRUE(fs::is_directory(folder / "logs"));
}
