#include "common/log.h"

#include <cstdio>

void LogWrite(LogLevel level, const char*, const char*, int, std::string message, bool) {
  if (level == LogLevel::Error) std::fprintf(stderr, "%s\n", message.c_str());
}
