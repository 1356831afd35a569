// The relay board test (test type 2): the main relay board's analog inputs, low-power relays and klixon inputs,
// PT100 inputs and high-power relays with the phase voltage and current inputs, with the board fitted in the unit
// or on the bench with the test kit; or in development mode one forced result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tester/common/AppContext.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest {

namespace testsupport {
class RelayboardProbe;
}

class cls_Test_Seq2_Relayboard : public ITestSequence {
 public:
  // MRBType_I: the board model the operator chose in bench test mode (0 older board, 1 newer board).
  void RunTest(int32_t MRBType_I) override;

  // The board model of the last run; the high-power relay test reads it.
  int32_t RelayboardModel = 0;

 private:
  friend class testsupport::RelayboardProbe;

  // Whether the unit is a deep-freeze unit: 0 no indication (and always in bench test mode), 1 one or two
  // indications, 2 all three, 3 the operator ended the test. IndicationBits_O receives the indications (bit 0
  // EVAP-LOW currents low, bit 1 type register 1, bit 2 type register 2), except in bench test mode.
  int32_t CheckDeepFreezeType(const std::string& Caption_I, const float& DefaultDelay_I, int32_t& IndicationBits_O);
  // Each step procedure leaves 0 (go on) or 1 (the operator ended the test) in Result_O.
  void TestAnalogInputs(int32_t& Result_O);
  void TestPT100Inputs(int32_t& Result_O);
  void TestHighPowerRelays(int32_t& Result_O);
  // EvapTypeResult_O: 0 standard evaporator (or bench test mode), 1 VFD evaporator, 2 the operator chose End.
  void CheckEvaporatorType(const int32_t& PhaseRelayNo_I, const int32_t& EvapHighRefCurrent_I,
                           const int32_t& EvapLowRefCurrent_I, int32_t& EvapTypeResult_O);
  // DelayMode_I: 0 relay 1 turn-on, 1 relay 1 turn-off, 2 relay 2 turn-on, 3 relay 2 turn-off. StepResult_O:
  // 0 go on, 1 the operator chose End, 2 the operator chose Retry (the caller repeats the measurement).
  void MeasurePhaseRelayDelay(const Toolbox37::Variant& TestID, const std::string& TestCaption,
                              const int32_t& UserResponseOption, const int32_t& DelayMode_I, int32_t& StepResult_O);
  void TestLowPowerRelaysAndKlixon(int32_t& Result_O);

  ITestLanguage* tl_ = nullptr;  // held for the run
  // STAND-IN: the results the phase relay delay measurement gives until it measures.
  std::function<int32_t(double testID, int32_t delayMode)> phaseRelayDelayResults_;
};

}  // namespace RZ5KTest
