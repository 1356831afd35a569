#include "sim/testkit/TestKit.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "sim/kelbus/KeepLatest.h"

#include "toolbox/core/TimeSource.h"

namespace TestKit {
namespace {

using ControllerSim::ControllerState;

struct PortBit {
  int port;
  int bit;
};
// Where each output sits in the output ports.
constexpr PortBit kOutputBits[kOutputCount] = {
    {1, 4}, {1, 5}, {1, 6}, {1, 7}, {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4},
    {7, 5}, {7, 6}, {7, 7}, {0, 5}, {0, 6}, {0, 7}, {5, 2}, {5, 3}, {3, 3}};
// The reply bit of each input in input word 0.
constexpr int kInputBits[kInputCount] = {0, 1, 2, 3, 4, 8, 9, 10, 11};

// The two outputs each input is looped back from on the controller test plugs.
constexpr std::array<Output, 2> kPartners[kInputCount] = {
    {B2, HO3}, {B3, A0}, {B4, A1}, {B5, A2}, {B6, A3}, {B0, C1}, {D6, C2}, {D7, C3}, {B1, B7}};

// Analog raw values (5000 mV over 1023 steps) of the controller test plugs.
constexpr int32_t kRaw538 = 110, kRaw1241 = 254, kRaw1799 = 368, kRaw2507 = 513, kRaw3211 = 657, kRaw3842 = 786,
                  kRaw4360 = 892;
// The relay board fixture: MUX1-7 between the two plug windows (the power side's channels: RelayBoardPower.h).
constexpr int32_t kRaw2160 = 442;
constexpr int32_t kTypeRegister1 = 0xB024, kTypeRegister2 = 0xB070;
constexpr const char* kOutputNames[kOutputCount] = {"A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "B4",
                                                    "B5", "B6", "B7", "C1", "C2", "C3", "D6", "D7", "HO3"};
constexpr int32_t kTlgBatteryControl = 0x0105, kTlgKeyboardScan = 0x010C, kTlgAlarmStop = 0x0118;
constexpr double kLongAgo = -1e12;
constexpr uint8_t kDeepFreezeType = 3;

// PT100 raw values near 0 degC: model 1 and 2 table values, models 3 to 5 milliohms.
int32_t Pt100Nominal(int32_t model) {
  if (model == 1) return 35002;
  if (model == 2) return 41946;
  return 99990;
}
// About +1.5 degC (model 1: 1365 raw per 10 degC; model 2: 818 raw per 5 degC; 0.39 ohm per degC).
int32_t Pt100Warm(int32_t model) {
  if (model == 1) return 35002 + 205;
  if (model == 2) return 41946 + 245;
  return 100575;
}

// The stepper current raw value of one energised bridge (128 mA; models 3 to 5: 129 mA).
int32_t StepperRawPerBridge(int32_t model) { return model == 2 ? 105 : 79; }

}  // namespace

struct Kit::Shared {
  mutable std::mutex mutex;
  Knobs knobs;
  int32_t model = 2;
  PowerSide power;  // the relay board fixture's relays
  // What acts in time: the outputs as last seen, the battery code and the one before with the time of the change,
  // the last alarm stop, the stepper writes and the time of the last one.
  std::array<bool, kOutputCount> outputs{};
  int32_t batteryCode = -1;
  int32_t batteryCodeBefore = -1;
  double batteryCodeSince = kLongAgo;
  double alarmStoppedAt = kLongAgo;
  int32_t stepperWrites = 0;
  double stepperSince = kLongAgo;
  std::vector<TimelineEntry> outputTimeline;   // outputs
  std::vector<TimelineEntry> commandTimeline;  // stepper, battery, alarm stop, keyboard scan

  void Note(std::vector<TimelineEntry>& timeline, double seconds, std::string signal, int32_t value) {
    KelbusSim::AppendKeepingLatest(timeline, TimelineEntry{seconds, std::move(signal), value}, kTimelineLimit);
  }
  void SeeOutputs(const std::array<bool, kOutputCount>& on, double now) {
    for (size_t o = 0; o < on.size(); ++o)
      if (outputs[o] != on[o]) Note(outputTimeline, now, kOutputNames[o], on[o] ? 1 : 0);
    outputs = on;
  }
  void SeeCommand(int32_t telegram, const ControllerState& state, double now) {
    if (telegram == kTlgBatteryControl) {
      if (state.batteryControl != batteryCode) {
        batteryCodeBefore = batteryCode;
        batteryCode = state.batteryControl;
        batteryCodeSince = now;
      }
      Note(commandTimeline, now, "battery", state.batteryControl);
    } else if (telegram == kTlgAlarmStop) {
      alarmStoppedAt = now;
      Note(commandTimeline, now, "alarm-stop", 1);
    } else if (telegram == kTlgKeyboardScan) {
      Note(commandTimeline, now, "keyboard-scan", state.keyboardScan);
    }
    if (state.stepMotorWrites != stepperWrites) {
      stepperWrites = state.stepMotorWrites;
      stepperSince = now;
      Note(commandTimeline, now, "stepper", state.stepMotor);
    }
  }
};

namespace {

std::array<bool, kOutputCount> OutputsOn(const ControllerState& state) {
  std::array<bool, kOutputCount> on{};
  for (int32_t o = 0; o < kOutputCount; ++o) on[size_t(o)] = Kit::OutputOn(state, Output(o));
  return on;
}

double NowSeconds() { return double(Toolbox37::Clock().NowNs()) / 1e9; }

PowerKnobs EffectivePower(const Knobs& k) {
  PowerKnobs power = k.power;
  power.evapLowFansMissing = power.evapLowFansMissing || k.evapLowCurrentsLow;
  return power;
}

}  // namespace

Kit::Kit(Fixture fixture, Knobs knobs) : fixture_(fixture), shared_(std::make_shared<Shared>()) {
  shared_->knobs = std::move(knobs);
}

void Kit::SetKnobs(const Knobs& knobs) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->knobs = knobs;
}

Knobs Kit::CurrentKnobs() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->knobs;
}

int32_t Kit::Model() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->model;
}

bool Kit::OutputOn(const ControllerState& state, Output output) {
  const PortBit& b = kOutputBits[output];
  return (state.ports[size_t(b.port)] >> b.bit & 1) != 0;
}

void Kit::SetOutput(ControllerState& state, Output output, bool on) {
  const PortBit& b = kOutputBits[output];
  const auto bit = static_cast<uint8_t>(1u << b.bit);
  uint8_t& port = state.ports[size_t(b.port)];
  port = static_cast<uint8_t>(on ? (port | bit) : (port & ~bit));
}

int32_t Kit::InputBit(Input input) { return kInputBits[input]; }

std::array<Output, 2> LoopPartners(Input input) { return kPartners[input]; }

ControllerSim::Identity HealthyIdentity(int32_t model) {
  ControllerSim::Identity id = ControllerSim::PresetIdentity(model);
  id.controllerID = {0x06, 0x01, 0x12, 0x34};
  id.containerID = "CSQU3054383";
  id.typeA = id.typeB = 1;
  return id;
}

void Kit::Install(ControllerSim::ControllerModel& controller) {
  const Knobs k = CurrentKnobs();
  if (k.unknownModel) {
    ControllerSim::Identity id = controller.CurrentIdentity();
    id.model = 5;
    id.hardwareRevision = 2;
    controller.Identify(id);
  }
  if (k.silent)
    for (int32_t telegram : ControllerSim::ControllerModel::Telegrams())
      controller.Override(telegram, std::nullopt, std::numeric_limits<int32_t>::max());
  // A 'Super Freezer' unit's controller carries the deep-freeze type in both registers.
  const bool superFreezer = k.power.unit == UnitKind::SuperFreezerOld || k.power.unit == UnitKind::SuperFreezerNew;
  if (k.typeRegister1DeepFreeze || superFreezer) controller.SetMemory(0, kTypeRegister1, {kDeepFreezeType});
  if (k.typeRegister2DeepFreeze || superFreezer) controller.SetMemory(0, kTypeRegister2, {kDeepFreezeType});
  if (k.lostTelegram) controller.Override(k.lostTelegram->telegram, std::nullopt, 1, k.lostTelegram->skip);
  // The controller's lock is taken before the kit's, as in the controller's hooks, never the other way round.
  const int32_t model = controller.CurrentIdentity().model;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->model = model;
  }
  // The hooks hold the kit's state, so they stay valid when the kit object goes first.
  Kit copy = *this;
  controller.InputsHook([copy](ControllerState& state) { copy.ComputeInputs(state); });
  controller.MeasurementsHook([copy](ControllerState& state) { copy.ComputeMeasurements(state); });
  // The timeline and the relay board's relays follow every change of the outputs (a kit plugged in before lets go
  // of them).
  controller.OutputsHook([shared = shared_, relayBoard = fixture_ == Fixture::RelayBoard](const ControllerState& state) {
    const double now = NowSeconds();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->SeeOutputs(OutputsOn(state), now);
    if (relayBoard) shared->power.Drive(OutputsOn(state), now);
  });
  controller.CommandsHook([shared = shared_](int32_t telegram, const ControllerState& state) {
    const double now = NowSeconds();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->SeeCommand(telegram, state, now);
  });
}

const char* Kit::OutputName(Output output) { return kOutputNames[output]; }

std::vector<TimelineEntry> Kit::Timeline() const {
  const double now = NowSeconds();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  std::vector<TimelineEntry> all = shared_->outputTimeline;
  all.insert(all.end(), shared_->commandTimeline.begin(), shared_->commandTimeline.end());
  if (fixture_ == Fixture::RelayBoard) {
    // Each relay's contact from its coil's periods: closed a set time after the coil was energised (unless it was
    // released first), open a set time after the release; a contact that never moves has no entry.
    const PowerKnobs power = EffectivePower(shared_->knobs);
    for (int32_t r = 0; r < int32_t(Relay::kCount); ++r) {
      const Relay relay = Relay(r);
      if (power.Fault(relay) != RelayFault::None) continue;
      const std::string signal = std::string("relay ") + RelayName(relay);
      const std::string coil = kOutputNames[CoilOutput(relay)];
      std::optional<double> since;
      for (const TimelineEntry& e : shared_->outputTimeline) {
        if (e.signal != coil) continue;
        if (e.value == 1) {
          since = e.seconds;
          continue;
        }
        if (!since) continue;
        const double closes = *since + CloseDelay(power, relay);
        if (closes <= e.seconds) {
          all.push_back({closes, signal, 1});
          if (e.seconds + OpenDelay(power, relay) <= now) all.push_back({e.seconds + OpenDelay(power, relay), signal, 0});
        }
        since.reset();
      }
      if (since && *since + CloseDelay(power, relay) <= now) all.push_back({*since + CloseDelay(power, relay), signal, 1});
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const TimelineEntry& a, const TimelineEntry& b) { return a.seconds < b.seconds; });
  return all;
}

bool Kit::RelayClosed(Relay relay) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->power.Closed(EffectivePower(shared_->knobs), relay, NowSeconds());
}

void Kit::ComputeInputs(ControllerState& state) const {
  const Knobs k = CurrentKnobs();
  auto on = [&](Output o) {
    if (k.outputStuckOn == o) return true;
    if (k.outputDead == o) return false;
    return OutputOn(state, o);
  };
  std::array<bool, kInputCount> active{};
  if (fixture_ == Fixture::ControllerPlugs) {
    for (int32_t i = 0; i < kInputCount; ++i)
      for (Output o : kPartners[i]) {
        if (k.crossedOutput == o && k.crossedInput) continue;  // this wire ends elsewhere
        active[size_t(i)] = active[size_t(i)] || on(o);
      }
    if (k.crossedOutput && k.crossedInput && on(*k.crossedOutput)) active[size_t(*k.crossedInput)] = true;
  } else {
    // Low-power relays: the compressor relay needs HO3 and B7; the unloaders and valves all feed HI0.
    const bool compressor = on(HO3) && on(B7);
    active[HI0] = on(C1) || on(C2) || on(C3) || on(A0) || on(A1) || on(A2) || on(A3) || compressor;
    active[D0] = active[D1] = compressor;
    if (k.power.hi0Stuck) active[HI0] = true;
    if (k.power.klixonDead) active[D0] = false;
  }
  if (k.inputDead) active[size_t(*k.inputDead)] = false;
  uint16_t word = state.inputs[0];
  for (int32_t i = 0; i < kInputCount; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << kInputBits[i]);
    word = static_cast<uint16_t>(active[size_t(i)] ? (word | bit) : (word & ~bit));
  }
  state.inputs[0] = word;
}

void Kit::ComputeMeasurements(ControllerState& state) const {
  Knobs k;
  int32_t model;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    k = shared_->knobs;
    model = shared_->model;
  }
  const bool g2 = model == 1 || model == 2;
  const double now = NowSeconds();
  auto& a = state.analog;
  a[AIN0] = a[MUX1_0] = a[MUX1_7] = kRaw538;
  a[AIN1] = a[MUX1_1] = kRaw1241;
  a[AIN2] = a[MUX1_2] = kRaw1799;
  a[AIN3] = a[MUX1_3] = a[MUX2_4] = kRaw2507;
  a[AIN4] = g2 ? kRaw3211 : kRaw4360;
  a[AIN5] = a[MUX1_5] = kRaw3842;
  a[MUX1_4] = kRaw3211;
  a[MUX1_6] = a[MUX2_0] = kRaw4360;
  a[MUX2_1] = kRaw2507;
  a[MUX2_2] = g2 ? kRaw2507 : kRaw538;
  a[MUX2_5] = g2 ? kRaw4360 : kRaw3211;
  a[MUX2_6] = a[MUX2_7] = 0;
  if (fixture_ == Fixture::RelayBoard) {
    a[MUX1_7] = kRaw2160;
    a[AIN4] = g2 ? kRaw3211 : kRaw538;
    if (g2)
      a[MUX2_5] = kRaw538;
    else
      a[MUX2_2] = kRaw4360;
    if (k.cablesNotConnected) a[MUX1_7] = kRaw538;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->power.Drive(OutputsOn(state), now);  // a state edited without the controller's hook
    shared_->power.Measure(EffectivePower(k), now, a);
  }

  double batteryCodeSince, alarmStoppedAt, stepperSince;
  int32_t batteryCode, batteryCodeBefore;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    batteryCode = shared_->batteryCode;
    batteryCodeBefore = shared_->batteryCodeBefore;
    batteryCodeSince = shared_->batteryCodeSince;
    alarmStoppedAt = shared_->alarmStoppedAt;
    stepperSince = shared_->stepperSince;
  }

  // Stepper current (channel 9) by the bridges of the last pattern written, once the current has risen.
  int32_t bridges = 0;
  const int32_t pattern = state.stepMotor < 0 ? 0 : state.stepMotor;
  const bool bridge1 = (pattern & 0x21) == 0x21 || (pattern & 0x12) == 0x12;
  const bool bridge2 = (pattern & 0x84) == 0x84 || (pattern & 0x48) == 0x48;
  if (bridge1 && k.stepperBridgeOpen != 1) ++bridges;
  if (bridge2 && k.stepperBridgeOpen != 2) ++bridges;
  if (now - stepperSince < settle::kStepper) bridges = 0;
  a[MUX2_3] = bridges * StepperRawPerBridge(model);
  if (k.stepperLeaking && pattern == 0) a[MUX2_3] = 40;  // about 50 mA with every switch off

  for (int32_t ch = PT100_1; ch <= PT100_4; ++ch) a[size_t(ch)] = Pt100Nominal(model);
  if (g2) a[PT100_4] = 0;  // a signed byte on these models, not judged
  if (k.pt100Fault != PT100Fault::None && k.pt100Channel >= 1 && k.pt100Channel <= 4) {
    int32_t& v = a[size_t(PT100_1 + k.pt100Channel - 1)];
    switch (k.pt100Fault) {
      case PT100Fault::Open:
        v = g2 ? 65535 : 400000;
        break;
      case PT100Fault::Short:
        v = 0;
        break;
      case PT100Fault::Warm:
        v = Pt100Warm(model);
        break;
      case PT100Fault::None:
        break;
    }
  }
  if (k.analogOpen && *k.analogOpen >= 0 && *k.analogOpen < PT100_1) a[size_t(*k.analogOpen)] = 0;
  if (k.analogDrifted && *k.analogDrifted >= 0 && *k.analogDrifted < PT100_1) {
    int32_t& v = a[size_t(*k.analogDrifted)];
    v = v * 105 / 100 + 1;
  }

  for (int32_t ch = 0; ch < PT100_1; ++ch) a[size_t(ch)] = std::min(a[size_t(ch)], raw::kFullScale);

  // Battery by the last control code, once the circuit has switched to it (a state edited to another code is
  // taken as settled).
  int32_t code = state.batteryControl;
  if (code == batteryCode && now - batteryCodeSince < settle::kBatteryControl) code = batteryCodeBefore;
  if ((k.chargerDead && code == 17) || (k.batteryCodeIgnored && code == *k.batteryCodeIgnored)) code = 112;
  uint16_t raw1 = raw::kBatteryDisabled;
  switch (code) {
    case 68:
      raw1 = raw::kBatteryEnabled;
      break;
    case 17:
      raw1 = raw::kBatteryCharge;
      break;
    case 34:
      raw1 = raw::kBatteryDischarge;
      break;
    default:
      break;
  }
  if (now - alarmStoppedAt < settle::kAlarmStopBattery) raw1 = raw::kBatteryAfterAlarmStop;
  if (k.fuseF3Blown) raw1 = 0;
  state.batteryRaw1 = raw1;
  state.batteryRaw2 = k.batteryNtc == BatteryNtcFault::Open    ? 1023
                      : k.batteryNtc == BatteryNtcFault::Short ? 0
                                                               : raw::kBatteryNtc;
  state.batteryStatus = k.acOff ? 1 : 0;
  state.keyStates = k.keyStuck && *k.keyStuck >= 0 && *k.keyStuck < 24 ? 1u << *k.keyStuck : 0u;
  if (k.keyBlip && k.keyBlip->bit >= 0 && k.keyBlip->bit < 24 && state.keyScanReads == k.keyBlip->read)
    state.keyStates |= 1u << k.keyBlip->bit;
}

}  // namespace TestKit
