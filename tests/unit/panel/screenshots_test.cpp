// Renders the panel idle, running and after the turn to the gold routine into
// PNG files of the build folder, for a person to look at; each picture must
// show the change of its moment where the control that changed sits.
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "common/log.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using PanelScreenshots = PanelTest;

QImage Save(QWidget* panel, const char* name) {
  QDir().mkpath(PANEL_SCREENSHOT_DIR);
  const QString file = QString(PANEL_SCREENSHOT_DIR) + "/" + name;
  const QImage picture = panel->grab().toImage();
  EXPECT_TRUE(picture.save(file)) << file.toStdString();
  EXPECT_EQ(picture.size(), panel->size() * panel->devicePixelRatio()) << name;
  return picture;
}

// The part of a picture of the panel that one of its controls covers.
QImage Part(const QImage& picture, QWidget* panel, QWidget* control) {
  const qreal ratio = panel->devicePixelRatio();
  const QRect area(control->mapTo(panel, QPoint(0, 0)) * ratio, control->size() * ratio);
  return picture.copy(area);
}

TEST_F(PanelScreenshots, IdleRunningAndGoldRoutine) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "C:/Emu/HD-Player.exe"},
                              {"_SPELLSKILLCONFIG", {"KANTIOS", "SAoLABADIOS", "SAoLAERLIK", "SAoLAFOROS"}},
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

}  // namespace
