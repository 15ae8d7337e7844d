// Writes to its standard streams in every way the program's parts do, before
// and after the file output is registered; the redirection test reads the log.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "common/log.h"
#include "common/log_files.h"

#ifdef _WIN32
#include <io.h>
#define write _write
#else
#include <unistd.h>
#endif

using namespace tarnell::common;

int main() {
  LOG_ERROR("early error");
  LOG_INFO("early info");
  RegisterFileHandler();
  std::printf("out-a\n\nout-b\nout-");
  std::fflush(stdout);
  std::printf("c\n");
  std::fflush(stdout);
  write(1, "raw fd\n", 7);
  std::thread([] { std::cerr << "thread report\nsecond line\n"; }).join();
  std::system("echo from child");
  LOG_INFO("info record");
  std::printf("unfinished");
  return 0;
}
