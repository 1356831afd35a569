// The driver object: settings from the host, the state checks of line mode, port, rate and opening, the error
// texts, the counters and the record of the last transmission.
#include <gtest/gtest.h>

#include <filesystem>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/SerialCommLink.h"
#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "kelbus/driver/tests/InProcessBench.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Kelbus55 {
namespace {

using testsupport::InProcessBench;
using testsupport::NoticeRecorder;
using Toolbox37::Variant;
using Toolbox37::testsupport::ErrorOf;

// Declaration order matters here: the clock is installed before the driver is built, and the
// driver goes before the clock is taken away again, so no part of the driver's life runs on real
// time. No comm control is bound, so a test that opens this driver must bind one first.
struct ClockedDriver {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000, 100);
  Toolbox37::ScopedClock scoped{clock};
  clsDriver driver;
};

// One Variant holder travels through all 17 queries and is not emptied in between, so an id that
// the handler leaves alone gets the previous id's answer. The handler mixes Boolean, Null, numeric
// text, halves, plain text and silence to show what each does to the stored number.
TEST(KelbusDriver, SettingsLoadTakesNumbersKeepsOnNullWarnsOnTextAndNeverClearsTheHolder) {
  NoticeRecorder notices;
  ClockedDriver c;
  clsDriver& d = c.driver;
  std::vector<std::pair<int32_t, std::string>> queried;
  int changed = 0;
  d.SettingChanged.Connect([&](cdrb_SettingID, const std::string&, const Variant&) { ++changed; });
  d.QuerySetting.Connect([&](cdrb_SettingID id, const std::string& name, Variant& v) {
    queried.push_back({id, name});
    switch (id) {
      case cdrb_UartBuff_: v = Variant(true); break;
      case cdrb_CheckCRC_: v = Variant::Null(); break;
      case cdrb_TanswermaxCmd_: v = Variant("20"); break;
      case cdrb_TanswermaxTok_: v = Variant(2.5); break;
      case cdrb_Tackmax_: v = Variant(3.5); break;
      case cdrb_Tmessagemax_: break;  // unanswered: the holder still has 3.5
      case cdrb_Tbytemax_: v = Variant("abc"); break;
      case cdrb_Tstartsyncmin_: v = Variant(int32_t{5}); break;
      default: break;  // keeps 5
    }
  });
  // Initialize raises QuerySetting once for each id, so both handlers have to be connected before
  // this call.
  d.Initialize();

  // The names stand in id order, so keys[i] belongs to id i + 1; putting one in the wrong place
  // shifts each name after it.
  const std::vector<std::string> keys = {"UseUartBuffer",   "CheckCRC",      "TanswerMaxCommand", "TanswerMaxToken",
                                         "TacknowledgeMax", "TmessageMax",   "TslaveSyncMax",     "TbusFreeMax",
                                         "TbyteMax",        "TstartSyncMin", "TdelayMin",         "TstartMin",
                                         "TfreeMin",        "MasterAddress", "Stopbits",          "StopbitProlongationDelay",
                                         "CRCScheme"};
  ASSERT_EQ(queried.size(), 17u);
  for (int32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(queried[i].first, i + 1);
    EXPECT_EQ(queried[i].second, keys[i]);
  }
  // True is stored as -1. Null keeps the current value, here the default -1. Halves round to even:
  // 2.5 gives 2 and 3.5 gives 4. Ids 6 to 8 take over the 3.5 left in the holder and also become
  // 4. "abc" leaves id 9 at its default 2, and the 5 given for id 10 lasts to the end.
  const std::vector<int32_t> expected = {-1, -1, 20, 2, 4, 4, 4, 4, 2, 5, 5, 5, 5, 5, 5, 5, 5};
  for (int32_t id = 1; id <= 17; ++id) EXPECT_EQ(d.Setting(static_cast<cdrb_SettingID>(id)), expected[id - 1]) << id;
  // Loading is silent: several values differ from the defaults now, yet SettingChanged was not
  // raised for them.
  EXPECT_EQ(changed, 0);
  // Only the text answer warns, with one box and one beep; Null and the unanswered ids pass
  // without notice, and the load goes on to id 17 after the warning.
  ASSERT_EQ(notices.boxes.size(), 1u);
  EXPECT_EQ(notices.boxes[0].Title, "Error - Loading Kelbus Settings");
  EXPECT_EQ(notices.boxes[0].Text, "Non-numeric value loaded!\n\nSetting-name: TbyteMax.\n\nContinuing with current value.");
  EXPECT_EQ(notices.boxes[0].Style, Toolbox37::hooks::mbCritical);
  EXPECT_EQ(notices.beeps, std::vector<int32_t>{1});
}

// NoticeRecorder is left out on purpose, since its Bip observer would take the beep before it
// reached a sink. The message box handler is therefore replaced by hand.
TEST(KelbusDriver, WithoutABipObserverTheWarningBeepsThroughTheSoundHelper) {
  auto sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scopedSink(sink);
  std::vector<std::string> titles;
  auto previous = Toolbox37::hooks::SetMsgBoxHandler([&](const Toolbox37::hooks::MsgBoxRequest& r) {
    titles.push_back(r.Title);
    return Toolbox37::hooks::DefaultAnswer(r.Style);
  });
  ClockedDriver c;
  c.driver.QuerySetting.Connect([](cdrb_SettingID id, const std::string&, Variant& v) {
    v = id == cdrb_Tfreemin_ ? Variant("nine") : Variant(int32_t{1});
  });
  c.driver.Initialize();
  // The handler refers to the local titles, so the previous one has to be back before this test
  // returns.
  Toolbox37::hooks::SetMsgBoxHandler(previous);
  EXPECT_EQ(titles, std::vector<std::string>{"Error - Loading Kelbus Settings"});
  // One beep in the sound helper's stored tone (760 Hz for 13 ms until a caller stores another).
  EXPECT_EQ(sink->Tones(), (std::vector<std::pair<int32_t, int32_t>>{{760, 13}}));
}

// The handler is connected but never writes to the holder. At the first id there is no earlier
// answer to fall back on, so the load raises an error instead of keeping the default as it does
// for Null.
TEST(KelbusDriver, UnansweredSettingsLoadStopsAtTheFirstIdAndLeavesTheDriverUninitialised) {
  ClockedDriver c;
  int queries = 0;
  c.driver.QuerySetting.Connect([&](cdrb_SettingID, const std::string&, Variant&) { ++queries; });
  Toolbox37::Error e = ErrorOf([&] { c.driver.Initialize(); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "clsDriver - zLoadsettings");
  EXPECT_EQ(e.Description(), "QuerySetting event - No value returned!\n\nSetting-name: UseUartBuffer.");
  EXPECT_EQ(queries, 1);

  // The failed load leaves the driver uninitialised, and opening checks that first: the error
  // names the missing initialisation, not the missing comm control.
  e = ErrorOf([&] { c.driver.Open_(true); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsDriver");
  EXPECT_EQ(e.Description(),
            "Procedure:     clsDriver.Open_\nDescription:    Driver not initialized!\nDetails:           ");
  EXPECT_FALSE(c.driver.Open_());
}

// An answer that the host empties again names the setting it left without a value.
TEST(KelbusDriver, EmptiedAnswerNamesItsSetting) {
  // An empty Variant and Null are different answers: Null keeps the current setting, while an
  // empty one ends the load with error 20000. Ids 1 to 8 are answered with 1 here, so the error
  // comes from the holder being emptied at id 9, not from one that was never filled.
  ClockedDriver c;
  c.driver.QuerySetting.Connect([](cdrb_SettingID id, const std::string&, Variant& v) {
    v = id == cdrb_Tbytemax_ ? Variant() : Variant(int32_t{1});
  });
  EXPECT_TRUE(Toolbox37::testsupport::Raises([&] { c.driver.Initialize(); }, 20000, "clsDriver - zLoadsettings",
                                             "QuerySetting event - No value returned!\n\nSetting-name: TbyteMax."));
}

// Only the library's Main gives its driver a serial line: a driver made on its own says so when it is opened,
// and the one of Main opens its port.
TEST(KelbusDriver, DriverWithoutALineSaysThatMainGivesItOne) {
  // Used for both drivers, so that the serial line is the one thing that differs between them. The
  // settings handler must be connected before Initialize, which raises an error when no value
  // comes back.
  auto answerDefaults = [](clsDriver& d) {
    testsupport::AnswerSettings(d);
    d.Initialize();
    d.LineMode(cdri_RS232_);
    d.BaudRate(19200);
    d.ComPort(1);
  };
  ClockedDriver c;
  answerDefaults(c.driver);
  Toolbox37::Error e = ErrorOf([&] { c.driver.Open_(true); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsDriver");
  EXPECT_EQ(e.Description(),
            "Procedure:     clsDriver.Open_\nDescription:    Unable to open COM-port!\nDetails:           The driver "
            "has no serial line. Create the library's Main: it gives its driver (Main.Driver) the serial line.");
  EXPECT_FALSE(c.driver.Open_());

  // COM port 1 is mapped to the slave end of a pseudo terminal, so Main's own serial line can open
  // a real device without hardware.
  sim::PtyPair pty;
  sim::TestPortMap map;
  map.Serial(1, pty.SlavePath());
  detail::SetFixedReceiveTimerTicks(1000);
  {
    // The inner block ends Main before the fixed tick count is reset below. That count is set
    // through a free function and not through Main, so it would otherwise carry over into later
    // tests.
    Main main;
    answerDefaults(*main.Driver());
    main.Driver()->Open_(true);
    EXPECT_TRUE(main.Driver()->Open_());
    main.Driver()->Open_(false);
  }
  detail::SetFixedReceiveTimerTicks(0);
}

// The handler reads the setting back while the event is running: it still finds 9, the default,
// although the event already carries 10. A listener that needs the new value must take it from the
// argument.
TEST(KelbusDriver, ChangedSettingIsAnnouncedBeforeItIsStored) {
  ClockedDriver c;
  std::vector<std::string> seen;
  c.driver.SettingChanged.Connect([&](cdrb_SettingID id, const std::string& name, const Variant& v) {
    seen.push_back(name + "=" + v.ToString() + " was " + std::to_string(c.driver.Setting(id)));
  });
  c.driver.Setting(cdrb_Tfreemin_, int32_t{9});
  EXPECT_TRUE(seen.empty());
  c.driver.Setting(cdrb_Tfreemin_, int32_t{10});
  EXPECT_EQ(seen, std::vector<std::string>{"TfreeMin=10 was 9"});
  EXPECT_EQ(c.driver.Setting(cdrb_Tfreemin_), 10);
  c.driver.Setting(cdrb_Tfreemin_, Variant("10"));  // equal as values
  c.driver.Setting(cdrb_Tfreemin_, Variant(10.0));
  c.driver.Setting(cdrb_Tfreemin_, Variant::Null());
  EXPECT_EQ(seen.size(), 1u);
  // Text that is no number raises a type mismatch before anything is announced or stored. The
  // final count of 2 confirms it: only 10 and 10.5 were announced.
  EXPECT_EQ(ErrorOf([&] { c.driver.Setting(cdrb_Tfreemin_, Variant("ten")); }).Number(), Toolbox37::errTypeMismatch);
  EXPECT_EQ(c.driver.Setting(cdrb_Tfreemin_), 10);
  c.driver.Setting(cdrb_Tfreemin_, Variant(10.5));  // differs; stored rounded half to even
  EXPECT_EQ(c.driver.Setting(cdrb_Tfreemin_), 10);
  // The comparison uses the value as given and not as stored: 10.5 differs from 10 and is
  // announced, although rounding then leaves the setting at 10.
  EXPECT_EQ(seen.size(), 2u);

  // The ids just outside 1 to 17 raise error 9 for reading as well as for writing.
  for (int32_t id : {0, 18}) {
    EXPECT_EQ(ErrorOf([&] { c.driver.Setting(static_cast<cdrb_SettingID>(id)); }).Number(), 9);
    EXPECT_EQ(ErrorOf([&] { c.driver.Setting(static_cast<cdrb_SettingID>(id), int32_t{1}); }).Number(), 9);
  }
}

// Line mode and port number limit each other: RS485 accepts ports up to 4, RS232 goes further. The
// steps build on one another, because port 5 can only be set after the switch to RS232, and the
// refusal of RS485 needs that port to be set.
TEST(KelbusDriver, LineModePortAndRateChecks) {
  ClockedDriver c;
  clsDriver& d = c.driver;
  const std::string portError = "Procedure:     clsDriver.ComPort_\nDescription:    Invalid COM-port no.!";

  EXPECT_EQ(d.LineMode(), cdri_RS485_);
  EXPECT_EQ(d.xLineModeDescription(), "RS485");
  // A refused port leaves the number as it was, here still the initial 0.
  Toolbox37::Error e = ErrorOf([&] { d.ComPort(5); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsDriver");
  EXPECT_EQ(e.Description(), portError);
  EXPECT_EQ(d.ComPort(), 0);
  d.ComPort(4);
  EXPECT_EQ(d.ComPort(), 4);

  d.LineMode(cdri_RS232_);
  EXPECT_EQ(d.xLineModeDescription(), "RS232");
  d.ComPort(5);
  EXPECT_EQ(d.ComPort(), 5);
  // The check works in the other direction too. The error does not bring the old mode back:
  // LineMode reads RS485 afterwards.
  e = ErrorOf([&] { d.LineMode(cdri_RS485_); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "LineMode");
  EXPECT_EQ(e.Description(), "RS485 LineMode can not be set when ComPort is greather than 4!");
  EXPECT_EQ(d.LineMode(), cdri_RS485_);

  e = ErrorOf([&] { d.LineMode(static_cast<cdri_LineMode>(7)); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "LineMode_");
  EXPECT_EQ(e.Description(), "Illegal linemode!");

  d.BaudRate(9600);
  // Rates are matched against a fixed list, not a range: 19201 is refused although it lies between
  // two accepted rates, and 9600 stays in force.
  e = ErrorOf([&] { d.BaudRate(19201); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsDriver");
  EXPECT_EQ(e.Description(), "Procedure:     clsDriver.ComPort_\nDescription:    Invalid baudrate!");
  EXPECT_EQ(d.BaudRate(), 9600);
  for (int32_t rate : {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 128000}) {
    d.BaudRate(rate);
    EXPECT_EQ(d.BaudRate(), rate);
  }
}

// The bench's constructor has already opened the driver at 19200 in RS232 mode. Even setting the
// mode it already has, or binding no control at all, is refused until the driver is closed.
TEST(KelbusDriver, OpenedDriverRefusesLineModeAndControlChanges) {
  InProcessBench b;
  ASSERT_TRUE(b.driver.Open_());
  Toolbox37::Error e = ErrorOf([&] { b.driver.LineMode(cdri_RS232_); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "LineMode_");
  EXPECT_EQ(e.Description(), "Can't change linemode when driver is open!");
  e = ErrorOf([&] { b.driver.ComControl_(nullptr); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "clsDriver - ComControl_");
  EXPECT_EQ(e.Description(), "Can't change comm-control when current is open!");

  // A new rate is applied to the open port at once.
  b.driver.BaudRate(9600);
  EXPECT_EQ(b.link->Settings(), "9600,N,8,2");
  EXPECT_TRUE(b.driver.Open_());
  b.driver.Open_(false);
  EXPECT_FALSE(b.driver.Open_());
  // Once closed, the driver accepts an empty control, and asking for its open state then answers
  // false instead of raising an error.
  b.driver.ComControl_(nullptr);
  EXPECT_FALSE(b.driver.Open_());
}

TEST(KelbusDriver, OpenFailuresNameTheirCause) {
  ClockedDriver c;
  testsupport::AnswerSettings(c.driver);
  c.driver.Initialize();
  // (No control bound: DriverWithoutALineSaysThatMainGivesItOne.)
  // RS-485 on a port without a standard UART is refused before the port is touched.
  KelbusSim::BusSim sim;
  auto link = std::make_shared<KelbusSim::InProcessLink>(sim);
  c.driver.ComControl_(link);
  // The driver is still in its initial RS485 mode with port 0. The inner ComPort_ error is carried
  // as the Details of the Open_ error, so the texts are nested and the caller sees a single error
  // 10000.
  Toolbox37::Error e = ErrorOf([&] { c.driver.Open_(true); });
  EXPECT_EQ(e.Description(),
            "Procedure:     clsDriver.Open_\nDescription:    Unable to open COM-port!\nDetails:           "
            "Procedure:     clsDriver.ComPort_\nDescription:    Invalid COM-port no.!");
  EXPECT_FALSE(link->PortOpen());
  // The serial control with a port map that the variable names but that is gone.
  c.driver.LineMode(cdri_RS232_);
  c.driver.ComPort(1);
  c.driver.ComControl_(std::make_shared<SerialCommLink>());
  sim::TestPortMap map;
  // Only the file is removed; the environment variable set up by the map still names it. The error
  // therefore quotes the path, the variable and the system's reason.
  std::filesystem::remove(map.File());
  e = ErrorOf([&] { c.driver.Open_(true); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Description(),
            "Procedure:     clsDriver.Open_\nDescription:    Unable to open COM-port!\nDetails:           "
            "Unable to open COM-port! (port map " + map.File() +
                " (TOOLBOX37_SERIAL_PORTS): No such file or directory)");
}

// Opening gets as far as the port before it finds the counter missing, so everything else has to
// be valid here: settings loaded, RS232, a rate, a port and a bound control.
TEST(KelbusDriver, WithoutHighResolutionCounterOpeningFailsAndLeavesThePortOpen) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000, 100);
  clock->SetPerformanceCounter(1'000'000'000, false);  // a frequency, but no counter readings
  Toolbox37::ScopedClock scoped(clock);
  // The simulator outlives the driver, which still holds the open port when it goes.
  KelbusSim::BusSim sim;
  clsDriver d;
  EXPECT_EQ(d.Info(cdra_Misc_UsesHiResTimer_), Variant(false));
  auto link = std::make_shared<KelbusSim::InProcessLink>(sim);
  d.ComControl_(link);
  testsupport::AnswerSettings(d);
  d.Initialize();
  d.LineMode(cdri_RS232_);
  d.BaudRate(19200);
  d.ComPort(1);
  Toolbox37::Error e = ErrorOf([&] { d.Open_(true); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "Open_");
  EXPECT_EQ(e.Description(), "Fatal error: High performance counter not supported!");
  // The error does not undo the opening: the driver still reports an open port, so a caller can't
  // take a raised error as proof that the port is closed.
  EXPECT_TRUE(d.Open_());
}

TEST(KelbusDriver, ErrorTextsAndTypes) {
  const std::vector<std::pair<int32_t, std::string>> texts = {
      {0, ""},
      {1, "Com-Error: Device fault"},
      {7, "Timeout: M-S acknowledge (recv)"},
      {15, "CRC16-err: S-M message"},
      {18, "Timeout: S-S sync/call-block"},
      {19, "Timeout: S-S sync/call-block (recv)"},
      {22, "Timeout: S-S cycle (recv)"},
      {23, "Error: >>> Unknown <<<"},
      {99, "Error: >>> Unknown <<<"},
      {-1, "Error: >>> Unknown <<<"},
  };
  ClockedDriver c;
  for (const auto& [code, text] : texts) EXPECT_EQ(c.driver.TransmErrorDescription(code), text) << code;
  // Without an argument the text is that of the last transmission; before the first one it is
  // empty, as for code 0.
  EXPECT_EQ(c.driver.TransmErrorDescription(), "");
  // The loop runs one step past both ends of the known codes 0 to 22. Codes outside that range,
  // like those not listed below, count as real errors. Code 20, a finished slave-to-slave cycle,
  // has the reject type.
  for (int32_t code = -1; code <= 23; ++code) {
    cdre_TransmErrorType expected = cdre_RealError_;
    if (code == 0) expected = cdre_NoError_;
    if (code == 2 || code == 9) expected = cdre_NoResponse_;
    if (code == 5 || code == 12 || code == 20) expected = cdre_Reject_;
    EXPECT_EQ(TransmErrorTypeOf(code), expected) << code;
  }
}

// A driver that was never initialised already holds the defaults, so Info and Setting must agree
// for each id. Indexes are 1-based; 0 and 18 raise error 10000 here, whereas Setting raises 9 for
// the same ids.
TEST(KelbusDriver, InfoSubjects) {
  ClockedDriver c;
  const std::vector<int32_t> defaults = {0, -1, 11, 11, 11, 11, 11, 11, 2, 1, 1, 1, 9, 126, 2, 0, 0};
  for (int32_t i = 1; i <= 17; ++i) EXPECT_EQ(c.driver.Info(cdra_Misc_DefaultSettings_, i), Variant(defaults[i - 1]));
  for (int32_t i = 1; i <= 17; ++i) EXPECT_EQ(c.driver.Setting(static_cast<cdrb_SettingID>(i)), defaults[i - 1]);
  Toolbox37::Error e = ErrorOf([&] { c.driver.Info(cdra_Misc_DefaultSettings_, 0); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsDriver - Info");
  EXPECT_EQ(e.Description(), "Unknown index!");
  EXPECT_EQ(ErrorOf([&] { c.driver.Info(cdra_Misc_DefaultSettings_, 18); }).Description(), "Unknown index!");
  e = ErrorOf([&] { c.driver.Info(static_cast<cdra_InfoID>(18)); });
  EXPECT_EQ(e.Source(), "clsDriver - Info");
  EXPECT_EQ(e.Description(), "Unknown subject/item!");
  EXPECT_EQ(c.driver.Info(cdra_Transm_Type_), Variant(int32_t{0}));
  EXPECT_EQ(c.driver.Info(cdra_Misc_UsesHiResTimer_), Variant(true));
}

TEST(KelbusDriver, CountersAndRecordFollowEveryTransmission) {
  InProcessBench b;
  EXPECT_EQ(b.driver.Info(cdra_Misc_TimerTicks_), Variant(int32_t{1000}));
  std::vector<int32_t> after;
  b.driver.AfterTransm.Connect([&](cdrd_TransmError e) { after.push_back(e); });

  // The message is the first two bytes; the array is longer because the CRC16 needs two more
  // behind it. The last byte shows that the record keeps the whole array, while MessageLen stays
  // 2.
  std::vector<uint8_t> msg{0x05, 0x08, 0x00, 0x00, 0xAA};
  EXPECT_EQ(b.driver.TransmCommand(msg, 2), 0);
  EXPECT_EQ(b.driver.Info(cdra_Transm_Type_), Variant(int32_t{cdrc_Command_}));
  EXPECT_EQ(b.driver.Info(cdra_Transm_Address_), Variant(int32_t{1}));
  EXPECT_EQ(b.driver.Info(cdra_Transm_Message_), Variant::FromBytes(msg));  // whole array, CRC16 included
  EXPECT_EQ(b.driver.Info(cdra_Transm_MessageLen_), Variant(int32_t{2}));

  b.sim.FailCommands(1, KelbusSim::Fault::Reject);
  EXPECT_EQ(b.driver.TransmCommand(msg, 2), cdrd_M2S_Reject_);
  b.sim.FailCommands(1, KelbusSim::Fault::NegAck);
  EXPECT_EQ(b.driver.TransmCommand(msg, 2), cdrd_M2S_NegAck_);
  EXPECT_EQ(b.driver.TransmErrorType(), cdre_RealError_);
  EXPECT_EQ(b.driver.TransmErrorDescription(), "Neg-ack: M-S message");

  std::vector<uint8_t> rx(258);
  // Starts at -1 so that the 3 below can only have come from the call.
  int32_t n = -1;
  b.sim.QueueReply(1, {1, 2, 3});
  EXPECT_EQ(b.driver.TransmToken(rx, n), 0);
  EXPECT_EQ(n, 3);
  // The single queued reply went out with the token before, so this one finds nothing to send and
  // is answered with a reject.
  EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2M_Reject_);
  EXPECT_EQ(b.driver.TransmErrorType(), cdre_Reject_);
  b.sim.FailTokens(1, KelbusSim::Fault::S2SToSlave);
  EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2S_CycleDone_);
  b.sim.FailTokens(1, KelbusSim::Fault::Silent);
  EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2M_WaitTmO_AnswerBlock_);
  EXPECT_EQ(b.driver.TransmErrorType(), cdre_NoResponse_);
  EXPECT_EQ(b.driver.Info(cdra_Transm_Type_), Variant(int32_t{cdrc_Token_}));
  // After a token without an answer the length is 0, but the recorded message is still the full
  // 258-byte buffer; readers must go by the length.
  EXPECT_EQ(b.driver.Info(cdra_Transm_MessageLen_), Variant(int32_t{0}));
  EXPECT_EQ(b.driver.Info(cdra_Transm_Message_).ToBytes().size(), 258u);

  EXPECT_EQ(after, (std::vector<int32_t>{0, 5, 8, 0, 12, 20, 9}));
  // Each transmission lands in exactly one result counter. Commands: 0 is OK, 5 a reject, 8 an
  // error, together 3. Tokens: 0 is OK, 12 a reject, 20 slave-to-slave and the silent 9 an error,
  // together 4. Code 20 has the reject type but is left out of the reject count.
  const std::vector<std::pair<cdra_InfoID, int32_t>> counts = {
      {cdra_Transm_CommandCount_, 3},       {cdra_Transm_TokenCount_, 4},
      {cdra_Transm_CommandOKCount_, 1},     {cdra_Transm_TokenOKCount_, 1},
      {cdra_Transm_CommandErrorCount_, 1},  {cdra_Transm_TokenErrorCount_, 1},
      {cdra_Transm_CommandRejectCount_, 1}, {cdra_Transm_TokenRejectCount_, 1},
      {cdra_Transm_TokenSlaveSlaveCount_, 1}};
  for (const auto& [id, count] : counts) EXPECT_EQ(b.driver.Info(id), Variant(count)) << id;

  // The counters stay when the port is closed and opened again.
  b.driver.Open_(false);
  b.driver.Open_(true);
  EXPECT_EQ(b.driver.Info(cdra_Transm_TokenCount_), Variant(int32_t{4}));
}

// The poll is an ordinary token: it is counted and recorded under the polled address, while the
// driver's own SlaveAddress stays at 1. Slaves 1 and 7 exist on this bus, and 5 does not.
TEST(KelbusDriver, SlavePresentPollsOnceAndKeepsTheSlaveAddress) {
  InProcessBench b;
  b.sim.AddSlave(7);
  b.driver.SlaveAddress(1);
  EXPECT_FALSE(b.driver.SlavePresent(int32_t{5}));
  EXPECT_EQ(b.driver.SlaveAddress(), 1);
  EXPECT_EQ(b.driver.Info(cdra_Transm_TokenCount_), Variant(int32_t{1}));
  EXPECT_EQ(b.driver.Info(cdra_Transm_Address_), Variant(int32_t{5}));
  EXPECT_EQ(b.driver.TransmError(), cdrd_S2M_WaitTmO_AnswerBlock_);

  // A reject, an answer and a slave-to-slave exchange all prove the slave is there.
  EXPECT_TRUE(b.driver.SlavePresent(int32_t{7}));
  b.sim.QueueReply(7, {0x42});
  EXPECT_TRUE(b.driver.SlavePresent(Variant(7.0)));
  b.sim.FailTokens(7, KelbusSim::Fault::S2SToSlaveSilent);
  EXPECT_TRUE(b.driver.SlavePresent(int32_t{7}));
  b.sim.FailTokens(1, KelbusSim::Fault::BadCrc8);
  // Without an argument the driver's own address, 1, is polled. An answer with a bad CRC8 does not
  // count as presence, even though something replied.
  EXPECT_FALSE(b.driver.SlavePresent());
  // One token for each of the five calls, to 5, 7, 7, 7 and 1: a failed poll is not repeated.
  EXPECT_EQ(b.driver.Info(cdra_Transm_TokenCount_), Variant(int32_t{5}));
  EXPECT_EQ(b.driver.SlaveAddress(), 1);
}

TEST(KelbusMain, ReRaisesTheDriverEventsWithTheSameArguments) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000, 100);
  Toolbox37::ScopedClock scoped(clock);
  Main main;
  EXPECT_EQ(main.ModuleVersion(), "5.50.100");
  ASSERT_TRUE(main.Driver());
  ASSERT_TRUE(main.Setup());
  // Answers depend on the id, so a mix-up on the way through Main would show: id 9 must end up as
  // 49.
  main.QuerySetting.Connect([](cdrb_SettingID id, const std::string&, Variant& v) { v = Variant(int32_t{40 + id}); });
  std::vector<std::string> changes;
  main.SettingChanged.Connect([&](cdrb_SettingID id, const std::string& name, const Variant& v) {
    changes.push_back(std::to_string(id) + name + v.ToString());
  });
  main.Driver()->Initialize();
  EXPECT_EQ(main.Driver()->Setting(cdrb_Tbytemax_), 49);
  main.Driver()->Setting(cdrb_Tstartmin_, int32_t{3});
  // The only entry is the later change to 3; the values loaded by Initialize were not announced
  // through Main either.
  EXPECT_EQ(changes, std::vector<std::string>{"12TstartMin3"});

  // A driver given to Main is the one whose events are re-raised.
  auto other = std::make_shared<clsDriver>();
  main.Driver(other);
  // The new driver still has its default 1 for this setting, so 4 is a real change and must reach
  // the handler connected to Main before the exchange.
  other->Setting(cdrb_Tstartmin_, int32_t{4});
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace Kelbus55
