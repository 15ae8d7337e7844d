#include "tests/unit/panel/panel_fixture.h"

#include <QApplication>
#include <QWidget>
#include <fstream>

#include "common/load_json.h"
#include "common/resource_path.h"
#include "common/std_stream_redirect.h"
#include "common/user_files_folder.h"

namespace tarnell::tests {
using namespace tarnell::common;
using namespace tarnell::panel;

namespace fs = std::filesystem;

namespace {

// Kept outside the environment object because the static Path() hands it to tests that hold no
// pointer to that object.
fs::path root_path;
// Never reset, so tests in one program run get case1, case2 and so on, and none finds files left
// by an earlier one.
int folder_counter = 0;

// Creates missing parent folders first, since opening a stream does not. Binary mode keeps line
// ends as given on Windows too.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The variable exists for its initializer, which registers the environment before main starts.
// Googletest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const ::testing::Environment* const kPanelTestRoot =
    ::testing::AddGlobalTestEnvironment(new PanelTestRoot);

}  // namespace

void PanelTestRoot::SetUp() {
  dir_.emplace();
  root_path = dir_->path().toStdString();
  const nlohmann::ordered_json catalogue = {
      {"CRY", {{"questName", kFirstQuest}, {"type", "dungeon"}}},
      {kSecondCode, {{"questName", kSecondQuest}, {"type", "dungeon"}}},
      {"7000G", {{"questName", "7000G"}, {"type", "quest"}}},
  };
  WriteText(root_path / "resources" / "quest" / "quest.json", catalogue.dump(4));
  // A start needs an emulator with its adb beside it.
  for (const char* file : {"MuMuPlayer.exe", "adb.exe"}) WriteText(root_path / "emulator" / file, "");
  SetResourceBase(root_path);
}

// Destroying the QTemporaryDir deletes the root together with the case folders in it.
void PanelTestRoot::TearDown() { dir_.reset(); }

fs::path PanelTestRoot::Path() { return root_path; }

void PanelTest::SetUp() {
  folder_ = PanelTestRoot::Path() / ("case" + std::to_string(++folder_counter));
  fs::create_directories(folder_);
  SetUserFilesFolder(folder_);
  log_ = std::make_unique<LogCapture>();
}

void PanelTest::TearDown() {
  panel_.reset();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->parentWidget() == nullptr) delete window;
  }
  // Runs the events left over from the deleted windows while the log capture still exists.
  Settle();
  log_.reset();
  SetUserFilesFolder({});
}

ConfigPanelApp& PanelTest::MakePanel() {
  // Defaults are written only if the test has not supplied a file, so WriteConfig has to be called
  // before MakePanel to have an effect.
  if (!fs::exists(folder_ / "config.json")) WriteConfig(CompleteConfig());
  return MakeFirstStartPanel();
}

ConfigPanelApp& PanelTest::MakeFirstStartPanel() {
  panel_ = std::make_unique<ConfigPanelApp>(nullptr, kVersion, queue_);
  RestoreStandardStreams();
  Settle();
  return *panel_;
}

void PanelTest::WriteConfig(const nlohmann::ordered_json& config) {
  WriteText(folder_ / "config.json", config.dump(4));
}

nlohmann::ordered_json PanelTest::Stored() const { return LoadJson(folder_ / "config.json"); }

void PanelTest::Settle() {
  // Repeated so that work queued by one pass also gets its turn.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

int PanelTest::CountMessages(const std::string& text) const {
  int count = 0;
  // Counts exact matches; a message that merely contains the text does not count.
  for (const std::string& message : log_->Messages()) count += message == text ? 1 : 0;
  return count;
}

nlohmann::ordered_json CompleteConfig(const nlohmann::ordered_json& changes) {
  nlohmann::ordered_json config = {
      {"_FARMTARGET_TEXT", kFirstQuest},
      {"_FARMTARGET", "CRY"},
      {"_SMARTDISARMCHEST", false},
      {"_WHOWILLOPENIT", 0},
      {"_SKIPCOMBATRECOVER", false},
      {"_SKIPCHESTRECOVER", false},
      {"_SYSTEMAUTOCOMBAT", false},
      {"_AOE_ONCE", false},
      {"_AUTO_AFTER_AOE", false},
      {"_ACTIVE_REST", true},
      {"_RESTINTERVEL", 0},
      {"_KARMAADJUST", "+0"},
      {"_EMUPATH", (root_path / "emulator" / "MuMuPlayer.exe").string()},
      {"_ADBPORT", "5555"},
      {"LAST_VERSION", kVersion},
      {"LATEST_VERSION", ""},
      {"_SPELLSKILLCONFIG", nlohmann::ordered_json::array()},
  };
  for (const auto& [key, value] : changes.items()) config[key] = value;
  return config;
}

}  // namespace tarnell::tests
