// The relay board's power steps judged as in the program: the real test language on the tester bench, the
// simulated controller in the relay board fixture of the simulated test kit, on the virtual clock. What the
// operator sees is read back from the relay board's test log (test values, error texts, responses) and from the
// scripted operator's transcript (failed-test dialogs, Confirm/Reject dialogs).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/common/ITestLanguage.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/engine/TestItemRecords.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest::testsupport {

struct JudgedPowerRun {
  explicit JudgedPowerRun(const TestKit::PowerKnobs& power = {}, bool benchMode = false, TestKit::Knobs knobs = {})
      : bench(Options(power, knobs)) {
    bench.app->settings.BenchTestMode = benchMode;
  }
  ~JudgedPowerRun() { Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(0); }
  static TesterBenchOptions Options(const TestKit::PowerKnobs& power, TestKit::Knobs knobs) {
    TesterBenchOptions options;
    options.fixture = TestKit::Fixture::RelayBoard;
    knobs.power = power;
    options.knobs = knobs;
    return options;
  }

  // A test data value of the item, written into the data file before the run opens it.
  void SetParameter(const std::string& testID, const std::string& key, const std::string& value) {
    Toolbox37::clsUtil_IniFile& file = *bench.app->dataFiles[2];
    file.Load();
    file.PutValue("TestID:" + testID, key, Toolbox37::Variant(value));
    file.Save();
  }
  // Opens and closes a relay board run around steps that a test calls directly.
  void Open() { bench.tl.InitializeTest_(2, "RLB-20030108-00", "Relayboard In-Unit test"); }
  void Close() {
    bench.tl.SetAllDone_(false);
    bench.tl.TerminateTest_();
  }

  // The high-power relay test called directly inside an open relay board run, as in a unit that is no deep-freeze
  // unit (or on the bench, with the bench test mode set): the relay board model of the bench.
  void RunHighPowerRelays(int32_t model = 1) {
    Open();
    int32_t result = -1;
    TestHighPowerRelays(
        model, [](const std::string&, float, int32_t& code, int32_t& deepFreeze) { code = 0, deepFreeze = 0; },
        result);
    EXPECT_EQ(result, 0);
    Close();
  }

  // The operator's answers in the failed-test dialog, in order.
  void Respond(std::initializer_list<int32_t> responses) {
    for (int32_t r : responses) bench.op.Answer("frm_UserResponse", r);
  }
  void ContinueAtFailures(size_t count) {
    for (size_t i = 0; i < count; ++i) bench.op.Answer("frm_UserResponse", frm_UserResponse::kContinue);
  }

  cls_TestLog& Log() { return *bench.ctm.TestLog_InUnitTest_Relayboard; }
  std::vector<cls_UDT_TestItem_Execution> Executions() {
    std::vector<cls_UDT_TestItem_Execution> all;
    for (int32_t i = 0; i < Log().ItemCount_Execution_(); ++i) all.push_back(*Log().GetItem_Execution_(i));
    return all;
  }
  std::vector<std::string> Items() {
    std::vector<std::string> ids;
    for (const auto& e : Executions()) ids.push_back(e.str_TestID);
    return ids;
  }
  std::vector<std::string> Failed() {
    std::vector<std::string> ids;
    for (const auto& e : Executions())
      if (e.udc_TestResult != 0) ids.push_back(e.str_TestID);
    return ids;
  }
  // The n-th execution of an item (an empty record when there is none).
  cls_UDT_TestItem_Execution Execution(const std::string& testID, size_t n = 0) {
    for (const auto& e : Executions())
      if (e.str_TestID == testID && n-- == 0) return e;
    ADD_FAILURE() << "no execution " << n << " of " << testID;
    return {};
  }
  // The outputs the controller has on now (A0 ... HO3).
  std::vector<bool> ControllerOutputs() const {
    std::vector<bool> on;
    const auto state = bench.sim.ctl.State();
    for (int32_t o = 0; o < TestKit::kOutputCount; ++o) on.push_back(TestKit::Kit::OutputOn(state, TestKit::Output(o)));
    return on;
  }

  TesterBench bench;
};

}  // namespace RZ5KTest::testsupport
