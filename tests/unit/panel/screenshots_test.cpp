// Renders the panel idle, running and after the turn to the gold routine into
// PNG files of the build folder, for a person to look at.
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "common/log.h"
#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using PanelScreenshots = PanelTest;

void Save(QWidget* panel, const char* name) {
  QDir().mkpath(PANEL_SCREENSHOT_DIR);
  const QString file = QString(PANEL_SCREENSHOT_DIR) + "/" + name;
  ASSERT_TRUE(panel->grab().save(file)) << file.toStdString();
}

TEST_F(PanelScreenshots, IdleRunningAndGoldRoutine) {
  WriteConfig(CompleteConfig({{"_EMUPATH", "C:/Emu/HD-Player.exe"},
                              {"_SPELLSKILLCONFIG", {"KANTIOS", "SAoLABADIOS", "SAoLAERLIK", "SAoLAFOROS"}},
                              {"_KARMAADJUST", "+17"},
                              {"_RESTINTERVEL", 3}}));
  MakePanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  Save(panel_.get(), "panel_idle.png");

  QTest::mouseClick(Find<QPushButton>("start_stop_btn"), Qt::LeftButton);
  LOG_INFO("启动任务\"水晶洞窟\"...");
  LOG_SUMMARY("第1次地下城完成\n总计时间: 95.2秒\n战斗: 4次\n宝箱: 2个");
  Settle();
  Save(panel_.get(), "panel_running.png");

  panel_->turn_to_7000G();
  Settle();
  Save(panel_.get(), "panel_7000G.png");
}

}  // namespace
