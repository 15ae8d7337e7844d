#pragma once
// An application object for test programs that have none of their own but
// run a Qt event loop somewhere (the loopback HTTP server's thread).
#include <QCoreApplication>

namespace tarnell::tests {

inline void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tarnell-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

}  // namespace tarnell::tests
