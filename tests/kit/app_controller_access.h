#pragma once
// What the controller keeps to itself and its tests look at: its queue, the
// record of the current run, the worker and the panel.
#include <memory>

#include "app/app_controller.h"
#include "panel/gui.h"

namespace tarnell::tests {

struct AppControllerAccess {
  static std::shared_ptr<common::MessageQueue> msg_queue(const app::AppController& controller) {
    return controller.msg_queue_;
  }
  static std::shared_ptr<common::FarmConfig> quest_setting(const app::AppController& controller) {
    return controller.quest_setting_;
  }
  static bool worker_alive(const app::AppController& controller) { return controller.worker_alive(); }
  // Absent in headless mode.
  static panel::ConfigPanelApp* main_window(const app::AppController& controller) {
    return controller.main_window_;
  }
};

}  // namespace tarnell::tests
