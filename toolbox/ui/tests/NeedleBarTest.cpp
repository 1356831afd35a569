/*
 * Tests the needle bar, a gauge window with a scale, a needle and a coloured strip for the
 * accepted range. The position formulas are checked first as plain functions in twips; the fixture
 * tests then go through the class, mostly by reading the window's child widgets by name and
 * comparing pixels at 15 twips each. The scale ends have to differ before Show, which divides by
 * their difference. Quit ends a showing, clears the pressed button and enables the owner again.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/cls_frmUtil_NeedleBar.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;
using uitest::Shown;

namespace {

class NeedleBarTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The responder is static, so it outlives the test body. ResponderTakesTheShowing captures a
    // local vector by reference; left in place, its lambda would write to a destroyed vector at
    // the next showing.
    cls_frmUtil_NeedleBar::SetResponder(nullptr);
    UiTest::TearDown();
  }
  static QWidget* View() { return Shown("frmUtil_NeedleBar"); }
  template <class T = QWidget>
  static T* Child(QWidget* v, const char* name) {
    // Gives nullptr when no child has both this name and type T. Callers dereference the result
    // unchecked, so a renamed widget crashes the test instead of failing it.
    return v->findChild<T*>(name);
  }
};

}  // namespace

// The needle's left edge is (value - min) / (max - min) x (container - needle - 60). For 150 on
// 100..200 with a 135-twip needle that is 0.5 x 4140 = 2070. Values off the scale are not clamped
// (-5 gives -210), and a falling scale works because both differences change sign: (1 - 2) / (0 -
// 2) = 0.5.
TEST(NeedleFormula, PositionsOnTheScale) {
  struct Case {
    float value, min, max, container, needle, left;
  } cases[] = {
      {50, 0, 100, 4335, 75, 2100},  {0, 0, 100, 4335, 75, 0},      {100, 0, 100, 4335, 75, 4200},
      {100, 100, 200, 4335, 75, 0},  {200, 100, 200, 4335, 75, 4200}, {150, 100, 200, 4335, 135, 2070},
      {-5, 0, 100, 4335, 75, -210},  {1, 2, 0, 4335, 75, 2100},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(detail::NeedleLeft(c.value, c.min, c.max, c.container, c.needle), c.left) << c.value;
  // Unlike the needle, the strip uses the full container width: 4335 / 100 = 43.35 twips a unit,
  // so 20 lies at 867 and the span of 60 is 2601 wide.
  const detail::StripPlace strip = detail::AcceptStrip(20, 80, 0, 100, 300, 4335);
  EXPECT_FLOAT_EQ(strip.Left, 300 + 867 - 30);
  EXPECT_FLOAT_EQ(strip.Width, 2601);
  // Equal scale ends raise the division error in both formulas, whatever the value or limits are.
  EXPECT_TRUE(Raises([] { detail::NeedleLeft(1, 5, 5, 4335, 75); }, errDivisionByZero));
  EXPECT_TRUE(Raises([] { detail::AcceptStrip(0, 0, 0, 0, 300, 4335); }, errDivisionByZero));
}

TEST_F(NeedleBarTest, CancelWorksOnlyAfterTheFirstPollAndOnlyQuitEnablesTheOwner) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_NeedleBar nb;
  nb.ScaleMin(0);
  nb.ScaleMax(100);
  nb.Show(std::nullopt, "Pressure", "Open the valve");
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle(), "Pressure");
  EXPECT_EQ(Child<QLabel>(v, "lblMessage")->text(), "Open the valve");
  EXPECT_FALSE(owner->isEnabled());
  auto* cancel = Child<QPushButton>(v, "cmdCancel");
  QTest::mouseClick(cancel, Qt::LeftButton);
  QTest::keyClick(v, Qt::Key_Escape);
  EXPECT_EQ(nb.ButtonPressed(), 0);  // the clicks did nothing; this poll enables Cancel
  EXPECT_TRUE(cancel->isEnabled());
  QTest::keyClick(v, Qt::Key_Escape);  // Esc presses Cancel
  // Cancel takes the window down but does not end the showing: the press stays readable over
  // repeated polls and the owner stays disabled until Quit.
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(nb.ButtonPressed(), 1);
  EXPECT_EQ(nb.ButtonPressed(), 1);
  EXPECT_FALSE(owner->isEnabled());
  nb.Quit();
  EXPECT_EQ(nb.ButtonPressed(), 0);
  EXPECT_TRUE(owner->isEnabled());
}

TEST_F(NeedleBarTest, NeedleValueAndAcceptanceStrip) {
  cls_frmUtil_NeedleBar nb;
  nb.ScaleMin(0);
  nb.ScaleMax(100);
  nb.Show();
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle(), " ");
  auto* strip = Child(v, "pnlAcceptRange");
  EXPECT_FALSE(strip->isVisible());  // both limits 0
  // One limit other than 0 is enough to show the strip, even though the range 20..0 is still
  // inverted at this point.
  nb.AcceptMin(20);
  EXPECT_TRUE(strip->isVisible());
  nb.AcceptMax(80);
  // Both limits belong to the accepted range: exactly 20 and 80 are green, while 19.99 and 80.5
  // are red.
  struct Case {
    float value;
    const char* text;
    QColor colour;
  } cases[] = {{20, "20", QColor(0, 255, 0)},       {80, "80", QColor(0, 255, 0)},
               {80.5f, "80.5", QColor(255, 0, 0)},  {19.99f, "19.99", QColor(255, 0, 0)},
               {50, "50", QColor(0, 255, 0)}};
  for (const auto& c : cases) {
    nb.Value(c.value);
    EXPECT_EQ(Child<QLabel>(v, "lblValue")->text(), c.text);
    EXPECT_EQ(strip->palette().color(QPalette::Window), c.colour) << c.value;
  }
  // 50 on 0..100 with the 75-twip needle in the 4335-twip scale: 2100 twips, 140 pixels at 15 twips per pixel.
  EXPECT_EQ(Child(v, "lblNeedle")->x(), 140);
  nb.NeedleWidth(135);
  // The value is set again after the width change, and the position checked below is the one for
  // the new width.
  nb.Value(100);
  EXPECT_EQ(Child(v, "lblNeedle")->x(), 276);  // (4335 - 135 - 60) = 4140 twips
  nb.Quit();
  // Unloading puts the acceptance range back to 0 / 0; the scale ends stay.
  nb.Show();
  // The window is looked up afresh because Quit unloaded the earlier one; v and strip must not be
  // used from here on.
  EXPECT_FALSE(Child(View(), "pnlAcceptRange")->isVisible());
  EXPECT_EQ(Child<QLabel>(View(), "lblScaleMax")->text(), "100");
  nb.Quit();
}

TEST_F(NeedleBarTest, ScaleEndTextsAndStripPlacedAtShow) {
  cls_frmUtil_NeedleBar nb;
  nb.ScaleMin(12.5f);
  nb.ScaleMax(-3);
  nb.AcceptMin(10);
  // The scale falls from 12.5 to -3, so a minimum of 10 above a maximum of 5 is the right way
  // round here: both differences are negative and the strip gets a positive width.
  nb.AcceptMax(5);
  nb.ShowValue(false);
  nb.Show(std::nullopt, Variant::Missing(), Variant::Missing(), true);
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Child<QLabel>(v, "lblScaleMin")->text(), "12.5");
  EXPECT_EQ(Child<QLabel>(v, "lblScaleMax")->text(), "-3");
  // The label is visible despite the earlier ShowValue(false), as Show was given true for its
  // fourth argument.
  EXPECT_TRUE(Child(v, "lblValue")->isVisible());
  // (10 - 12.5) x 4335 / -15.5 + 300 - 30 = 969.19 twips; width (5 - 10) x 4335 / -15.5 = 1398.4 twips.
  EXPECT_EQ(Child(v, "pnlAcceptRange")->geometry(), QRect(65, 56, 93, 5));
  nb.ShowScaleMinMax(false);
  EXPECT_FALSE(Child(v, "lblScaleMin")->isVisible());
  EXPECT_FALSE(Child(v, "lblScaleMax")->isVisible());
  nb.Quit();
}

TEST_F(NeedleBarTest, TheStripFollowsEveryChangeOfItsLimits) {
  cls_frmUtil_NeedleBar nb;
  nb.ScaleMin(0);
  nb.ScaleMax(100);
  nb.Show();  // acceptance limits 0 / 0: no strip yet
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  auto* strip = Child(v, "pnlAcceptRange");
  EXPECT_FALSE(strip->isVisible());
  // The design's 4335-twip scale at 300 twips: a limit of x lies at 300 + 43.35 x - 30 twips, 15 twips a pixel.
  auto expected = [](float min, float max, float scaleMin, float scaleMax) {
    const detail::StripPlace p = detail::AcceptStrip(min, max, scaleMin, scaleMax, 300, 4335);
    return ui::PixelRect(p.Left, 840, p.Width, 75);
  };
  nb.AcceptMin(40);
  nb.AcceptMax(60);
  EXPECT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->geometry(), expected(40, 60, 0, 100));
  // A literal check beside the computed one, so that an error shared by formula and helper still
  // shows: 2004 / 15 = 133.6 rounds to 134, and 867 / 15 = 57.8 to 58.
  EXPECT_EQ(strip->geometry(), QRect(134, 56, 58, 5));  // 2004 and 867 twips
  nb.Value(50);
  EXPECT_EQ(strip->palette().color(QPalette::Window), QColor(0, 255, 0));

  // Moved down while the window is up: the strip goes along (through a moment of inverted limits, which gives it
  // no width) and the shown value 50 now lies outside.
  nb.AcceptMax(30);
  EXPECT_EQ(strip->width(), 0);
  nb.AcceptMin(10);
  EXPECT_EQ(strip->geometry(), expected(10, 30, 0, 100));
  // No new Value call was made: changing a limit has to recolour the strip for the value already
  // shown.
  EXPECT_EQ(strip->palette().color(QPalette::Window), QColor(255, 0, 0));
  nb.Value(20);
  EXPECT_EQ(strip->palette().color(QPalette::Window), QColor(0, 255, 0));
  // A new scale moves it too.
  nb.ScaleMax(50);
  // Halving the scale doubles the twips per unit to 86.7, so the strip now starts at 300 + 867 -
  // 30 = 1137 and is 1734 wide.
  EXPECT_EQ(strip->geometry(), expected(10, 30, 0, 50));
  // Both limits 0 again: the strip goes.
  nb.AcceptMin(0);
  nb.AcceptMax(0);
  EXPECT_FALSE(strip->isVisible());
  nb.Quit();
}

TEST_F(NeedleBarTest, EmptyScaleFailsAfterTheOwnerIsDisabled) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_NeedleBar nb;
  // The scale ends were never set and are equal, so Show fails part way, with the owner already
  // disabled. Quit must therefore be called even after a failed Show.
  EXPECT_TRUE(Raises([&] { nb.Show(); }, errDivisionByZero));
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_TRUE(Raises([&] { nb.Value(1); }, errDivisionByZero));
  nb.Quit();
  EXPECT_TRUE(owner->isEnabled());
}

TEST_F(NeedleBarTest, ResponderTakesTheShowing) {
  std::vector<NeedleBarShowing> seen;
  // The responder's return value becomes the pressed button, so the first ButtonPressed below
  // gives 1 without a poll to enable Cancel.
  cls_frmUtil_NeedleBar::SetResponder([&](const NeedleBarShowing& s) {
    seen.push_back(s);
    return int16_t(1);
  });
  cls_frmUtil_NeedleBar nb;
  nb.ScaleMin(-10);
  nb.ScaleMax(10);
  nb.AcceptMin(-1);
  nb.AcceptMax(1);
  nb.Show(std::nullopt, "Zero", "Adjust");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Caption, "Zero");
  EXPECT_EQ(seen[0].Text, "Adjust");
  EXPECT_EQ(seen[0].ScaleMin, -10);
  EXPECT_EQ(seen[0].AcceptMax, 1);
  EXPECT_EQ(nb.ButtonPressed(), 1);
  nb.Quit();
  EXPECT_EQ(nb.ButtonPressed(), 0);
}
