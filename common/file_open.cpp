#include "common/file_open.h"

namespace tarnell::common {

std::FILE* OpenForWriting(const std::filesystem::path& file) {
#ifdef _WIN32
  return _wfopen(file.c_str(), L"wb");
#else
  // Not inherited by the emulator and the other processes the program starts.
  return std::fopen(file.c_str(), "wbe");
#endif
}

}  // namespace tarnell::common
