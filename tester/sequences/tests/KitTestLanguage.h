// The test language of the relay board power steps' tests: a recording test language whose outputs and expected
// inputs go through the real command set to the simulated controller in the relay board fixture, on the virtual
// clock; declarations and parameters optionally through a real data file handler.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "sim/testkit/TestKit.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/TesterTime.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/testsupport/RecordingTestLanguage.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest::testsupport {

using Toolbox37::Variant;

// Drives the controller's outputs as the engine does (keep bits honoured after each evaluation), compares the
// expected inputs with the controller's readings, waits the settling time, and keeps per item whether it failed.
class KitTestLanguage : public RecordingTestLanguage {
 public:
  void New_(const Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription,
            const std::string& ErrorAdvice) override {
    RecordingTestLanguage::New_(TestID, TestCaption, TestDescription, TestDetails, UserResponseOption,
                                ErrorDescription, ErrorAdvice);
    Items.push_back(TestID.ToString());
    if (dataFile_) {
      std::string caption = TestCaption, description = TestDescription, details = TestDetails;
      std::string errorDescription = ErrorDescription, errorAdvice = ErrorAdvice;
      dataFile_->StoreAndReplace_NewParams(TestID.ToString(), caption, description, details, UserResponseOption,
                                           &errorDescription, &errorAdvice);
    }
    digital_.reset();
    analog_.reset();
  }
  void SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1, int32_t B2, int32_t B3,
                      int32_t B4, int32_t B5, int32_t B6, int32_t B7, int32_t C1, int32_t C2, int32_t C3, int32_t D6,
                      int32_t D7, int32_t HO3) override {
    RecordingTestLanguage::SetDigitalOut_(A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3);
    words_ = LastOutputs;
    Outputs.push_back(LastOutputs);
    std::vector<bool> on;
    for (int32_t w : words_) on.push_back(w != 0);
    Send(on);
  }
  void ExpectedDigitalIn_(const ExpectedDigital& expected) override {
    RecordingTestLanguage::ExpectedDigitalIn_(expected);
    digital_ = expected;
  }
  void ExpectedAnalogIn_(const ExpectedAnalog& expected) override {
    RecordingTestLanguage::ExpectedAnalogIn_(expected);
    analog_ = expected;
  }
  int32_t EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) override {
    Delay(Delay_I);
    Waits.push_back(Delay_I);
    auto& tlg = *MainApp().Tlg();
    bool failed = false;
    if (digital_) {
      tlg.Tlg_DigitalInput_Query_();
      for (int32_t k = 0; k < din_Count; ++k)
        if (digital_->Expected[size_t(k)] && int32_t(!tlg.Tlg_DigitalInput_Value_(k)) != *digital_->Expected[size_t(k)])
          failed = true;
    }
    if (analog_) {
      tlg.Tlg_AnalogInput_Query_(false);
      for (int32_t k = ain_MUX1_0; k <= ain_MUX1_3; ++k) {
        const int32_t value = tlg.Tlg_AnalogInput_Value_(14 + (k - ain_MUX1_0), 2);
        if (analog_->Max[size_t(k)] && value > *analog_->Max[size_t(k)]) failed = true;
        if (analog_->Min[size_t(k)] && value < *analog_->Min[size_t(k)]) failed = true;
      }
    }
    Judge(failed);
    return RecordingTestLanguage::EvaluateExpected_(Delay_I, EvaluateOptions);
  }
  int32_t EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription, const std::string& TestValues,
                             int32_t EvaluateOptions) override {
    Judge(ErrorCondition);
    return RecordingTestLanguage::EvaluateCondition_(ErrorCondition, ErrorDescription, TestValues, EvaluateOptions);
  }
  Variant GetTestParameter(const std::string& name, const Variant& defaultValue) override {
    Defaults[name] = defaultValue;
    const Variant value = RecordingTestLanguage::GetTestParameter(name, defaultValue);
    return dataFile_ ? dataFile_->GetTestParameter(name, defaultValue) : value;
  }
  // The outputs as the controller has them now (A0 ... HO3 on).
  std::vector<bool> ControllerOutputs() const {
    std::vector<bool> on;
    const auto state = bench_->sim.ctl.State();
    for (int32_t o = 0; o < TestKit::kOutputCount; ++o) on.push_back(TestKit::Kit::OutputOn(state, TestKit::Output(o)));
    return on;
  }
  void Attach(TesterBench* bench) { bench_ = bench; }
  // Declarations and parameters go through the handler as well (nullptr: the recorded table only).
  void UseDataFile(cls_TestDataFileHandler* handler) { dataFile_ = handler; }

  std::vector<std::string> Items;   // TestIDs declared, in order
  std::vector<std::string> Failed;  // TestIDs of failed evaluations, in order
  std::vector<std::vector<int32_t>> Outputs;
  std::vector<float> Waits;  // the settling times handed to EvaluateExpected_
  std::map<std::string, Variant> Defaults;  // the last default passed per key

 private:
  void Send(const std::vector<bool>& on) {
    auto& tlg = *MainApp().Tlg();
    for (int32_t k = 0; k < int32_t(on.size()); ++k) tlg.Tlg_DigitalOutExternal_Value_(k, on[size_t(k)]);
    tlg.Tlg_DigitalOutExternal_Command_();
  }
  // Records the verdict and switches off every output without an applicable keep bit.
  void Judge(bool failed) {
    if (failed) Failed.push_back(Items.empty() ? "" : Items.back());
    std::vector<bool> on;
    for (int32_t& w : words_) {
      const bool keep = (w & 2) != 0 || ((w & 4) != 0 && !failed);
      if (!keep) w = 0;
      on.push_back(w != 0);
    }
    Send(on);
  }
  std::vector<int32_t> words_ = std::vector<int32_t>(18, 0);
  std::optional<ExpectedDigital> digital_;
  std::optional<ExpectedAnalog> analog_;
  TesterBench* bench_ = nullptr;
  cls_TestDataFileHandler* dataFile_ = nullptr;
};

struct KitRun {
  explicit KitRun(TestKit::PowerKnobs power = {}, bool benchMode = false) : bench(Options(power)) {
    bench.UseTestLanguage(&tl);
    tl.Attach(&bench);
    bench.app->settings.BenchTestMode = benchMode;
    previousDialog = Toolbox37::cls_frmUtil_MsgDlg::SetResponder([this](const Toolbox37::MsgDlgShowing& s) {
      Dialogs.push_back(s.Caption);
      EXPECT_EQ(s.Buttons, (std::vector<std::string>{"&Confirm", "&Reject"}));
      EXPECT_EQ(s.Icon, Variant(Toolbox37::ucIconQuestion_));
      if (Answers.empty()) {
        ADD_FAILURE() << "unexpected dialog " << s.Caption;
        return int16_t(2);
      }
      const int16_t answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    });
  }
  ~KitRun() {
    Toolbox37::cls_frmUtil_MsgDlg::SetResponder(std::move(previousDialog));
    Toolbox37::cls_frmUtil_MsgDlg::SetQuasiModalHold(0);
    EXPECT_TRUE(Answers.empty()) << "unused dialog answers";
  }
  static TesterBenchOptions Options(const TestKit::PowerKnobs& power) {
    TesterBenchOptions o;
    o.fixture = TestKit::Fixture::RelayBoard;
    o.knobs.power = power;
    return o;
  }
  double Now() const { return Timer(); }

  KitTestLanguage tl;
  TesterBench bench;
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink soundScope{sounds};
  std::vector<std::string> Dialogs;
  std::vector<int16_t> Answers;
  Toolbox37::cls_frmUtil_MsgDlg::Responder previousDialog;
};

}  // namespace RZ5KTest::testsupport
