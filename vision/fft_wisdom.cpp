/*
 * Carries FFTW's single-precision wisdom between processes as text: a load feeds the file's
 * content into the planner's global state, and a save exports that whole state back. A save
 * replaces the file, so sizes measured by earlier processes survive only if they were loaded
 * first.
 */
#include "vision/fft_wisdom.h"

#include <fftw3.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tarnell::vision {

namespace fs = std::filesystem;

namespace {
// Wisdom of a size is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kLargestWisdomBytes = 16 << 20;

#ifdef _WIN32
std::optional<fs::path> CacheFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return std::nullopt;
  return fs::path(local) / L"Tarnell";
}
std::string UniqueSuffix() { return std::to_string(_getpid()); }
#else
std::optional<fs::path> CacheFolder() {
  // Only an absolute path counts; a relative or empty value falls through to HOME.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    return fs::path(cache) / "tarnell";
  }
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "tarnell";
  return std::nullopt;
}
std::string UniqueSuffix() { return std::to_string(getpid()); }
#endif

struct FreeString {
  void operator()(char* p) const { fftwf_free(p); }
};
}  // namespace

std::optional<fs::path> WisdomFile() {
  const auto folder = CacheFolder();
  if (!folder) return std::nullopt;
  return *folder / "fftw-wisdom.txt";
}

bool LoadWisdom(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(file, error);
  // A missing or unreadable file sets the error and ends here, before anything is read into
  // memory.
  if (error || bytes > kLargestWisdomBytes) return false;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return in && fftwf_import_wisdom_from_string(text.str().c_str()) != 0;
}

bool SaveWisdom(const fs::path& file) {
  const std::unique_ptr<char, FreeString> text(fftwf_export_wisdom_to_string());
  if (!text) return false;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  static std::atomic<int> counter{0};
  // Process id and counter keep concurrent saves apart: process 4242's first save writes
  // fftw-wisdom.txt.4242.0.tmp. Being in the target's own folder, it can be renamed without
  // crossing file systems.
  fs::path temporary = file;
  temporary += "." + UniqueSuffix() + "." + std::to_string(counter++) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text.get();
    if (!out.flush()) {
      fs::remove(temporary, error);
      return false;
    }
  }
  std::error_code renamed;
  // The block above has closed the stream, as Windows refuses to rename a file still open this
  // way.
  fs::rename(temporary, file, renamed);
  if (renamed) fs::remove(temporary, error);
  return !renamed;
}

// A failed load also counts as done, so a file that appears later is not read by this process.
void LoadWisdomOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const auto file = WisdomFile()) LoadWisdom(*file);
  });
}

void SaveWisdom() {
  if (const auto file = WisdomFile()) SaveWisdom(*file);
}

}  // namespace tarnell::vision
