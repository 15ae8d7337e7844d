/*
 * Holds an exclusive lock on a file from constructor to destructor, through LockFileEx on Windows
 * and flock elsewhere. The file is created if needed and left in place.
 */
#include "tests/kit/file_lock.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tarnell::tests {

#ifdef _WIN32
FileLock::FileLock(const std::filesystem::path& file) {
  handle_ = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED at{};
  // Without the fail-immediately flag the call waits. It locks one byte at offset 0, the same
  // range the destructor unlocks.
  if (handle_ == INVALID_HANDLE_VALUE || !LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
    throw std::runtime_error("cannot lock " + file.string());
}

FileLock::~FileLock() {
  OVERLAPPED at{};
  UnlockFileEx(handle_, 0, 1, 0, &at);
  CloseHandle(handle_);
}
#else
FileLock::FileLock(const std::filesystem::path& file) {
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error("cannot open " + file.string());
  // A signal can interrupt the wait, so EINTR tries again; other errors close the descriptor and
  // throw.
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      throw std::runtime_error("cannot lock " + file.string());
    }
  }
}

FileLock::~FileLock() {
  flock(fd_, LOCK_UN);
  close(fd_);
}
#endif

}  // namespace tarnell::tests
