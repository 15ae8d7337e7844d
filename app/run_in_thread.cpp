/*
 * Keeps exceptions inside the thread that raised them, since one leaving a std::thread's function
 * would terminate the whole process.
 */
#include "app/run_in_thread.h"

#include <exception>
#include <iostream>
#include <thread>

namespace tarnell::app {

void RunReportingFailures(const char* what, const std::function<void()>& function) {
  try {
    function();
  } catch (const std::exception& e) {
    std::cerr << what << "异常结束: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << what << "异常结束: 未知错误" << std::endl;
  }
}

void run_in_thread(std::function<void()> function) {
  // The thread owns the function, so the caller's copy may be gone before it runs.
  std::thread([function = std::move(function)] { RunReportingFailures("后台线程", function); }).detach();
}

}  // namespace tarnell::app
