#pragma once
// What the device benchmarks share: a step's time, checks that throw (so
// that the adb server environment is still taken down), and a main that
// reads the number of rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarnell::bench {

inline double Ms(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// `run` with the rounds given as the first argument, else `default_rounds`;
// a failure is printed and ends with status 1.
inline int RunRounds(int argc, char** argv, int default_rounds, const std::function<void(int)>& run) {
  try {
    run(argc > 1 ? std::max(1, std::atoi(argv[1])) : default_rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace tarnell::bench
