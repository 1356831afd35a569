/*
 * Checks how a watcher reports the pointer entering and leaving controls. The fixture moves the
 * cursor over a window with two buttons, reports a hover through Activate and calls the timer
 * handler by hand, so no test waits for real time. The event handler turns each notification into
 * a short text in one list, which the tests compare in order: an entry comes from Activate, an
 * exit from a tick or from activating another control.
 */
#include <QCursor>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/clsUtil_MouseOver.h"
#include "toolbox/ui/frm_Timer.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;

namespace {

// A window with two buttons; the offscreen platform's cursor is moved by QCursor::setPos.
class MouseOverTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form.setGeometry(100, 100, 300, 200);
    a = new QPushButton("A", &form);
    a->setObjectName("A");
    a->setGeometry(10, 10, 80, 30);
    b = new QPushButton("B", &form);
    b->setObjectName("B");
    b->setGeometry(150, 10, 80, 30);
    form.show();
    QCoreApplication::processEvents();
    watcher.MouseOverChange.Connect([this](bool out, QWidget* c) {
      seen.push_back(std::string(out ? "out " : "in ") + (c ? c->objectName().toStdString() : "-"));
    });
  }
  void Over(QWidget* w) { QCursor::setPos(w->mapToGlobal(QPoint(5, 5))); }
  // The point (120, 150) lies inside the window but below both buttons, which end at y = 40.
  void Away() { QCursor::setPos(form.mapToGlobal(QPoint(120, 150))); }
  void Tick() { watcher.MyTimer().tmrMain_Timer(); }

  QWidget form;
  QPushButton* a = nullptr;
  QPushButton* b = nullptr;
  clsUtil_MouseOver watcher;
  std::vector<std::string> seen;
};

}  // namespace

TEST_F(MouseOverTest, EntryAtOnceExitOnTheFirstTickAfterLeaving) {
  Over(a);
  // Activating the control that is already watched must not report the entry again: 100 calls
  // leave a single "in A".
  for (int i = 0; i < 100; ++i) watcher.Activate(a);
  EXPECT_EQ(seen, (std::vector<std::string>{"in A"}));
  EXPECT_TRUE(watcher.MyTimer().Enabled());
  Tick();
  Tick();
  EXPECT_EQ(seen.size(), 1u);
  Away();
  Tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"in A", "out A"}));
  EXPECT_FALSE(watcher.MyTimer().Enabled());
  Tick();
  EXPECT_EQ(seen.size(), 2u);
  // Watching starts again with the next activation.
  Over(a);
  watcher.Activate(a);
  EXPECT_EQ(seen.back(), "in A");
}

TEST_F(MouseOverTest, MovingStraightToAnotherControlReportsTheOldExitFirst) {
  Over(a);
  watcher.Activate(a);
  Over(b);  // no tick in between
  watcher.Activate(b);
  EXPECT_EQ(seen, (std::vector<std::string>{"in A", "out A", "in B"}));
  Tick();
  EXPECT_EQ(seen.size(), 3u);
  Away();
  Tick();
  EXPECT_EQ(seen.back(), "out B");
}

TEST_F(MouseOverTest, CheckIntervalLimitsAndTimerInterval) {
  EXPECT_EQ(watcher.MyTimer().Interval(), 300);
  EXPECT_STREQ(frm_Timer::Caption(), "frm_Timer ( Internal use only )");
  // 32768 is one above the 16-bit maximum and -1 is negative; they raise different errors, and
  // both leave the interval at 300.
  EXPECT_TRUE(Raises([&] { watcher.CheckInterval(32768); }, errOverflow));
  EXPECT_TRUE(Raises([&] { watcher.CheckInterval(-1); }, errInvalidPropertyValue));
  EXPECT_EQ(watcher.MyTimer().Interval(), 300);
  EXPECT_TRUE(Raises([&] { watcher.Activate(nullptr); }, errObjectNotSet));
  ui::SetDialogTimerIntervalOverride(0);
  watcher.CheckInterval(32767);
  watcher.CheckInterval(1000);
  Over(a);
  // The timer starts with the interval set before the activation; of the two values set above, the
  // later one, 1000, counts.
  watcher.Activate(a);
  EXPECT_TRUE(watcher.MyTimer().tmrMain->isActive());
  EXPECT_EQ(watcher.MyTimer().tmrMain->interval(), 1000);
  // Interval 0: enabled, but the timer does not run.
  watcher.CheckInterval(0);
  EXPECT_TRUE(watcher.MyTimer().Enabled());
  EXPECT_FALSE(watcher.MyTimer().tmrMain->isActive());
}
