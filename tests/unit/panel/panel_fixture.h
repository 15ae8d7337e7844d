#pragma once
// A user files folder per test (config.json, CHANGES_LOG.md and logs/ land
// there) under one root that also holds the test quest catalogue.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/message_queue.h"
#include "panel/gui.h"
#include "tests/kit/log_capture.h"

namespace tarnell::tests {

inline constexpr const char* kVersion = "1.7.13";

// Quest names of the test catalogue, in catalogue order, and their codes.
inline constexpr const char* kFirstQuest = "水晶洞窟";
inline constexpr const char* kSecondQuest = "狮子王宫";
inline constexpr const char* kSecondCode = "LBC";

// Writes the catalogue and points the resource base at it, for the whole
// program (a gtest environment the program registers once).
class PanelTestRoot final : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static std::filesystem::path Path();

 private:
  std::optional<QTemporaryDir> dir_;
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the panel in the test's folder, on a complete config.json of this
  // version unless the test wrote one (so no change-log window takes the
  // focus from popups). The process's standard streams are given back
  // afterwards so test output stays visible.
  panel::ConfigPanelApp& MakePanel();
  // The first start: no config.json at all.
  panel::ConfigPanelApp& MakeFirstStartPanel();
  void WriteConfig(const nlohmann::ordered_json& config);
  // What config.json holds now.
  nlohmann::ordered_json Stored() const;
  // Lets queued work (log records, the finishing callback) reach the UI thread.
  static void Settle();

  template <typename T>
  T* Find(const char* name) {
    T* widget = panel_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  int CountMessages(const std::string& text) const;

  std::filesystem::path folder_;
  std::shared_ptr<common::MessageQueue> queue_ = std::make_shared<common::MessageQueue>();
  std::unique_ptr<tests::LogCapture> log_;
  std::unique_ptr<panel::ConfigPanelApp> panel_;
};

// A config.json as the panel writes it, with the given members replaced; its
// emulator is one of the test root (a launcher with adb beside it).
nlohmann::ordered_json CompleteConfig(
    const nlohmann::ordered_json& changes = nlohmann::ordered_json::object());

}  // namespace tarnell::tests
