// The simulated slaves keep only the latest decoded cycles, so a simulator that serves a polling master for as long
// as it runs does not grow; the cycles are handed out once finished.
#include <gtest/gtest.h>

#include "sim/kelbus/BusSim.h"

namespace Kelbus55 {
namespace {

using Bytes = std::vector<uint8_t>;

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
  void Token() { Send({0x00, 0x00, 0x02, 0x00, KelbusSim::Crc8(0, {0x02, 0x00})}); }
  // A command of two bytes to slave 1: the call block, then the message with its CRC16.
  void CommandCallBlock() { Send({0x00, 0x00, 0x03, 0x04, KelbusSim::Crc8(0, {0x03, 0x04})}); }
  void Message(const Bytes& message) { Send(KelbusSim::WithCrc16(message)); }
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
