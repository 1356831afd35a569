// The main loop end to end: the real command set, message handler and bus driver on the simulated controller
// (in-process transport, virtual clock), the real main window, the poll and the line status after every telegram.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/frm__Main.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/SimBench.h"
#include "tester/testsupport/UnpluggableLink.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::FakeAppContext;
using testsupport::SimBench;
using Toolbox37::ui::GetProperty;

// Drives the poll against a simulated controller and checks what the operator would see: the
// controller rows, the caption and colour of the line status, and how many telegrams went out. The
// fixture stops the window's timer, so one UpdateMain_ call in a test is one poll. A poll sends
// its telegrams through the message handler, whose AfterMsgExecute event leads back into the loop
// and updates the line status. Between polls the tests change the controller or its link, then
// compare the display with RefreshPending and ReopenPending. Colours carry red in the lowest byte,
// so 0x0000FF is red.
constexpr int32_t kGrey = 0x404040;
constexpr int32_t kBatteryControlTelegram = 0x0105;
// Half of 127 is 63.5, rounded up to 64.
constexpr uint8_t kContrast50 = 64;  // 50 % as the controller's contrast byte (0..127)

using testsupport::UnpluggableLink;

class MainLoopBench : public ::testing::Test {
 protected:
  MainLoopBench() {
    // The loop learns the outcome of a telegram through this event; without the connection the
    // line status would not follow the traffic. The lambda can use loop because all members are
    // constructed before this body runs.
    bench.handler->AfterMsgExecute.Connect(
        [this](Telh55::cmha_TransmStatus status, Telh55::cmhb_TransmErrors, bool) { loop.Telh_AfterMsgExecute(status); });
    context->tlg = &bench.tlg;
    context->ctm = &ctm;
    window.Active_(true);
    window.tmrMain()->stop();  // the tests make the polls
  }

  // The row is looked up by its caption, so the tests do not depend on the order of the rows.
  std::string Row(const char* caption) const {
    auto* list = window.lsvControllerInfo();
    return list->ItemText(list->FindItem(caption), 1);
  }
  int32_t ListColor() const { return GetProperty(window.lsvControllerInfo(), "ForeColor").ToLong(); }
  int32_t LineColor() const { return GetProperty(window.pnlLineStatus(), "BackColor").ToLong(); }
  std::string LineCaption() const { return window.pnlLineStatus()->Caption().toStdString(); }
  // Commands and tokens are made to fail together, and ClearFaults lifts both. A test that
  // silences the controller has to call this with false before it expects an answer.
  void Silent(bool silent) {
    if (silent) {
      bench.bus.FailCommands(SimBench::Slave, KelbusSim::Fault::Silent, -1);
      bench.bus.FailTokens(SimBench::Slave, KelbusSim::Fault::Silent, -1);
    } else {
      bench.bus.ClearFaults(SimBench::Slave);
    }
  }
  // Starts from the same preset each time, so two identities made here differ in the ID alone. The
  // bytes read as hex digits: 05 28 00 01 is shown as "0528-0001".
  void SetID(std::array<uint8_t, 4> id) {
    auto identity = ControllerSim::PresetIdentity(2);
    identity.controllerID = id;
    bench.ctl.Identify(identity);
  }

  std::shared_ptr<FakeAppContext> context = std::make_shared<FakeAppContext>();
  // Declared before the window, so the fake context is in place while the window is built and
  // until it is destroyed.
  ScopedAppContext scoped{context};
  SimBench bench;
  cls_Test_Main ctm;
  frm__Main window;
  // Declared last because it refers to the window and its links reach into bench and ctm; it is
  // therefore destroyed before them.
  MainLoop loop{window, MainLoopLinks{[this] { return &bench.tlg; }, [this] { return &ctm; },
                                      [this] { return bench.driver; }, {}}};
};

TEST_F(MainLoopBench, FirstPollIdentifiesTheControllerAndLaterPollsOnlyAskForIt) {
  SetID({0x05, 0x28, 0x00, 0x01});
  const int32_t designColor = ListColor();
  // Nothing is pending before the first poll, yet that unforced poll has to identify the
  // controller.
  EXPECT_EQ(loop.RefreshPending(), false);
  loop.UpdateMain_(false);
  EXPECT_EQ(Row("Controller ID"), "0528-0001");
  EXPECT_EQ(Row("Controller Model"), bench.tlg.Tlg_DeviceInfo_Value_(5).ToString());
  EXPECT_FALSE(Row("Controller Model").empty());
  EXPECT_FALSE(Row("Controller Type").empty());
  EXPECT_EQ(ListColor(), kGrey);
  // Shows that the grey came from the poll and was not the design colour already.
  EXPECT_NE(designColor, kGrey);
  EXPECT_EQ(LineCaption(), "Online");
  EXPECT_FALSE(loop.RefreshPending());
  // The loop keeps the ID without the dash that the row shows.
  EXPECT_EQ(loop.ControllerID(), "05280001");
  // The display and the housekeeping outputs in their defined state.
  const auto& state = bench.ctl.State();
  EXPECT_EQ(state.backlight, 1);
  EXPECT_EQ(state.contrast, kContrast50);
  EXPECT_EQ(state.batteryControl, 112);
  EXPECT_EQ(bench.tlg.Config_ControllerModel_(), bench.tlg.Tlg_DeviceInfo_Val_ControllerModel_());
  // Drops the telegrams recorded so far, so that the next count covers one poll.
  bench.Clear();

  loop.UpdateMain_(false);
  EXPECT_EQ(bench.Sent().size(), 1u);  // the presence query alone
  loop.UpdateMain_(true);
  EXPECT_GT(bench.Sent().size(), 5u);  // a forced poll identifies again
}

TEST_F(MainLoopBench, SilentControllerBlinksOfflineAndIsIdentifiedAgainWhenItAnswers) {
  SetID({0x05, 0x28, 0x00, 0x01});
  loop.UpdateMain_(false);
  Silent(true);
  std::vector<int32_t> colors;
  for (int i = 0; i < 4; ++i) {
    loop.UpdateMain_(false);
    colors.push_back(LineColor());
  }
  EXPECT_EQ(LineCaption(), "Offline");
  // Red and pale red, alternating at every telegram.
  EXPECT_NE(colors[0], colors[1]);
  // Equal colours two polls apart and different ones in neighbouring polls mean that a silent poll
  // flips the colour an odd number of times.
  EXPECT_EQ(colors[0], colors[2]);
  for (int32_t color : colors) EXPECT_TRUE(color == 0x0000FF || color == 0xC0C0FF) << std::hex << color;
  EXPECT_EQ(Row("Controller ID"), "0528-0001");  // the rows keep their text
  EXPECT_NE(ListColor(), kGrey);                   // in the default colour
  EXPECT_TRUE(loop.RefreshPending());

  Silent(false);
  SetID({0x05, 0x28, 0x00, 0x01});
  loop.UpdateMain_(false);  // no button: the first answer identifies the controller again
  EXPECT_EQ(LineCaption(), "Online");
  EXPECT_EQ(ListColor(), kGrey);
  EXPECT_FALSE(loop.RefreshPending());
}

TEST_F(MainLoopBench, AnotherControllerForgetsTheTestStateTheSameOneKeepsIt) {
  struct Case {
    std::array<uint8_t, 4> nextID;
    bool reset;
  };
  // Both rounds begin with the same controller; the first then meets the same ID again, the second
  // a different one.
  for (const Case c : {Case{{0x05, 0x28, 0x00, 0x01}, false}, Case{{0x09, 0x01, 0x00, 0x02}, true}}) {
    SetID({0x05, 0x28, 0x00, 0x01});
    // Gives the loop a known ID to compare the next one with.
    loop.UpdateMain_(true);
    for (int32_t i = 0; i < 3; ++i) {
      window.TestStatusBackColor(i, 0x00FF00);
      window.TestStatusCaption(i, "PASSED");
    }
    for (int32_t i = 0; i < 4; ++i) window.TestReportVisible(i, true);
    window.TestButton(1)->setEnabled(true);
    window.TestButton(2)->setEnabled(true);
    for (const auto& log : {ctm.TestLog_InUnitTest_Controller_Std, ctm.TestLog_InUnitTest_Cables,
                            ctm.TestLog_InUnitTest_Relayboard, ctm.TestLog_InUnitTest_Controller_FairchildIssue,
                            ctm.TestLog_ManualTest_KeyboardDisplay})
      log->ReportData_(5, Toolbox37::Variant(std::string("Operator")));

    SetID(c.nextID);
    loop.UpdateMain_(true);
    for (int32_t i = 0; i < 3; ++i) {
      // Comparing with c.reset lets one line serve both rounds: with the same ID the caption is
      // still "PASSED", so the left side is false, as is c.reset.
      EXPECT_EQ(window.pnlTestStatus(i)->Caption() == "-  -  -  -", c.reset) << i;
      EXPECT_EQ(GetProperty(window.pnlTestStatus(i), "BackColor").ToLong() != 0x00FF00, c.reset) << i;
    }
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(!window.tlbTestReport(i)->isHidden(), !c.reset) << i;
    EXPECT_EQ(window.TestButton(1)->isEnabled(), !c.reset);
    EXPECT_EQ(window.TestButton(2)->isEnabled(), !c.reset);
    // The first test button stays usable whichever controller is connected.
    EXPECT_TRUE(window.TestButton(0)->isEnabled());
    for (const auto& log : {ctm.TestLog_InUnitTest_Controller_Std, ctm.TestLog_InUnitTest_Cables,
                            ctm.TestLog_InUnitTest_Relayboard, ctm.TestLog_InUnitTest_Controller_FairchildIssue})
      EXPECT_EQ(log->ReportData_(5).has_value(), !c.reset);
    // The keyboard and display log is left out of the reset, so its entry survives even a change
    // of controller.
    EXPECT_TRUE(ctm.TestLog_ManualTest_KeyboardDisplay->ReportData_(5).has_value());
  }
}

TEST_F(MainLoopBench, ControllerTypeWithoutANameShowsItsRawValue) {
  auto identity = ControllerSim::PresetIdentity(2);
  identity.typeA = 0x77;  // no type of that number exists
  identity.typeB = 0x77;
  bench.ctl.Identify(identity);
  loop.UpdateMain_(true);
  // Value 10 is the type's name and value 11 its raw form. The fallback text is used when the name
  // is empty, so this has to hold for the row check below to mean anything.
  ASSERT_EQ(bench.tlg.Tlg_DeviceInfo_Value_(10).ToString(), "");
  const std::string rawType = bench.tlg.Tlg_DeviceInfo_Value_(11).ToString();
  ASSERT_FALSE(rawType.empty());
  EXPECT_EQ(Row("Controller Type"), "? (" + rawType + ")");
  EXPECT_EQ(Row("Controller Model"), "RZ-5000");
}

TEST(ControllerInfoText, FallbacksAndTheIDPattern) {
  // The raw type "119" is passed in every case but shows up only for value 10 with an empty name.
  // The ID is filled with blanks on the left to eight characters before the dash goes in the
  // middle: "123456" becomes "  12-3456".
  struct Case {
    int32_t valueID;
    const char* value;
    const char* text;
  } cases[] = {
      {5, "", "Error/Unknown"},  {5, "RZ-5000", "RZ-5000"},   {10, "", "? (119)"},
      {10, "Reefer", "Reefer"},  {2, "05280001", "0528-0001"}, {2, "123456", "  12-3456"},
      {2, "", "    -    "},      {9, "", ""},                   {1, "99061800", "99061800"},
  };
  for (const Case& c : cases) EXPECT_EQ(ControllerInfoText(c.valueID, c.value, "119"), c.text) << c.valueID << c.value;
}

TEST_F(MainLoopBench, RefreshStaysPendingUntilEveryHousekeepingTelegramSucceeded) {
  // The battery command is not answered: the contrast command after it is still sent, and the next
  // (unforced) poll identifies the controller again.
  bench.ctl.Override(kBatteryControlTelegram, std::nullopt);
  loop.UpdateMain_(false);
  EXPECT_TRUE(loop.RefreshPending());
  EXPECT_EQ(bench.ctl.State().contrast, kContrast50);
  EXPECT_EQ(LineCaption(), "Online");  // the contrast command answered after it
  bench.Clear();
  // The test does not lift the override itself, yet this poll is expected to get all its answers.
  loop.UpdateMain_(false);
  EXPECT_FALSE(loop.RefreshPending());
  EXPECT_GT(bench.Sent().size(), 5u);
  bench.Clear();
  loop.UpdateMain_(false);
  EXPECT_EQ(bench.Sent().size(), 1u);
}

TEST_F(MainLoopBench, PortThatFailsIsClosedAndReopenedOncePerPoll) {
  auto link = std::make_shared<UnpluggableLink>(bench.link);
  // The port is closed while its link is exchanged, here and at the end of the test.
  bench.driver->Open_(false);
  bench.driver->ComControl_(link);
  bench.driver->Open_(true);
  loop.UpdateMain_(false);
  ASSERT_EQ(LineCaption(), "Online");

  link->unplugged = true;
  loop.UpdateMain_(false);
  EXPECT_EQ(LineCaption(), "Connecting...");
  EXPECT_TRUE(loop.ReopenPending());
  EXPECT_FALSE(bench.driver->Open_());
  const int opensBefore = link->opens;
  for (int i = 0; i < 3; ++i) loop.UpdateMain_(false);  // each poll tries the port once, nothing is raised
  // The counter stays put although the polls keep trying, so it stands for opens that succeeded.
  EXPECT_EQ(link->opens, opensBefore);
  EXPECT_TRUE(loop.ReopenPending());
  EXPECT_EQ(LineCaption(), "Connecting...");

  link->unplugged = false;
  loop.UpdateMain_(false);
  EXPECT_FALSE(loop.ReopenPending());
  EXPECT_TRUE(bench.driver->Open_());
  EXPECT_EQ(LineCaption(), "Online");
  EXPECT_EQ(ListColor(), kGrey);  // identified again
  bench.driver->Open_(false);
  // Gives the driver the bench's own link back before the fixture is torn down.
  bench.driver->ComControl_(bench.link);
}

TEST_F(MainLoopBench, UnknownStatusIsAProgrammingError) {
  loop.UpdateMain_(false);
  // These values lie one step outside the range from -2 to 0, in which offline is -1 and error is
  // -2.
  for (int32_t status : {1, -3}) {
    EXPECT_TRUE(Raises([&] { loop.Telh_AfterMsgExecute(status); }, 20000, std::nullopt, "SW-Err 105732"));
  }
}

}  // namespace
}  // namespace RZ5KTest
