// The bus libraries' setup windows in a Qt host that never installed the toolbox's user interface: their message
// boxes are windows of their own, answered here as an operator answers them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsSetup.h"
#include "kelbus/driver/frmSetup.h"
#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/frmSetup.h"
#include "kelbus/msghandler/frmSetupView.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"

namespace {

using Toolbox37::Variant;

// Answers each message box that comes up with the next button given, and keeps its text.
class Operator {
 public:
  explicit Operator(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || answers_.empty()) return;
      texts.push_back(box->text().toStdString());
      titles.push_back(box->windowTitle().toStdString());
      QAbstractButton* button = box->button(answers_.front());
      answers_.pop_front();
      if (button) button->click();
    });
    timer_.start(10);
  }
  std::vector<std::string> texts;
  std::vector<std::string> titles;

 private:
  QTimer timer_;
  std::deque<QMessageBox::StandardButton> answers_;
};

// No sound device is needed: the beeps are recorded.
struct Quiet {
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scoped{sink};
};

TEST(SetupWindowInAnyHost, DriverWindowShowsTheKeyChecksBox) {
  Quiet quiet;
  Kelbus55::Main kelbus;
  kelbus.Setup()->Visible(true);
  Kelbus55::frmSetup* w = kelbus.Setup()->Form_();
  ASSERT_TRUE(w);
  auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtSetting(3)"));
  ASSERT_TRUE(box);
  const QString before = box->text();
  Operator op({QMessageBox::Ok});
  QTest::keyClick(box, Qt::Key_X);
  ASSERT_EQ(op.texts.size(), 1u);
  EXPECT_EQ(op.texts[0], "Input is inconsistent with the 'unsigned integer' number-format!");
  EXPECT_EQ(box->text(), before);
  EXPECT_FALSE(quiet.sink->Tones().empty());  // the beep came first
  kelbus.Setup()->Visible(false);
}

// A button whose work raises (the timer calibration on a port that was never opened), in a host that set no error
// reporter of its own: the error is shown in a box and written to stderr, and the window stays usable.
TEST(SetupWindowInAnyHost, DriverWindowShowsAButtonsErrorAndStaysUsable) {
  Quiet quiet;
  Kelbus55::Main kelbus;
  kelbus.Setup()->Visible(true);
  Kelbus55::frmSetup* w = kelbus.Setup()->Form_();
  ASSERT_TRUE(w);
  auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("tabKelbusMain"));
  auto* test = w->findChild<QPushButton*>(QStringLiteral("cmdTestTimer"));
  auto* init = w->findChild<QPushButton*>(QStringLiteral("cmdInitializeTimer"));
  auto* accuracy = w->findChild<QLabel*>(QStringLiteral("lblAccuracy"));
  ASSERT_TRUE(tabs && test && init && accuracy);
  tabs->setCurrentIndex(1);  // Misc.
  ASSERT_TRUE(test->isEnabled() && test->isVisible());
  const std::string error = "Procedure:     CommControl\nDescription:    Error 8012: The device is not open";
  const std::string title = QCoreApplication::applicationName().toStdString();

  testing::internal::CaptureStderr();
  {
    Operator op({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_EQ(op.texts.size(), 2u);
    EXPECT_EQ(op.texts[0], "This test takes approx. 20 seconds.\n\nContinue?");
    EXPECT_EQ(op.texts[1], error);
    EXPECT_EQ(op.titles[1], title);
  }
  EXPECT_TRUE(accuracy->isEnabled());
  EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the busy pointer is given back";
  {
    Operator op({QMessageBox::Ok});
    QTest::mouseClick(init, Qt::LeftButton);
    ASSERT_EQ(op.texts.size(), 1u);
    EXPECT_EQ(op.texts[0], error);
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  const std::string line = "Error in an event handler: CommControl: The device is not open (8012)\n";
  size_t lines = 0;
  for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << printed;
  kelbus.Setup()->Visible(false);
}

TEST(SetupWindowInAnyHost, HandlerWindowAsksBeforeItEndsTheLogging) {
  Quiet quiet;
  Telh55::Main telh;
  telh.Setup()->Visible(true);
  Telh55::frmSetupView* w = telh.Setup()->SetupForm_()->View_();
  ASSERT_TRUE(w);
  QPointer<Telh55::frmSetupView> alive(w);
  w->findChild<QCheckBox*>(QStringLiteral("chkLoggingEnabled"))->setChecked(true);
  auto* exit = w->findChild<QPushButton*>(QStringLiteral("cmdExit"));
  ASSERT_TRUE(exit);
  {
    Operator op({QMessageBox::No});
    exit->click();
    ASSERT_EQ(op.texts.size(), 1u);
    EXPECT_EQ(op.texts[0], "The 'Logging Enabled' in Debug-tab is turned on.\n\nAre you sure you want to end debug logging?");
  }
  ASSERT_TRUE(alive);
  EXPECT_TRUE(w->isVisible());
  {
    Operator op({QMessageBox::Yes});
    exit->click();
    EXPECT_EQ(op.texts.size(), 1u);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(telh.Setup()->Visible());
}

}  // namespace
