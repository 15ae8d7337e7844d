// The controller's reactions that need the panel, on real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/app_controller.h"
#include "common/load_json.h"
#include "common/std_stream_redirect.h"
#include "panel/gui.h"
#include "tests/unit/app/controller_fixture.h"
#include "tests/unit/common/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_files_in.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::app;
using namespace tarnell::tests;

using Json = nlohmann::ordered_json;

namespace {
struct SeenBox {
  QString title;
  QString text;
};

// Answers the next message box as soon as it shows, noting what it said.
std::shared_ptr<SeenBox> AnswerNextMessageBox() {
  auto seen = std::make_shared<SeenBox>();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [seen, timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    box->accept();
    timer->deleteLater();
  });
  timer->start(10);
  return seen;
}

QProgressBar* ProgressBarOf(QWidget* owner) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->parentWidget() == owner)
      if (auto* bar = widget->findChild<QProgressBar*>()) return bar;
  return nullptr;
}

class PanelController : public testing::Test {
 protected:
  void SetUp() override {
    WriteFileText(folder_ / "config.json", ConfigFileText(FullSettings()));
    controller_ =
        std::make_unique<AppController>(false, "ignored.json", FakeParts(probe_, {RunUntilStopped}));
    // The panel registered the log file; the test keeps its own streams.
    RestoreStandardStreams();
    ASSERT_NE(controller_->main_window(), nullptr);
  }
  void TearDown() override { controller_.reset(); }
  void Post(const std::string& command, MessageValue value = {}) {
    controller_->msg_queue()->Put(command, std::move(value));
    ASSERT_TRUE(ProcessEventsUntil([&] { return controller_->msg_queue()->Size() == 0; }));
  }

  TempFolder folder_;
  UserFilesIn user_files_{folder_.path()};
  std::shared_ptr<PartsProbe> probe_ = std::make_shared<PartsProbe>();
  std::unique_ptr<AppController> controller_;
};
}  // namespace

TEST_F(PanelController, PanelModeStartsNoRunOfItsOwn) {
  EXPECT_EQ(probe_->factory_calls, 0);
  EXPECT_FALSE(controller_->quest_setting());
  EXPECT_TRUE(ProcessEventsUntil([&] { return probe_->update_checks == 1; }));
}

TEST_F(PanelController, UpdateAvailableShowsTheNoticeGrowsTheWindowAndBindsTheDownload) {
  ConfigPanelApp* panel = controller_->main_window();
  const int height = panel->height();
  Post("update_available", Json{{"version", "1.8.0"}, {"md5", "x"}});
  Post("update_available", Json{{"version", "1.8.1"}});

  EXPECT_EQ(panel->height(), height + 100);
  EXPECT_TRUE(panel->button_auto_download()->isVisibleTo(panel));
  EXPECT_EQ(LoadJson(folder_ / "config.json")["LATEST_VERSION"], "1.8.1");

  // Bound once however often the notice came.
  panel->button_auto_download()->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return probe_->downloads == 1; }));
  // A second binding starts its download on a thread of its own: it is given
  // a while to show, and the test ends as soon as it does.
  EXPECT_FALSE(ProcessEventsUntil([&] { return probe_->downloads > 1; }, std::chrono::milliseconds(200)));
}

TEST_F(PanelController, TheProgressWindowFollowsTheDownload) {
  ConfigPanelApp* panel = controller_->main_window();
  Post("download_started", std::int64_t{1000});
  QProgressBar* bar = ProgressBarOf(panel);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->window()->windowTitle(), QString::fromUtf8("下载中..."));
  Post("progress", std::int64_t{250});
  EXPECT_EQ(bar->value() * 1000 / bar->maximum(), 250);

  Post("download_complete");
  ASSERT_TRUE(ProcessEventsUntil([&] { return ProgressBarOf(panel) == nullptr; }));
  Post("progress", std::int64_t{500});  // after the window closed: ignored

  Post("download_started", std::int64_t{0});
  EXPECT_NE(ProgressBarOf(panel), nullptr);
}

TEST_F(PanelController, AnErrorClosesTheProgressWindowAndSaysWhy) {
  ConfigPanelApp* panel = controller_->main_window();
  Post("download_started", std::int64_t{1000});
  const auto seen = AnswerNextMessageBox();
  Post("error", std::string("MD5校验失败"));
  EXPECT_EQ(seen->title, QString::fromUtf8("错误"));
  EXPECT_EQ(seen->text, QString::fromUtf8("MD5校验失败"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return ProgressBarOf(panel) == nullptr; }));
}

TEST_F(PanelController, RestartReadyRunsTheScriptAfterTheNoticeAndEndsTheWindow) {
  const auto seen = AnswerNextMessageBox();
  const std::string marker = (folder_ / "restarted").string();
  Post("restart_ready", std::string("touch '" + marker + "'"));
  EXPECT_EQ(seen->title, QString::fromUtf8("更新完成"));
  EXPECT_EQ(seen->text, QString::fromUtf8("新版本已准备就绪，应用程序即将重启！"));
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(controller_->main_window(), nullptr);
}
