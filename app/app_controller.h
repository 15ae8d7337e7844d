#pragma once
// AppController: the UI thread's root. Owns msg_queue, the worker thread of
// the current run, the updater and, in panel mode, the panel. Everything here
// runs on the UI thread; other threads reach it only through msg_queue.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/run_end_wait.h"
#include "app/updater_hooks.h"
#include "common/farm_config.h"
#include "common/message_queue.h"
#include "common/run_function.h"

class QWidget;
namespace tarnell::panel {
class ConfigPanelApp;
}
namespace tarnell::update {
class Progressbar;
}
namespace tarnell::notify {
class Notifier;
}
namespace tarnell::tests {
struct AppControllerAccess;
}

namespace tarnell::app {
using panel::ConfigPanelApp;
using update::Progressbar;

// A few seconds, with texts that say the program ends.
RunEndWait SignalWait();

struct ControllerParts {
  // Gives the run function of each new run.
  common::RunFactory factory;
  UpdaterFactory make_updater;
  // Headless start's output registration (console, then file); tests of the
  // controller keep their own process's streams.
  std::function<void()> register_outputs;
  // How long a restart for an update waits for the run it stops.
  RunEndWait restart_wait;
  // Says (in the log) what keeps a record from running; false: no run starts.
  // Unset: every record runs.
  std::function<bool(const common::FarmConfig&)> start_checks;
  // Where a run's notifications go out.
  std::function<std::unique_ptr<notify::Notifier>()> make_notifier;
  // How long a stop request of the system (SIGINT, SIGTERM) waits for the run.
  RunEndWait signal_wait = SignalWait();
};

// The production parts: the engine's Factory, AutoUpdater, the real outputs.
ControllerParts ProductionParts();

class AppController : public QObject {
  Q_OBJECT

 public:
  // Panel mode needs a QApplication, headless mode a QCoreApplication. Headless
  // start throws std::runtime_error (saying which file and which keys) when
  // the settings file cannot give a run's record, or when the start checks
  // (which log their reasons) keep it from running; no run starts then.
  AppController(bool headless, std::optional<std::string> config_path, ControllerParts parts);
  // A run still going is asked to stop and waited for.
  ~AppController() override;

  // One poll: handles at most one message, then polls again in 100 ms.
  void check_queue();

  // The system asks the program to end: the run is stopped as the stop button
  // does and waited for (parts' `signal_wait`), the log is flushed and the
  // event loop ends with status 0. A run that does not end in time is left:
  // the process then ends at once, with status 0.
  void end_on_signal();

 private:
  friend struct tests::AppControllerAccess;
  bool worker_alive() const;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> alive;
    std::shared_ptr<common::FarmConfig> record;
  };
  using Reaction = void (AppController::*)(const common::MessageValue&);
  static const std::map<std::string, Reaction>& Reactions();

  void HeadlessActive(const std::optional<std::string>& config_path);
  void schedule_periodic_update_check();
  void StartWorker(std::shared_ptr<common::FarmConfig> record);
  // False when the checks keep the record from running: its finishing
  // callback is called, and a headless program ends with status 1.
  bool StartChecksPass(common::FarmConfig& record);
  void JoinFinishedWorkers();

  void start_quest(const common::MessageValue& value);
  void stop_quest(const common::MessageValue& value);
  // A run's event: to the tray when the panel runs, and to the webhook.
  void notify(const common::MessageValue& value);
  // A run ended by its stop condition: headless, the program ends once the
  // run has and its notifications are out (or have had their time).
  void run_complete(const common::MessageValue& value);
  void quit_when_notified(std::chrono::steady_clock::time_point deadline);
  void turn_to_7000G(const common::MessageValue& value);
  void update_available(const common::MessageValue& value);
  void download_started(const common::MessageValue& value);
  void progress(const common::MessageValue& value);
  void download_complete(const common::MessageValue& value);
  void error(const common::MessageValue& value);
  void download_stalled(const common::MessageValue& value);
  void restart_ready(const common::MessageValue& value);
  void CloseProgressWindow();
  // False (logged) when a running run did not end in time.
  bool StopRunBeforeRestart();

  ControllerParts parts_;
  QPointer<QWidget> root_;
  std::shared_ptr<common::MessageQueue> msg_queue_;
  QPointer<ConfigPanelApp> main_window_;
  std::vector<Worker> workers_;  // the last one is the current run
  std::shared_ptr<common::FarmConfig> quest_setting_;
  UpdaterHooks updater_;
  std::unique_ptr<Progressbar> progress_window_;
  std::unique_ptr<notify::Notifier> notifier_;
  QMetaObject::Connection download_binding_;
};

}  // namespace tarnell::app
