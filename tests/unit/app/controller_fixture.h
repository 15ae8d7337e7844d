#pragma once
// Parts and helpers for driving AppController in tests: a run function of the
// test's own, updater hooks that count instead of reaching a server.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app_controller.h"
#include "common/config_var_list.h"
#include "common/settings_file.h"
#include "tests/support/process_events_until.h"

namespace tarnell::tests {

// Every settings key with its table default, and the given overrides.
inline nlohmann::ordered_json FullSettings(
    const nlohmann::ordered_json& overrides = nlohmann::ordered_json::object()) {
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (const common::ConfigVar& row : common::CONFIG_VAR_LIST()) settings[row.key] = row.default_value;
  settings.update(overrides);
  return settings;
}

// What the fake parts saw.
struct PartsProbe {
  std::mutex mutex;
  std::vector<std::shared_ptr<common::FarmConfig>> runs;  // one per started run, in order
  std::vector<std::thread::id> run_threads;
  std::atomic<int> factory_calls{0};
  std::atomic<int> update_checks{0};
  std::atomic<int> downloads{0};
  std::atomic<int> registrations{0};
  std::atomic<int> finished_runs{0};

  std::size_t RunCount() {
    std::lock_guard lock(mutex);
    return runs.size();
  }
};

// Parts whose n-th run (0-based) calls behaviours[n] (the last one repeats).
inline app::ControllerParts FakeParts(std::shared_ptr<PartsProbe> probe,
                                      std::vector<std::function<void(common::FarmConfig&)>> behaviours) {
  app::ControllerParts parts;
  parts.factory = [probe, behaviours] {
    const int index = probe->factory_calls++;
    const auto& behaviour = behaviours[std::min<std::size_t>(index, behaviours.size() - 1)];
    return common::RunFunction([probe, behaviour](std::shared_ptr<common::FarmConfig> record) {
      {
        std::lock_guard lock(probe->mutex);
        probe->runs.push_back(record);
        probe->run_threads.push_back(std::this_thread::get_id());
      }
      behaviour(*record);
      ++probe->finished_runs;
    });
  };
  parts.make_updater = [probe](std::shared_ptr<common::MessageQueue>) {
    return app::UpdaterHooks{[probe] { ++probe->update_checks; }, [probe] { ++probe->downloads; }};
  };
  parts.register_outputs = [probe] { ++probe->registrations; };
  return parts;
}

// A run that lasts until its stop event is set.
inline void RunUntilStopped(common::FarmConfig& record) {
  record.run.forcestoping->WaitFor(std::chrono::seconds(30));
}
inline void EndAtOnce(common::FarmConfig&) {}

}  // namespace tarnell::tests
