// The emulated 16550: ninth bit, transmit clock, stuck transmitter, trace.
#include <gtest/gtest.h>

#include "sim/EmulatedUart16550.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/TimeSource.h"

using namespace Toolbox37;
using sim::EmulatedUart16550;

namespace {

constexpr uint16_t kBase = 0x3F8;

class EmulatedUartTest : public ::testing::Test {
 protected:
  void SetUp() override { uart->SetSink([this](const EmulatedUart16550::TxByte& b) { sunk.push_back(b); }); }
  uint8_t Lsr() { return DlPortReadPortUchar(kBase + 5); }
  // Polls LSR until the mask is set (bounded); returns the virtual time when it was.
  int64_t WaitLsr(uint8_t mask) {
    for (int i = 0; i < 1'000'000; ++i)
      if ((Lsr() & mask) == mask) return clock->Peek();
    ADD_FAILURE() << "LSR never showed " << int(mask);
    return -1;
  }
  std::shared_ptr<VirtualTimeSource> clock = std::make_shared<VirtualTimeSource>(0, 1000);
  ScopedClock scoped{clock};
  std::shared_ptr<EmulatedUart16550> uart = std::make_shared<EmulatedUart16550>(kBase);
  portio::ScopedBinding bind{kBase, kBase + 7, uart};
  std::vector<EmulatedUart16550::TxByte> sunk;
};

TEST(EmulatedUart, NinthBitAndFrameLength) {
  struct Case {
    uint8_t data;
    uint8_t lcr;
    bool ninth;
    int halfBits;
  };
  const std::vector<Case> cases = {
      {0x00, 0x03, true, 20},   // no parity: the first stop bit
      {0x00, 0x07, true, 22},   // two stop bits
      {0x00, 0x1B, false, 22},  // even parity of 0x00: 0
      {0x00, 0x1F, false, 24},
      {0x01, 0x1B, true, 22},   // even parity of one 1-bit: 1
      {0xFF, 0x1B, false, 22},
      {0x00, 0x0B, true, 22},   // odd parity
      {0x07, 0x0B, false, 22},
      {0x00, 0x2B, true, 22},   // stick parity, mark
      {0xFF, 0x3B, false, 22},  // stick parity, space
      {0x80, 0x1A, false, 20},  // 7 data bits: bit 7 is not sent
      {0x00, 0x04, true, 15},   // 5 data bits with "2" stop bits: one and a half
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmulatedUart16550::NinthBit(c.data, c.lcr), c.ninth) << int(c.data) << " " << int(c.lcr);
    EXPECT_EQ(EmulatedUart16550::FrameHalfBits(c.lcr), c.halfBits) << int(c.lcr);
  }
}

TEST_F(EmulatedUartTest, InstantTransmitterAndSink) {
  EXPECT_EQ(Lsr(), 0x60);
  DlPortWritePortUchar(kBase + 3, 0x1B);
  DlPortWritePortUchar(kBase, 0x00);
  DlPortWritePortUchar(kBase + 3, 0x03);
  DlPortWritePortUchar(kBase, 0x41);
  EXPECT_EQ(Lsr(), 0x60);
  ASSERT_EQ(sunk.size(), 2u);
  EXPECT_EQ(sunk[0].Data, 0x00);
  EXPECT_FALSE(sunk[0].NinthBit);
  EXPECT_EQ(sunk[0].Lcr, 0x1B);
  EXPECT_EQ(sunk[1].Data, 0x41);
  EXPECT_TRUE(sunk[1].NinthBit);
  EXPECT_EQ(uart->Sent().size(), 2u);
}

TEST_F(EmulatedUartTest, LineStatusFollowsTheTransmitClock) {
  uart->SetBaudrate(9600);
  const int64_t frame = 20LL * 1'000'000'000 / (2 * 9600);  // 10 bits at 9600 baud
  DlPortWritePortUchar(kBase, 'a');
  const int64_t t0 = sunk.at(0).StartNs;
  EXPECT_EQ(Lsr(), 0x20);  // holding register free at once, shift register busy
  DlPortWritePortUchar(kBase, 'b');
  EXPECT_EQ(Lsr(), 0x00);  // the second byte waits in the holding register
  DlPortWritePortUchar(kBase, 'c');  // the holding register is full: lost
  EXPECT_EQ(uart->Overruns(), 1);
  const int64_t thre = WaitLsr(0x20);
  EXPECT_GE(thre, t0 + frame);
  EXPECT_LT(thre, t0 + frame + 10'000);
  const int64_t temt = WaitLsr(0x40);
  EXPECT_GE(temt, t0 + 2 * frame);
  EXPECT_LT(temt, t0 + 2 * frame + 10'000);
  ASSERT_EQ(sunk.size(), 2u);
  EXPECT_EQ(sunk[1].StartNs, sunk[0].EndNs);
  EXPECT_EQ(sunk[1].EndNs - sunk[1].StartNs, frame);
}

TEST_F(EmulatedUartTest, FifoTakesSixteenBytes) {
  uart->SetBaudrate(9600);
  DlPortWritePortUchar(kBase + 2, 0x07);  // FIFO on
  for (int i = 0; i < 17; ++i) DlPortWritePortUchar(kBase, static_cast<uint8_t>(i));  // 1 in shift + 16
  EXPECT_EQ(uart->Overruns(), 0);
  DlPortWritePortUchar(kBase, 99);
  EXPECT_EQ(uart->Overruns(), 1);
  EXPECT_EQ(DlPortReadPortUchar(kBase + 2), 0xC1);
}

TEST_F(EmulatedUartTest, StuckBusyTransmitter) {
  uart->SetStuckBusy(true);
  EXPECT_EQ(Lsr() & 0x60, 0x00);
  DlPortWritePortUchar(kBase, 'x');
  EXPECT_TRUE(sunk.empty());
  uart->SetStuckBusy(false);
  EXPECT_EQ(Lsr(), 0x60);
}

TEST_F(EmulatedUartTest, DivisorLatchAndPlainRegisters) {
  DlPortWritePortUchar(kBase + 3, 0x83);
  DlPortWritePortUchar(kBase, 6);
  DlPortWritePortUchar(kBase + 1, 0);
  EXPECT_EQ(DlPortReadPortUchar(kBase), 6);
  EXPECT_TRUE(sunk.empty());  // divisor writes send nothing
  DlPortWritePortUchar(kBase + 3, 0x03);
  DlPortWritePortUchar(kBase + 1, 0x05);
  EXPECT_EQ(DlPortReadPortUchar(kBase + 1), 0x05);
  DlPortWritePortUchar(kBase + 7, 0x5A);
  EXPECT_EQ(DlPortReadPortUchar(kBase + 7), 0x5A);
  DlPortWritePortUchar(kBase + 4, 0x02);
  EXPECT_TRUE(uart->Rts());
  uart->SetModemStatus(0x30);
  EXPECT_EQ(DlPortReadPortUchar(kBase + 6), 0x30);
}

TEST_F(EmulatedUartTest, TraceFoldsRepeatedReads) {
  uart->SetBaudrate(19200);
  DlPortWritePortUchar(kBase + 4, 0x02);
  DlPortWritePortUchar(kBase, 0x55);
  WaitLsr(0x60);
  DlPortWritePortUchar(kBase + 4, 0x00);
  std::vector<std::string> lines;
  for (const auto& a : uart->Trace()) lines.push_back(EmulatedUart16550::Describe(a));
  // 10 bits at 19200 baud = 520,833 ns; one clock reading (1 us) per access.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "W MCR 02");
  EXPECT_EQ(lines[1], "W THR 55");
  EXPECT_EQ(lines[2].substr(0, 9), "R LSR 20 ");
  EXPECT_EQ(lines[3], "R LSR 60");
  EXPECT_EQ(lines[4], "W MCR 00");
  EXPECT_GT(uart->Trace()[2].Count, 500u);
  EXPECT_LT(uart->Trace()[2].Count, 530u);
  EXPECT_LT(uart->Trace()[1].TimeNs, uart->Trace()[3].TimeNs);
}

}  // namespace
