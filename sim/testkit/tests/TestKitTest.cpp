// The test kit as the tester sees it: through the real command set, handler and driver on the simulated controller.
#include <gtest/gtest.h>

#include <vector>

#include "sim/testkit/TestKit.h"
#include "tester/testsupport/SimBench.h"

namespace {

using RZ5KTest::testsupport::SimBench;
using namespace TestKit;

// A bench with the kit installed on a controller of the model with the healthy identity.
struct KitBench {
  explicit KitBench(int32_t model, Knobs knobs = {}, Fixture fixture = Fixture::ControllerPlugs)
      : bench(model), kit(fixture, knobs) {
    bench.ctl.Identify(HealthyIdentity(model));
    kit.Install(bench.ctl);
  }
  // The nine judged inputs after switching exactly the given outputs on.
  std::vector<Input> ActiveInputs(const std::vector<Output>& outputs) {
    for (int32_t o = 0; o < kOutputCount; ++o) bench.tlg.Tlg_DigitalOutExternal_Value_(o, false);
    for (Output o : outputs) bench.tlg.Tlg_DigitalOutExternal_Value_(o, true);
    EXPECT_EQ(bench.tlg.Tlg_DigitalOutExternal_Command_(), 0);
    EXPECT_EQ(bench.tlg.Tlg_DigitalInput_Query_(), 0);
    std::vector<Input> active;
    for (int32_t i = 0; i < kInputCount; ++i)
      if (!bench.tlg.Tlg_DigitalInput_Value_(i)) active.push_back(Input(i));  // kept inverted by the command set
    return active;
  }
  int32_t Millivolts(int32_t channel) {
    EXPECT_EQ(bench.tlg.Tlg_AnalogInput_Query_(false), 0);
    return bench.tlg.Tlg_AnalogInput_Value_(channel, 2);
  }
  int32_t Temperature(int32_t channel) {
    EXPECT_EQ(bench.tlg.Tlg_AnalogInput_Query_(false), 0);
    return bench.tlg.Tlg_AnalogInput_Value_(channel, 3);
  }
  void Wait(double seconds) { bench.clock->Advance(int64_t(seconds * 1e9)); }
  // The current `wait` seconds after writing the pattern (the stepper steps wait 1 s).
  int32_t StepperCurrent(int32_t pattern, double wait = 1.0) {
    EXPECT_EQ(bench.tlg.Tlg_StepMotorOutput_Command_(pattern), 0);
    Wait(wait);
    return StepperCurrentNow();
  }
  int32_t StepperCurrentNow() {
    EXPECT_EQ(bench.tlg.Tlg_AnalogInput_Query_(false), 0);
    return bench.tlg.Tlg_AnalogInput_Value_(9, 4);
  }
  // The battery voltage `wait` seconds after the control code (the battery steps wait 2 s).
  int32_t BatteryMillivolts(int32_t code, double wait = 2.0) {
    EXPECT_EQ(bench.tlg.Tlg_BatteryControl_Command_(code), 0);
    Wait(wait);
    return BatteryMillivoltsNow();
  }
  int32_t BatteryMillivoltsNow() {
    EXPECT_EQ(bench.tlg.Tlg_BatteryStatus_Query_(), 0);
    return bench.tlg.Tlg_BatteryStatus_Value_(1).ToLong();
  }
  // The keys of one scan read after enabling the scan with `enable` (the tester's True is -1, sent as 255).
  int32_t Keys(int32_t enable) {
    EXPECT_EQ(bench.tlg.Tlg_KeyboardScanEnable_Command_(enable), 0);
    EXPECT_EQ(bench.tlg.Tlg_KeybScanRead_Query_(), 0);
    return bench.tlg.Tlg_KeybScanRead_Value_();
  }
  SimBench bench;
  Kit kit;
};

TEST(TestKitPlugs, EveryOutputReachesExactlyItsLoopBackInput) {
  const std::pair<Output, Input> loops[] = {
      {B0, HI0}, {D6, HI1}, {D7, HI2}, {B1, HI3}, {B2, D0}, {B3, D1}, {B4, D2}, {B5, D3}, {B6, D4},
      {C1, HI0}, {C2, HI1}, {C3, HI2}, {B7, HI3}, {HO3, D0}, {A0, D1}, {A1, D2}, {A2, D3}, {A3, D4}};
  for (int32_t model : {2, 3}) {
    KitBench b(model);
    EXPECT_TRUE(b.ActiveInputs({}).empty()) << model;
    for (auto [output, input] : loops) EXPECT_EQ(b.ActiveInputs({output}), std::vector<Input>{input}) << output;
    EXPECT_EQ(b.ActiveInputs({B0, C1}), std::vector<Input>{HI0});  // the OR of both partners
  }
}

TEST(TestKitPlugs, DigitalFaultKnobsBreakOnlyTheirWire) {
  struct Case {
    const char* name;
    Knobs knobs;
    std::vector<Output> on;
    std::vector<Input> expected;
  };
  Knobs stuck, dead, inputDead, crossed;
  stuck.outputStuckOn = B3;
  dead.outputDead = C2;
  inputDead.inputDead = D2;
  crossed.crossedOutput = B0;
  crossed.crossedInput = HI1;
  const Case cases[] = {
      {"stuck with nothing on", stuck, {}, {D1}},
      {"stuck beside another", stuck, {B0}, {D1, HI0}},
      {"dead output", dead, {C2}, {}},
      {"dead output's partner still works", dead, {D6}, {HI1}},
      {"dead input, first partner", inputDead, {B4}, {}},
      {"dead input, second partner", inputDead, {A1}, {}},
      {"crossed wire", crossed, {B0}, {HI1}},
      {"crossed wire leaves the partner", crossed, {C1}, {HI0}},
  };
  for (const Case& c : cases) {
    KitBench b(2, c.knobs);
    EXPECT_EQ(b.ActiveInputs(c.on), c.expected) << c.name;
  }
}

TEST(TestKitPlugs, HealthyAnalogValuesLieInsideTheWindowsOfTheirModelGroup) {
  struct Window {
    int32_t channel;
    int32_t minG2, maxG2, minG3, maxG3;
  };
  const Window windows[] = {
      {AIN0, 520, 560, 520, 560},       {AIN1, 1200, 1280, 1200, 1280},   {AIN2, 1750, 1850, 1750, 1850},
      {AIN3, 2430, 2580, 2430, 2580},   {AIN4, 3110, 3310, 4230, 4490},   {AIN5, 3720, 3960, 3720, 3960},
      {MUX1_0, 520, 560, 520, 560},     {MUX1_1, 1200, 1280, 1200, 1280}, {MUX1_2, 1750, 1850, 1750, 1850},
      {MUX1_3, 2430, 2580, 2430, 2580}, {MUX1_4, 3110, 3310, 3110, 3310}, {MUX1_5, 3720, 3960, 3720, 3960},
      {MUX1_6, 4230, 4490, 4230, 4490}, {MUX1_7, 520, 560, 520, 560},     {MUX2_0, 4230, 4490, 4230, 4490},
      {MUX2_1, 2430, 2580, 0, 5000},    {MUX2_2, 2430, 2580, 520, 560},   {MUX2_4, 2430, 2580, 2430, 2580},
      {MUX2_5, 4230, 4490, 3110, 3310}};
  for (int32_t model : {1, 2, 3, 4}) {
    KitBench b(model);
    const bool g2 = model <= 2;
    for (const Window& w : windows) {
      const int32_t mv = b.Millivolts(w.channel);
      EXPECT_GE(mv, g2 ? w.minG2 : w.minG3) << "model " << model << " channel " << w.channel;
      EXPECT_LE(mv, g2 ? w.maxG2 : w.maxG3) << "model " << model << " channel " << w.channel;
    }
    for (int32_t ch = PT100_1; ch <= (g2 ? PT100_3 : PT100_4); ++ch) {
      EXPECT_GT(b.Temperature(ch), -100) << model << " " << ch;
      EXPECT_LT(b.Temperature(ch), 100) << model << " " << ch;
    }
  }
}

TEST(TestKitPlugs, AnalogAndPt100KnobsLeaveTheirWindows) {
  for (int32_t model : {1, 2, 3, 4}) {
    Knobs open, drifted;
    open.analogOpen = MUX1_3;
    drifted.analogDrifted = AIN1;
    EXPECT_EQ(KitBench(model, open).Millivolts(MUX1_3), 0) << model;
    EXPECT_EQ(KitBench(model, open).Millivolts(AIN3), 2507) << model;  // the same voltage on another wire
    EXPECT_GT(KitBench(model, drifted).Millivolts(AIN1), 1280) << model;
    for (PT100Fault fault : {PT100Fault::Open, PT100Fault::Short, PT100Fault::Warm}) {
      Knobs k;
      k.pt100Channel = 2;
      k.pt100Fault = fault;
      KitBench b(model, k);
      const int32_t t = b.Temperature(PT100_2);
      EXPECT_TRUE(t < -100 || t > 100) << model << " fault " << int(fault) << " reads " << t;
      if (fault == PT100Fault::Warm) {
        EXPECT_TRUE(t > 100 && t < 300) << model << " reads " << t;
      }
      EXPECT_GT(b.Temperature(PT100_1), -100) << model;
      EXPECT_LT(b.Temperature(PT100_1), 100) << model;
    }
  }
}

TEST(TestKitPlugs, StepperCurrentFollowsTheBridgesOfTheLastPattern) {
  struct Case {
    int32_t pattern;
    double min, max;  // the steps' default windows
  };
  const Case cases[] = {{0, 0, 32},         {33, 102.4, 153.6},  {18, 102.4, 153.6},
                        {132, 102.4, 153.6}, {72, 102.4, 153.6}, {165, 179.2, 332.8}};
  for (int32_t model : {2, 3, 4}) {
    KitBench b(model);
    for (const Case& c : cases) {
      const int32_t mA = b.StepperCurrent(c.pattern);
      EXPECT_GE(mA, c.min) << model << " pattern " << c.pattern;
      EXPECT_LE(mA, c.max) << model << " pattern " << c.pattern;
    }
    Knobs bridge1, leaking;
    bridge1.stepperBridgeOpen = 1;
    leaking.stepperLeaking = true;
    {
      KitBench open(model, bridge1);  // one bench at a time: each brings its own clock
      EXPECT_EQ(open.StepperCurrent(33), 0) << model;
      EXPECT_EQ(open.StepperCurrent(18), 0) << model;
      EXPECT_GE(open.StepperCurrent(132), 102.4) << model;
      EXPECT_LT(open.StepperCurrent(165), 179.2) << model;
    }
    KitBench leak(model, leaking);
    EXPECT_GT(leak.StepperCurrent(0), 32) << model;
    EXPECT_LE(leak.StepperCurrent(33), 153.6) << model;
  }
}

TEST(TestKitPlugs, BatteryAnswersByTheLastControlCode) {
  struct Case {
    int32_t code;
    int32_t min, max;
  };
  const Case cases[] = {{112, 11000, 13000}, {68, 3500, 7000}, {17, 15000, 18000}, {34, 200, 2000}};
  KitBench b(2);
  for (const Case& c : cases) {
    const int32_t mv = b.BatteryMillivolts(c.code);
    EXPECT_GE(mv, c.min) << c.code;
    EXPECT_LE(mv, c.max) << c.code;
    const int32_t ntc = b.bench.tlg.Tlg_BatteryStatus_Value_(3).ToLong();
    EXPECT_TRUE(ntc >= 9000 && ntc <= 11000) << ntc;
    EXPECT_FALSE(b.bench.tlg.Tlg_BatteryStatus_Value_(4).ToBool());
  }
  Knobs fuse, charger, acOff, ntcOpen, ntcShort;
  fuse.fuseF3Blown = true;
  charger.chargerDead = true;
  acOff.acOff = true;
  ntcOpen.batteryNtc = BatteryNtcFault::Open;
  ntcShort.batteryNtc = BatteryNtcFault::Short;
  EXPECT_LT(KitBench(2, fuse).BatteryMillivolts(112), 200);
  EXPECT_LT(KitBench(2, fuse).BatteryMillivolts(17), 200);
  KitBench deadCharger(2, charger);
  EXPECT_LT(deadCharger.BatteryMillivolts(17), 15000);
  EXPECT_GE(deadCharger.BatteryMillivolts(68), 3500);
  KitBench off(2, acOff);
  off.BatteryMillivolts(112);
  EXPECT_TRUE(off.bench.tlg.Tlg_BatteryStatus_Value_(4).ToBool());
  for (const Knobs& k : {ntcOpen, ntcShort}) {
    KitBench ntc(2, k);
    ntc.BatteryMillivolts(112);
    const int32_t ohm = ntc.bench.tlg.Tlg_BatteryStatus_Value_(3).ToLong();
    EXPECT_TRUE(ohm < 9000 || ohm > 11000) << ohm;
  }
}

// A key is seen only while the controller scans the keyboard, which only the enable byte 255 switches on.
TEST(TestKitPlugs, KeysAreReleasedUnlessOneIsStuckAndReadOnlyWhileScanning) {
  Knobs stuck;
  stuck.keyStuck = 23;
  for (auto [knobs, expected] : {std::pair{Knobs{}, 0}, std::pair{stuck, 0x800000}}) {
    KitBench b(2, knobs);
    EXPECT_EQ(b.Keys(-1), expected);
    EXPECT_EQ(b.bench.ctl.State().keyboardScan, 0xFF);
  }
  KitBench b(2, stuck);
  for (int32_t enable : {0, 1, 0x7F, 0xFE, 0x100}) EXPECT_EQ(b.Keys(enable), 0) << enable;
  EXPECT_EQ(b.Keys(0xFF), 0x800000);
  EXPECT_EQ(b.Keys(0), 0);  // switched off again
}

// Each command's effect shows after its settling time, which is shorter than the tester's wait before the reading:
// the stepper current restarts at every write of the outputs (the same pattern too); the battery reads the code
// before until the circuit has switched, and low for a while after a clock alarm stop.
TEST(TestKitPlugs, EffectsShowAfterTheirSettlingTimes) {
  for (int32_t model : {2, 3}) {
    KitBench b(model);
    const int32_t oneBridge = b.StepperCurrent(33);
    EXPECT_GE(oneBridge, 102.4) << model;
    // Written again: the current restarts (each query takes a few milliseconds of bus time).
    EXPECT_EQ(b.StepperCurrent(33, 0.0), 0) << model;
    b.Wait(settle::kStepper / 2);
    EXPECT_EQ(b.StepperCurrentNow(), 0) << model;
    b.Wait(settle::kStepper / 2);
    EXPECT_EQ(b.StepperCurrentNow(), oneBridge) << model;
    EXPECT_EQ(b.StepperCurrent(0, 0.0), 0) << model;  // off at once
  }
  KitBench b(2);
  const int32_t disabled = b.BatteryMillivolts(112);
  EXPECT_TRUE(disabled >= 11000 && disabled <= 13000) << disabled;
  EXPECT_EQ(b.BatteryMillivolts(17, settle::kBatteryControl / 2), disabled);  // still the code before
  b.Wait(settle::kBatteryControl / 2);
  EXPECT_GE(b.BatteryMillivoltsNow(), 15000);
  const int32_t charge = b.BatteryMillivolts(17, 0.0);  // the same code again changes nothing
  EXPECT_GE(charge, 15000);
  EXPECT_EQ(b.BatteryMillivolts(112), disabled);
  ASSERT_EQ(b.bench.tlg.Tlg_RTCAlarmStop_Command_(), 0);
  EXPECT_LT(b.BatteryMillivoltsNow(), 11000);
  b.Wait(settle::kAlarmStopBattery / 2);
  EXPECT_LT(b.BatteryMillivoltsNow(), 11000);
  b.Wait(settle::kAlarmStopBattery / 2);
  EXPECT_EQ(b.BatteryMillivoltsNow(), disabled);
}

// The timeline: every output change, every contact of the relay board, the commands that act in time, on the
// process clock and in order.
TEST(TestKitRelayBoard, TheTimelineShowsOutputsContactsAndCommandsInTime) {
  KitBench b(2, {}, Fixture::RelayBoard);
  const auto set = [&](const std::vector<Output>& on) {
    for (int32_t o = 0; o < kOutputCount; ++o) b.bench.tlg.Tlg_DigitalOutExternal_Value_(o, false);
    for (Output o : on) b.bench.tlg.Tlg_DigitalOutExternal_Value_(o, true);
    EXPECT_EQ(b.bench.tlg.Tlg_DigitalOutExternal_Command_(), 0);
  };
  const double start = double(b.bench.clock->NowNs()) / 1e9;
  set({B0, B7});
  b.Wait(0.7);
  set({B7});
  b.Wait(0.5);
  set({B4});
  b.Wait(10.0);
  set({});
  ASSERT_EQ(b.bench.tlg.Tlg_BatteryControl_Command_(112), 0);
  ASSERT_EQ(b.bench.tlg.Tlg_KeyboardScanEnable_Command_(-1), 0);
  std::vector<std::pair<std::string, int32_t>> seen;
  std::vector<double> at;
  for (const TimelineEntry& e : b.kit.Timeline()) {
    seen.emplace_back(e.signal, e.value);
    at.push_back(e.seconds - start);
  }
  const std::vector<std::pair<std::string, int32_t>> expected{
      {"B0", 1}, {"B7", 1}, {"relay heater", 1}, {"B0", 0}, {"relay heater", 0}, {"B4", 1}, {"B7", 0},
      {"relay phase-2", 1}, {"B4", 0}, {"relay phase-2", 0}, {"battery", 112}, {"keyboard-scan", 255}};
  ASSERT_EQ(seen, expected);
  EXPECT_LT(at[0], 0.05);                   // the first write, after one bus exchange
  EXPECT_EQ(at[2], at[0]);                  // the heater closes at once
  EXPECT_NEAR(at[3] - at[0], 0.7, 0.05);    // on for 0.7 s
  EXPECT_NEAR(at[7] - at[5], 8.0, 1e-9);    // phase relay 2 closes 8 s after its coil
  EXPECT_NEAR(at[8] - at[5], 10.0, 0.05);
  EXPECT_LE(at[9], at[10]);
}

TEST(TestKitControllerKnobs, LostSilentAndUnknownModel) {
  Knobs lost;
  lost.lostTelegram = Knobs::LostTelegram{0x0106, 1};
  KitBench l(2, lost);
  EXPECT_EQ(l.bench.tlg.Tlg_BatteryStatus_Query_(), 0);
  EXPECT_NE(l.bench.tlg.Tlg_BatteryStatus_Query_(), 0);  // the second one is lost
  EXPECT_EQ(l.bench.tlg.Tlg_BatteryStatus_Query_(), 0);

  Knobs silent;
  silent.silent = true;
  KitBench s(3, silent);
  EXPECT_NE(s.bench.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_NE(s.bench.tlg.Tlg_AnalogInput_Query_(false), 0);

  Knobs unknown;
  unknown.unknownModel = true;
  KitBench u(3, unknown);
  u.bench.tlg.Config_ControllerModel_(0);
  ASSERT_EQ(u.bench.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(u.bench.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 5);
  EXPECT_EQ(u.kit.Model(), 5);
}

TEST(TestKitRelayBoard, AnalogSideAndLowPowerRelays) {
  for (int32_t model : {2, 3}) {
    KitBench b(model, {}, Fixture::RelayBoard);
    const int32_t mux17 = b.Millivolts(MUX1_7);
    EXPECT_TRUE(mux17 >= 1850 && mux17 <= 2475) << mux17;
    EXPECT_EQ(b.Millivolts(AIN4), model == 2 ? 3211 : 538);
    EXPECT_EQ(b.Millivolts(MUX2_5), model == 2 ? 538 : 3211);
    EXPECT_LE(b.Millivolts(17), 70);  // no current on the zero conductor
    EXPECT_TRUE(b.ActiveInputs({}).empty());
    EXPECT_EQ(b.ActiveInputs({HO3}), std::vector<Input>{});
    EXPECT_EQ(b.ActiveInputs({HO3, B7}), (std::vector<Input>{D0, D1, HI0}));
    EXPECT_EQ(b.ActiveInputs({A2}), std::vector<Input>{HI0});
  }
}

// The relay board knobs: unplugged cables, EVAP-LOW currents, the controller's type registers.
TEST(TestKitRelayBoard, CableEvapLowAndTypeRegisterKnobs) {
  struct Case {
    const char* name;
    Knobs knobs;
    bool unplugged;        // MUX1-7 strictly inside 520..560 mV
    bool evapLowCurrent;   // above 100 mV with EVAP-LOW and phase relay 2 on
    int32_t type1, type2;  // memory bytes 0xB024 and 0xB070
  };
  Knobs unplugged, low, types;
  unplugged.cablesNotConnected = true;
  low.evapLowCurrentsLow = true;
  types.typeRegister1DeepFreeze = types.typeRegister2DeepFreeze = true;
  for (const Case& c : {Case{"healthy", {}, false, true, 1, 1}, Case{"unplugged", unplugged, true, true, 1, 1},
                        Case{"EVAP-LOW low", low, false, false, 1, 1}, Case{"types", types, false, true, 3, 3}}) {
    Knobs knobs = c.knobs;
    knobs.power.phaseRelayDelay = {0.0, 0.0};  // the phase relay closes as soon as its output is on
    KitBench b(2, knobs, Fixture::RelayBoard);
    const int32_t mux17 = b.Millivolts(MUX1_7);
    EXPECT_EQ(mux17 > 520 && mux17 < 560, c.unplugged) << c.name;
    b.ActiveInputs({B2});  // EVAP-LOW without a closed phase relay draws nothing
    EXPECT_LE(b.Millivolts(MUX1_0), 10) << c.name;
    b.ActiveInputs({B2, B4});
    for (int32_t channel : {MUX1_0, MUX1_1, MUX1_2}) EXPECT_EQ(b.Millivolts(channel) > 100, c.evapLowCurrent) << c.name;
    EXPECT_LE(b.Millivolts(MUX1_3), 70) << c.name;  // the zero conductor stays without current
    EXPECT_EQ(b.bench.tlg.Tlg_MemoReadByte_Query_(0, 0xB024), 0);
    EXPECT_EQ(b.bench.tlg.Tlg_MemoReadByte_Value_(), c.type1) << c.name;
    EXPECT_EQ(b.bench.tlg.Tlg_MemoReadByte_Query_(0, 0xB070), 0);
    EXPECT_EQ(b.bench.tlg.Tlg_MemoReadByte_Value_(), c.type2) << c.name;
  }
}

}  // namespace
