/*
 * Keeps the process-wide list of log outputs and offers each record to them. One mutex guards the
 * list and is held only while the list is changed or copied. Laying out and writing happen
 * afterwards in LogOutput::Handle, under the lock of the output concerned.
 */
#include "common/log.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/log_output.h"

namespace tarnell::common {

namespace {
struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogOutput>> outputs;
};

// Never destroyed: threads reading the redirected streams may still log while
// the process runs its exit handlers.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::string UnitOf(const char* file) { return std::filesystem::path(file ? file : "").stem().string(); }
}  // namespace

void AddLogOutput(std::shared_ptr<LogOutput> output) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.outputs.push_back(std::move(output));
}

void RemoveLogOutput(const std::shared_ptr<LogOutput>& output) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.outputs, output);
}

void LogWrite(LogLevel level, const char* file, const char* function, int line, std::string message,
              bool summary) {
  std::vector<std::shared_ptr<LogOutput>> outputs;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Copying the shared pointers lets outputs run without the registry lock. An output removed
    // meanwhile stays alive until this record is done, so it can still receive a record after
    // RemoveLogOutput has returned.
    outputs = registry.outputs;
  }
  if (outputs.empty()) {
    if (level == LogLevel::Error) WriteToOwnStderr(message);
    return;
  }
  // Built once, so all outputs show the same time for it.
  const LogRecord record{std::chrono::system_clock::now(),
                         level,
                         UnitOf(file),
                         function ? function : "",
                         line,
                         std::move(message),
                         summary};
  for (const auto& output : outputs) output->Handle(record);
}

}  // namespace tarnell::common
