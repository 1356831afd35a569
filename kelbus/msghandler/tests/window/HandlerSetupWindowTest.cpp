// The message handler's setup window on both libraries as a host sets them up, talking to the simulated controller
// in-process on a virtual clock: the setting file panel, the grid and its range check, applying and refusing,
// closing (the window is destroyed), and the counters and debug lines that follow real exchanges; the debug lines'
// texts from a table.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/tests/window/SetupWindowTestSupport.h"
#include "kelbus/msghandler/DebugLines.h"
#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/frmSetup.h"
#include "kelbus/msghandler/frmSetupView.h"
#include "kelbus/msghandler/tests/HandlerTestSupport.h"
#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/InProcessLink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/ui/cls_frmUtil_About.h"

namespace Telh55 {
namespace {

using Kelbus55::testsupport::Find;
using Kelbus55::testsupport::IsYellow;
using Kelbus55::testsupport::Rows;
using Kelbus55::testsupport::ScriptedBoxes;
using Kelbus55::testsupport::Text;
using Kelbus55::testsupport::Tick;
using Kelbus55::testsupport::Type;
using Toolbox37::Variant;
namespace hooks = Toolbox37::hooks;

// Used for the simulated controller and for the driver's slave address, which have to agree for
// telegrams to be answered. It shows up as "Adr:005" in the debug lines.
constexpr int32_t kSlave = 5;

TEST(HandlerSetupText, DebugLinesOfAnExchange) {
  using detail::ExchangeLineFacts;
  // The last flag adds the message contents; the three before it choose which kinds of exchange
  // are listed.
  const detail::ExchangeLineShow all{true, true, true, false};
  detail::ExchangeLineShow contents = all;
  contents.contents = true;
  detail::ExchangeLineShow noErrors = all;
  noErrors.error = false;
  using Lines = std::vector<std::string>;
  struct Case {
    ExchangeLineFacts facts;
    detail::ExchangeLineShow show;
    Lines lines;
  };
  // The first fact is the outcome: 0 is a good exchange, -1 no response and -2 an error, while 3
  // yields no lines at all. The number is padded to four digits but not cut, so 12345 stays whole.
  // An output length of 0 makes it "Token-only" without an Out line. An expected length of -10
  // means at least ten and prints as ">=010". If the token part did not run, the Inp line says
  // "Skipped" when a reply was expected, and is left out when none was.
  const Case cases[] = {
      {{0, 123, 5, 0, 12, 14, 14, true, ""}, all,
       {"#0123 Adr:005 Command+Token", " Out = Err:000 Len:012 - OK", " Inp = Err:000 Len:014 Exp:014 - OK"}},
      {{-2, 7, 5, 5, 12, 0, 14, false, "Reject"}, all,
       {"#0007 Adr:005 Command+Token", " Out = Err:005 Len:012 Reject", " Inp = Err:000 Len:000 Exp:014 - Skipped"}},
      {{0, 12345, 1, 0, 10, 16, -10, true, ""}, all,
       {"#12345 Adr:001 Command+Token", " Out = Err:000 Len:010 - OK", " Inp = Err:000 Len:016 Exp:>=010 - OK"}},
      {{-1, 2, 1, 9, 0, 0, 14, true, "No answer"}, all,
       {"#0002 Adr:001 Token-only", " Inp = Err:009 Len:000 Exp:014 No answer"}},
      {{0, 3, 1, 0, 10, 0, 0, false, ""}, contents,
       {"#0003 Adr:001 Command-only",
        " Out = Err:000 Len:010 - OK Mh: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF"}},
      {{-2, 3, 1, 15, 10, 0, 14, true, "CRC"}, noErrors, {}},
      {{3, 3, 1, 0, 10, 0, 14, true, ""}, all, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::ExchangeDebugLines(c.facts, c.show), c.lines);
}

// Both libraries as a host sets them up (RS-232, COM1, 19200 baud) on the simulated controller; the host confirms
// every handler setting change but the one it refuses, and answers the setting file text.
struct Station {
  // Starts at one second and moves on 100 ns at every reading, so waits in the libraries end
  // without real time passing.
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  // Declared ahead of the bus and both libraries: they are built with the virtual clock already in
  // place and destroyed before it is taken away again.
  Toolbox37::ScopedClock scoped{clock};
  ScriptedBoxes boxes;
  KelbusSim::BusSim bus;
  // Works on the bus declared above it, so the two must stay in this order.
  ControllerSim::MessageLayer controller{bus, kSlave};
  std::shared_ptr<KelbusSim::InProcessLink> link = std::make_shared<KelbusSim::InProcessLink>(bus);
  Kelbus55::Main kelbus;
  Main telh;
  // Taken from the library object, which therefore has to be declared first. The same holds for
  // the handler and telh.
  std::shared_ptr<Kelbus55::clsDriver> driver = kelbus.Driver();
  std::shared_ptr<clsHandler> handler = telh.Handler();
  std::string settingFile = "/etc/rz5k/telh.ini";
  // Setting ids start at 1, so 0 refuses nothing.
  int32_t refused = 0;
  // Ids in the order the host confirmed them; it stays empty when an apply is stopped before the
  // handler is reached.
  std::vector<int32_t> confirmed;

  // The events are connected before the Initialize calls, because the handler's load raises if its
  // first request stays unanswered. The simulated link is attached before the port is opened, so
  // no real COM port is touched.
  Station() {
    // Holds for the whole process and not just for this driver, which is why the destructor sets
    // it back to 0.
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
    kelbus.QuerySetting.Connect([this](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
      v = driver->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
    });
    telh.SettingRequested.Connect(
        [this](cmhd_MsgSettingsID id, const std::string&, Variant& v) { v = handler->Info(cmhc_DefaultSettings_, id); });
    telh.SettingChanged.Connect([this](cmhd_MsgSettingsID id, const std::string&, const Variant&, bool& ok) {
      ok = id != refused;
      if (ok) confirmed.push_back(id);
    });
    // Main answers this question too, with the empty text passed to Initialize below. Both write
    // to the same string, and the window is expected to show the one given here.
    telh.Setup()->SetupForm_()->QuerySettingFile.Connect([this](std::string& text) { text = settingFile; });
    driver->Initialize();
    driver->LineMode(Kelbus55::cdri_RS232_);
    driver->BaudRate(19200);
    driver->ComPort(1);
    driver->SlaveAddress(kSlave);
    driver->ComControl_(link);
    driver->Open_(true);
    handler->Initialize(driver, "");
    // Every telegram is answered with four data bytes.
    controller.OnTelegram(0x0512, [](const ControllerSim::Request&) { return std::optional<testsupport::Bytes>({1, 2, 3, 4}); });
  }
  // Takes the window down while both libraries are still alive. Logging is switched off first, so
  // that no question about ending it is left open, and the port is closed before its link is
  // removed.
  ~Station() {
    if (frmSetupView* v = View()) {
      boxes.answers.clear();
      Tick(v, "chkLoggingEnabled", false);
      delete v;
    }
    driver->Open_(false);
    driver->ComControl_(nullptr);
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  }

  // Null until the window has been shown and again after it was closed, so Click and Tab need a
  // Show before them.
  frmSetupView* View() const { return telh.Setup()->SetupForm_()->View_(); }
  frmSetupView* Show() {
    telh.Setup()->Visible(true);
    return View();
  }
  void Click(const char* name) { Find<QPushButton>(View(), name)->click(); }
  void Tab(int index) { Find<QTabWidget>(View(), "tabMain")->setCurrentIndex(index); }
  // Sends the one telegram number the controller has an answer for. The reply is 14 bytes long, a
  // header of 10 and four data bytes, so an exp of 14 matches exactly and -10 matches as a
  // minimum.
  cmhb_TransmErrors Telegram(const testsupport::Bytes& data, int32_t exp) {
    testsupport::WriteTelegram(*handler, 0x0512, data, exp);
    return handler->MsgExecute();
  }
};

TEST(HandlerSetupWindow, ShowingAsksForTheSettingFileEveryTime) {
  Station st;
  frmSetupView* w = st.Show();
  ASSERT_TRUE(w);
  EXPECT_TRUE(st.telh.Setup()->Visible());
  EXPECT_EQ(w->windowTitle(), "MSK Handler Setup");
  auto* panel = Find<QLabel>(w, "pnlSettingFile");
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->toolTip(), "/etc/rz5k/telh.ini");
  // The edit box and the label beside it both start with the handler's value; they part once the
  // operator types.
  for (int32_t id = 1; id <= 8; ++id) {
    const std::string value = std::to_string(st.handler->Setting(static_cast<cmhd_MsgSettingsID>(id)));
    EXPECT_EQ(Text(w, ("txtSetting(" + std::to_string(id) + ")").c_str()), value) << id;
    EXPECT_EQ(Text(w, ("lblSetting(" + std::to_string(id) + ")").c_str()), value) << id;
  }
  EXPECT_EQ(Text(w, "lblMsgProtocol"), st.handler->Info(cmhc_MessageProtocolDescription_).ToString());
  EXPECT_FALSE(Text(w, "lblMsgProtocol").empty());

  // A second showing only refreshes the panel: an edit stays, an empty text hides the panel.
  Type(w, "txtSetting(2)", "7");
  st.settingFile = "";
  // The window is already up, so this must not build another one or reload the boxes.
  st.telh.Setup()->Visible(true);
  EXPECT_EQ(st.View(), w);
  EXPECT_EQ(Text(w, "txtSetting(2)"), "7");
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(st.boxes.boxes.empty());
}

TEST(HandlerSetupWindow, EveryKeyOfTheGridGoesThroughTheKeyCheck) {
  Station st;
  frmSetupView* w = st.Show();
  auto* box = Find<QLineEdit>(w, "txtSetting(8)");
  box->setFocus();
  // Samples the field's colour while each message box is up, since the red is a passing state that
  // could not be checked afterwards.
  Kelbus55::testsupport::FieldColourDuringBoxes colours(st.boxes, box);
  // The typed text has to replace the value already in the field, or the digits would be added to
  // it.
  box->selectAll();
  // 4 and 2 are taken; x, the point and the minus sign are refused one by one, which gives the
  // three boxes and three beeps.
  QTest::keyClicks(box, "4x.-2");
  EXPECT_EQ(box->text(), "42");
  ASSERT_EQ(st.boxes.boxes.size(), 3u);
  for (const auto& b : st.boxes.boxes) {
    EXPECT_EQ(b.Text, "Input is inconsistent with the 'unsigned integer' number-format!");
    EXPECT_EQ(b.Title, "Error - Illegal Input");
  }
  EXPECT_EQ(st.boxes.beeps, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(colours.seen, std::vector<QColor>(3, QColor(255, 0, 0)));
  // Four characters at most; the fifth digit is not taken and not explained.
  st.boxes.Reset();
  // The field holds 42, so 1 and 2 fill it to four characters and the 3 is dropped.
  QTest::keyClicks(box, "123");
  EXPECT_EQ(box->text(), "4212");
  EXPECT_TRUE(st.boxes.boxes.empty());
}

TEST(HandlerSetupWindow, AboutShowsTheHandlersOwnVersion) {
  Station st;
  frmSetupView* w = st.Show();
  std::vector<Toolbox37::AboutShowing> abouts;
  auto previous =
      Toolbox37::cls_frmUtil_About::SetResponder([&](const Toolbox37::AboutShowing& s) { abouts.push_back(s); });
  w->menuBar()->findChild<QAction*>("mnuAbout")->trigger();
  // Put back before the first assertion: a failing ASSERT leaves the test at once, and the
  // responder would keep a reference to the dead local list.
  Toolbox37::cls_frmUtil_About::SetResponder(previous);
  ASSERT_EQ(abouts.size(), 1u);
  const std::string own = Toolbox37::Utl::VersionText(ModuleVersionMajor, ModuleVersionMinor, ModuleVersionRevision);
  const std::string driver = Toolbox37::Utl::VersionText(Kelbus55::ModuleVersionMajor, Kelbus55::ModuleVersionMinor,
                                                         Kelbus55::ModuleVersionRevision);
  EXPECT_EQ(own, "5.50.0");
  EXPECT_NE(abouts[0].Info.find("Internal Version: " + own), std::string::npos) << abouts[0].Info;
  // The driver library has a version of its own, and it must not turn up in the handler's box.
  EXPECT_EQ(abouts[0].Info.find(driver), std::string::npos) << abouts[0].Info;
  EXPECT_NE(abouts[0].Info.find("\r\nName: libTelh55.so  ( "), std::string::npos) << abouts[0].Info;
  EXPECT_TRUE(abouts[0].HasIcon);
  EXPECT_EQ(abouts[0].Title, "Telh55");
}

TEST(HandlerSetupWindow, RangesApplyingAndARefusedSetting) {
  Station st;
  frmSetupView* w = st.Show();
  struct Case {
    const char* box;
    const char* value;
    bool inRange;
  };
  // Setting 1 takes 9 but not 10, setting 2 takes 99, and setting 5 refuses 100. Zero is accepted
  // for setting 8.
  const Case cases[] = {{"txtSetting(1)", "9", true},   {"txtSetting(1)", "10", false}, {"txtSetting(2)", "99", true},
                        {"txtSetting(5)", "100", false}, {"txtSetting(8)", "0", true},   {"txtSetting(6)", "9999", false}};
  for (const Case& c : cases) {
    st.boxes.Reset();
    st.confirmed.clear();
    // Fills the boxes with the handler's values again. Otherwise the 10 left over from the second
    // case would make the third one fail as well.
    st.Click("cmdCurrent");
    Type(w, c.box, c.value);
    st.Click("cmdApply");
    EXPECT_EQ(IsYellow(w, c.box), !c.inRange) << c.box << "=" << c.value;
    if (c.inRange) {
      EXPECT_TRUE(st.boxes.boxes.empty()) << c.box;
      // Skips the ten characters of "txtSetting", so "txtSetting(1)" leaves "(1)" and names the
      // matching label.
      EXPECT_EQ(Text(w, std::string("lblSetting").append(c.box + 10).c_str()), c.value) << c.box;
    } else {
      EXPECT_EQ(st.boxes.Texts(), std::vector<std::string>{"One or more settings is out of range!"}) << c.box;
      EXPECT_EQ(st.boxes.beeps, std::vector<int32_t>{3});
      // The range check covers all boxes before anything is applied, so one bad value keeps every
      // setting from the host.
      EXPECT_TRUE(st.confirmed.empty()) << c.box;
    }
  }

  // The host refuses setting 4: the handler's error is reported, the one before it stays applied.
  st.Click("cmdDefault");
  st.boxes.Reset();
  st.confirmed.clear();
  st.refused = cmhd_SettingID_TokenRejRtyMaxCnt_;
  Type(w, "txtSetting(3)", "2");
  Type(w, "txtSetting(4)", "5");
  Type(w, "txtSetting(7)", "4");
  // Applying goes through the ids in order and stops at the first refusal: 3 is stored, 4 is
  // refused, and 7 is not reached and keeps its 1.
  st.Click("cmdApply");
  ASSERT_EQ(st.boxes.boxes.size(), 1u);
  EXPECT_EQ(st.boxes.boxes[0].Text, "Event not confirmed!");
  EXPECT_EQ(st.handler->Setting(cmhd_SettingID_CommandNoRespRtyMaxCnt_), 2);
  EXPECT_EQ(st.handler->Setting(cmhd_SettingID_TokenRejRtyMaxCnt_), 3);
  EXPECT_EQ(st.handler->Setting(cmhd_SettingID_NofPostTokens_), 1);
  EXPECT_EQ(Text(w, "lblSetting(3)"), "2");
  // The label follows the handler and shows 3, while the edit box still holds the refused 5.
  EXPECT_EQ(Text(w, "lblSetting(4)"), "3");
  EXPECT_TRUE(st.telh.Setup()->Visible());

  st.Click("cmdFile");
  EXPECT_EQ(st.boxes.boxes.back().Text, "Not yet implemented!");
  EXPECT_EQ(Text(w, "txtSetting(4)"), "5");
  st.Click("cmdInitial");
  // Back to the 0 that was loaded at the start, not the 2 applied since.
  EXPECT_EQ(Text(w, "txtSetting(3)"), "0");
}

TEST(HandlerSetupWindow, ClosingDestroysTheWindowAfterItsQuestions) {
  Station st;
  // Turns null by itself when the window is destroyed, which is how the test sees that closing
  // deletes it and does not just hide it.
  QPointer<frmSetupView> w = st.Show();
  const std::string unapplied = "Current settings differs from new settings!\n\nApply new settings before closing?";
  const std::string logging =
      "The 'Logging Enabled' in Debug-tab is turned on.\n\nAre you sure you want to end debug logging?";
  Type(w, "txtSetting(2)", "150");
  st.Tab(1);
  Tick(w, "chkLoggingEnabled", true);
  ASSERT_EQ(st.Telegram({0x01}, 14), cmhb_OK_);

  // Yes with the out-of-range value keeps the window; then No to applying and No to ending logging keep it too.
  st.boxes.answers = {hooks::mrYes, hooks::mrNo, hooks::mrNo};
  st.Click("cmdExit");
  // Hiding through the library asks the same questions as the Exit button and can be refused in
  // the same way.
  st.telh.Setup()->Visible(false);
  EXPECT_TRUE(st.telh.Setup()->Visible());
  EXPECT_EQ(st.boxes.Texts(), (std::vector<std::string>{unapplied, "One or more settings is out of range!", unapplied, logging}));
  EXPECT_EQ(st.boxes.boxes[0].Title, "Exit - Message Handler Setup");
  // The second button, No, is the default, so pressing Enter keeps the logging.
  EXPECT_EQ(st.boxes.boxes[3].Style, hooks::mbYesNo | hooks::mbQuestion | hooks::mbDefaultButton2);

  st.boxes.Reset();
  st.boxes.answers = {hooks::mrNo, hooks::mrYes};
  w->menuBar()->findChild<QAction*>("mnuExit")->trigger();
  // The window is deleted through a posted event, and no event loop is running here to deliver it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_FALSE(st.telh.Setup()->Visible());
  // The answer was No to applying, so the 150 is gone with the window and the default of 3
  // remains.
  EXPECT_EQ(st.handler->Setting(cmhd_SettingID_CommandRejRtyMaxCnt_), 3);

  // The next showing builds the window anew: an empty debug list, logging off, the handler's values.
  frmSetupView* again = st.Show();
  ASSERT_TRUE(again);
  EXPECT_TRUE(Rows(again).empty());
  EXPECT_FALSE(Find<QCheckBox>(again, "chkLoggingEnabled")->isChecked());
  EXPECT_EQ(Text(again, "txtSetting(2)"), "3");
}

TEST(HandlerSetupWindow, CountersAndDebugLinesFollowTheExchanges) {
  Station st;
  frmSetupView* w = st.Show();
  // This exchange gets number 1 and is counted, but leaves no lines, so the first logged one below
  // is #0002.
  ASSERT_EQ(st.Telegram({0x01, 0x02}, 14), cmhb_OK_);  // not logged
  st.Tab(1);
  EXPECT_TRUE(Find<QWidget>(w, "vlbDebugInfo")->isVisible());
  EXPECT_TRUE(Find<QWidget>(w, "chkHoldDisplay")->isVisible());
  Tick(w, "chkLoggingEnabled", true);
  ASSERT_EQ(st.Telegram({0x01, 0x02}, 14), cmhb_OK_);
  ASSERT_EQ(st.Telegram({}, -10), cmhb_OK_);
  // Far more rejects than the default limit of 3 repeats can use up, so the exchange is sure to
  // fail. The rest is cleared afterwards, or it would spoil the next telegram.
  st.bus.FailCommands(kSlave, KelbusSim::Fault::Reject, 100);
  const cmhb_TransmErrors refused = st.Telegram({0x01}, 14);
  EXPECT_EQ(refused, cmhb_ErrKelbus_M2S_Reject_);
  st.bus.ClearFaults(kSlave);
  const std::string why = st.handler->TransmErrorDescription(refused);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{
                         "----Logging Enabled----",
                         "#0002 Adr:005 Command+Token",
                         " Out = Err:000 Len:012 - OK",
                         " Inp = Err:000 Len:014 Exp:014 - OK",
                         "#0003 Adr:005 Command+Token",
                         " Out = Err:000 Len:010 - OK",
                         " Inp = Err:000 Len:014 Exp:>=010 - OK",
                         "#0004 Adr:005 Command+Token",
                         " Out = Err:005 Len:011 " + why,
                         " Inp = Err:000 Len:000 Exp:014 - Skipped",
                     }));
  // Exchanges 1, 2 and 3; the counters do not depend on logging.
  EXPECT_EQ(Text(w, "pnlTransmOK"), "3");
  EXPECT_EQ(Text(w, "pnlTransmError"), "1");
  EXPECT_EQ(Text(w, "pnlTransmNoResponse"), "0");

  // Cleared "Show:" boxes leave an exchange out; hold freezes the display while lines go on arriving.
  Tick(w, "chkTransmError", false);
  st.bus.FailCommands(kSlave, KelbusSim::Fault::Reject, 100);
  st.Telegram({0x01}, 14);
  st.bus.ClearFaults(kSlave);
  // Exchange 5 failed without being listed, so the rows stay at the heading plus three lines for
  // each of exchanges 2, 3 and 4.
  EXPECT_EQ(Rows(w).size(), 10u);
  Tick(w, "chkHoldDisplay", true);
  Tick(w, "chkMessageContents", true);
  st.Telegram({0x01, 0x02}, 14);
  // The new row is the "Locked" mark; the three lines of exchange 6 are kept back until the hold
  // is released.
  EXPECT_EQ(Rows(w).size(), 11u);
  Tick(w, "chkHoldDisplay", false);
  const std::vector<std::string> rows = Rows(w);
  // The 11 rows so far, the three lines held back and the "Unlocked" mark.
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[10], "----Locked----");
  EXPECT_EQ(rows[11], "#0006 Adr:005 Command+Token");
  EXPECT_EQ(rows[13], " Inp = Err:000 Len:014 Exp:014 - OK Mh: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF");
  EXPECT_EQ(rows[14], "---Unlocked---");
  // Exchange 6 joins 1, 2 and 3. The errors are 4 and 5, the latter counted although its box was
  // cleared.
  EXPECT_EQ(Text(w, "pnlTransmOK"), "4");
  EXPECT_EQ(Text(w, "pnlTransmError"), "2");
}

TEST(HandlerSetupWindow, WindowGoesWithTheLibrary) {
  QPointer<frmSetupView> w;
  {
    // Lives in a block of its own, so that its destructor has run before the pointer is checked.
    Station st;
    w = st.Show();
    ASSERT_TRUE(w);
    // No answers are prepared: tearing the station down must not depend on one.
    st.boxes.answers.clear();
  }
  EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace Telh55
