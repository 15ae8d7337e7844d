#pragma once
// The requests of the system to end the program: SIGINT and SIGTERM, and on
// Windows Ctrl+C, Ctrl+Break and closing the console. The first one reaches
// the program as a call on the UI thread; a second one ends the process at
// once with kSecondStopSignalStatus.
#include <QObject>
#include <functional>

namespace tarnell::app {

inline constexpr int kSecondStopSignalStatus = 130;

// Installs the handlers whatever the disposition the process inherited (a
// parent may have set the signals to be ignored). `on_stop` runs once, on
// `context`'s thread, from its event loop. Call once, on the UI thread.
void InstallStopSignals(QObject* context, std::function<void()> on_stop);

}  // namespace tarnell::app
