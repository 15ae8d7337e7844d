// The template tool's window: templates cut from the frame at its own
// pixels whatever the view's scale, the names' file states, the check of a
// template on the frame, the frame through the device or a file.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <future>

#include "common/png_codec.h"
#include "common/template_literal.h"
#include "panel/template_tool_list.h"
#include "panel/template_tool_parts.h"
#include "panel/template_tool_view.h"
#include "sim/template_art.h"
#include "tests/kit/template_tool_access.h"
#include "tests/support/process_events_until.h"
#include "tests/unit/panel/template_tool_fixture.h"
#include "vision/best_match.h"

using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::tests;
using tarnell::sim::FindTemplateArt;
using tarnell::sim::Sprite;
using tarnell::sim::TemplateFileImage;
using tarnell::vision::MatchDirect;

namespace {

namespace fs = std::filesystem;

bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

void WriteTemplate(const fs::path& file, const cv::Mat& picture) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(WritePng(file, picture)) << file;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Answers the next replace question with `answer`, counting the questions.
void AnswerNextQuestion(QMessageBox::StandardButton answer, int* asked) {
  QTimer::singleShot(0, [answer, asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return AnswerNextQuestion(answer, asked);
    ++*asked;
    box->button(answer)->click();
  });
}

struct DragCase {
  const char* what;
  QSize view;
  QPoint from, to;  // on the view
  cv::Rect frame_area;
  const char* name;
};

// The view shows the frame at min(width / 900, height / 1600), centred.
const DragCase kDragCases[] = {
    {"half size", {450, 800}, {50, 100}, {125, 145}, {100, 200, 150, 90}, "Inn"},
    {"dragged up and left", {450, 800}, {125, 145}, {50, 100}, {100, 200, 150, 90}, "Inn"},
    {"a third, bands above and below", {300, 700}, {20, 150}, {70, 180}, {60, 200, 150, 90}, "chestFlag"},
    {"full size", {900, 1600}, {7, 11}, {40, 30}, {7, 11, 33, 19}, "Inn"},
    {"0.625, bands left and right, into a sub-folder",
     {1200, 1000},
     {400, 125},
     {500, 200},
     {130, 200, 160, 120},
     "spellskill/defend"},
    {"clipped at the frame's corner", {450, 800}, {440, 790}, {449, 799}, {880, 1580, 18, 18}, "Inn"},
};

TEST_F(TemplateToolTest, ADragSavesExactlyTheFramesPixelsOfTheRectangleWhateverTheViewsScale) {
  const cv::Mat frame = NoiseFrame(7);
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(images_);
    MakeWindow();
    window_->show_frame(frame);
    View()->setFixedSize(c.view);
    QApplication::processEvents();
    ASSERT_EQ(View()->size(), c.view);
    Select(c.name);
    Drag(c.from, c.to);
    WaitForChecks();

    const cv::Mat saved = ReadPng(images_ / (std::string(c.name) + ".png"));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.size(), c.frame_area.size());
    EXPECT_TRUE(SamePixels(saved, frame(c.frame_area)));
  }
}

TEST_F(TemplateToolTest, ADragWithNoNameSelectedSavesNothingAndSaysWhy) {
  MakeWindow();
  window_->show_frame(NoiseFrame(2));
  View()->setFixedSize(450, 800);
  Drag({10, 10}, {60, 60});
  EXPECT_FALSE(fs::exists(images_));
  EXPECT_TRUE(StatusLine(*window_).contains("选中")) << StatusLine(*window_).toStdString();
}

// Names come from the catalogue, a file beside the program; none may lead the
// tool to write (or read) outside the images folder.
TEST_F(TemplateToolTest, ANameLeadingOutOfTheImagesFolderIsNeitherWrittenNorRead) {
  WriteTemplate(temp_ / "outside.png", NoiseFrame(5)(cv::Rect(0, 0, 20, 10)).clone());
  const std::string absolute = (temp_ / "absolute").string();
  MakeWindow({"../outside", "../escaped", absolute});
  EXPECT_EQ(Cell("../outside", TemplateList::kState), "缺失");
  window_->show_frame(NoiseFrame(5));
  window_->check_all();
  WaitForChecks();
  EXPECT_EQ(Cell("../outside", TemplateList::kScore), "—");

  Select("../escaped");
  window_->save_template({10, 10, 30, 30});
  EXPECT_FALSE(fs::exists(temp_ / "escaped.png"));
  EXPECT_EQ(StatusLine(*window_).toStdString(), "未保存: 模板名\"../escaped\"指向resources/images之外.");
  Select(absolute);
  window_->save_template({10, 10, 30, 30});
  EXPECT_FALSE(fs::exists(temp_ / "absolute.png"));
}

TEST_F(TemplateToolTest, EachNameShowsWhetherItsFileIsThereUnderItsOwnLetterCase) {
  const cv::Mat picture = NoiseFrame(3)(cv::Rect(0, 0, 20, 10)).clone();
  WriteTemplate(images_ / "Inn.png", picture);
  WriteTemplate(images_ / "Fordraig" / "leap.png", picture);
  WriteTemplate(images_ / "ChestFlag.png", picture);
  MakeWindow({"Inn", "fordraig/Leap", "chestFlag", "dungFlag"});

  const std::vector<std::pair<std::string, QString>> expected = {
      {"Inn", "存在"}, {"fordraig/Leap", "大小写不同"}, {"chestFlag", "大小写不同"}, {"dungFlag", "缺失"}};
  for (const auto& [name, state] : expected) EXPECT_EQ(Cell(name, TemplateList::kState), state) << name;
  EXPECT_EQ(Cell("Inn", TemplateList::kThreshold), "0.80");

  // The check reads the file the program reads, letter case aside.
  window_->show_frame(NoiseFrame(3));
  window_->check_all();
  WaitForChecks();
  EXPECT_EQ(Cell("fordraig/Leap", TemplateList::kScore), "1.0000");
  EXPECT_EQ(Cell("fordraig/Leap", TemplateList::kPosition), "[10, 5]");
  EXPECT_EQ(Cell("dungFlag", TemplateList::kScore), "—");

  // A saved template is there at once.
  window_->show_frame(NoiseFrame(4));
  Select("dungFlag");
  window_->save_template({10, 10, 30, 30});
  WaitForChecks();
  EXPECT_EQ(Cell("dungFlag", TemplateList::kState), "存在");
}

TEST_F(TemplateToolTest, TheListHoldsTheNamesOfTheProgramsTablesWithoutACopy) {
  // A name written in code, as the engine writes its names.
  const std::string added = "templateToolTestOnly"_tpl;
  TemplateToolParts parts = ProductionTemplateToolParts(std::nullopt);
  const std::vector<std::string> names = parts.names();
  EXPECT_NE(std::find(names.begin(), names.end(), added), names.end());

  parts.images_folder = images_;
  TemplateToolWindow window(std::move(parts));
  auto* list = window.findChild<TemplateList*>("template_list");
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->row_of(added), 0);
  EXPECT_EQ(list->names(), names);
}

TEST_F(TemplateToolTest, ASavedTemplateScoresOneAtItsPlaceOnItsOwnFrame) {
  const cv::Mat town = SimTownFrame();
  ASSERT_EQ(town.size(), cv::Size(900, 1600));
  MakeWindow();
  window_->show_frame(town);
  Select("Inn");
  // The inn's sign, where the game drew it; the tool tests what it saved at once.
  const cv::Rect area(MatchDirect(town, Sprite("Inn")).loc, Sprite("Inn").size());
  window_->save_template(area);
  WaitForChecks();
  EXPECT_EQ(Cell("Inn", TemplateList::kScore), "1.0000");
  EXPECT_EQ(Cell("Inn", TemplateList::kPosition),
            QString::fromStdString(ToString({area.x + area.width / 2, area.y + area.height / 2})));
  EXPECT_TRUE(StatusLine(*window_).contains("能识别")) << StatusLine(*window_).toStdString();

  // All: the missing ones have no score, and the saved one keeps its own.
  window_->check_all();
  WaitForChecks();
  EXPECT_EQ(Cell("Inn", TemplateList::kScore), "1.0000");
  EXPECT_EQ(Cell("chestFlag", TemplateList::kScore), "—");
  EXPECT_TRUE(StatusLine(*window_).contains("3个模板: 1个达到阈值, 2个缺失"))
      << StatusLine(*window_).toStdString();
}

TEST_F(TemplateToolTest, AFrameOtherThanTheTemplatesShowsItsBestScoreBelowTheThreshold) {
  MakeWindow();
  window_->show_frame(NoiseFrame(5));
  Select("Inn");
  window_->save_template({100, 100, 40, 40});
  WaitForChecks();
  window_->show_frame(NoiseFrame(6));
  EXPECT_EQ(Cell("Inn", TemplateList::kScore), "—");
  window_->check_selected();
  WaitForChecks();
  const double score = Cell("Inn", TemplateList::kScore).toDouble();
  EXPECT_GT(score, 0);
  EXPECT_LT(score, 0.8);
  EXPECT_TRUE(StatusLine(*window_).contains("识别不到")) << StatusLine(*window_).toStdString();
}

TEST_F(TemplateToolTest, AnExistingTemplateIsReplacedOnlyAfterTheUserAgrees) {
  const cv::Mat frame = NoiseFrame(8);
  WriteBytes(images_ / "Inn.png", "the old file");
  MakeWindow();
  window_->show_frame(frame);
  Select("Inn");
  View()->setFixedSize(450, 800);

  int asked = 0;
  AnswerNextQuestion(QMessageBox::No, &asked);
  Drag({50, 100}, {125, 145});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadBytes(images_ / "Inn.png"), "the old file");

  AnswerNextQuestion(QMessageBox::Yes, &asked);
  Drag({50, 100}, {125, 145});
  WaitForChecks();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(SamePixels(ReadPng(images_ / "Inn.png"), frame(cv::Rect(100, 200, 150, 90))));

  // A new file needs no question.
  Select("chestFlag");
  Drag({50, 100}, {125, 145});
  WaitForChecks();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(fs::exists(images_ / "chestFlag.png"));
}

TEST_F(TemplateToolTest, AFrameSavedAsAFileIsLoadedAgainPixelForPixel) {
  const cv::Mat frame = SimTownFrame();
  MakeWindow();
  window_->show_frame(frame);
  ASSERT_TRUE(window_->save_frame(temp_ / "frame.png"));
  EXPECT_TRUE(SamePixels(ReadPng(temp_ / "frame.png"), frame));

  window_->show_frame(NoiseFrame(9));
  ASSERT_TRUE(window_->load_frame(temp_ / "frame.png"));
  EXPECT_TRUE(SamePixels(View()->frame(), frame));

  // A picture of another size is no frame of the game.
  ASSERT_TRUE(WritePng(temp_ / "landscape.png", cv::Mat(900, 1600, CV_8UC3, cv::Scalar(1, 2, 3))));
  EXPECT_FALSE(window_->load_frame(temp_ / "landscape.png"));
  EXPECT_TRUE(StatusLine(*window_).contains("900x1600")) << StatusLine(*window_).toStdString();
  EXPECT_FALSE(window_->load_frame(temp_ / "absent.png"));
  EXPECT_TRUE(SamePixels(View()->frame(), frame));
}

TEST_F(TemplateToolTest, RefreshConnectsThroughTheConnectorAndShowsTheDevicesFrame) {
  const cv::Mat town = SimTownFrame();
  device_->Show(town);
  MakeWindow();
  QTest::mouseClick(window_->findChild<QPushButton*>("refresh_button"), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([this] { return !View()->frame().empty(); }));
  EXPECT_TRUE(SamePixels(View()->frame(), town));
  EXPECT_EQ(connections_, 1);

  // Automatic refresh keeps taking frames on the same connection.
  const cv::Mat other = NoiseFrame(10);
  device_->Show(other);
  const int before = device_->captures();
  window_->findChild<QCheckBox*>("auto_refresh_check")->setChecked(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return device_->captures() >= before + 3; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return SamePixels(View()->frame(), other); }));
  EXPECT_EQ(connections_, 1);

  // A drag holds the frame it began on: the template is cut from the frame shown.
  device_->Show(NoiseFrame(11));
  View()->setFixedSize(450, 800);
  Select("Inn");
  QTest::mousePress(View(), Qt::LeftButton, {}, {50, 100});
  EXPECT_FALSE(window_->findChild<QCheckBox*>("auto_refresh_check")->isChecked());
  const cv::Mat held = View()->frame().clone();
  const int captured = device_->captures();
  // A capture under way at the press lands and is not shown.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !TemplateToolAccess::capturing(*window_); }));
  QApplication::processEvents();
  EXPECT_LE(device_->captures(), captured + 1);
  EXPECT_TRUE(SamePixels(View()->frame(), held));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, {125, 145});
  WaitForChecks();
  EXPECT_TRUE(SamePixels(ReadPng(images_ / "Inn.png"), held(cv::Rect(100, 200, 150, 90))));
}

TEST_F(TemplateToolTest, ACaptureThatEndsAfterTheWindowClosedTouchesNothingAndStopsRetrying) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  // Held by the capture's record only: gone when its thread has ended.
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  TemplateToolParts parts;
  parts.names = [] { return std::vector<std::string>{"Inn"}; };
  parts.threshold = [](const std::string&) { return 0.8; };
  parts.images_folder = images_;
  parts.settings = [token = std::move(token)] {
    auto setting = std::make_shared<FarmConfig>();
    setting->run.finishingcallback = [token] {};
    return setting;
  };
  parts.connect = [this, released](FarmConfig&) -> std::shared_ptr<tarnell::device::DeviceHandle> {
    released.wait();
    return device_;
  };
  window_ = std::make_unique<TemplateToolWindow>(std::move(parts));
  window_->refresh();
  window_.reset();
  release->set_value();
  ASSERT_TRUE(ProcessEventsUntil([&] { return watch.expired(); }));
  QApplication::processEvents();
  // The reconnect succeeded after the close: no capture follows it.
  EXPECT_EQ(device_->captures(), 0);
}

// The tool with the simulated town checked against three of its templates
// and one of another screen, for a person to look at: in the test's folder,
// or in the folder TARNELL_PANEL_SCREENSHOTS names. The boxes of the
// templates the program would find are drawn where the game shows them.
TEST_F(TemplateToolTest, ScreenshotOfTheToolWithATownCaptureChecked) {
  const cv::Mat town = SimTownFrame();
  for (const char* name : {"Inn", "EdgeOfTown", "dungFlag"})
    WriteTemplate(images_ / (std::string(name) + ".png"), TemplateFileImage(*FindTemplateArt(name)));
  device_->Show(town);
  MakeWindow({"EdgeOfTown", "Inn", "chestFlag", "dungFlag", "guild"});
  window_->resize(1000, 860);
  window_->refresh();
  ASSERT_TRUE(ProcessEventsUntil([this] { return !View()->frame().empty(); }));
  Select("Inn");
  QApplication::processEvents();
  const QImage before = window_->grab().toImage();
  window_->check_all();
  WaitForChecks();
  QApplication::processEvents();
  const QImage after = window_->grab().toImage();

  const QByteArray chosen = qgetenv("TARNELL_PANEL_SCREENSHOTS");
  const fs::path folder = chosen.isEmpty() ? temp_.path() : fs::path(chosen.toStdString());
  fs::create_directories(folder);
  ASSERT_TRUE(after.save(QString::fromStdString((folder / "template_tool.png").string())));

  // Green on the left edge of each found template's box, which was not there before.
  const qreal ratio = window_->devicePixelRatio();
  for (const char* name : {"Inn", "EdgeOfTown"}) {
    const auto score = ScoreTemplate(town, images_ / (std::string(name) + ".png"));
    ASSERT_TRUE(score) << name;
    const QRectF box = View()->WidgetRectOf(score->area);
    const QPoint edge =
        View()->mapTo(window_.get(), QPoint(std::lround(box.left()), std::lround(box.center().y())));
    const auto green = [&](const QImage& picture) {
      for (int dx = -1; dx <= 1; ++dx) {
        const QColor pixel = picture.pixelColor((edge + QPoint(dx, 0)) * ratio);
        if (pixel.green() > 180 && pixel.red() < 80 && pixel.blue() < 80) return true;
      }
      return false;
    };
    EXPECT_FALSE(green(before)) << name;
    EXPECT_TRUE(green(after)) << name;
  }
  EXPECT_EQ(Cell("Inn", TemplateList::kScore), "1.0000");
  EXPECT_EQ(Cell("guild", TemplateList::kState), "缺失");
  EXPECT_LT(Cell("dungFlag", TemplateList::kScore).toDouble(), 0.8);
  EXPECT_TRUE(StatusLine(*window_).contains("5个模板: 2个达到阈值, 2个缺失"))
      << StatusLine(*window_).toStdString();
}

}  // namespace
