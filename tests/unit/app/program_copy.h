#pragma once
// The built program in a folder of its own, beside a copy of its resources
// that a test may change.
#include <filesystem>

#include "tests/support/temp_folder.h"

namespace tarnell::tests {

// Linked where the file system allows it, copied elsewhere.
inline void Place(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  if (ec) std::filesystem::copy_file(from, to);
}

// The program with a copy of its resources, which a test may change. The
// libraries beside the program come along: Windows looks for them there.
class ProgramCopy {
 public:
  ProgramCopy() {
    const std::filesystem::path bin = std::filesystem::path(TARNELL_PROGRAM).parent_path();
    std::filesystem::create_directories(folder_ / "bin");
    Place(TARNELL_PROGRAM, program());
    for (const auto& entry : std::filesystem::directory_iterator(bin))
      if (entry.path().extension() == ".dll") Place(entry.path(), folder_ / "bin" / entry.path().filename());
    std::filesystem::copy(bin.parent_path() / "resources", folder_ / "resources",
                          std::filesystem::copy_options::recursive);
  }
  std::filesystem::path program() const {
    return folder_ / "bin" / std::filesystem::path(TARNELL_PROGRAM).filename();
  }
  std::filesystem::path images() const { return folder_ / "resources" / "images"; }
  std::filesystem::path catalogue() const { return folder_ / "resources" / "quest" / "quest.json"; }

 private:
  TempFolder folder_;
};

}  // namespace tarnell::tests
