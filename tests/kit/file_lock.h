#pragma once
// An exclusive advisory lock on a file, held across processes for the
// object's life. Blocks in the constructor until the lock is granted.
#include <filesystem>

namespace tarnell::tests {

class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_;
#else
  int fd_;
#endif
};

}  // namespace tarnell::tests
