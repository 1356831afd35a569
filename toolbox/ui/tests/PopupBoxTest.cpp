#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "UiTest.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/cls_frmUtil_PopupBox.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;
using uitest::Shown;

namespace {

constexpr int64_t kMs = 1000000;

// A form at (100, 100), 400 x 300 pixels, with the trigger button at (10, 10); the offscreen platform's cursor is
// moved by QCursor::setPos and the clock is virtual.
class PopupBoxTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    clock->SetNow(10000 * kMs);
    form.setGeometry(100, 100, 400, 300);
    trigger = new QPushButton("Settings", &form);
    trigger->setGeometry(10, 10, 100, 30);
    form.show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    cls_frmUtil_PopupBox::SetResponder(nullptr);
    UiTest::TearDown();
  }
  void Cursor(int x, int y) { QCursor::setPos(form.mapToGlobal(QPoint(x, y))); }
  // The form's outer corner plus its border: where a pointer at the client's (0, 0) puts the pop-up.
  QPoint Corner() const {
    const QRect outer = form.frameGeometry();
    return outer.topLeft() + QPoint(outer.width() - form.width(), outer.height() - form.height());
  }
  // The pop-up's window while it is loaded (visible or not), else nullptr.
  static QWidget* Loaded() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmUtil_PopupBox") return w;
    return nullptr;
  }
  static QString TextOf(QWidget* v) { return v->findChild<QLabel*>("lblText")->text(); }
  void Tick() {
    if (QWidget* v = Loaded()) QMetaObject::invokeMethod(v, "tmrMain_Timer");
  }
  void Wait(int ms) {
    clock->Advance(ms * kMs);
    Tick();
  }

  QWidget form;
  QPushButton* trigger = nullptr;
  cls_frmUtil_PopupBox popup;
};

}  // namespace

TEST_F(PopupBoxTest, OpensAtThePointerAfterTheDelayWithTheFirstText) {
  Cursor(20, 20);
  popup.Show(trigger, "A & B");
  popup.Show(trigger, "second");  // armed: neither the text nor the delay changes
  QWidget* v = Loaded();
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->isVisible());
  EXPECT_EQ(TextOf(v), "A & B");
  Wait(500);
  Cursor(30, 25);  // moving on the trigger does not restart the delay
  popup.Show(trigger, "third");
  Wait(100);
  EXPECT_FALSE(v->isVisible());
  Wait(100);
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(Shown("frmUtil_PopupBox"), v);
  // A pop-up of the program, not a window of its own: the window manager neither frames nor lists it.
  EXPECT_TRUE(v->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
  // Where the pointer was when it was armed, moved by the form's border (outer minus inner size).
  EXPECT_EQ(v->pos(), QPoint(20, 20) + Corner());
  // The window fits the text with 120 / 60 twips around it.
  QLabel* label = v->findChild<QLabel*>("lblText");
  EXPECT_EQ(label->pos(), QPoint(8, 4));
  EXPECT_EQ(v->size(), label->size() + QSize(16, 8));
  popup.Text("a longer text than before");
  EXPECT_EQ(TextOf(v), "a longer text than before");
  EXPECT_EQ(v->size(), label->size() + QSize(16, 8));
}

TEST_F(PopupBoxTest, LeavingBeforeTheDelayDisarmsWithoutShowing) {
  Cursor(20, 20);
  popup.Show(trigger, "tip");
  Wait(500);
  Cursor(300, 250);
  Wait(200);
  EXPECT_EQ(Loaded(), nullptr);
  // A new arming starts a new delay.
  Cursor(20, 20);
  popup.Show(trigger);
  Wait(500);
  ASSERT_NE(Loaded(), nullptr);
  EXPECT_FALSE(Loaded()->isVisible());
  Wait(200);
  ASSERT_NE(Loaded(), nullptr);
  EXPECT_TRUE(Loaded()->isVisible());
  EXPECT_EQ(TextOf(Loaded()), "tip");
}

TEST_F(PopupBoxTest, StaysWhileThePointerIsOnThePopupClosesOffBoth) {
  Cursor(100, 30);
  popup.Show(trigger, "on the edge");
  Wait(700);
  QWidget* v = Loaded();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isVisible());
  QCursor::setPos(v->mapToGlobal(QPoint(v->width() - 2, v->height() - 2)));  // beside the trigger, on the pop-up
  ASSERT_GT(QCursor::pos().x(), trigger->mapToGlobal(QPoint(trigger->width(), 0)).x());
  Wait(200);
  EXPECT_TRUE(v->isVisible());
  Cursor(300, 250);
  Wait(200);
  EXPECT_EQ(Loaded(), nullptr);
}

TEST_F(PopupBoxTest, NearTheFormsEdgesItMovesInside) {
  // The trigger fills the form, so that the pointer can rest anywhere on it.
  trigger->setGeometry(0, 0, 400, 300);
  struct Case {
    QPoint pointer;
    bool left, up;
  } cases[] = {{{395, 295}, true, true}, {{395, 20}, true, false}, {{20, 295}, false, true}, {{20, 20}, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer.x() * 1000 + c.pointer.y());
    Cursor(c.pointer.x(), c.pointer.y());
    popup.Show(trigger, "a text of some width");
    QWidget* v = Loaded();
    ASSERT_NE(v, nullptr);
    const QRect r = v->frameGeometry();
    const QRect outer = form.frameGeometry();
    // Pushed back: it ends 45 twips (3 pixels) inside the form's outer edge.
    if (c.left) EXPECT_EQ(r.right(), outer.right() - 3);
    else EXPECT_EQ(r.left(), Corner().x() + c.pointer.x());
    if (c.up) EXPECT_EQ(r.bottom(), outer.bottom() - 3);
    else EXPECT_EQ(r.top(), Corner().y() + c.pointer.y());
    Cursor(-50, -50);
    Wait(200);
    ASSERT_EQ(Loaded(), nullptr);
  }
}

TEST_F(PopupBoxTest, EscHidesItUntilThePointerHasLeft) {
  Cursor(20, 20);
  popup.Show(trigger, "tip");
  Wait(700);
  QWidget* v = Loaded();
  ASSERT_TRUE(v && v->isVisible());
  QTest::keyClick(v, Qt::Key_Escape);
  EXPECT_FALSE(v->isVisible());
  Wait(1000);
  Wait(1000);
  EXPECT_EQ(Loaded(), v);
  EXPECT_FALSE(v->isVisible());
  Cursor(300, 250);
  Wait(200);
  EXPECT_EQ(Loaded(), nullptr);
  Cursor(20, 20);
  popup.Show(trigger);
  Wait(700);
  ASSERT_NE(Loaded(), nullptr);
  EXPECT_TRUE(Loaded()->isVisible());
}

TEST_F(PopupBoxTest, MouseAndKeysOnThePopupAreReported) {
  std::vector<std::string> seen;
  popup.Click.Connect([&] { seen.push_back("Click"); });
  popup.DblClick.Connect([&] { seen.push_back("DblClick"); });
  popup.MouseDown.Connect([&](int16_t button, int16_t shift, float x, float y) {
    seen.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(shift) + " " +
                   std::to_string(int(x)) + " " + std::to_string(int(y)));
  });
  popup.KeyDown.Connect([&](int16_t key, int16_t shift) {
    seen.push_back("KeyDown " + std::to_string(key) + " " + std::to_string(shift));
  });
  popup.BackColor(Yellow_);
  popup.ForeColor(DarkRed_);
  Cursor(20, 20);
  popup.Show(trigger, "click me");
  Wait(700);
  QWidget* v = Loaded();
  ASSERT_TRUE(v && v->isVisible());
  EXPECT_EQ(v->palette().color(QPalette::Window), QColor(255, 255, 0));
  EXPECT_EQ(v->palette().color(QPalette::WindowText), QColor(192, 0, 0));
  QLabel* label = v->findChild<QLabel*>("lblText");
  QTest::mouseClick(label, Qt::RightButton, Qt::ControlModifier, QPoint(2, 3));
  QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  QTest::keyClick(v, Qt::Key_A, Qt::ShiftModifier);
  QTest::keyClick(v, Qt::Key_F2, Qt::AltModifier);
  // The modifier keys are keys too (Shift 16, Alt 18).
  EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown 2 2 30 45", "Click", "DblClick", "KeyDown 16 1", "KeyDown 65 1",
                                            "KeyDown 18 4", "KeyDown 113 4"}));
}

TEST_F(PopupBoxTest, ATriggerIsNeededAndKeptForLaterArmings) {
  EXPECT_TRUE(Raises([&] { popup.Show(nullptr, "x"); }, errObjectNotSet));
  EXPECT_EQ(Loaded(), nullptr);
  Cursor(20, 20);
  popup.Show(trigger, "tip");  // not left armed by the failure
  ASSERT_NE(Loaded(), nullptr);
  Cursor(300, 250);
  Wait(200);
  Cursor(20, 20);
  popup.Show();  // the trigger of the last Show
  Wait(700);
  ASSERT_NE(Loaded(), nullptr);
  EXPECT_TRUE(Loaded()->isVisible());

  std::vector<PopupBoxShowing> armed;
  cls_frmUtil_PopupBox::SetResponder([&](const PopupBoxShowing& s) { armed.push_back(s); });
  cls_frmUtil_PopupBox other;
  other.Show(trigger, "answered");
  ASSERT_EQ(armed.size(), 1u);
  EXPECT_EQ(armed[0].TriggerControl, trigger);
  EXPECT_EQ(armed[0].Text, "answered");
}
