#include "app/stop_signals.h"

#include <QMetaObject>
#include <atomic>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#endif

namespace tarnell::app {

namespace {

// Lock-free, so the handlers may touch it.
std::atomic<bool> stop_requested{false};

#ifdef _WIN32
QObject* stop_context = nullptr;
std::function<void()> stop_action;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (stop_requested.exchange(true)) ExitProcess(static_cast<UINT>(kSecondStopSignalStatus));
  QMetaObject::invokeMethod(stop_context, stop_action, Qt::QueuedConnection);
  // After a close, log-off or shut-down the system ends the process as soon
  // as this returns: the wait gives the run its few seconds.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(10000);
  return TRUE;
}
#else
// The write end; the handler may only make async-signal-safe calls.
int signal_pipe_write = -1;

void OnSignal(int signal) {
  if (stop_requested.exchange(true)) _exit(kSecondStopSignalStatus);
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(signal_pipe_write, &byte, 1);
}
#endif

}  // namespace

// The handlers are installed explicitly, so an inherited "ignore" does not stay.
void InstallStopSignals(QObject* context, std::function<void()> on_stop) {
#ifdef _WIN32
  stop_context = context;
  stop_action = std::move(on_stop);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  int ends[2];
  // Without the pipe the defaults stay: a signal then ends the program at once.
  if (pipe(ends) != 0) return;
  for (const int end : ends) {
    fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(end, F_SETFL, O_NONBLOCK);
  }
  signal_pipe_write = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, on_stop = std::move(on_stop)] {
    char byte = 0;
    while (read(static_cast<int>(notifier->socket()), &byte, 1) > 0) {
    }
    notifier->setEnabled(false);
    on_stop();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

}  // namespace tarnell::app
