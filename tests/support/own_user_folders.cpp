// Linked into every test program (tests/CMakeLists.txt). Before anything runs,
// the per-user cache and configuration folders become folders of this build's
// own, shared by the test programs and the programs they start: no test
// writes into the user's home, not FFTW's measurements (cache) nor Qt's file
// dialog history (configuration). Shared rather than one per process: plans
// are then measured once per build instead of once per test process (a
// minute for the vision tests alone); saves replace files whole, so test
// processes may share them.
#include <cstdlib>
#include <filesystem>

namespace tarnell::tests {
namespace {

namespace fs = std::filesystem;

void PointUserFoldersAt(const fs::path& folder) {
#ifdef _WIN32
  // Qt keeps its own settings in the registry there; only the cache is a folder.
  _wputenv_s(L"LOCALAPPDATA", (folder / "cache").c_str());
#else
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
#endif
}

struct OwnUserFolders {
  OwnUserFolders() { PointUserFoldersAt(TARNELL_TEST_USER_FOLDERS); }
} const own_user_folders;

}  // namespace
}  // namespace tarnell::tests
