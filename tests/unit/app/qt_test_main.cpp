// gtest main with the application object the code under test needs: a
// QApplication for panel-mode tests (TARNELL_WIDGETS), else a QCoreApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
#ifdef TARNELL_WIDGETS
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
