/*
 * Tallies the records this log output receives, whatever their text or fields.
 */
#include "engine/error_count.h"

namespace tarnell::engine {
using namespace tarnell::common;

ErrorCount::ErrorCount() : LogOutput(LogLevel::Error, MessageLayout) {}

void ErrorCount::Write(const std::string&, const LogRecord&) { count_ += 1; }

}  // namespace tarnell::engine
