#pragma once
// A built program with a copy of its resources, which a test may change, in a
// temporary folder of its own.
#include <filesystem>
#include <system_error>

#include "tests/support/temp_folder.h"

namespace tarnell::tests {

// Linked where the file system allows it, copied elsewhere.
inline void Place(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  if (ec) std::filesystem::copy_file(from, to);
}

// The libraries beside the program come along: Windows looks for them there.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::filesystem::path& original) : name_(original.filename()) {
    namespace fs = std::filesystem;
    const fs::path bin = original.parent_path();
    fs::create_directories(folder_ / "bin");
    Place(original, program());
    for (const auto& entry : fs::directory_iterator(bin))
      if (entry.path().extension() == ".dll") Place(entry.path(), folder_ / "bin" / entry.path().filename());
    fs::copy(bin.parent_path() / "resources", folder_ / "resources", fs::copy_options::recursive);
  }
  std::filesystem::path program() const { return folder_ / "bin" / name_; }
  std::filesystem::path images() const { return folder_ / "resources" / "images"; }
  std::filesystem::path catalogue() const { return folder_ / "resources" / "quest" / "quest.json"; }

 private:
  std::filesystem::path name_;
  TempFolder folder_;
};

}  // namespace tarnell::tests
