#pragma once
// TarnellLogger: the one named logger of the program. Records carry the
// source unit (file stem), function and line; `summary` marks lap summaries.
#include <chrono>
#include <string>

namespace tarnell::common {

enum class LogLevel { Debug = 10, Info = 20, Error = 40 };

struct LogRecord {
  std::chrono::system_clock::time_point time;
  LogLevel level;
  std::string unit;
  std::string function;
  int line = 0;
  std::string message;
  bool summary = false;
};

// Thread-safe. Before any output is registered, ERROR records go to the
// process's own standard error as bare text and the rest are dropped.
void LogWrite(LogLevel level, const char* file, const char* function, int line, std::string message,
              bool summary = false);

#define LOG_DEBUG(msg) \
  ::tarnell::common::LogWrite(::tarnell::common::LogLevel::Debug, __FILE__, __func__, __LINE__, (msg))
#define LOG_INFO(msg) \
  ::tarnell::common::LogWrite(::tarnell::common::LogLevel::Info, __FILE__, __func__, __LINE__, (msg))
#define LOG_ERROR(msg) \
  ::tarnell::common::LogWrite(::tarnell::common::LogLevel::Error, __FILE__, __func__, __LINE__, (msg))
#define LOG_SUMMARY(msg) \
  ::tarnell::common::LogWrite(::tarnell::common::LogLevel::Info, __FILE__, __func__, __LINE__, (msg), true)

}  // namespace tarnell::common
