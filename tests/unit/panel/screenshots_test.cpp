// Renders the panel idle, running, after the turn to the gold routine and with
// the update notice, and the download's progress window, into PNG files for a
// person to look at: in the test's folder, or in the folder that
// TARNELL_PANEL_SCREENSHOTS names. Each picture must show the change of its
// moment where the control that changed sits.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <utility>

#include "common/farm_config.h"
#include "common/log.h"
#include "common/utf8_path.h"
#include "panel/detect_dialog.h"
#include "tests/unit/panel/panel_fixture.h"
#include "update/progress_window.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;
using tarnell::update::Progressbar;

namespace {

class PanelScreenshots : public PanelTest {
 protected:
  QImage Save(QWidget* window, const char* name) const {
    const QByteArray chosen = qgetenv("TARNELL_PANEL_SCREENSHOTS");
    const QString folder = chosen.isEmpty() ? QString::fromStdString(PathUtf8(folder_)) : QString(chosen);
    QDir().mkpath(folder);
    const QString file = folder + "/" + name;
    const QImage picture = window->grab().toImage();
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio()) << name;
    return picture;
  }
};

// The control's rectangle in the coordinates of `window`.
QRect PlaceIn(QWidget* control, QWidget* window) {
  return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

// The room a label or button gives its text, and the text's width; zeros for
// other controls.
std::pair<int, int> TextRoom(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control))
    return {label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text())};
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    // The style wants its margin and frame on either side of the text.
    const QStyle* style = button->style();
    const int sides = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                           style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    return {button->width() - sides, button->fontMetrics().horizontalAdvance(button->text())};
  }
  return {0, 0};
}

// Shown whole: inside the window, its text with room enough.
void ExpectUnclipped(QWidget* control, QWidget* window) {
  const std::string name = control->objectName().toStdString() + " " + control->metaObject()->className();
  EXPECT_TRUE(window->rect().contains(PlaceIn(control, window))) << name;
  const auto [room, text] = TextRoom(control);
  EXPECT_GE(room, text) << name;
}

// Inside the window, each of its lines with room enough.
void ExpectLinesUnclipped(QLabel* label, QWidget* window) {
  EXPECT_TRUE(window->rect().contains(PlaceIn(label, window)));
  for (const QString& line : label->text().split('\n'))
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(line))
        << line.toStdString();
}

// The part of a picture of the panel that one of its controls covers.
QImage Part(const QImage& picture, QWidget* panel, QWidget* control) {
  const qreal ratio = panel->devicePixelRatio();
  const QRect area(control->mapTo(panel, QPoint(0, 0)) * ratio, control->size() * ratio);
  return picture.copy(area);
}

// Something is drawn there: not every pixel is the same.
bool HasDrawing(const QImage& part) {
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if (part.pixel(x, y) != part.pixel(0, 0)) return true;
  return false;
}

TEST_F(PanelScreenshots, IdleRunningAndGoldRoutine) {
  WriteConfig(CompleteConfig({{"_SPELLSKILLCONFIG", {"KANTIOS", "SAoLABADIOS", "SAoLAERLIK", "SAoLAFOROS"}},
                              {"_KARMAADJUST", "+17"},
                              {"_RESTINTERVEL", 3}}));
  MakePanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  const QImage idle = Save(panel_.get(), "panel_idle.png");

  auto* button = Find<QPushButton>("start_stop_btn");
  QTest::mouseClick(button, Qt::LeftButton);
  LOG_INFO("启动任务\"水晶洞窟\"...");
  LOG_SUMMARY("第1次地下城完成\n总计时间: 95.2秒\n战斗: 4次\n宝箱: 2个");
  Settle();
  const QImage running = Save(panel_.get(), "panel_running.png");
  EXPECT_NE(Part(running, panel_.get(), button), Part(idle, panel_.get(), button));
  auto* summary = Find<QWidget>("summary_log_display");
  EXPECT_NE(Part(running, panel_.get(), summary), Part(idle, panel_.get(), summary));

  panel_->turn_to_7000G();
  Settle();
  const QImage gold = Save(panel_.get(), "panel_7000G.png");
  auto* closing = Find<QWidget>("closing_text");
  EXPECT_NE(Part(gold, panel_.get(), closing), Part(running, panel_.get(), closing));
}

// The status line idle and running with the link, lap and first figures a
// run reported, and the window enlarged: the views take the width.
TEST_F(PanelScreenshots, StatusLineIdleRunningAndEnlarged) {
  WriteConfig(CompleteConfig({{"_ADBPORT", "16384"}}));
  MakePanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  auto* status = Find<QLabel>("run_status_label");
  const QImage idle = Save(panel_.get(), "panel_status_idle.png");
  ExpectLinesUnclipped(status, panel_.get());
  EXPECT_TRUE(HasDrawing(Part(idle, panel_.get(), status)));

  QTest::mouseClick(Find<QPushButton>("start_stop_btn"), Qt::LeftButton);
  const std::optional<Message> start = queue_->TryTake();
  ASSERT_TRUE(start);
  const auto record = std::get<std::shared_ptr<FarmConfig>>(start->value);
  LOG_INFO("启动任务\"水晶洞窟\"...");
  record->run.progresscallback(LinkChange{"127.0.0.1:16384"});
  record->run.progresscallback(RunFigures{1, 2, 1, 61.5, 14.2});
  Settle();
  const QImage running = Save(panel_.get(), "panel_status_running.png");
  ExpectLinesUnclipped(status, panel_.get());
  EXPECT_NE(Part(running, panel_.get(), status), Part(idle, panel_.get(), status));
  auto* summary = Find<QWidget>("summary_log_display");
  EXPECT_NE(Part(running, panel_.get(), summary), Part(idle, panel_.get(), summary));

  panel_->resize(1000, 800);
  Settle();
  const QImage enlarged = Save(panel_.get(), "panel_resized_1000x800.png");
  EXPECT_EQ(enlarged.size(), QSize(1000, 800) * panel_->devicePixelRatio());
  ExpectLinesUnclipped(status, panel_.get());
}

// The notice row as the controller shows it (it grows the window by the
// row's 50 pixels), and the progress window part way through a download.
TEST_F(PanelScreenshots, UpdateNoticeAndProgressWindow) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "C:/Emu/HD-Player.exe"}}));
  MakePanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  auto* log_view = Find<QWidget>("log_display");
  const int log_width = log_view->width();

  ASSERT_TRUE(panel_->show_update_notice("1.7.14"));
  panel_->resize(panel_->width(), panel_->height() + 50);
  Settle();
  const QImage notice = Save(panel_.get(), "panel_update_notice.png");
  EXPECT_EQ(log_view->width(), log_width);
  for (const char* name : {"find_update", "update_text", "button_auto_download", "button_manual_download"}) {
    QWidget* control = Find<QWidget>(name);
    ExpectUnclipped(control, Find<QWidget>("main_frame"));
    EXPECT_TRUE(HasDrawing(Part(notice, panel_.get(), control))) << name;
  }

  Progressbar progress(panel_.get(), "下载中...", 52428800);
  progress.update_progress(1638400);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.window()));
  const QImage window = Save(progress.window(), "progress_window.png");
  EXPECT_EQ(progress.label_text(), "1.56 MB / 50.0 MB (3.12%)");
  for (QWidget* part : progress.window()->findChildren<QWidget*>()) {
    ExpectUnclipped(part, progress.window());
    EXPECT_TRUE(HasDrawing(Part(window, progress.window(), part))) << part->metaObject()->className();
  }
}

TEST_F(PanelScreenshots, DetectDialogWithTheDevicesThatAnswer) {
  MakePanel();
  const std::string emulator = "D:/MuMuPlayer-12.0/shell/MuMuPlayer.exe";
  DetectDialog dialog(panel_.get(), [emulator] {
    return std::vector<tarnell::device::DetectedDevice>{
        {{16384, "MuMu实例0", emulator}, {true, "127.0.0.1:16384", {{900, 1600}}, true, ""}},
        {{16416, "MuMu实例1", emulator}, {true, "127.0.0.1:16416", {{1600, 900}}, true, ""}},
        {{5555, "BlueStacks默认端口", ""}, {false, "127.0.0.1:5555", std::nullopt, false, "端口无应答"}}};
  });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* table = dialog.findChild<QWidget*>("detect_table");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return dialog.findChild<QPushButton*>("detect_use_button")->isEnabled(); }, 5000));
  // The status grew to two lines: let the layout follow before the picture.
  QApplication::processEvents();
  const QImage picture = Save(&dialog, "detect_dialog.png");
  for (QWidget* part : {table, dialog.findChild<QWidget*>("detect_status")}) {
    ExpectUnclipped(part, &dialog);
    EXPECT_TRUE(HasDrawing(Part(picture, &dialog, part)));
  }
}

}  // namespace
