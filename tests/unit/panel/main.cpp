// The panel's tests drive real widgets on the offscreen platform, against one
// quest catalogue written for them.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  PanelTestRoot root;
  return RUN_ALL_TESTS();
}
