// The simulated slaves keep only the latest decoded cycles, so a simulator that serves a polling master for as long
// as it runs does not grow; the cycles are handed out once finished.
#include <gtest/gtest.h>

#include "sim/kelbus/KelbusBusSim.h"

namespace Kelbus55 {
namespace {

using Bytes = std::vector<uint8_t>;

// CRC8 of a call block, scheme 0.
uint8_t CallBlockCrc(uint8_t adr, uint8_t len) {
  uint32_t reg = 0;
  for (uint8_t b : {adr, len}) {
    reg = (reg & 0xFF00) ^ (static_cast<uint32_t>(b) << 8);
    for (int i = 0; i < 8; ++i) reg = (reg & 0x8000) ? ((reg << 1) ^ 0xD980) & 0xFFFF : (reg << 1) & 0xFFFF;
  }
  return static_cast<uint8_t>(reg >> 8);
}

struct Wire {
  KelbusSim::BusSim sim;
  int64_t now = 0;
  Wire() {
    sim.AddSlave(1);
    sim.SetEmitter([](const Bytes&, int64_t) {});
  }
  void Send(const Bytes& bytes) {
    for (uint8_t b : bytes) sim.Feed(b, now += 600000);
  }
  void Token() { Send({0x00, 0x00, 0x02, 0x00, CallBlockCrc(0x02, 0x00)}); }
  // A command of two bytes to slave 1: the call block, then the message with its CRC16.
  void CommandCallBlock() { Send({0x00, 0x00, 0x03, 0x04, CallBlockCrc(0x03, 0x04)}); }
  void Message(Bytes message) {
    const uint16_t crc = KelbusSim::Crc16(message);
    message.push_back(static_cast<uint8_t>(crc >> 8));
    message.push_back(static_cast<uint8_t>(crc & 0xFF));
    Send(message);
  }
};

TEST(BusSimRecords, OnlyTheLatestCyclesAreKept) {
  Wire w;
  w.sim.FailTokens(1, KelbusSim::Fault::Silent, -1);  // every token ends at once
  for (int i = 0; i < 1200; ++i) w.Token();
  EXPECT_EQ(w.sim.Trace().size(), 1000u);  // the default
  w.sim.KeepCycles(3);
  EXPECT_EQ(w.sim.Trace().size(), 3u);
  w.Token();
  EXPECT_EQ(w.sim.Trace().size(), 3u);
  EXPECT_EQ(w.sim.TakeTrace().size(), 3u);
  EXPECT_TRUE(w.sim.Trace().empty());
}

TEST(BusSimRecords, TakeTraceLeavesTheCycleInProgress) {
  Wire w;
  w.sim.FailTokens(1, KelbusSim::Fault::Silent, -1);
  w.Token();
  // A command to slave 1: the call block is in, the message is not.
  w.CommandCallBlock();
  const auto first = w.sim.TakeTrace();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, KelbusSim::Cycle::Token);
  ASSERT_EQ(w.sim.Trace().size(), 1u);

  const Bytes message{0x12, 0x34};
  w.Message(message);
  const auto second = w.sim.TakeTrace();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, KelbusSim::Cycle::Command);
  EXPECT_EQ(second[0].message, message);
  EXPECT_TRUE(second[0].acknowledged);
  EXPECT_TRUE(w.sim.Trace().empty());
}

TEST(BusSimRecords, ClearTraceLeavesTheCycleInProgress) {
  Wire w;
  w.sim.FailTokens(1, KelbusSim::Fault::Silent, -1);
  w.Token();
  w.CommandCallBlock();
  w.sim.ClearTrace();
  ASSERT_EQ(w.sim.Trace().size(), 1u);
  const Bytes message{0x56, 0x78};
  w.Message(message);
  const auto trace = w.sim.Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].message, message);
  EXPECT_TRUE(trace[0].acknowledged);
  w.sim.ClearTrace();
  EXPECT_TRUE(w.sim.Trace().empty());
}

}  // namespace
}  // namespace Kelbus55
