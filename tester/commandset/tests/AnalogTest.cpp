// Analog inputs against the simulated controller: the model-dependent telegrams and reply layouts, and every
// conversion (millivolts, stepper current, resistance, PT100 and the two temperature tables).
#include <gtest/gtest.h>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

// Changes only the simulated controller's state; the command set sees the new raw value once the
// next analog query has run.
void SetChannel(SimBench& b, int32_t ch, int32_t raw) {
  b.ctl.Edit([&](ControllerSim::ControllerState& s) { s.analog[ch] = raw; });
}

// Runs a full set, query and convert cycle. The query stores all channels, so after it a test can
// convert the same reading again with another unit, model or converter type without a new
// telegram.
int32_t Read(SimBench& b, int32_t ch, int32_t raw, int32_t unit) {
  SetChannel(b, ch, raw);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Query_(false), 0);
  return b.tlg.Tlg_AnalogInput_Value_(ch, unit);
}

TEST(AnalogInputs, RepliesOfModels1And2AreWordsAndOneSignedByte) {
  SimBench b(1);
  b.ctl.Edit([](ControllerSim::ControllerState& s) {
    for (int ch = 0; ch < 25; ++ch) s.analog[ch] = 1000 * ch + 7;
    // Overwrites the loop's 24007 with the largest word, which must come back as 65535 and not as
    // -1.
    s.analog[24] = 65535;
    s.analog[25] = -1;  // sent as 0xFF
  });
  ASSERT_EQ(b.tlg.Tlg_AnalogInput_Query_(true), 0);
  EXPECT_TRUE(b.One().data.empty());  // NTC mode is not sent
  for (int ch = 0; ch < 24; ++ch) EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(ch, 0), 1000 * ch + 7);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(24, 0), 65535);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(25, 0), -1);
}

// The layout is 22 words for channels 0 to 21 followed by channels 22 to 25 in four bytes each.
// Those last four are read back here as resistance or temperature, since units 0 and 2 are refused
// for them.
TEST(AnalogInputs, RepliesOfModels3And4EndWithFourSigned32BitValues) {
  SimBench b(4);
  b.ctl.Edit([](ControllerSim::ControllerState& s) {
    for (int ch = 0; ch < 22; ++ch) s.analog[ch] = 2000 * ch + 3;
    s.analog[22] = 100000;
    s.analog[23] = -5;
    s.analog[24] = 2147483647;
    s.analog[25] = -2147483647 - 1;
  });
  ASSERT_EQ(b.tlg.Tlg_AnalogInput_Query_(false), 0);
  EXPECT_EQ(b.ctl.State().ntcMode, 0);
  for (int ch = 0; ch < 22; ++ch) EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(ch, 0), 2000 * ch + 3);
  // 100000 / (1 - 100000 / 1000000000) = 100010.001, rounded to 100010.
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(22, 1), 100010);  // corrected for 1 GOhm in parallel
  // A negative reading gives a marker instead of a converted value: -999999 for resistance, -9999
  // for temperature.
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(23, 1), -999999);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(23, 3), -9999);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(25, 1), -999999);
  ASSERT_EQ(b.tlg.Tlg_AnalogInput_Query_(true), 0);
  EXPECT_EQ(b.ctl.State().ntcMode, 1);
}

TEST(AnalogInputs, ModelsWithoutAnAnalogTelegramSendNothing) {
  for (int32_t model : {0, 5, 6}) {
    SCOPED_TRACE(model);
    // The wanted number is then set in the configuration alone, which takes any value unchecked: 0
    // is its initial state and 6 lies beyond the known models.
    SimBench b(model == 0 ? 2 : 5);
    b.tlg.Config_ControllerModel_(model);
    EXPECT_EQ(b.tlg.Tlg_AnalogInput_Query_(false), 0);
    EXPECT_TRUE(b.Sent().empty());
    for (int32_t unit : {0, 1, 3, 7}) {
      EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(22, unit), 999999999);
      // Channel 40 does not exist, yet no subscript error comes: the model is looked at before the
      // channel.
      EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(40, unit), 999999999);
    }
    EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(9, 4), 999999999);
  }
}

TEST(AnalogInputs, MillivoltsAndStepperCurrent) {
  SimBench b(2);
  EXPECT_EQ(Read(b, 3, 1023, 2), 5000);
  // 512 * 5000 / 1023 = 2502.4, rounded to 2502.
  EXPECT_EQ(Read(b, 3, 512, 2), 2502);
  EXPECT_EQ(Read(b, 21, 0, 2), 0);
  EXPECT_EQ(Read(b, 9, 1023, 4), 1250);  // 5000 mV / 4
  // Only the configuration changes from here on; the 1023 stored for channel 9 is converted again.
  b.tlg.Config_ControllerModel_(1);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(9, 4), 999999999);
  b.tlg.Config_ControllerModel_(3);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(9, 4), 1667);  // 5000 mV / 3
}

struct TableCase {
  int32_t model;
  int32_t raw;
  int32_t centidegrees;
};

TEST(AnalogInputs, TemperatureTables) {
  // Model 1 gives -32768 outside its table, 6480 to 64105. Model 2 has the same window but a
  // shorter table, 25274 to 58094, and extends its end segments up to the window's limits: 6480
  // lies 18794 below the first entry, at 500 / 851 per step that is 11042 below -10000, hence
  // -21042.
  const TableCase cases[] = {
      {1, 6480, -20000},  {1, 6479, -32768},  {1, 64105, 22000}, {1, 64106, -32768},
      {1, 7988, -19000},  {1, 35002, 0},      {1, 7234, -19500},  // halfway between the first two entries
      {2, 25274, -10000}, {2, 41946, 0},      {2, 58094, 10000}, {2, 25273, -10001},
      {2, 58095, 10001},  {2, 6480, -21042},  {2, 64105, 13771}, {2, 6479, -32768},
      {2, 64106, -32768}, {2, 26125, -9500},
  };
  SimBench b1(1);
  SimBench b2(2);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " raw " << c.raw);
    SimBench& b = c.model == 1 ? b1 : b2;
    for (int32_t ch : {22, 24}) EXPECT_EQ(Read(b, ch, c.raw, 3), c.centidegrees);
  }
}

TEST(AnalogInputs, AdConverterType1CorrectsOnlyTheLookedUpValue) {
  SimBench b(2);
  b.tlg.Config_ADConverterType_(1);
  EXPECT_EQ(Read(b, 22, 25274, 3), -9992);
  // Converting twice gives the same result, so the correction is not written back into the stored
  // raw value.
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(22, 3), -9992);
  EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(22, 0), 25274);
  // The window is checked on the uncorrected value.
  EXPECT_EQ(Read(b, 22, 64105, 3), 13779);
  // The out-of-window marker stays uncorrected.
  EXPECT_EQ(Read(b, 22, 6479, 3), -32768);
  // Model 1 has no correction.
  SimBench b1(1);
  b1.tlg.Config_ADConverterType_(1);
  EXPECT_EQ(Read(b1, 22, 6480, 3), -20000);
}

TEST(AnalogInputs, Pt100Temperatures) {
  SimBench b(3);
  // 99990 mOhm measured is 100000 mOhm once the parallel 1 GOhm is taken out: 0 degrees exactly.
  EXPECT_EQ(Read(b, 22, 99990, 3), 0);
  // Corrected to 100010 mOhm, 10 mOhm above the 0 degree value; at about 0.39 Ohm per degree that
  // is 0.026 degrees, rounded to 3 hundredths.
  EXPECT_EQ(Read(b, 23, 100000, 3), 3);
  // About 100 and -40 degrees (138.50 and 84.27 Ohm).
  EXPECT_NEAR(Read(b, 24, 138481, 3), 10000, 1);
  EXPECT_NEAR(Read(b, 25, 84264, 3), -4000, 1);
  EXPECT_EQ(Read(b, 22, 0, 3), -9999);
  EXPECT_EQ(Read(b, 22, 0, 1), -999999);
  // No finite resistance once the correction's denominator vanishes.
  EXPECT_EQ(Read(b, 22, 1000000000, 1), -999999);
  EXPECT_EQ(Read(b, 22, 1000000000, 3), -9999);
  // A corrected value beyond the 32-bit range overflows.
  EXPECT_EQ(ErrorOf([&] { Read(b, 22, 900000000, 1); }).Number(), Toolbox37::errOverflow);
}

TEST(AnalogInputs, ChannelAndConversionMatrix) {
  struct Case {
    int32_t model;
    int32_t ch;
    int32_t unit;
    const char* text;  // nullptr: subscript out of range
  };
  // The error number tells which rule refused the unit: 154445 for unit 4 on a low channel other
  // than 9, 154446 for other units on channels below 22, and 154447, 154448 and 154449 for
  // channels from 22 on models 1, 2 and 3 or 4. Channel 30 with unit 0 on model 3 reports the
  // unit, while channel 26 with the valid unit 1 reports the subscript.
  const Case cases[] = {
      {1, 3, 4, "Err: 154445"},  {4, 0, 4, "Err: 154445"},  {2, 21, 1, "Err: 154446"}, {3, 0, 3, "Err: 154446"},
      {1, 9, 5, "Err: 154446"},  {1, 22, 1, "Err: 154447"}, {1, 25, 2, "Err: 154447"}, {2, 23, 4, "Err: 154448"},
      {3, 22, 0, "Err: 154449"}, {4, 25, 2, "Err: 154449"}, {3, 30, 0, "Err: 154449"}, {1, 26, 0, nullptr},
      {2, -1, 3, nullptr},       {3, 26, 1, nullptr},       {4, 100, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " channel " << c.ch << " unit " << c.unit);
    // No query is run: the checks depend only on model, channel and unit, not on a stored reading.
    SimBench b(c.model);
    const Toolbox37::Error e = ErrorOf([&] { b.tlg.Tlg_AnalogInput_Value_(c.ch, c.unit); });
    if (c.text) {
      EXPECT_EQ(e.Number(), 20000);
      EXPECT_EQ(e.Description(), c.text);
    } else {
      EXPECT_EQ(e.Number(), Toolbox37::errSubscriptOutOfRange);
    }
  }
}

}  // namespace
}  // namespace RZ5KTest::test
