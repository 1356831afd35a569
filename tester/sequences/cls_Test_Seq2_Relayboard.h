// The relay board test (test type 2): the main relay board's analog inputs, low-power relays and klixon inputs,
// PT100 inputs and high-power relays with the phase voltage and current inputs, with the board fitted in the unit
// or on the bench with the test kit; or in development mode one forced result.
#pragma once

#include <cstdint>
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
  // The power steps (RelayboardPowerSteps.h) with this sequence's deep-freeze check and board model.
  void TestHighPowerRelays(int32_t& Result_O);

  ITestLanguage* tl_ = nullptr;  // held for the run
};

}  // namespace RZ5KTest
