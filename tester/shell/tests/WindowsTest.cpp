// The splash on the virtual clock and the development-mode options window: its getters, its close question
// and the developer login in front of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <QExposeEvent>
#include <QRegion>
#include <filesystem>
#include <fstream>

#include "tester/shell/frmShareStartUp_Vrk_V110.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {
namespace {

using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

// Nanoseconds in a millisecond; the virtual clock counts in nanoseconds.
constexpr int64_t kMs = 1000000;

TEST(Splash, ShowsTheProgramsTitleVersionAndRevision) {
  frmShareStartUp_Vrk_V110 splash;
  EXPECT_EQ(splash.AppTitle_(), "RZ-5000 Tester");
  EXPECT_EQ(splash.AppVersion_(), "7.02");
  EXPECT_EQ(splash.findChild<QLabel*>("lblAppVersion")->text(), "V7.02");
  EXPECT_EQ(splash.findChild<QLabel*>("lblAppRevision")->text(), "   rev. 0135");
  EXPECT_EQ(splash.findChild<QLabel*>("lblAppTitle")->text(), "RZ-5000 Tester");
}

TEST(Splash, QuitWaitsOutTheMinimumTime) {
  struct Case {
    int64_t afterShowMs;
    int64_t expectedWaitMs;
  };
  // The minimum time is the 2.4 s given to Show_: after 500 ms Quit_ still waits 1900 ms, after
  // 3000 ms nothing is left to wait.
  for (const Case c : {Case{500, 1900}, Case{3000, 0}}) {
    // 86399 s is 23:59:59, so both cases cross midnight: the first while Quit_ waits, the second
    // during the Advance. A wait reckoned from the time of day alone would go wrong here.
    auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(86399 * 1000 * kMs, kMs);  // a second before midnight
    Toolbox37::ScopedClock scoped(clock);
    frmShareStartUp_Vrk_V110 splash;
    splash.Show_("Loading", 2.4f, false);
    EXPECT_TRUE(splash.isVisible());
    clock->Advance(c.afterShowMs * kMs);
    const int64_t before = clock->Peek();
    splash.Quit_();
    const int64_t waitedMs = (clock->Peek() - before) / kMs;
    EXPECT_NEAR(static_cast<double>(waitedMs), static_cast<double>(c.expectedWaitMs), 5.0) << c.afterShowMs;
    EXPECT_FALSE(splash.isVisible());
  }
}

// A window system that shows the window only a few event passes after show() (a window manager framing it first):
// the texts are painted once the window is on the screen, before Show_ hands back to the program's long start-up
// work (which lets nothing paint).
TEST(Splash, PaintsItsTextsOnceTheWindowIsOnTheScreen) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, kMs);
  Toolbox37::ScopedClock scoped(clock);
  frmShareStartUp_Vrk_V110 splash;
  // winId makes the native window before anything is shown. Without it windowHandle would be null,
  // and the filter could not be in place for the first expose event.
  splash.winId();
  QWindow* window = splash.windowHandle();
  ASSERT_NE(window, nullptr);
  // The window system's "shown" (expose) reaches the window only at the third pass of the event loop.
  struct LateWindowSystem : QObject {
    bool held = false;
    bool eventFilter(QObject*, QEvent* event) override {
      // Swallows only the first expose that comes from the window system. The one sent by hand
      // below is not spontaneous, so it passes this filter and reaches the window.
      if (event->type() != QEvent::Expose || !event->spontaneous() || held) return false;
      held = true;
      return true;
    }
  } windowSystem;
  window->installEventFilter(&windowSystem);
  int passes = 0;
  // Takes the place of the usual pump, so it has to process the events itself. It holds locals of
  // this test by reference and must be replaced again before they go out of scope.
  auto oldPump = Toolbox37::hooks::SetPumpHandler([&] {
    QCoreApplication::processEvents();
    if (++passes == 3 && windowSystem.held) {
      // The region covers the whole window, so that all of it counts as exposed and the title
      // label is due for painting.
      QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
      QCoreApplication::sendEvent(window, &expose);
    }
  });
  struct PaintCounter : QObject {
    QWidget* widget = nullptr;
    int onScreen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      // Qt sets WA_Mapped once the window is on the screen, so paints before that are not counted.
      // Returning false lets the label paint as usual.
      if (event->type() == QEvent::Paint && widget->window()->testAttribute(Qt::WA_Mapped)) ++onScreen;
      return false;
    }
  } paints;
  paints.widget = splash.findChild<QLabel*>("lblAppTitle");
  paints.widget->installEventFilter(&paints);

  splash.Show_("", 2.4f, false);
  // Read before Quit_, which could let events through and add a paint that came too late for the
  // start-up.
  const int paintedAtReturn = paints.onScreen;
  Toolbox37::hooks::SetPumpHandler(oldPump);
  // Shows that an expose was really held back; otherwise the late window would not have been
  // played through at all.
  EXPECT_TRUE(windowSystem.held);
  EXPECT_GT(paintedAtReturn, 0) << "the title was not painted on the screen before the start-up went on";
  splash.Quit_();
}

TEST(Splash, NeverShownReturnsAtOnceAndDoubleClickClosesAtOnce) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, kMs);
  Toolbox37::ScopedClock scoped(clock);
  frmShareStartUp_Vrk_V110 never;
  int64_t before = clock->Peek();
  // Without a Show_ there is no minimum time to wait out.
  never.Quit_();
  EXPECT_LT(clock->Peek() - before, 5 * kMs);
  EXPECT_FALSE(never.isVisible());

  frmShareStartUp_Vrk_V110 splash;
  auto* floatTimer = splash.findChild<QTimer*>("tmrFormFloat");
  ASSERT_NE(floatTimer, nullptr);
  EXPECT_FALSE(floatTimer->isActive());
  // The third argument starts the float timer; the other tests pass false.
  splash.Show_("", 2.4f, true);
  EXPECT_TRUE(floatTimer->isActive());
  EXPECT_EQ(floatTimer->interval(), 200);
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers the click before it returns, so the window can be checked at once, with no
  // event loop in between.
  QApplication::sendEvent(&splash, &click);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(floatTimer->isActive());
  before = clock->Peek();
  // The double click hides the splash but does not waive the minimum time. Hardly any virtual time
  // has passed since Show_, so Quit_ waits nearly the full 2400 ms.
  splash.Quit_();  // shows nothing, returns once the minimum time has passed
  EXPECT_FALSE(splash.isVisible());
  EXPECT_NEAR(static_cast<double>((clock->Peek() - before) / kMs), 2400.0, 10.0);
}

TEST(DevelopmentModeOptions, NotLoadedNothingIsForced) {
  // No Show_ is called, so the getters have to answer without any controls to read. The null
  // Window at the end shows that asking them did not create one.
  frm_DevelopmentModeOptions options;
  EXPECT_FALSE(options.OptionsActive());
  EXPECT_EQ(options.ForcedControllerID_(), "");
  EXPECT_FALSE(options.IsForcedHardwareRevision_());
  EXPECT_EQ(options.TestExecution_ControllerTest(), 0);
  EXPECT_EQ(options.Window(), nullptr);
}

TEST(DevelopmentModeOptions, GettersReadTheControls) {
  frm_DevelopmentModeOptions options;
  // Show_ comes back with the window still open, so the controls can be worked from here without a
  // queued callback.
  options.Show_();
  QWidget* w = options.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(options.OptionsActive());
  EXPECT_EQ(w->windowTitle(), " Development Mode Options");
  EXPECT_EQ(w->parentWidget(), nullptr);
  auto* id = w->findChild<QComboBox*>("cboForcedControllerID");
  ASSERT_EQ(id->count(), 21);
  EXPECT_EQ(id->itemText(3), "05280001*");

  // One asterisk at the end is dropped from the text, so "1234**" leaves "1234*". The Boolean fits
  // what is left: "05280001" is a number other than 0 and gives true, "00000000" is 0 and gives
  // false, and "1234*" is no number and gives false.
  struct Case {
    const char* text;
    const char* forced;
    bool bit3High;
  };
  // The Boolean of the text: a number is true when not 0; a text that is no Boolean gives False.
  for (const Case c : {Case{"05280001*", "05280001", true}, Case{"09010002", "09010002", true},
                       Case{"*", "", false}, Case{"", "", false}, Case{"1234**", "1234*", false},
                       Case{"true", "true", true}, Case{"0", "0", false}, Case{"00000000*", "00000000", false}}) {
    // The box can be edited, so the text need not be one of its entries; the getters read whatever
    // stands there now.
    id->setEditText(c.text);
    EXPECT_EQ(options.ForcedControllerID_(), c.forced) << c.text;
    EXPECT_EQ(options.HardwareRevisionBit3ForcedHigh_(), c.bit3High) << c.text;
  }

  // Bits 0 and 3 ticked by design, disabled until forcing is ticked, read either way.
  EXPECT_EQ(options.ForcedHardwareRevision_(), 9);
  auto* force = w->findChild<QCheckBox*>("chkForceHardwareRevision");
  auto* bit1 = w->findChild<QCheckBox*>("chkBit1");
  EXPECT_FALSE(bit1->isEnabled());
  force->click();
  EXPECT_TRUE(options.IsForcedHardwareRevision_());
  EXPECT_TRUE(bit1->isEnabled());
  bit1->click();
  w->findChild<QCheckBox*>("chkBit0")->click();
  // From 9 (bits 0 and 3, 1 + 8), ticking bit 1 adds 2 and unticking bit 0 takes away 1, which
  // gives 10.
  EXPECT_EQ(options.ForcedHardwareRevision_(), 10);
  // Ending the forcing only disables the bit boxes; their ticks stay, and the value is still 10.
  force->click();
  EXPECT_FALSE(bit1->isEnabled());
  EXPECT_EQ(options.ForcedHardwareRevision_(), 10);

  // Pairs each box with the getter that reads it. The getter returns the index of the chosen
  // entry, so "Force Failed" at index 2 gives 2.
  const std::array<std::pair<const char*, int32_t (frm_DevelopmentModeOptions::*)()>, 3> boxes{{
      {"cboTests_ControllerTest", &frm_DevelopmentModeOptions::TestExecution_ControllerTest},
      {"cboTests_CableTest", &frm_DevelopmentModeOptions::TestExecution_CableTest},
      {"cboTests_RelayboardTest", &frm_DevelopmentModeOptions::TestExecution_RelayboardTest},
  }};
  for (const auto& [name, getter] : boxes) {
    auto* box = w->findChild<QComboBox*>(name);
    EXPECT_EQ((options.*getter)(), 0) << name;
    EXPECT_EQ(box->itemText(2), "Force Failed");
    box->setCurrentIndex(2);
    EXPECT_EQ((options.*getter)(), 2) << name;
  }
  // Closing asks first, so the answer has to be scripted before close is called.
  ScriptedOperator op;
  op.Answer("Exit Development Mode", Toolbox37::hooks::mrYes);
  w->close();
}

TEST(DevelopmentModeOptions, ClosingAsksAndNoKeepsTheOptions) {
  frm_DevelopmentModeOptions options;
  options.Show_();
  ScriptedOperator op;
  // Two answers for the same question are used in the order given: No for the first close, Yes for
  // the second.
  op.Answer("Exit Development Mode", Toolbox37::hooks::mrNo);
  op.Answer("Exit Development Mode", Toolbox37::hooks::mrYes);
  // close returns false when the window refuses the close event, which is how a No shows here.
  EXPECT_FALSE(options.Window()->close());
  EXPECT_TRUE(options.OptionsActive());
  EXPECT_TRUE(options.Window()->isVisible());
  EXPECT_TRUE(options.Window()->close());
  EXPECT_FALSE(options.OptionsActive());
  EXPECT_EQ(op.Transcript()[0],
            "box Exit Development Mode: This will exit 'developer mode'.\n\nAre you sure? -> 7");
}

TEST(DevelopmentModeOptions, OfflineTroubleshootingHidesTheLineStatusWhileTheWizardRuns) {
  auto context = std::make_shared<testsupport::FakeAppContext>();
  ScopedAppContext scoped(context);
  frm_DevelopmentModeOptions options;
  bool hiddenDuringRun = false;
  // The runner looks at the line status while it runs, since the status is shown again by the time
  // the click handler returns. The text it returns is what the message box shows.
  options.SetTroubleshootingRunner([&] {
    hiddenDuringRun = !context->mainWindow.LineStatusShown;
    return std::string("Line checked.");
  });
  options.Show_();
  ScriptedOperator op;
  op.Answer("", Toolbox37::hooks::mrOK);
  op.Answer("Exit Development Mode", Toolbox37::hooks::mrYes);
  options.cmdPerformOfflineTroubleshooting_Click();
  EXPECT_TRUE(hiddenDuringRun);
  EXPECT_TRUE(context->mainWindow.LineStatusShown);
  EXPECT_EQ(op.Transcript()[0], "box : Line checked. -> 1");
  options.Window()->close();
}

TEST(DevelopmentModeOptions, DeveloperLoginGuardsTheWindow) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/access.ini";
  // The file holds the hash of the normalised password. "Dev42" is stored and "dev42" is accepted
  // below, so upper and lower case make no difference.
  std::ofstream(file) << "[Access]\nDeveloperPassword=" << HashAccessValue(NormalisePassword("Dev42")) << "\n";
  struct Case {
    std::vector<Toolbox37::LoginEntry> entries;
    bool opened;
  };
  // The first field of an entry tells whether the login was confirmed. In the last case the
  // password is right, but the cancel decides. A wrong password brings the login up again, so that
  // case needs a second entry.
  const Case cases[] = {
      {{{true, "Developer", "dev42"}}, true},
      {{{true, "Developer", "wrong"}, {false, "", ""}}, false},  // failed, then cancelled
      {{{false, "Developer", "Dev42"}}, false},                  // cancelled
  };
  for (const Case& c : cases) {
    ShellTestGuard guard("/DevelopmentModeEnabled");
    ShellMainApp().SetAccessVerifier(std::make_shared<AccessVerifier>(file));
    size_t next = 0;
    std::vector<Toolbox37::LoginShowing> showings;
    auto old = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing& s) {
      showings.push_back(s);
      // Once the listed answers are used up, an empty entry is returned, so a further showing does
      // not read past the end of the vector.
      return next < c.entries.size() ? c.entries[next++] : Toolbox37::LoginEntry{};
    });
    OpenDevelopmentModeOptions();
    // The responder holds next and showings by reference, so it is taken out before they go out of
    // scope.
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(old);
    frm_DevelopmentModeOptions& options = ShellMainApp().DevelopmentModeOptionsWindow();
    EXPECT_EQ(options.OptionsActive(), c.opened);
    // Window can be null when the login did not pass, so this is checked before isVisible is
    // called.
    EXPECT_EQ(options.Window() != nullptr && options.Window()->isVisible(), c.opened);
    ASSERT_FALSE(showings.empty());
    EXPECT_EQ(showings[0].Caption, "Developer Login");
    EXPECT_EQ(showings[0].DefaultUserName, "Developer");
    if (c.opened) {
      ScriptedOperator op;
      op.Answer("Exit Development Mode", Toolbox37::hooks::mrYes);
      options.Window()->close();
    }
  }
}

// Without a usable developer password no login is offered that could never pass: the operator is told why the
// function is not available, and nothing opens.
TEST(DevelopmentModeOptions, WithoutAUsableAccessFileTheLoginSaysWhyNothingOpens) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/access.ini";
  struct Case {
    const char* what;
    std::string lines;  // empty: no file
    std::filesystem::perms mode;
    const char* reason;
  };
  // In the second case the hash is a proper one for the password the responder would give, so the
  // refusal can only come from the file's mode.
  const Case cases[] = {
      {"no file", "", std::filesystem::perms(0444), "does not exist."},
      {"writable by others", "DeveloperPassword=" + HashAccessValue(NormalisePassword("evil")) + "\n",
       std::filesystem::perms(0666), "can be written by its group or by others."},
      {"no developer password", "ServicePassword=" + HashAccessValue(NormalisePassword("x")) + "\n",
       std::filesystem::perms(0444), "holds no DeveloperPassword."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the file, so neither the contents nor the mode of the case before
    // carries over.
    std::filesystem::remove(file);
    if (!c.lines.empty()) {
      std::ofstream(file) << "[Access]\n" << c.lines;
      // Set after writing, because a file of mode 0444 could not be opened for writing by a plain
      // user.
      std::filesystem::permissions(file, c.mode);
    }
    ShellTestGuard guard("/DevelopmentModeEnabled");
    ShellMainApp().SetAccessVerifier(std::make_shared<AccessVerifier>(file));
    int logins = 0;
    auto old = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing&) {
      // Counts the logins offered; the answer would be the right password in the second case, so a
      // login shown there could open the window.
      ++logins;
      return Toolbox37::LoginEntry{true, "Developer", "evil"};
    });
    ScriptedOperator op;
    op.Answer("Developer Login", Toolbox37::hooks::mrOK);
    OpenDevelopmentModeOptions();
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(old);
    EXPECT_EQ(logins, 0);
    ASSERT_EQ(op.Transcript().size(), 1u);
    const std::string box = op.Transcript()[0];
    // rfind from position 0 only tests how the text begins. The path that follows is not compared,
    // and the reason is looked for separately.
    EXPECT_EQ(box.rfind("box Developer Login: Development mode is not available!\n\nThe access file ", 0), 0u) << box;
    EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    EXPECT_FALSE(ShellMainApp().DevelopmentModeOptionsWindow().OptionsActive());
  }
}

}  // namespace
}  // namespace RZ5KTest
