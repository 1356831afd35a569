// A master that did not get a command's answer block in time gives the cycle up and opens its next one. The
// simulated slave must take that as the next cycle, not as the message it waits for: else the master's retries are
// swallowed and one late answer fails the exchanges after it too.
#include <gtest/gtest.h>

#include <utility>

#include "sim/kelbus/BusSim.h"

namespace KelbusSim {
namespace {

using Bytes = std::vector<uint8_t>;

struct Wire {
  explicit Wire(bool ninthKnown) : ninthKnown(ninthKnown) {
    sim.AddSlave(1);
    sim.SetEmitter([this](const Bytes& bytes, int64_t) { received.insert(received.end(), bytes.begin(), bytes.end()); });
  }
  // SYNC bytes go with their ninth bit 0, every other byte with 1, where the line carries it; else unknown.
  void Send(const Bytes& bytes, int syncBytes = 0) {
    for (size_t i = 0; i < bytes.size(); ++i)
      sim.Feed(bytes[i], now += 600000, ninthKnown ? (static_cast<int>(i) < syncBytes ? 0 : 1) : -1);
  }
  void CallBlock(uint8_t adr, uint8_t len) { Send({0x00, 0x00, adr, len, Crc8(0, {adr, len})}, 2); }
  Bytes Take() { return std::exchange(received, {}); }

  bool ninthKnown;
  BusSim sim;
  int64_t now = 0;
  Bytes received;
};

TEST(BusSimGivenUpCycle, TheMastersNextCycleAfterAGivenUpCommandIsServed) {
  for (bool ninthKnown : {true, false}) {
    SCOPED_TRACE(ninthKnown ? "ninth bit on the line" : "ninth bit not known (pseudo-terminal)");
    Wire w(ninthKnown);
    w.sim.QueueReply(1, {0x11, 0x22, 0x33});

    // A command (of ten bytes) whose answer block reached the master too late: it gives up and polls.
    w.CallBlock(0x03, 20);
    EXPECT_EQ(w.Take(), (Bytes{0xFF, 0x94}));
    w.CallBlock(0x02, 0x00);
    EXPECT_EQ(w.Take(), (Bytes{AnswerByteFor(3), Crc8(0, {AnswerByteFor(3)})})) << "the poll was swallowed";
    w.Send({0x0F});
    EXPECT_EQ(w.Take(), WithCrc16({0x11, 0x22, 0x33}));
    w.Send({0x0F});
    EXPECT_EQ(w.Take().size(), 1u);  // the bus-free byte

    // Then the command again, in full: accepted.
    w.CallBlock(0x03, 0x08);  // four bytes
    EXPECT_EQ(w.Take(), (Bytes{0xFF, 0x94}));
    w.Send(WithCrc16({0x00, 0x0A, 0x01, 0x02}));
    EXPECT_EQ(w.Take(), (Bytes{0x0F}));

    const std::vector<Cycle> trace = w.sim.Trace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].kind, Cycle::Command);
    EXPECT_EQ(trace[0].fromMaster.size(), 5u);  // only its call block: the cycle was given up
    EXPECT_FALSE(trace[0].acknowledged);
    EXPECT_EQ(trace[1].kind, Cycle::Token);
    EXPECT_TRUE(trace[1].acknowledged);
    EXPECT_EQ(trace[2].kind, Cycle::Command);
    EXPECT_TRUE(trace[2].acknowledged);
    EXPECT_EQ(trace[2].message, (Bytes{0x00, 0x0A, 0x01, 0x02}));
  }
}

// The master sends its message a while after the slave's answer block. The slave's wait for it (100 ms by default)
// leaves out the time the slave's own thread waited for a processor meanwhile, up to a ceiling of 2 s: a message
// that comes late only because the slave's thread did not run is taken; a master silent for longer is not waited
// for, however long the thread waited.
TEST(BusSimGivenUpCycle, TheSlavesOwnWaitForAProcessorIsNoSilenceOfTheMaster) {
  struct Row {
    int64_t silenceMs, waitedMs;
    bool taken;
  };
  for (const Row& row : {Row{90, 0, true}, Row{300, 0, false}, Row{300, 250, true}, Row{1900, 1850, true},
                         Row{2100, 2090, false}, Row{300, 150, false}}) {
    SCOPED_TRACE(std::to_string(row.silenceMs) + " ms silent, " + std::to_string(row.waitedMs) + " ms waited");
    BusSim sim;
    sim.AddSlave(1);
    Bytes received;
    sim.SetEmitter([&](const Bytes& bytes, int64_t) { received.insert(received.end(), bytes.begin(), bytes.end()); });
    int64_t now = 1'000'000'000, waited = 5'000'000;
    for (uint8_t b : Bytes{0x00, 0x00, 0x03, 0x08, Crc8(0, {0x03, 0x08})}) sim.Feed(b, now += 600000, -1, waited);
    ASSERT_EQ(received, (Bytes{0xFF, 0x94}));
    received.clear();
    now += row.silenceMs * 1'000'000;
    waited += row.waitedMs * 1'000'000;
    for (uint8_t b : WithCrc16({0x00, 0x0A, 0x01, 0x02})) sim.Feed(b, now += 600000, -1, waited);
    EXPECT_EQ(received, row.taken ? Bytes{0x0F} : Bytes{});
    ASSERT_EQ(sim.Trace().size(), 1u);
    EXPECT_EQ(sim.Trace()[0].acknowledged, row.taken);
  }
}

}  // namespace
}  // namespace KelbusSim
