// Where the controls sit and how much room they get, measured on the laid-out
// window.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "tests/unit/panel/panel_fixture.h"

using namespace tarnell::panel;
using namespace tarnell::tests;

namespace {

using PanelLayout = PanelTest;

// The control's rectangle in the coordinates of `ancestor`.
QRect PlaceIn(QWidget* control, QWidget* ancestor) {
  // mapTo needs `ancestor` to be a parent, direct or not, of the control. Using one common
  // ancestor makes rectangles of controls from different containers comparable.
  return {control->mapTo(ancestor, QPoint(0, 0)), control->size()};
}

TEST_F(PanelLayout, TheStartButtonKeepsItsPlaceWhenItsTextChangesAndHasItsInnerPadding) {
  MakePanel();
  // Positions and sizes are meaningful only once the window is shown and laid out, so the test
  // stops here if that does not happen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  auto* button = Find<QPushButton>("start_stop_btn");
  const QRect idle = PlaceIn(button, panel_.get());

  QTest::mouseClick(button, Qt::LeftButton);
  Settle();
  ASSERT_EQ(button->text(), QString::fromUtf8("停止"));
  EXPECT_EQ(PlaceIn(button, panel_.get()), idle);

  // Five pixels above and below the text beyond a plain button's, none at the sides.
  for (const char* text : {"脚本, 启动!", "停止"}) {
    // An unshown button with the same font serves as the measure, so the expectations do not
    // depend on the platform's font or style.
    QPushButton plain(QString::fromUtf8(text));
    plain.setFont(button->font());
    EXPECT_EQ(button->minimumSizeHint().height(), plain.sizeHint().height() + 10) << text;
  }
  QPushButton widest(QString::fromUtf8("脚本, 启动!"));
  widest.setFont(button->font());
  // The button shows the short "停止" at this point, yet its minimum width is that of the longer
  // text. Reserving that width is what keeps the button in place when the text changes.
  EXPECT_EQ(button->minimumSizeHint().width(), widest.sizeHint().width());
}

TEST_F(PanelLayout, TheAutomaticDownloadButtonHasFivePixelsMoreOnEachSide) {
  MakePanel();
  panel_->show_update_notice("1.8.0");
  // The notice has just been made visible, so the layout needs a turn before the row is measured.
  Settle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  const QRect found = PlaceIn(Find<QWidget>("find_update"), panel_.get());
  const QRect version = PlaceIn(Find<QWidget>("update_text"), panel_.get());
  const QRect automatic = PlaceIn(panel_->button_auto_download(), panel_.get());
  const QRect manual = PlaceIn(Find<QWidget>("button_manual_download"), panel_.get());

  // QRect::right() is left + width - 1, so each of these differences is one more than the real
  // gap. With a gap of 6 this gives 7, and the two others must give 12; the extra one cancels out.
  const int usual_gap = version.left() - found.right();
  EXPECT_EQ(automatic.left() - version.right(), usual_gap + 5);
  EXPECT_EQ(manual.left() - automatic.right(), usual_gap + 5);
}

TEST_F(PanelLayout, EverySkillGroupBoxHasTwoPixelsOfSpaceOnEverySide) {
  MakePanel();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
  auto* frame = Find<QWidget>("skills_button_frame");
  const QRect top_left = PlaceIn(Find<QCheckBox>("btn_enable_all"), frame);
  const QRect top_right = PlaceIn(Find<QCheckBox>("btn_enable_horizontal_aoe"), frame);
  const QRect second_row = PlaceIn(Find<QCheckBox>("btn_enable_full_aoe"), frame);
  const QRect bottom_right = PlaceIn(Find<QCheckBox>("btn_enable_cc"), frame);

  EXPECT_EQ(top_left.topLeft(), QPoint(2, 2));
  // Neighbouring boxes contribute two pixels each. The - 1 turns right() into the true edge: a box
  // ending at pixel 101 and the next starting at 106 leave 106 - 101 - 1 = 4 free pixels.
  EXPECT_EQ(top_right.left() - top_left.right() - 1, 2 + 2);
  EXPECT_EQ(second_row.top() - top_left.bottom() - 1, 2 + 2);
  // The last box stands in for the frame's far edges: in a frame 200 wide, a right() of 197 leaves
  // 200 - 197 - 1 = 2.
  EXPECT_EQ(frame->width() - bottom_right.right() - 1, 2);
  EXPECT_EQ(frame->height() - bottom_right.bottom() - 1, 2);
}

}  // namespace
