/*
 * Shows real progress windows and checks their widgets, found by object name, after driving them
 * through cls_frmUtil_ProgressBar. A caller starts with Show and then polls ButtonPressed; each
 * read lets waiting events run, so a click reaches the window only while the caller keeps asking.
 * The tests follow the owner window being disabled and enabled again, the limits on the value,
 * settings that hold for a single showing, and the layout without a frame. A responder can take
 * the place of the window and supply the answer itself.
 */
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/cls_frmUtil_ProgressBar.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;
using uitest::Shown;

namespace {

class ProgressBarTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The responder is static, so one left behind would answer the Show of the next test and no
    // window would appear there.
    cls_frmUtil_ProgressBar::SetResponder(nullptr);
    UiTest::TearDown();
  }
  // Looks for the window anew on each call and gives nullptr once it has closed, so fetch it again
  // after another Show.
  static QWidget* View() { return Shown("frmUtil_ProgressBar"); }
  static QLabel* Label(QWidget* v, const char* name) { return v->findChild<QLabel*>(name); }
  static QProgressBar* Bar(QWidget* v) { return v->findChild<QProgressBar*>("prbProgress"); }
  static QPushButton* Cancel(QWidget* v) { return v->findChild<QPushButton*>("cmdCancel"); }
};

}  // namespace

TEST_F(ProgressBarTest, OwnerDisabledUntilCancelOrQuit) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_ProgressBar pb;
  pb.Show(std::nullopt, "Copying", "Copying files ...");
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle(), "Copying");
  EXPECT_EQ(Label(v, "lblMessage")->text(), "Copying files ...");
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_EQ(pb.ButtonPressed(), 0);
  // The click only waits in the event queue here; the reads of ButtonPressed below deliver it. The
  // limit of 1000 reads keeps a lost click from hanging the test.
  QTimer::singleShot(0, Cancel(v), &QPushButton::click);
  int polls = 0;
  while (pb.ButtonPressed() == 0 && polls < 1000) ++polls;
  EXPECT_EQ(pb.ButtonPressed(), 1);
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(View(), nullptr);

  owner->activateWindow();
  QCoreApplication::processEvents();
  pb.Show();
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_EQ(pb.ButtonPressed(), 0);
  // Quit closes without an answer, so the result stays 0, where Cancel gave 1.
  pb.Quit();
  EXPECT_EQ(pb.ButtonPressed(), 0);
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(View(), nullptr);
}

TEST_F(ProgressBarTest, ValueIsLimitedToAFullBar) {
  cls_frmUtil_ProgressBar pb;
  pb.Show(ucBarSolid_, "", "", true);
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  // An empty caption becomes a single space.
  EXPECT_EQ(v->windowTitle(), " ");
  // 57 comes twice to check that repeating a value changes nothing; 150 is cut to 100, while 0 and
  // 100 are the ends of the range.
  struct Case {
    int32_t value;
    int bar;
    const char* percent;
  } cases[] = {{57, 57, "57 %"}, {57, 57, "57 %"}, {150, 100, "100 %"}, {0, 0, "0 %"}, {100, 100, "100 %"}};
  for (const auto& c : cases) {
    pb.Value(c.value);
    EXPECT_EQ(Bar(v)->value(), c.bar) << c.value;
    EXPECT_EQ(Label(v, "lblPercent")->text(), c.percent) << c.value;
    EXPECT_GE(Label(v, "lblPercent")->width(), Label(v, "lblPercent")->sizeHint().width()) << "clipped";
  }
  // A negative value is not limited like 150 but refused, and the bar keeps the 100 of the last
  // case.
  EXPECT_TRUE(Raises([&] { pb.Value(-1); }, errInvalidPropertyValue));
  EXPECT_EQ(Bar(v)->value(), 100);
  pb.Quit();
}

TEST_F(ProgressBarTest, SettingsApplyToTheNextShowAndReturnToDefaultsOnClose) {
  cls_frmUtil_ProgressBar pb;
  pb.ShowPercent(true);
  pb.Show();
  EXPECT_TRUE(Label(View(), "lblPercent")->isVisible());
  pb.Quit();
  pb.Show();  // the close put the default back
  EXPECT_FALSE(Label(View(), "lblPercent")->isVisible());
  pb.Quit();
  pb.ShowPercent(true);
  // The false given to Show outweighs the ShowPercent(true) set before it.
  pb.Show(std::nullopt, Variant::Missing(), Variant::Missing(), false);
  EXPECT_FALSE(Label(View(), "lblPercent")->isVisible());
  pb.Quit();
}

TEST_F(ProgressBarTest, FixedWindowShowsTheCaptionStripOnTop) {
  cls_frmUtil_ProgressBar pb;
  pb.Show();
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  // The framed window supplies the reference positions: without a frame, the 14-pixel strip pushes
  // the message down and makes the window taller by the same 14.
  const int designedMessageTop = Label(v, "lblMessage")->y();
  const int designedHeight = v->height();
  EXPECT_FALSE(v->windowFlags() & Qt::FramelessWindowHint);
  pb.Quit();
  pb.Caption("Measuring");
  pb.Movable(false);
  pb.Show();
  v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->windowFlags() & Qt::FramelessWindowHint);
  QLabel* strip = Label(v, "lblCaption");
  EXPECT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->text(), "Measuring ");
  EXPECT_EQ(strip->geometry(), QRect(0, 0, v->width(), 14));
  EXPECT_EQ(Label(v, "lblMessage")->y(), designedMessageTop + 14);
  EXPECT_EQ(v->height(), designedHeight + 14);
  EXPECT_GE(v->height(), Cancel(v)->geometry().bottom());
  // Without the window manager's frame the window has an edge of its own, seen against what lies behind it.
  const QImage image = v->grab().toImage();
  // Lightness runs from 0 to 255. The right and bottom edges must be more than 60 darker than the
  // background; the left edge need only differ, so it may also be lighter.
  const int background = v->palette().color(QPalette::Window).lightness();
  const int mid = image.height() / 2;
  EXPECT_LT(QColor(image.pixel(image.width() - 1, mid)).lightness(), background - 60);
  EXPECT_LT(QColor(image.pixel(image.width() / 2, image.height() - 1)).lightness(), background - 60);
  EXPECT_NE(QColor(image.pixel(0, mid)).lightness(), background);
  pb.Quit();
  pb.Show();  // movable again by default
  EXPECT_FALSE(View()->windowFlags() & Qt::FramelessWindowHint);
  pb.Quit();
}

TEST_F(ProgressBarTest, IllegalStyleRaisesBeforeTheOwnerIsDisabled) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_ProgressBar pb;
  // An error after the disabling would leave the owner locked with no window whose closing could
  // free it.
  EXPECT_TRUE(Raises([&] { pb.Show(2); }, LibError, "Show_", "Illegal progressbar showstyle!"));
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(View(), nullptr);
}

TEST_F(ProgressBarTest, KeepsInFrontOfTheProgramsOtherWindows) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_ProgressBar pb;
  pb.Show();
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  // Activation arrives through events, so it is waited for rather than read at once.
  EXPECT_TRUE(uitest::PumpUntil([&] { return v->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), Cancel(v));
  auto other = uitest::ActiveOwner("other");
  EXPECT_TRUE(uitest::PumpUntil([&] { return v->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), Cancel(v));
  // A close through the frame ends the caller's wait.
  v->close();
  // -1 tells a close through the frame from Cancel (1) and from a window still open or ended by
  // Quit (0).
  EXPECT_EQ(pb.ButtonPressed(), -1);
  EXPECT_TRUE(owner->isEnabled());
}

TEST_F(ProgressBarTest, ResponderTakesTheShowing) {
  std::vector<ProgressBarShowing> seen;
  cls_frmUtil_ProgressBar::SetResponder([&](const ProgressBarShowing& s) {
    seen.push_back(s);
    return int16_t(1);
  });
  cls_frmUtil_ProgressBar pb;
  pb.Movable(false);
  pb.BarStyle(ucBarSolid_);
  // With no style given to Show, the one set through BarStyle reaches the responder.
  pb.Show(std::nullopt, "Title", "Working", true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].BarStyle, ucBarSolid_);
  EXPECT_EQ(seen[0].Caption, "Title");
  EXPECT_EQ(seen[0].Text, "Working");
  EXPECT_TRUE(seen[0].ShowPercent);
  EXPECT_FALSE(seen[0].Movable);
  EXPECT_EQ(pb.ButtonPressed(), 1);
  EXPECT_EQ(View(), nullptr);
}
