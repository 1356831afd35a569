// The simulated test kit: the fixture a controller is plugged into while it is tested, as the simulated controller
// measures it. "Controller test plugs" (controller and cables tests) loop each digital input back from two outputs
// and feed fixed voltages and PT100 resistances; the "relay board" fixture (its analog side and low-power relays)
// feeds the relay board's signals. The battery answers by the last battery control code, the stepper current by
// the bridges of the last pattern written. Each fault knob breaks one thing of the kit, so exactly the steps that
// look at it fail.
//
// Install() puts the fixture behind a ControllerModel's input, measurement and output hooks; the values are computed
// when the controller replies, from its outputs at that moment. The relay board's power side is the one part that
// keeps time (RelayBoardPower.h): its relays follow every change of the outputs on the process clock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/controller/ControllerModel.h"
#include "sim/testkit/RelayBoardPower.h"

namespace TestKit {

enum class Fixture { ControllerPlugs, RelayBoard };

// The 18 external outputs, in the order the tester sets them.
enum Output : int32_t { A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3, kOutputCount };
// The nine judged digital inputs.
enum Input : int32_t { D0, D1, D2, D3, D4, HI0, HI1, HI2, HI3, kInputCount };

// Analog channel numbers of the controller.
enum Channel : int32_t {
  AIN0 = 0, AIN1, AIN2, AIN3, AIN4, AIN5,
  MUX2_0 = 6, MUX2_1, MUX2_2, MUX2_3, MUX2_4, MUX2_5, MUX2_6, MUX2_7,
  MUX1_0 = 14, MUX1_1, MUX1_2, MUX1_3, MUX1_4, MUX1_5, MUX1_6, MUX1_7,
  PT100_1 = 22, PT100_2, PT100_3, PT100_4,
  kChannelCount = 26
};

enum class PT100Fault { None, Open, Short, Warm };
enum class BatteryNtcFault { None, Open, Short };

// The fault knobs; the default is a healthy kit and controller.
struct Knobs {
  std::optional<Output> outputStuckOn;      // the output's loop-back acts as if it were always on
  std::optional<Output> outputDead;         // the output (or its loop wire) never reaches its input
  std::optional<Input> inputDead;           // the input never reads active
  // The loop wire of `crossedOutput` ends on `crossedInput` instead of its own input.
  std::optional<Output> crossedOutput;
  std::optional<Input> crossedInput;
  std::optional<int32_t> analogOpen;        // channel 0..21 reads 0 mV
  std::optional<int32_t> analogDrifted;     // channel 0..21 reads about 5 % above its nominal value
  int32_t pt100Channel = 1;                 // 1..4: the channel of ptFault
  PT100Fault pt100Fault = PT100Fault::None;
  std::optional<int32_t> keyStuck;          // key bit 0..23 reads pressed
  // Key bit 0..23 reads pressed in one key scan only: the `read`-th scan (1, 2, ...) since the controller started.
  struct KeyBlip {
    int32_t bit;
    int32_t read;
  };
  std::optional<KeyBlip> keyBlip;
  bool acOff = false;                       // the battery status flags AC power off
  BatteryNtcFault batteryNtc = BatteryNtcFault::None;
  bool fuseF3Blown = false;                 // the battery reads about 0 V whatever the control
  bool chargerDead = false;                 // charging gives the disabled voltage
  std::optional<int32_t> batteryCodeIgnored;  // the battery circuit ignores control code 68, 17 or 34 (disabled voltage)
  std::optional<int32_t> stepperBridgeOpen; // bridge 1 or 2 draws no current
  bool stepperLeaking = false;              // current flows with every switch off
  // Relay board fixture:
  bool cablesNotConnected = false;          // MUX1-7 reads inside 520..560 mV (interconnection cables unplugged)
  bool evapLowCurrentsLow = false;          // EVAP-LOW draws no phase current (a deep-freeze indication)

  // Knobs of the controller itself, applied by Install (changing them later has no effect):
  // the reply to the `skip`+1-th request of `telegram` from now on is lost;
  struct LostTelegram {
    int32_t telegram;
    int32_t skip;
  };
  std::optional<LostTelegram> lostTelegram;
  bool silent = false;                      // the controller answers nothing
  bool unknownModel = false;                // a long device information with hardware revision 2 (model 5)
  // The controller type registers (memory bytes 0xB024 and 0xB070, the identity's type copies) read 3.
  bool typeRegister1DeepFreeze = false;
  bool typeRegister2DeepFreeze = false;

  // The relay board fixture's power side (RelayBoardPower.h): unit kind, site and its fault knobs.
  PowerKnobs power;
};

// A preset identity a tester accepts without questions: a controller ID of no gate-issue series that the report
// form takes ("06011234"), a valid container ID, the controller type 1 in both copies.
ControllerSim::Identity HealthyIdentity(int32_t model);

// The values of the healthy kit.
namespace raw {
// Battery raw value 1 by the last battery control code, raw value 2 (10020 ohm).
constexpr uint16_t kBatteryDisabled = 431;    // code 112: 12007 mV
constexpr uint16_t kBatteryEnabled = 179;     // code 68: 4987 mV
constexpr uint16_t kBatteryCharge = 592;      // code 17: 16493 mV
constexpr uint16_t kBatteryDischarge = 36;    // code 34: 1003 mV
constexpr uint16_t kBatteryNtc = 512;
constexpr uint16_t kBatteryAfterAlarmStop = 341;  // 9500 mV, until the alarm output has let go
}  // namespace raw

// The times the controller's hardware takes before a reading shows a command's effect (seconds on the process
// clock, a virtual clock in tests); each is shorter than the tester's wait before it reads.
namespace settle {
// After a clock alarm stop the battery reads low (kBatteryAfterAlarmStop) until the clock's alarm output has let go
// of the wake-up line that the battery feeds.
constexpr double kAlarmStopBattery = 0.3;
// A new battery control code: the battery reads what the code before gave until the circuit has switched.
constexpr double kBatteryControl = 1.0;
// Every write of the stepper outputs first opens all switches (break before make): the current restarts from
// nothing and reads the new pattern's value once the sensor's filter has settled.
constexpr double kStepper = 0.4;
}  // namespace settle

// One change the kit saw, on the process clock.
struct TimelineEntry {
  double seconds;
  // An output ("B0", ... "HO3": 1 on, 0 off), a relay board relay's contact ("relay heater", "relay phase-1": 1
  // closed, 0 open), "stepper" (the pattern written), "battery" (the control code), "alarm-stop" (1) or
  // "keyboard-scan" (the enable byte).
  std::string signal;
  int32_t value;
};

class Kit {
 public:
  explicit Kit(Fixture fixture = Fixture::ControllerPlugs, Knobs knobs = {});

  // Serves the fixture through the controller's hooks and applies the controller knobs; the model is read from
  // the controller's identity now (after the unknown-model knob).
  void Install(ControllerSim::ControllerModel& controller);

  // The knobs may be changed between replies.
  void SetKnobs(const Knobs& knobs);
  Knobs CurrentKnobs() const;
  Fixture CurrentFixture() const { return fixture_; }

  // The fixture's computation (also for tests of the kit): the inputs from the outputs, the measured values.
  void ComputeInputs(ControllerSim::ControllerState& state) const;
  void ComputeMeasurements(ControllerSim::ControllerState& state) const;
  // Whether an output is on in the ports of a state.
  static bool OutputOn(const ControllerSim::ControllerState& state, Output output);
  // Sets an output's bit in the ports of a state (tests that drive the outputs directly).
  static void SetOutput(ControllerSim::ControllerState& state, Output output, bool on);
  // The bit of an input in reply word 0 (an active input reads 1).
  static int32_t InputBit(Input input);
  // The model the fixture computes for (1..5).
  int32_t Model() const;
  // Whether a relay of the relay board's power side is closed now (what an operator watching the board sees).
  bool RelayClosed(Relay relay) const;
  // Every change of the outputs, of the relay board's contacts (with the knobs of now) and the commands that act
  // in time, in the order of time; the latest kTimelineLimit entries of each kind are kept.
  std::vector<TimelineEntry> Timeline() const;
  static constexpr size_t kTimelineLimit = 20000;
  static const char* OutputName(Output output);

 private:
  struct Shared;
  Fixture fixture_;
  std::shared_ptr<Shared> shared_;
};

// The loop-back partners of an input on the controller test plugs (each input is the OR of its two outputs).
std::array<Output, 2> LoopPartners(Input input);

}  // namespace TestKit
