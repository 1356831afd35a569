// Digital inputs and outputs against the simulated controller: inverted input words and their bit table, the
// output telegram's ports and masks, the external output states and the two retriever members.
#include <gtest/gtest.h>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

// Sets the raw words for the next query, before any inversion. Each word travels low byte first,
// so w2 = 0x000F becomes the reply bytes 0F 00. Tests query again after each call, because the
// values come from the last reply.
void SetInputs(SimBench& b, uint16_t w0, uint16_t w1, uint16_t w2) {
  b.ctl.Edit([&](ControllerSim::ControllerState& s) { s.inputs = {w0, w1, w2}; });
}

TEST(DigitalInputs, StoredInvertedSoTrueMeansTheControllerReportedZero) {
  SimBench b;
  // Reply bytes FF FF 00 00 0F 00.
  SetInputs(b, 0xFFFF, 0x0000, 0x000F);
  ASSERT_EQ(b.tlg.Tlg_DigitalInput_Query_(), 0);
  // Inputs 0 to 8 lie in word 0 and 16 to 19 in the low bits of word 2, reported as 1 and so
  // false; 9 to 15 lie in word 1, reported as 0 and so true. G2 and G3 use only bits that are 0
  // here.
  for (int32_t i = 0; i <= 19; ++i) EXPECT_EQ(b.tlg.Tlg_DigitalInput_Value_(i), i >= 9 && i <= 15) << i;
  for (int32_t i = 0; i <= 4; ++i) EXPECT_TRUE(b.tlg.Tlg_DigitalInput_Value_G2_(i)) << i;
  for (int32_t i = 0; i <= 3; ++i) EXPECT_TRUE(b.tlg.Tlg_DigitalInput_Value_G3_(i)) << i;
}

TEST(DigitalInputs, EachInputReadsItsOwnBit) {
  struct Bit {
    int word;
    int bit;
  };
  // Tlg_DigitalInput_Value_ 0..19, then G2 0..4, then G3 0..3.
  const Bit std[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 8}, {0, 9}, {0, 10}, {0, 11}, {1, 0},
                     {1, 1}, {1, 2}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 0}, {2, 1}, {2, 2},  {2, 3}};
  const Bit g2[] = {{1, 3}, {1, 14}, {1, 15}, {2, 12}, {2, 14}};
  const Bit g3[] = {{2, 4}, {2, 5}, {2, 6}, {2, 7}};
  SimBench b;
  // Leaves a single 0 bit in the whole reply: bit 14 of word 1 gives 0xBFFF there. A fatal
  // assertion needs a void function and leaves only this lambda, so the loop goes on to its checks
  // after a failure.
  auto only = [&](Bit bit) {
    uint16_t w[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    w[bit.word] = static_cast<uint16_t>(~(1u << bit.bit));  // the controller reports just this bit as 0
    SetInputs(b, w[0], w[1], w[2]);
    ASSERT_EQ(b.tlg.Tlg_DigitalInput_Query_(), 0);
  };
  // Counts over all 29 inputs. A total of 1 beside the expected input shows that no other index
  // reads the same bit.
  auto count = [&] {
    int n = 0;
    for (int32_t i = 0; i <= 19; ++i) n += b.tlg.Tlg_DigitalInput_Value_(i);
    for (int32_t i = 0; i <= 4; ++i) n += b.tlg.Tlg_DigitalInput_Value_G2_(i);
    for (int32_t i = 0; i <= 3; ++i) n += b.tlg.Tlg_DigitalInput_Value_G3_(i);
    return n;
  };
  for (int32_t i = 0; i <= 19; ++i) {
    only(std[i]);
    EXPECT_TRUE(b.tlg.Tlg_DigitalInput_Value_(i)) << i;
    EXPECT_EQ(count(), 1) << i;
  }
  for (int32_t i = 0; i <= 4; ++i) {
    only(g2[i]);
    EXPECT_TRUE(b.tlg.Tlg_DigitalInput_Value_G2_(i)) << i;
    EXPECT_EQ(count(), 1) << i;
  }
  for (int32_t i = 0; i <= 3; ++i) {
    only(g3[i]);
    EXPECT_TRUE(b.tlg.Tlg_DigitalInput_Value_G3_(i)) << i;
    EXPECT_EQ(count(), 1) << i;
  }
}

TEST(DigitalOutputs, MasksLeaveUnmaskedBitsAndPortsAlone) {
  SimBench b;
  // 0x5A mixes set and clear bits, so both a lost and an added bit would show: port 6 must go from
  // 0x5A to 0xDB.
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.ports.fill(0x5A); });
  ASSERT_EQ(b.tlg.Tlg_DigOutStdWrite_Command_(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), 0);
  const auto ports = b.ctl.State().ports;
  EXPECT_EQ(ports[0], 0x5A | 0xE0);
  EXPECT_EQ(ports[1], 0x5A | 0xF0);
  EXPECT_EQ(ports[2], 0x5A);  // only the all-ports write reaches port 2
  EXPECT_EQ(ports[3], 0x5A | 0x08);
  EXPECT_EQ(ports[4], 0x5A);
  EXPECT_EQ(ports[5], 0x5A | 0x0E);
  EXPECT_EQ(ports[6], 0x5A | 0x81);
  EXPECT_EQ(ports[7], 0xFF);
  EXPECT_EQ(ports[8], 0x5A);
  ASSERT_EQ(b.tlg.Tlg_DigOutAllWrite_Command_(0, 0, 0x0F, 0, 0, 0, 0), 0);
  // The mask 0x1F first clears the low five bits, 0x5A to 0x40; the value then makes it 0x4F.
  EXPECT_EQ(b.ctl.State().ports[2], (0x5A & ~0x1F) | 0x0F);
}

TEST(DigitalOutputs, ExternalStatesArePackedIntoThePortValues) {
  SimBench b;
  b.tlg.Tlg_DigitalOutExternal_Value_(0, true);
  b.tlg.Tlg_DigitalOutExternal_Value_(18, true);
  EXPECT_TRUE(b.tlg.Tlg_DigitalOutExternal_Value_(18));
  EXPECT_TRUE(b.Sent().empty());  // setting a state sends nothing
  ASSERT_EQ(b.tlg.Tlg_DigitalOutExternal_Command_(), 0);
  // The bytes are value and mask pairs for ports 0 to 8. State 0 is bit 4 of port 1, hence 0x10 in
  // byte 2.
  EXPECT_EQ(b.One().data, (Bytes{0, 0xE0, 0x10, 0xF0, 0, 0, 0, 0x08, 0, 0, 0, 0x0E, 0, 0x81, 0, 0xFF, 0, 0}));

  // Single states land on their bits; 18 is never sent.
  struct Place {
    int32_t state;
    size_t byte;
    uint8_t value;
  };
  const Place places[] = {{3, 2, 0x80}, {4, 14, 0x01}, {11, 14, 0x80}, {12, 0, 0x20},
                          {14, 0, 0x80}, {15, 10, 0x04}, {16, 10, 0x08}, {17, 6, 0x08}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.state);
    // Every state is rewritten on each pass because states outlive a send; the previous ones would
    // show up otherwise.
    for (int32_t i = 0; i <= 18; ++i) b.tlg.Tlg_DigitalOutExternal_Value_(i, i == p.state);
    ASSERT_EQ(b.tlg.Tlg_DigitalOutExternal_Command_(), 0);
    const Bytes data = b.One().data;
    for (size_t k = 0; k < 18; k += 2) EXPECT_EQ(data[k], k == p.byte ? p.value : 0) << k;
  }

  // Every state on: port 6 (always 0) and bit 1 of port 5 are switched off by the send.
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.ports.fill(0xFF); });
  for (int32_t i = 0; i <= 18; ++i) b.tlg.Tlg_DigitalOutExternal_Value_(i, true);
  ASSERT_EQ(b.tlg.Tlg_DigitalOutExternal_Command_(), 0);
  EXPECT_EQ(b.One().data, (Bytes{0xE0, 0xE0, 0xF0, 0xF0, 0, 0, 0x08, 0x08, 0, 0, 0x0C, 0x0E, 0, 0x81, 0xFF, 0xFF, 0, 0}));
  const auto ports = b.ctl.State().ports;
  // Port 5 is 0xFF without the mask 0x0E, so 0xF1, plus the value 0x0C.
  EXPECT_EQ(ports[5], 0xFD);
  EXPECT_EQ(ports[6], 0x7E);
}

TEST(Retriever, ControlReadUsesTheInputsAndKeepsItsArgumentsOnFailure) {
  SimBench b;
  SetInputs(b, 0, 0, 0x1000);  // reply bit 12 of word 2 set, bit 14 clear
  // Both start opposite to the expected result, so an argument left unwritten would show. The
  // reply bit is handed on as it is, not inverted as in the input table.
  bool strobe = false, selin = true;
  ASSERT_EQ(b.tlg.Tlg_RetrieverControlRead_(strobe, selin), 0);
  EXPECT_TRUE(strobe);
  EXPECT_FALSE(selin);
  SetInputs(b, 0, 0, 0x4000);
  // This data would flip both arguments if it were used. The override serves one telegram, so the
  // last read gets the 0x4000 set above.
  b.ctl.Override(0x010E, Bytes{0, 0, 0, 0, 0, 0x40, 0});  // one byte too many
  EXPECT_EQ(b.tlg.Tlg_RetrieverControlRead_(strobe, selin), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
  EXPECT_TRUE(strobe);
  EXPECT_FALSE(selin);
  ASSERT_EQ(b.tlg.Tlg_RetrieverControlRead_(strobe, selin), 0);
  EXPECT_FALSE(strobe);
  EXPECT_TRUE(selin);
}

TEST(Retriever, AcknowledgeWritesPort2AndSwitchesEveryMaskedOutputOff) {
  SimBench b;
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.ports.fill(0xFF); });
  ASSERT_EQ(b.tlg.Tlg_RetrieverACKNWrite_(true), 0);
  // Only port 2 carries a value. The other masked ports get 0, so port 0 drops from 0xFF to 0x1F,
  // while port 4 with mask 0 keeps its bits.
  EXPECT_EQ(b.One().data, (Bytes{0, 0xE0, 0, 0xF0, 0x10, 0x1F, 0, 0x08, 0, 0, 0, 0x0E, 0, 0x81, 0, 0xFF, 0, 0}));
  const auto ports = b.ctl.State().ports;
  EXPECT_EQ(ports[0], 0x1F);
  EXPECT_EQ(ports[2], 0xF0);
  EXPECT_EQ(ports[4], 0xFF);
  EXPECT_EQ(ports[7], 0x00);
  ASSERT_EQ(b.tlg.Tlg_RetrieverACKNWrite_(false), 0);
  EXPECT_EQ(b.One().data[4], 0);
  EXPECT_EQ(b.ctl.State().ports[2], 0xE0);
}

}  // namespace
}  // namespace RZ5KTest::test
