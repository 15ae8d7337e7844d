/*
 * Drives the progress window as real Qt widgets and checks what it shows and how it ends. Byte
 * counts go in through update_progress and come back as label text and a bar value. The later
 * cases separate three endings: the user closing the window, the program calling close(), and the
 * owner being destroyed. Only the first counts as a cancellation, which the next update reports by
 * throwing.
 */
#include "update/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

using namespace tarnell::update;

namespace {

TEST(ProgressbarTest, IsAFixedSmallWindowOwnedByTheGivenOne) {
  QWidget owner;
  Progressbar bar(&owner, "下载中...", 52428800);
  QWidget* window = bar.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->parentWidget(), &owner);
  EXPECT_EQ(window->windowTitle().toStdString(), "下载中...");
  EXPECT_EQ(window->size(), QSize(300, 100));
  // Equal minimum and maximum sizes are what stop the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const auto* progress = window->findChild<QProgressBar*>();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->width(), 280);
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(bar.label_text(), "");
  EXPECT_TRUE(bar.is_open());
}

TEST(ProgressbarTest, LabelShowsBytesOfTotalAndTheRoundedPercentage) {
  Progressbar bar(nullptr, "下载中...", 52428800);
  // 1638400 / 1048576 is 1.5625, shown as 1.56 MB; 1638400 / 52428800 is exactly 3.125 %, shown as
  // 3.12, so the tie goes to the even digit.
  bar.update_progress(1638400);
  EXPECT_EQ(bar.label_text(), "1.56 MB / 50.0 MB (3.12%)");
  EXPECT_EQ(bar.bar_value(), 3);
  bar.update_progress(819200);
  EXPECT_EQ(bar.label_text(), "800.0 KB / 50.0 MB (1.56%)");
  bar.update_progress(52428800);
  EXPECT_EQ(bar.label_text(), "50.0 MB / 50.0 MB (100.0%)");
  EXPECT_EQ(bar.bar_value(), 100);
}

TEST(ProgressbarTest, WithoutAKnownSizeShowsTheBytesReceivedOnly) {
  // A total of 0 means the size is unknown, so the label has neither a total nor a percentage.
  Progressbar bar(nullptr, "下载中...", 0);
  bar.update_progress(1638400);
  EXPECT_EQ(bar.label_text(), "1.56 MB");
}

TEST(ProgressbarTest, DefaultsToItsOwnTitleAndAMaximumOfOne) {
  Progressbar bar(nullptr);
  EXPECT_EQ(bar.window()->windowTitle().toStdString(), "进度");
  bar.update_progress(1);
  EXPECT_EQ(bar.label_text(), "1 B / 1 B (100.0%)");
}

TEST(ProgressbarTest, UserCloseEndsTheEventLoopAndCancelsLaterUpdates) {
  QWidget owner;
  Progressbar bar(&owner, "下载中...", 100);
  // The timer fires only once exec() is running, so the close happens inside the loop it must end.
  QTimer::singleShot(0, bar.window(), [&bar] { bar.window()->close(); });
  // Returns only because closing the window ends the loop.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(bar.canceled());
  EXPECT_FALSE(bar.is_open());
  try {
    bar.update_progress(10);
    FAIL() << "no CancelException";
  } catch (const CancelException& e) {
    EXPECT_STREQ(e.what(), "用户取消操作");
  }
}

TEST(ProgressbarTest, ProgramCloseNeitherCancelsNorEndsTheLoop) {
  Progressbar bar(nullptr, "下载中...", 100);
  bool loop_still_running = false;
  QTimer::singleShot(0, [&] { bar.close(); });
  // Runs after the close. Exit code 7 shows that this timer ended the loop, since an end caused by
  // the close would return 0.
  QTimer::singleShot(20, [&] {
    loop_still_running = true;
    QApplication::exit(7);
  });
  EXPECT_EQ(QApplication::exec(), 7);
  EXPECT_TRUE(loop_still_running);
  EXPECT_FALSE(bar.canceled());
  EXPECT_FALSE(bar.is_open());
  EXPECT_EQ(bar.window(), nullptr);  // destroyed once closed
}

TEST(ProgressbarTest, IsClosedWhenItsOwnerIsDestroyed) {
  auto owner = std::make_unique<QWidget>();
  Progressbar bar(owner.get(), "下载中...", 100);
  // Deleting the parent widget deletes the window with it while bar lives on, so bar must notice
  // that and let later updates pass quietly.
  owner.reset();
  EXPECT_FALSE(bar.is_open());
  EXPECT_NO_THROW(bar.update_progress(5));
}

}  // namespace
