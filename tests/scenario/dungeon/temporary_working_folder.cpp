// A game restart saves its screenshot under "logs" in the user files folder:
// each test program that runs the in-process game keeps them in a temporary one
// of its own.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"

namespace tarnell::tests {
namespace {

class TemporaryWorkingFolder final : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_.emplace();
    working_.emplace(folder_->path());
  }
  void TearDown() override {
    working_.reset();
    folder_.reset();
  }

 private:
  std::optional<TempFolder> folder_;
  std::optional<UserFilesIn> working_;
};

[[maybe_unused]] const ::testing::Environment* const kWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new TemporaryWorkingFolder);

}  // namespace
}  // namespace tarnell::tests
