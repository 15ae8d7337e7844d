// The updater's tests reach only their loopback servers: never through a
// proxy named by the environment, and trusting the loopback test certificate.
#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QSslConfiguration>

#include "tests/unit/update/update_test_support.h"

namespace tarnell::tests {
namespace {

class LoopbackNetwork final : public ::testing::Environment {
 public:
  void SetUp() override {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(LoadFixtureTls("trusted").certificate);
    QSslConfiguration::setDefaultConfiguration(trust);
  }
};

[[maybe_unused]] const ::testing::Environment* const kLoopbackNetwork =
    ::testing::AddGlobalTestEnvironment(new LoopbackNetwork);

}  // namespace
}  // namespace tarnell::tests
