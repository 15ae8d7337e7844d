#pragma once
// Points the program's user files (config.json, logs/, CHANGES_LOG.md, the
// debug match pictures) into a test's folder while it lasts, then back.
#include <filesystem>

#include "common/user_files_folder.h"

namespace tarnell::tests {

class UserFilesIn {
 public:
  explicit UserFilesIn(const std::filesystem::path& folder) : old_(common::UserFilesFolder()) {
    common::SetUserFilesFolder(folder);
  }
  ~UserFilesIn() { common::SetUserFilesFolder(old_); }
  UserFilesIn(const UserFilesIn&) = delete;
  UserFilesIn& operator=(const UserFilesIn&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace tarnell::tests
