// main() of the test programs that drive Qt: the application object the code
// under test needs (a QApplication where TARNELL_WIDGETS is defined, else a
// QCoreApplication), widgets on the offscreen platform unless the environment
// names another. A program's own setup is a gtest environment of its own.
#include <gtest/gtest.h>

#ifdef TARNELL_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
#ifdef TARNELL_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
