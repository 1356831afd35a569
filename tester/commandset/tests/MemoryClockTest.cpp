// Memory, flash, pattern and clock telegrams against the simulated controller, and the clock's extended RAM read
// through the clock registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

TEST(Memory, ReadsAndWritesBytesAndBigEndianWords) {
  SimBench b;
  b.ctl.SetMemory(1, 0x2000, {0x12, 0x34, 0xAB});
  ASSERT_EQ(b.tlg.Tlg_MemoReadWord_Query_(1, 0x2000), 0);
  // The lower address holds the high byte: 0x12 and 0x34 give 0x1234, which is 4660.
  EXPECT_EQ(b.tlg.Tlg_MemoReadWord_Value_(), 4660);
  ASSERT_EQ(b.tlg.Tlg_MemoReadByte_Query_(1, 0x2002), 0);
  EXPECT_EQ(b.tlg.Tlg_MemoReadByte_Value_(), 0xAB);

  ASSERT_EQ(b.tlg.Tlg_MemoWriteWord_Command_(2, 0xFFFE, 0x1234), 0);
  EXPECT_EQ(b.ctl.Memory(2, 0xFFFE), 0x12);
  EXPECT_EQ(b.ctl.Memory(2, 0xFFFF), 0x34);
  ASSERT_EQ(b.tlg.Tlg_MemoWriteByte_Command_(2, 0x10, 0x77), 0);
  EXPECT_EQ(b.ctl.Memory(2, 0x10), 0x77);
  ASSERT_EQ(b.tlg.Tlg_MemoWrMultiBytes_Command_(3, 0x100, 3, {1, 2, 3}), 0);
  EXPECT_EQ(b.ctl.Memory(3, 0x102), 3);
  EXPECT_EQ(b.ctl.State().malformed, 0);
}

TEST(Memory, MultiByteReadsFillTheStoreOf113Bytes) {
  SimBench b;
  Bytes pattern(200);
  // Counting from 1 keeps the source bytes non-zero and different, so a byte that was not stored
  // shows up as 0.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
  b.ctl.SetMemory(0, 0x4000, pattern);

  ASSERT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Query_(0, 0x4000, 24), 0);
  // The handler expects 10 bytes besides the 24 data bytes.
  EXPECT_EQ(b.handler->MsgInputCountExp(), 34);
  for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Value_(i), i + 1);
  EXPECT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Value_(24), 0);

  // A longer read is sent, stores its first 113 bytes and then fails with subscript out of range.
  b.Clear();
  EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_MemoRdMultiBytes_Query_(0, 0x4000, 120); }).Number(),
            Toolbox37::errSubscriptOutOfRange);
  // The telegram carries the full count of 120, so the bound of 113 applies to storing and not to
  // sending.
  EXPECT_EQ(b.One().data[0], 120);
  EXPECT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Value_(112), 113);
  ASSERT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Query_(0, 0x4000, 113), 0);
  EXPECT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Value_(112), 113);
}

TEST(Memory, FlashEraseAndPatterns) {
  SimBench b;
  ASSERT_EQ(b.tlg.Tlg_FlashErase_Command_(0, 7), 0);
  ASSERT_EQ(b.tlg.Tlg_MemoPattFill_Command_(0, 0xB000, 16, 255), 0);
  const auto s = b.ctl.State();
  ASSERT_EQ(s.flashErased.size(), 1u);
  EXPECT_EQ(s.flashErased[0], (std::array<uint8_t, 2>{0, 7}));
  ASSERT_EQ(s.patternFills.size(), 1u);
  // The address 0xB000 travels low byte first, as 0x00 and 0xB0.
  EXPECT_EQ(s.patternFills[0], (std::array<uint8_t, 5>{0, 0x00, 0xB0, 16, 255}));

  b.ctl.Edit([](ControllerSim::ControllerState& st) { st.patternCheckReply = {3, 0x34, 0x12, 0x56, 0x78}; });
  ASSERT_EQ(b.tlg.Tlg_MemoPattCheck_Query_(0, 0xB000, 16, 255), 0);
  EXPECT_EQ(b.tlg.Tlg_MemoPattCheck_Value_(0), 3);
  // Unlike the memory words, this 16-bit value arrives low byte first.
  EXPECT_EQ(b.tlg.Tlg_MemoPattCheck_Value_(1), 0x1234);
  EXPECT_EQ(b.tlg.Tlg_MemoPattCheck_Value_(2), 0x56);
  EXPECT_EQ(b.tlg.Tlg_MemoPattCheck_Value_(3), 0x78);
}

TEST(Memory, StepMotorOutputsAreWrittenInvertedInTheHighNibble) {
  SimBench b;
  // The written byte is the argument with its high nibble inverted and its low nibble unchanged:
  // 0x21 becomes 0xD1.
  for (auto [outputs, written] : {std::pair{0x00, 0xF0}, std::pair{0x21, 0xD1}, std::pair{0xFF, 0x0F}}) {
    ASSERT_EQ(b.tlg.Tlg_StepMotorOutput_Command_(outputs), 0);
    EXPECT_EQ(b.ctl.Memory(0, 0x0E00), written);
    EXPECT_EQ(b.ctl.State().stepMotor, outputs);
  }
}

TEST(Clock, ReadSetAndAlarm) {
  SimBench b;
  // The first two bytes are the hundreds and the rest of the year, so nine bytes give eight
  // values: 20 and 24 become 2024, and the 99 becomes value 7.
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.clock = {20, 24, 12, 31, 23, 59, 58, 3, 99}; });
  ASSERT_EQ(b.tlg.Tlg_RTCRead_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_RTCRead_Value_(0), 2024);
  const int32_t expected[] = {2024, 12, 31, 23, 59, 58, 3, 99};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(b.tlg.Tlg_RTCRead_Value_(i), expected[i]);

  // A set without new values sends what was read; a new value 0 is split into hundreds and the rest.
  b.Clear();
  ASSERT_EQ(b.tlg.Tlg_RTCSet_Command_(), 0);
  // Eight bytes go out. The ninth, read as value 7, is not part of a set, which is why the
  // controller still holds its 99 below.
  EXPECT_EQ(b.One().data, (Bytes{20, 24, 12, 31, 23, 59, 58, 3}));
  b.tlg.Tlg_RTCSet_Value_(0, 1999);
  b.tlg.Tlg_RTCSet_Value_(6, 4);
  ASSERT_EQ(b.tlg.Tlg_RTCSet_Command_(), 0);
  // Only values 0 and 6 were replaced; the others still come from the read, so a set with few new
  // values relies on an earlier read.
  EXPECT_EQ(b.ctl.State().clock, (std::array<uint8_t, 9>{19, 99, 12, 31, 23, 59, 58, 4, 99}));
  ASSERT_EQ(b.tlg.Tlg_RTCRead_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_RTCRead_Value_(0), 1999);

  ASSERT_EQ(b.tlg.Tlg_RTCAlarmSet_Command_(1, 2, 3, 4), 0);
  EXPECT_TRUE(b.ctl.State().alarmActive);
  EXPECT_EQ(b.ctl.State().alarm, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  ASSERT_EQ(b.tlg.Tlg_RTCAlarmStop_Command_(), 0);
  EXPECT_FALSE(b.ctl.State().alarmActive);
}

// The telegrams of a clock RAM read: "R" a register read, "W" a register write, with the register's address.
std::vector<std::string> Steps(const std::vector<ControllerSim::Request>& sent) {
  std::vector<std::string> steps;
  for (const auto& r : sent) {
    // The address lies low byte first in bytes 2 and 3. A request too short to hold it gets -1
    // instead of being read beyond its end.
    const int32_t address = r.data.size() >= 4 ? r.data[2] | r.data[3] << 8 : -1;
    char text[32];
    if (r.telegram == 0x0107)
      std::snprintf(text, sizeof text, "R%04X", address);
    else if (r.telegram == 0x0501)
      std::snprintf(text, sizeof text, "W%04X=%02X", address, r.data.size() > 4 ? r.data[4] : 0);
    else
      std::snprintf(text, sizeof text, "?%04X", r.telegram);
    steps.push_back(text);
  }
  return steps;
}

TEST(ClockRam, ReadsThroughTheClockRegistersAndRestoresTheControlRegister) {
  SimBench b(4);
  const auto ram = b.ctl.ClockRam();
  std::vector<uint8_t> out;
  // The return value tells whether the read failed, so false is success. The empty array grows to
  // the 16 bytes asked for.
  EXPECT_FALSE(b.tlg.zReadRTC_ExtendedRAM(0, 16, out));
  ASSERT_EQ(out.size(), 16u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ram.begin()));

  const auto steps = Steps(b.Sent());
  // One control read, two control writes around the data, 16 address writes and 16 data reads make
  // 35 telegrams.
  ASSERT_EQ(steps.size(), 1u + 2u + 16u + 16u);
  EXPECT_EQ(steps.front(), "R180A");
  EXPECT_EQ(steps[1], "W180A=12");  // control register 0x02 with 0x10
  // Each byte takes a pair of steps: its address is written to 0x1850, then its value is read from
  // 0x1853. The order matters, since the written address selects the byte. Byte 15 ends at step 33
  // and the restore is step 34.
  for (int i = 0; i < 16; ++i) {
    char w[16];
    std::snprintf(w, sizeof w, "W1850=%02X", i);
    EXPECT_EQ(steps[2 + 2 * i], w);
    EXPECT_EQ(steps[3 + 2 * i], "R1853");
  }
  EXPECT_EQ(steps.back(), "W180A=02");
  EXPECT_EQ(b.ctl.Memory(0, ControllerSim::ControllerModel::kClockControlRegister), 0x02);

  // From another start address, into a longer array.
  std::vector<uint8_t> longer(20, 0xEE);
  // RAM bytes 2 to 5 land at index 0 to 3; the array is neither shortened nor changed behind them.
  EXPECT_FALSE(b.tlg.zReadRTC_ExtendedRAM(2, 4, longer));
  EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + 4, ram.begin() + 2));
  EXPECT_EQ(longer[4], 0xEE);
  EXPECT_EQ(longer.size(), 20u);
}

TEST(ClockRam, AFailedReadStopsLeavesTheRestAndRestoresTheControlRegister) {
  SimBench b(4);
  const auto ram = b.ctl.ClockRam();
  std::vector<uint8_t> out(16, 0xAA);
  // The 7th register read is the data read of byte 5; it gets a reply of the wrong length.
  b.ctl.Override(0x0107, Bytes{1, 2}, 1, 6);
  EXPECT_TRUE(b.tlg.zReadRTC_ExtendedRAM(0, 16, out));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 5, ram.begin()));
  for (size_t i = 5; i < 16; ++i) EXPECT_EQ(out[i], 0xAA) << i;
  const auto steps = Steps(b.Sent());
  // Control read, control write, six pairs and the restore make 15 telegrams. The failed byte's
  // address write counts; the later bytes send nothing.
  EXPECT_EQ(steps.size(), 1u + 1u + 2u * 6u + 1u);
  EXPECT_EQ(steps.back(), "W180A=02");
  EXPECT_EQ(b.ctl.Memory(0, ControllerSim::ControllerModel::kClockControlRegister), 0x02);

  // A failed first read of the control register ends the read at once.
  b.ctl.Override(0x0107, std::nullopt);
  EXPECT_TRUE(b.tlg.zReadRTC_ExtendedRAM(0, 16, out));
  // The register was not changed yet, so there is nothing to restore and no write follows.
  EXPECT_EQ(Steps(b.Sent()), (std::vector<std::string>{"R180A"}));
}

}  // namespace
}  // namespace RZ5KTest::test
