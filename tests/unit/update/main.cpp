// The updater's tests run with a real Qt application (offscreen widgets) and a
// trust store that knows the loopback test certificate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkProxy>
#include <QSslConfiguration>

#include "tests/unit/update/update_test_support.h"

using namespace tarnell::common;
using namespace tarnell::tests;

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Loopback traffic must never be sent to a proxy named by the environment.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
  trust.addCaCertificate(LoadFixtureTls("trusted").certificate);
  QSslConfiguration::setDefaultConfiguration(trust);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
