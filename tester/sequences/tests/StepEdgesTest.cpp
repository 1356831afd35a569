// The edges of single steps, each through the whole step as the program runs it: the real test language with the
// shipped data files on the tester bench, the simulated controller in the simulated test kit on the virtual clock.
// What a step did in time is read from the kit's timeline (outputs, contacts, commands), what it judged from the
// test log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/engine/TestItemRecords.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/cls_Test_Seq0_Controller.h"
#include "tester/sequences/cls_Test_Seq2_Relayboard.h"
#include "tester/sequences/tests/JudgedPowerRun.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace {

using namespace RZ5KTest;
using namespace RZ5KTest::testsupport;
using TestKit::TimelineEntry;

std::vector<cls_UDT_TestItem_Execution> Executions(cls_TestLog& log) {
  std::vector<cls_UDT_TestItem_Execution> all;
  for (int32_t i = 0; i < log.ItemCount_Execution_(); ++i) all.push_back(*log.GetItem_Execution_(i));
  return all;
}

std::vector<cls_UDT_TestItem_Execution> ExecutionsOf(cls_TestLog& log, const std::string& testID) {
  std::vector<cls_UDT_TestItem_Execution> of;
  for (const auto& e : Executions(log))
    if (e.str_TestID == testID) of.push_back(e);
  return of;
}

std::vector<std::string> FailedItems(cls_TestLog& log) {
  std::vector<std::string> ids;
  for (const auto& e : Executions(log))
    if (e.udc_TestResult != 0) ids.push_back(e.str_TestID);
  return ids;
}

// The entries of one signal.
std::vector<TimelineEntry> Of(const std::vector<TimelineEntry>& timeline, const std::string& signal) {
  std::vector<TimelineEntry> of;
  for (const TimelineEntry& e : timeline)
    if (e.signal == signal) of.push_back(e);
  return of;
}

// The value of a signal at a time (the changes at that very time included; 0 before its first change).
int32_t ValueAt(const std::vector<TimelineEntry>& timeline, const std::string& signal, double seconds) {
  int32_t value = 0;
  for (const TimelineEntry& e : timeline)
    if (e.signal == signal && e.seconds <= seconds) value = e.value;
  return value;
}

// A whole controller run (the sequence called as the run control calls it) on the controller test plugs.
struct ControllerStepRun {
  explicit ControllerStepRun(const TestKit::Knobs& knobs = {}, int32_t model = 2) : bench(Options(knobs, model)) {}
  static TesterBenchOptions Options(const TestKit::Knobs& knobs, int32_t model) {
    TesterBenchOptions options;
    options.model = model;
    options.fixture = TestKit::Fixture::ControllerPlugs;
    options.knobs = knobs;
    return options;
  }
  // A value in the item's section of the controller's data file (a copy of the shipped one).
  void SetParameter(const std::string& testID, const std::string& key, const std::string& value) {
    Toolbox37::clsUtil_IniFile& file = *bench.app->dataFiles[0];
    file.Load();
    file.PutValue("TestID:" + testID, key, Toolbox37::Variant(value));
    file.Save();
  }
  void Go() { cls_Test_Seq0_Controller().RunTest(0); }
  cls_TestLog& Log() { return *bench.ctm.TestLog_InUnitTest_Controller_Std; }

  TesterBench bench;
};

const std::vector<std::string> kStepperItems = {"20508.1451",   "20508.145101", "20508.145102",
                                                "20508.145103", "20508.145104", "20508.145105"};

// The keyboard step switches the scan on with the byte the controller takes for "on" before each of its five
// reads: a stuck key is seen, and the timeline shows the five enables.
TEST(ControllerStepEdges, KeyboardScanIsEnabledWithTheControllersOnByteBeforeEveryRead) {
  TestKit::Knobs knobs;
  knobs.keyStuck = 5;
  ControllerStepRun run(knobs);
  run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
  run.Go();
  EXPECT_EQ(FailedItems(run.Log()), std::vector<std::string>{"21015.184626"});
  EXPECT_EQ(ExecutionsOf(run.Log(), "21015.184626").at(0).str_TestValues, "Key value= 00020h");
  const std::vector<TimelineEntry> scans = Of(run.bench.kit.Timeline(), "keyboard-scan");
  ASSERT_EQ(scans.size(), 5u);
  for (const TimelineEntry& e : scans) EXPECT_EQ(e.value, ControllerSim::ControllerModel::kKeyboardScanOn);
  EXPECT_EQ(run.bench.op.Pending(), 0u);
}

// After the clock alarm stop the battery needs its time: the disabled voltage is read after the 0.5 s wait and
// passes at its nominal value.
TEST(ControllerStepEdges, TheDisabledBatteryVoltageIsReadHalfASecondAfterTheAlarmStop) {
  ControllerStepRun run;
  run.Go();
  EXPECT_TRUE(FailedItems(run.Log()).empty());
  const auto disabled = ExecutionsOf(run.Log(), "20719.1043");
  ASSERT_EQ(disabled.size(), 1u);
  EXPECT_EQ(disabled[0].str_TestValues, "Value= 12.007V (11 to 13)");
  const std::vector<TimelineEntry> timeline = run.bench.kit.Timeline();
  const std::vector<TimelineEntry> stops = Of(timeline, "alarm-stop");
  ASSERT_EQ(stops.size(), 1u);
  // The next command the kit sees is the enabled step's control code, more than 0.5 s later.
  const std::vector<TimelineEntry> codes = Of(timeline, "battery");
  ASSERT_EQ(codes.size(), 7u);  // 112 at the start, 68, 112, 17, 112, 34, 112
  EXPECT_EQ(codes[1].value, 68);
  EXPECT_GE(codes[1].seconds - stops[0].seconds, 0.5);
}

// Stepper step 1 judges the current with every switch off against "AllOff_Max": equal passes, one mA more fails.
TEST(ControllerStepEdges, StepperAllOffCurrentEqualToItsMaximumPassesOneMoreFails) {
  TestKit::Knobs leaking;
  leaking.stepperLeaking = true;
  int32_t current = 0;
  {
    ControllerStepRun run(leaking);
    run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
    run.Go();
    EXPECT_EQ(FailedItems(run.Log()), std::vector<std::string>{"20508.1451"});
    const std::string text = ExecutionsOf(run.Log(), "20508.1451").at(0).str_TestValues;
    ASSERT_EQ(text.rfind("Value= ", 0), 0u) << text;
    current = int32_t(std::strtol(text.c_str() + 7, nullptr, 10));
    EXPECT_EQ(text, "Value= " + std::to_string(current) + "mA (<32)");
    ASSERT_GT(current, 32);
  }
  for (const int32_t max : {current, current - 1}) {
    SCOPED_TRACE(max);
    ControllerStepRun run(leaking);
    run.SetParameter("20508.1451", "AllOff_Max", std::to_string(max));
    if (max < current) run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
    run.Go();
    const auto step1 = ExecutionsOf(run.Log(), "20508.1451");
    ASSERT_EQ(step1.size(), 1u);
    EXPECT_EQ(step1[0].udc_TestResult != 0, max < current);
    EXPECT_EQ(step1[0].str_TestValues, "Value= " + std::to_string(current) + "mA (<" + std::to_string(max) + ")");
    EXPECT_EQ(run.bench.op.Pending(), 0u);
  }
}

// A controller of model 5 has no stepper current conversion: 999999999 fails all six steps with their texts.
TEST(ControllerStepEdges, Model5FailsAllSixStepperStepsWithTheUnconvertedCurrent) {
  TestKit::Knobs knobs;
  knobs.unknownModel = true;
  ControllerStepRun run(knobs, 3);
  ASSERT_EQ(run.bench.kit.Model(), 5);
  run.bench.sim.tlg.Config_ControllerModel_(5);  // as the identification leaves the command set
  // The command set has no voltage conversion for model 5 either: the analog steps fail as well.
  std::vector<std::string> failed = {"21115.1439", "20508.143901", "21115.143902"};
  failed.insert(failed.end(), kStepperItems.begin(), kStepperItems.end());
  failed.push_back("20508.144801");
  for (size_t i = 0; i < failed.size(); ++i) run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
  run.Go();
  EXPECT_EQ(FailedItems(run.Log()), failed);
  for (size_t i = 0; i < kStepperItems.size(); ++i) {
    const cls_UDT_TestItem_Execution e = ExecutionsOf(run.Log(), kStepperItems[i]).at(0);
    if (i == 0) {
      EXPECT_EQ(e.str_ErrorDescription, "Steppermotor output current too high");
      EXPECT_EQ(e.str_TestValues, "Value= 999999999mA (<32)");
    } else {
      EXPECT_EQ(e.str_ErrorDescription, "Steppermotor output current out of range") << i;
      EXPECT_EQ(e.str_TestValues.rfind("Value= 999999999mA (", 0), 0u) << e.str_TestValues;
    }
  }
  EXPECT_EQ(run.bench.op.Pending(), 0u);
}

// A Retry of a stepper step writes its pattern again and waits "SRDelay" again before the reading: the current,
// which restarts at every write, has risen again, and the repeat passes on the mended bridge.
TEST(ControllerStepEdges, AStepperRetryWritesThePatternAgainAndWaitsItsDelayAgain) {
  TestKit::Knobs knobs;
  knobs.stepperBridgeOpen = 1;
  ControllerStepRun run(knobs);
  TestKit::Kit& kit = run.bench.kit;
  run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry, [&kit] { kit.SetKnobs(TestKit::Knobs{}); });
  run.Go();
  const auto step2 = ExecutionsOf(run.Log(), "20508.145101");
  ASSERT_EQ(step2.size(), 2u);
  EXPECT_NE(step2[0].udc_TestResult, 0);
  EXPECT_EQ(step2[0].str_UserResponse, "Retry");
  EXPECT_EQ(step2[1].udc_TestResult, 0) << step2[1].str_TestValues;
  EXPECT_EQ(FailedItems(run.Log()), std::vector<std::string>{"20508.145101"});  // its first execution only
  std::vector<int32_t> patterns;
  for (const TimelineEntry& e : Of(kit.Timeline(), "stepper")) patterns.push_back(e.value);
  EXPECT_EQ(patterns, (std::vector<int32_t>{0, 33, 33, 18, 132, 72, 165, 0}));
  EXPECT_EQ(run.bench.op.Pending(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// The relay board's heater steps

// The high-power relay test inside an open relay board run, the unit kind told by the deep-freeze check.
int32_t HighPowerRelays(JudgedPowerRun& run, int32_t deepFreeze) {
  run.Open();
  int32_t result = -1;
  TestHighPowerRelays(
      1, [deepFreeze](const std::string&, float, int32_t& code, int32_t& df) { code = 0, df = deepFreeze; }, result);
  run.Close();
  return result;
}

constexpr int32_t kTlgMemoryRead = 0x0107;
constexpr int32_t kTlgAnalogInputG2 = 0x0112;

// The addresses of the controller's memory reads, in order.
std::vector<int32_t> MemoryReads(const std::vector<ControllerSim::Request>& sent) {
  std::vector<int32_t> addresses;
  for (const auto& r : sent)
    if (r.telegram == kTlgMemoryRead && r.data.size() >= 4) addresses.push_back(r.data[2] | r.data[3] << 8);
  return addresses;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A type register step of the deep-freeze check repeated after a communication error: the first reply to its
// register read comes garbled (a 3 and a stray byte), so the item fails with the communication error while the
// command set keeps the 3. The operator retries; the repeat reads the register's own 1 and passes with "Not deep
// freeze", but the indication of the first pass stays: the operator is asked about a possible 'Super Freezer' unit
// with the check code of that bit, and the report's note carries it.
TEST(RelayboardStepEdges, ARepeatedTypeRegisterStepKeepsTheBitOfItsEarlierPass) {
  struct Case {
    int32_t garbledAddress;  // the register whose first reply is garbled
    std::string item;
    std::vector<int32_t> reads;  // what the controller is asked for, in order
    std::string repeatValues;
    int32_t code;
  };
  const Case cases[] = {
      {0xB024, "31201.142726", {0xB024, 0xB024, 0xB070}, "SwUnitType= 1, OldSwitchPos= 0", 2},
      {0xB070, "31201.142801", {0xB024, 0xB070, 0xB070}, "SwUnitType= 1, OldSwitchPos= 1", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::atomic<bool> garbled{false};
    JudgedPowerRun run;  // a standard unit: both type registers hold 1, the EVAP-LOW currents are normal
    ControllerSim::ControllerModel& controller = run.bench.sim.ctl;
    run.bench.sim.layer.OnTelegram(
        kTlgMemoryRead, [&](const ControllerSim::Request& r) -> std::optional<std::vector<uint8_t>> {
          const int32_t address = r.data.at(2) | r.data.at(3) << 8;
          if (address == c.garbledAddress && !garbled.exchange(true)) return std::vector<uint8_t>{3, 0x5A};
          return controller.Answer(kTlgMemoryRead, r.data);
        });
    run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry);
    run.bench.op.Answer("'Super Freezer' Check", 2);  // rejected: the standard heater items follow
    run.bench.sim.Clear();
    cls_Test_Seq2_Relayboard().RunTest(0);
    EXPECT_EQ(run.bench.op.Pending(), 0u);
    EXPECT_EQ(MemoryReads(run.bench.sim.Sent()), c.reads);
    EXPECT_EQ(run.Failed(), std::vector<std::string>{c.item});
    const cls_UDT_TestItem_Execution first = run.Execution(c.item, 0);
    EXPECT_EQ(first.udc_TestResult, 2);
    EXPECT_EQ(first.str_TestValues, "Error-count= 1");
    EXPECT_EQ(first.str_UserResponse, "Retry");
    const cls_UDT_TestItem_Execution repeat = run.Execution(c.item, 1);
    EXPECT_EQ(repeat.udc_TestResult, 0);
    EXPECT_EQ(repeat.str_ErrorDescription, "[ Check result = Not deep freeze ]");
    EXPECT_EQ(repeat.str_TestValues, c.repeatValues);
    const std::string code = std::to_string(c.code);
    const cls_UDT_TestItem_Execution question = run.Execution("31201.173608");
    EXPECT_EQ(question.str_TestDetails, "Input entered by operator (check-code " + code + ").");
    EXPECT_EQ(question.str_TestValues, "Operator pressed 'Reject'");
    const std::string note = "INFO: Possibly 'Super Freezer' unit (code " + code + ") - Rejected by operator.";
    EXPECT_EQ(run.Log().ReportData_(rdi_Notes_).value_or(""), note);
    EXPECT_TRUE(run.Log().Passed_());
    EXPECT_EQ(Occurrences(run.Log().ReportText_(), note), 1u);
  }
}

// Step 6a repeated after a communication error: the reply to its phase current query is lost, so the item fails
// while the command set keeps the no-load currents. The operator retries and the repeat measures the heater currents
// of the old 'Super Freezer' unit. The unit's note comes from the pass the operator continued after, once.
TEST(RelayboardStepEdges, ARepeatedSuperFreezerTypeStepAddsItsNoteOnce) {
  TestKit::PowerKnobs power;
  power.unit = TestKit::UnitKind::SuperFreezerOld;
  std::atomic<bool> lost{false};
  JudgedPowerRun run(power);
  ControllerSim::ControllerModel& controller = run.bench.sim.ctl;
  // The first phase current query with the heater on (6a's) gets no reply.
  run.bench.sim.layer.OnTelegram(
      kTlgAnalogInputG2, [&](const ControllerSim::Request& r) -> std::optional<std::vector<uint8_t>> {
        if (TestKit::Kit::OutputOn(controller.State(), TestKit::B0) && !lost.exchange(true)) return std::nullopt;
        return controller.Answer(kTlgAnalogInputG2, r.data);
      });
  run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry);
  EXPECT_EQ(HighPowerRelays(run, 2), 0);
  EXPECT_EQ(run.bench.op.Pending(), 0u);
  const std::vector<std::string> items = run.Items();
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 7),
            (std::vector<std::string>{"20719.1532", "20719.1533", "20506.163202", "31204.170223", "31204.170223",
                                      "31204.175456", "20513.160401"}));
  EXPECT_EQ(run.Failed(), std::vector<std::string>{"31204.170223"});
  const cls_UDT_TestItem_Execution first = run.Execution("31204.170223", 0);
  EXPECT_EQ(first.udc_TestResult, 2);
  EXPECT_EQ(first.str_UserResponse, "Retry");
  const cls_UDT_TestItem_Execution repeat = run.Execution("31204.170223", 1);
  EXPECT_EQ(repeat.udc_TestResult, 0);
  EXPECT_EQ(repeat.str_ErrorDescription, "[ Check-result: Old 'Super Freezer' unit102 ]");
  // The controller switched the heater on for 6a, again for its repeat, then for 6c.
  const std::vector<TimelineEntry> heater = Of(run.bench.kit.Timeline(), "B0");
  ASSERT_EQ(heater.size(), 6u);
  for (size_t i = 0; i < heater.size(); ++i) EXPECT_EQ(heater[i].value, i % 2 == 0 ? 1 : 0) << i;
  const std::string note = "INFO: Old 'Super Freezer' unit - Modification required.";
  EXPECT_EQ(run.Log().ReportData_(rdi_Notes_).value_or(""), "INFO: 'Super Freezer' unit.\r\n\r\n" + note);
  const std::string report = run.Log().ReportText_();
  EXPECT_EQ(Occurrences(report, note), 1u);
  EXPECT_EQ(Occurrences(report, "'Super Freezer' unit w/ ext. contactor."), 0u);
}

// Every heater-on item switches the heater with B7, as its outputs are listed, and keeps both on for its "SRDelay"
// (4 s) before the reading; the heater-off item keeps B7 alone as long. A standard unit has one heater-on item
// (20719.1601), an old 'Super Freezer' unit two (31204.170223, 31204.175456).
TEST(RelayboardStepEdges, HeaterItemsSwitchB0WithB7ForTheirDelay) {
  struct Case {
    TestKit::UnitKind unit;
    int32_t deepFreeze;
    size_t heaterItems;
  };
  for (const Case& c : {Case{TestKit::UnitKind::Standard, 0, 1}, Case{TestKit::UnitKind::SuperFreezerOld, 2, 2}}) {
    SCOPED_TRACE(c.heaterItems);
    TestKit::PowerKnobs power;
    power.unit = c.unit;
    JudgedPowerRun run(power);
    EXPECT_EQ(HighPowerRelays(run, c.deepFreeze), 0);
    EXPECT_TRUE(run.Failed().empty());
    const std::vector<TimelineEntry> timeline = run.bench.kit.Timeline();
    const std::vector<TimelineEntry> heater = Of(timeline, "B0");
    ASSERT_EQ(heater.size(), 2 * c.heaterItems);
    for (size_t i = 0; i < heater.size(); i += 2) {
      EXPECT_EQ(ValueAt(timeline, "B7", heater[i].seconds), 1) << i;
      EXPECT_EQ(ValueAt(timeline, "B7", heater[i + 1].seconds - 1e-9), 1) << i;  // with it until the evaluation
      EXPECT_EQ(ValueAt(timeline, "relay heater", heater[i].seconds), 1) << i;
      const double on = heater[i + 1].seconds - heater[i].seconds;
      EXPECT_GE(on, 4.0) << i;
      EXPECT_LT(on, 4.1) << i;
    }
    // The heater-off item: B7 alone for its "SRDelay", after the last heater-on item.
    const std::vector<TimelineEntry> alarm = Of(timeline, "B7");
    ASSERT_EQ(alarm.size(), 2 * c.heaterItems + 2);
    const TimelineEntry& on = alarm[alarm.size() - 2];
    EXPECT_EQ(on.value, 1);
    EXPECT_GT(on.seconds, heater.back().seconds);
    EXPECT_EQ(ValueAt(timeline, "B0", on.seconds), 0);
    EXPECT_GE(alarm.back().seconds - on.seconds, 4.0);
  }
}

// Step 6a: the unit counts as new only when every phase current lies strictly below "MUX1_0_to_2_Min_SF"; a current
// equal to it is not below. The check-result text carries "MUX1_1_Min_SF", read for that text only.
TEST(RelayboardStepEdges, SuperFreezerTypeCurrentEqualToTheMinimumIsNotBelowAndTheTextCarriesItsOwnKey) {
  struct Case {
    int32_t minimum;  // "MUX1_0_to_2_Min_SF"
    bool isNew;
  };
  // The new unit's heater currents: 83, 88, 73 mV.
  for (const Case& c : {Case{88, false}, Case{89, true}}) {
    SCOPED_TRACE(c.minimum);
    TestKit::PowerKnobs power;
    power.unit = TestKit::UnitKind::SuperFreezerNew;
    JudgedPowerRun run(power);
    run.SetParameter("31204.170223", "MUX1_0_to_2_Min_SF", std::to_string(c.minimum));
    run.SetParameter("31204.170223", "MUX1_1_Min_SF", "777");
    if (c.isNew) {
      Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(1);
      run.bench.op.Answer("Manual Heater Relay Test", 1);
    } else {
      run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kEnd);  // 6c fails: the currents are low
    }
    HighPowerRelays(run, 2);
    const cls_UDT_TestItem_Execution check = run.Execution("31204.170223");
    EXPECT_EQ(check.udc_TestResult, 0);
    EXPECT_EQ(check.str_ErrorDescription,
              std::string("[ Check-result: ") + (c.isNew ? "New " : "Old ") + "'Super Freezer' unit777 ]");
    EXPECT_EQ(check.str_TestValues,
              "Ph1= 83, Ph2= 88, Ph3= 73 New if all phases < " + std::to_string(c.minimum));
    const std::vector<std::string> items = run.Items();
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[4], c.isNew ? "31204.180851" : "31204.175456");
    EXPECT_EQ(run.bench.op.Pending(), 0u);
  }
}

// Step 6b: while the operator's dialog is open the heater relay toggles, 0.7 s on and 0.7 s off per cycle, as the
// kit's timeline shows for its output and its contact.
TEST(RelayboardStepEdges, TheManualHeaterToggleKeepsBothHalvesOfItsCycle) {
  TestKit::PowerKnobs power;
  power.unit = TestKit::UnitKind::SuperFreezerNew;
  JudgedPowerRun run(power);
  Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(3);  // the operator answers in the fourth cycle
  run.bench.op.Answer("Manual Heater Relay Test", 1);
  EXPECT_EQ(HighPowerRelays(run, 2), 0);
  EXPECT_EQ(run.Execution("31204.180851").udc_TestResult, 0);
  const std::vector<TimelineEntry> timeline = run.bench.kit.Timeline();
  for (const char* signal : {"B0", "relay heater"}) {
    SCOPED_TRACE(signal);
    const std::vector<TimelineEntry> heater = Of(timeline, signal);
    // 6a switches it on once for its "SRDelay", then four toggles.
    ASSERT_EQ(heater.size(), 2u + 4u * 2u);
    for (size_t i = 2; i < heater.size(); ++i) {
      EXPECT_EQ(heater[i].value, i % 2 == 0 ? 1 : 0) << i;
      if (i == 2) continue;
      const double half = heater[i].seconds - heater[i - 1].seconds;
      EXPECT_GE(half, 0.7) << i;
      EXPECT_LT(half, 0.75) << i;  // the wait and one exchange with the controller
    }
    for (size_t i = 2; i < heater.size(); i += 2) EXPECT_EQ(ValueAt(timeline, "B7", heater[i].seconds), 1) << i;
  }
  EXPECT_EQ(run.bench.op.Pending(), 0u);
}

// Steps 23a and 23b of a confirmed VFD evaporator: while the operator looks, each switches its evaporator relay
// alone. Phase relay 2 stays off in both (its output and its contact), so no fan runs while the operator checks
// the relays by sight.
TEST(RelayboardStepEdges, TheVfdRelayChecksSwitchTheirEvaporatorRelayAloneWithPhaseRelay2Off) {
  struct Case {
    const char* caption;  // the operator's dialog of the item
    std::vector<std::string> outputsOn;
    std::vector<std::string> relaysClosed;
  };
  const Case cases[] = {
      {"VFD Evaporator Relay Test - Step 1 of 2", {"B1"}, {"evap-high"}},
      {"VFD Evaporator Relay Test - Step 2 of 2", {"B2"}, {"evap-low"}},
  };
  TestKit::PowerKnobs power;
  power.unit = TestKit::UnitKind::VfdEvaporator;
  JudgedPowerRun run(power);
  const TestKit::Kit& kit = run.bench.kit;
  std::vector<std::vector<std::string>> outputsSeen, relaysSeen;
  run.bench.op.Answer("VFD Evaporator Relay Test", 1);  // the VFD evaporator confirmed
  for (const Case& c : cases) {
    run.bench.op.AnswerBy(c.caption, [&] {
      std::vector<std::string> outputs, relays;
      const std::vector<bool> on = run.ControllerOutputs();
      for (int32_t o = 0; o < TestKit::kOutputCount; ++o)
        if (on[size_t(o)]) outputs.push_back(TestKit::Kit::OutputName(TestKit::Output(o)));
      for (int32_t r = 0; r < int32_t(TestKit::Relay::kCount); ++r)
        if (kit.RelayClosed(TestKit::Relay(r))) relays.push_back(TestKit::RelayName(TestKit::Relay(r)));
      outputsSeen.push_back(outputs);
      relaysSeen.push_back(relays);
      return 1;
    });
  }
  EXPECT_EQ(HighPowerRelays(run, 0), 0);
  EXPECT_TRUE(run.Failed().empty());
  ASSERT_EQ(outputsSeen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].caption);
    EXPECT_EQ(outputsSeen[i], cases[i].outputsOn);
    EXPECT_EQ(relaysSeen[i], cases[i].relaysClosed);
  }
  // Phase relay 2's contact opened at the turn-off measurement before the checks and stayed open.
  const std::vector<TimelineEntry> timeline = kit.Timeline();
  const std::vector<TimelineEntry> evapHigh = Of(timeline, "B1");
  ASSERT_GE(evapHigh.size(), 2u);  // the last time on in 23a, off in 23b
  ASSERT_EQ(evapHigh[evapHigh.size() - 2].value, 1);
  const double checksStart = evapHigh[evapHigh.size() - 2].seconds;
  EXPECT_EQ(ValueAt(timeline, "relay phase-2", checksStart), 0);
  for (const TimelineEntry& e : Of(timeline, "relay phase-2")) EXPECT_LT(e.seconds, checksStart) << e.value;
  EXPECT_EQ(run.bench.op.Pending(), 0u);
}

}  // namespace
