// The resource base follows the program's own file, not what it was started as.
#include "common/resource_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using namespace tarnell::common;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {

TEST(ResourceBase, IsBesideTheProgramWhateverArgv0Names) {
  const fs::path program_folder = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path old_base = ResourceBase();
  // A folder with resources of its own, where the program is not.
  TempFolder decoy;
  fs::create_directories(decoy / "resources");
  fs::create_directories(decoy / "bin");
  WorkingFolder cwd(decoy.path());
  // Started through PATH, by a relative name, from a copy elsewhere, or with no name at all.
  for (const std::string& argv0 :
       std::vector<std::string>{"tarnell", "./tarnell", (decoy / "bin" / "tarnell").string(), ""}) {
    InitResourceBase(argv0.c_str());
    const fs::path base = ResourceBase();
    EXPECT_TRUE(base == program_folder || base == program_folder.parent_path()) << argv0 << ": " << base;
  }
  SetResourceBase(old_base);
}

}  // namespace
