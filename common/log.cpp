#include "common/log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/log_output.h"
#include "common/log_repeats.h"

namespace tarnell::common {

namespace {
struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogOutput>> outputs;
  // Here rather than in the outputs, so that each of them gets the same counts.
  RepeatedLines repeats;
};

// Never destroyed: threads reading the redirected streams may still log while
// the process runs its exit handlers. The counts still held are written then.
Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* made = new Registry;
    std::atexit(FlushLogRepeats);
    return made;
  }();
  return *registry;
}

std::string UnitOf(const char* file) { return std::filesystem::path(file ? file : "").stem().string(); }

// Outside the registry's lock: an output may take its time.
void Deliver(const std::vector<std::shared_ptr<LogOutput>>& outputs, const std::vector<LogRecord>& records) {
  for (const LogRecord& record : records) {
    if (outputs.empty() && record.level == LogLevel::Error) WriteToOwnStderr(record.message);
    for (const auto& output : outputs) output->Handle(record);
  }
}

}  // namespace

void FlushLogRepeats() {
  Registry& registry = TheRegistry();
  std::vector<LogRecord> records;
  std::vector<std::shared_ptr<LogOutput>> outputs;
  {
    std::lock_guard lock(registry.mutex);
    records = registry.repeats.Flush();
    outputs = registry.outputs;
  }
  Deliver(outputs, records);
}

// A change of outputs ends the counts, so that no output gets a count of lines it never saw.
void AddLogOutput(std::shared_ptr<LogOutput> output) {
  FlushLogRepeats();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.outputs.push_back(std::move(output));
}

void RemoveLogOutput(const std::shared_ptr<LogOutput>& output) {
  FlushLogRepeats();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.outputs, output);
}

void LogWrite(LogLevel level, const char* file, const char* function, int line, std::string message,
              bool summary) {
  LogRecord record{std::chrono::system_clock::now(),
                   level,
                   UnitOf(file),
                   function ? function : "",
                   line,
                   std::move(message),
                   summary};
  std::vector<LogRecord> records;
  std::vector<std::shared_ptr<LogOutput>> outputs;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    records = registry.repeats.Admit(std::move(record), std::chrono::steady_clock::now());
    outputs = registry.outputs;
  }
  Deliver(outputs, records);
}

}  // namespace tarnell::common
