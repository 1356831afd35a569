// The driver against the simulated slaves: the bytes on the wire as the slaves decode them, every fault the slaves
// can show and the code the driver gives for it, time-outs on the virtual clock, the RS-485 mode through an
// emulated UART, and a pseudo-terminal with real threads and real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/SerialCommLink.h"
#include "kelbus/driver/tests/InProcessBench.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/PtyTransport.h"
#include "sim/EmulatedUart16550.h"
#include "toolbox/core/PortIo.h"

namespace Kelbus55 {
namespace {

using Bytes = std::vector<uint8_t>;
using KelbusSim::Fault;
using KelbusSim::WithCrc16;
using testsupport::InProcessBench;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(KelbusOnTheWire, CommandAndTokenBytesAsTheSlaveSeesThem) {
  InProcessBench b;
  std::vector<Bytes> delivered;
  b.sim.OnCommand([&](KelbusSim::BusSim& sim, int32_t slave, const Bytes& m) {
    delivered.push_back(m);
    sim.QueueReply(slave, {0xA1, 0xA2, 0xA3});
  });
  const Bytes message{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes tx = message;
  tx.resize(12);
  EXPECT_EQ(b.driver.TransmCommand(tx, 10), 0);
  Bytes rx(258);
  int32_t n = 0;
  EXPECT_EQ(b.driver.TransmToken(rx, n), 0);
  EXPECT_EQ(Bytes(rx.begin(), rx.begin() + n), (Bytes{0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(delivered, std::vector<Bytes>{message});

  const auto trace = b.sim.Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].kind, KelbusSim::Cycle::Command);
  EXPECT_EQ(trace[0].fromMaster, Concat({{0x00, 0x00, 0x03, 0x14, 0x2F}, WithCrc16(message)}));
  // SYNC goes out with even parity (ninth bit 0), every other byte without parity (ninth bit: the stop bit).
  std::vector<int> ninth(trace[0].fromMaster.size(), 1);
  ninth[0] = ninth[1] = 0;
  EXPECT_EQ(trace[0].ninthBits, ninth);
  EXPECT_EQ(trace[0].toMaster, (Bytes{0xFF, 0x94, 0x0F}));
  EXPECT_TRUE(trace[0].crc16Ok);

  EXPECT_EQ(trace[1].kind, KelbusSim::Cycle::Token);
  EXPECT_EQ(trace[1].fromMaster, (Bytes{0x00, 0x00, 0x02, 0x00, 0x21, 0x0F, 0x0F}));
  EXPECT_EQ(trace[1].toMaster, Concat({{0x07, 0x66}, WithCrc16({0xA1, 0xA2, 0xA3}), {0xFF}}));
  EXPECT_TRUE(trace[1].acknowledged);
}

TEST(KelbusOnTheWire, RzxSchemeTokenCallBlock) {
  InProcessBench b({{cdrb_CRCScheme_, int32_t{1}}});
  b.sim.CrcScheme(1);
  Bytes rx(258);
  int32_t n = 0;
  EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2M_Reject_);
  EXPECT_EQ(b.sim.Trace().at(0).fromMaster, (Bytes{0x00, 0x00, 0x02, 0x00, 0xA1}));
}

TEST(KelbusOnTheWire, EveryFaultOfTheSlaveGivesItsCode) {
  struct Row {
    bool command;
    Fault fault;
    int32_t code;
  };
  const std::vector<Row> rows = {
      {true, Fault::Silent, 2},        {true, Fault::HalfAnswer, 3},    {true, Fault::BadCrc8, 4},
      {true, Fault::Reject, 5},        {true, Fault::NoAck, 6},         {true, Fault::NegAck, 8},
      {false, Fault::Silent, 9},       {false, Fault::HalfAnswer, 10},  {false, Fault::BadCrc8, 11},
      {false, Fault::Reject, 12},      {false, Fault::NoMessage, 13},   {false, Fault::ShortMessage, 14},
      {false, Fault::BadCrc16, 15},    {false, Fault::NoBusFree, 16},   {false, Fault::S2SSilent, 18},
      {false, Fault::S2SShortSync, 19}, {false, Fault::S2SToSlave, 20}, {false, Fault::S2SToSlaveSilent, 21},
      {false, Fault::S2SToSlaveShort, 22}, {false, Fault::S2SToMaster, 0},
  };
  InProcessBench b;
  for (const Row& r : rows) {
    const Bytes reply{0x51, 0x52, 0x53, 0x54};
    b.sim.ClearReplies(1);
    b.sim.QueueReply(1, reply);
    Bytes tx{0x10, 0x20, 0, 0};
    Bytes rx(258);
    int32_t n = -1;
    if (r.command) {
      b.sim.FailCommands(1, r.fault);
      EXPECT_EQ(b.driver.TransmCommand(tx, 2), r.code) << static_cast<int>(r.fault);
    } else {
      b.sim.FailTokens(1, r.fault);
      EXPECT_EQ(b.driver.TransmToken(rx, n), r.code) << static_cast<int>(r.fault);
      EXPECT_EQ(n, r.code == 0 ? 4 : 0);
      if (r.code == 0) {
        EXPECT_EQ(Bytes(rx.begin(), rx.begin() + 4), reply);
      }
    }
    // The slave is ready for the next cycle.
    EXPECT_EQ(b.driver.TransmCommand(tx, 2), 0) << "after " << static_cast<int>(r.fault);
  }
  // The slave-to-slave exchange addressed to the master: the master accepted the call block with 0xFF 0x94.
  const auto trace = b.sim.Trace();
  const KelbusSim::Cycle& s2s = trace[trace.size() - 2];
  EXPECT_EQ(s2s.fault, Fault::S2SToMaster);
  EXPECT_EQ(s2s.fromMaster, (Bytes{0x00, 0x00, 0x02, 0x00, 0x21, 0x0F, 0xFF, 0x94, 0x0F}));
  EXPECT_EQ(Bytes(s2s.toMaster.begin(), s2s.toMaster.begin() + 7), (Bytes{0x01, 0xD9, 0x00, 0x00, 0xFD, 0x08, 0x3E}));
}

TEST(KelbusOnTheWire, ListenedExchangesUpToTheReceiveBuffer) {
  // The master listens to N + 6 bytes of two slaves' exchange: 258 bytes (N = 252) fill its receive buffer; a longer
  // exchange cannot be kept whole and counts as garbled.
  InProcessBench b;
  for (auto [n, code] : {std::pair<size_t, int32_t>{4, 20}, {252, 20}, {253, 22}, {255, 22}}) {
    b.sim.ClearReplies(1);
    b.sim.QueueReply(1, Bytes(n, 0x3C));
    b.sim.FailTokens(1, Fault::S2SToSlave);
    Bytes rx(258);
    int32_t count = -1;
    EXPECT_EQ(b.driver.TransmToken(rx, count), code) << n;
    EXPECT_EQ(count, 0);
    b.clock->Advance(1'000'000'000);  // the master's re-read of a garbled block has ended; the slave is idle
  }
}

TEST(KelbusOnTheWire, FaultKnobsCountCyclesAndStaleRepliesGoToTheNextToken) {
  InProcessBench b;
  Bytes tx{1, 0, 0};
  Bytes rx(258);
  int32_t n = 0;
  b.sim.FailCommands(1, Fault::Reject, 3);
  std::vector<int32_t> codes;
  for (int i = 0; i < 4; ++i) codes.push_back(b.driver.TransmCommand(tx, 1));
  EXPECT_EQ(codes, (std::vector<int32_t>{5, 5, 5, 0}));
  b.sim.FailTokens(1, Fault::Silent, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2M_WaitTmO_AnswerBlock_);
  b.sim.ClearFaults(1);
  // Any token takes the head of the queue, the oldest reply first.
  b.sim.QueueReply(1, {0xAA});
  b.sim.QueueReply(1, {0xBB});
  EXPECT_EQ(b.driver.TransmToken(rx, n), 0);
  EXPECT_EQ(rx[0], 0xAA);
  EXPECT_EQ(b.sim.QueuedReplies(1), 1u);
  // Replies of 0 or 128 bytes cannot be announced by a slave.
  EXPECT_THROW(b.sim.QueueReply(1, {}), std::invalid_argument);
  EXPECT_THROW(b.sim.QueueReply(1, Bytes(128)), std::invalid_argument);
  b.sim.QueueReply(1, Bytes(129, 0x01));
}

TEST(KelbusOnTheWire, AnswerTimeOutOnTheVirtualClock) {
  // The driver waits 3 CP (1563 us) for its call block to leave, then Ta1 = 11 CP at 19200 baud, 1.1 x 11 x 521 us
  // = 6304 us, for the first byte: 7867 us after it began to send. The slave sees the block's last stop bit after
  // three frames of 11 bits (1719 us), so an answer up to about 6148 us after that is in time.
  for (auto [delayUs, code] : {std::pair<int64_t, int32_t>{6100, 0}, {6200, 2}}) {
    InProcessBench b;
    b.sim.ExtraDelayNs(1, delayUs * 1000);
    Bytes tx{1, 0, 0};
    EXPECT_EQ(b.driver.TransmCommand(tx, 1), code) << delayUs;
    // After a quiet moment the late slave has given its cycle up: the next one finds it ready.
    b.sim.ExtraDelayNs(1, 0);
    b.clock->Advance(200'000'000);
    EXPECT_EQ(b.driver.TransmCommand(tx, 1), 0) << delayUs;
  }
}

// A receive time-out counts the time the driver's thread could poll: time it spent waiting for a processor (a busy
// machine runs other programs) is left out, so bytes that came in time are taken when the thread runs late. With
// half of all time spent waiting, Ta1 (6304 us of polling) lasts 12608 us: an answer 10 ms late is in time, one
// 13 ms late is not; without waiting, 10 ms is too late.
TEST(KelbusOnTheWire, TimeTheThreadWaitedForAProcessorIsNoPollingTime) {
  struct Row {
    int64_t delayUs;
    bool halfWaited;
    int32_t code;
  };
  for (const Row& row : {Row{10000, false, 2}, Row{10000, true, 0}, Row{13000, true, 2}}) {
    SCOPED_TRACE(std::to_string(row.delayUs) + (row.halfWaited ? " half waited" : ""));
    InProcessBench b;
    const int64_t t0 = b.clock->Peek();
    if (row.halfWaited) detail::SetThreadRunDelaySource([&] { return (b.clock->Peek() - t0) / 2; });
    b.sim.ExtraDelayNs(1, row.delayUs * 1000);
    Bytes tx{1, 0, 0};
    EXPECT_EQ(b.driver.TransmCommand(tx, 1), row.code);
    detail::SetThreadRunDelaySource(nullptr);
  }
  // On the virtual clock nothing waits unless a test says so.
  InProcessBench b;
  EXPECT_EQ(detail::ThreadRunDelayNs(), 0);
}

// Time the thread waited for a processor is left out of a receive time-out only up to a ceiling on the wall clock,
// the greater of 10 times the time-out and 2 s: a thread that other programs hold back for a minute (a low priority
// among busy loops) ends a cycle to a silent slave with the time-out code after 2 s (Ta1 at 19200 baud, 6.3 ms of
// polling) or after 10 x 907 ms (Ta1 of 99 CP at 1200 baud), not after the minute.
TEST(KelbusOnTheWire, ATimeOutEndsAtItsCeilingHoweverLongTheThreadWaitsForAProcessor) {
  struct Row {
    int32_t baud, ta1;
    double ceilingMs;
  };
  for (const Row& row : {Row{19200, 11, 2000.0}, Row{1200, 99, 10 * 1.1 * 99 * 521 * 16 / 1000.0}}) {
    SCOPED_TRACE(std::to_string(row.baud) + " baud");
    InProcessBench b({{cdrb_TanswermaxCmd_, row.ta1}, {cdrb_TanswermaxTok_, row.ta1}});
    b.driver.Open_(false);
    b.driver.BaudRate(row.baud);
    b.driver.Open_(true);
    b.sim.FailCommands(1, Fault::Silent, -1);
    b.sim.FailTokens(1, Fault::Silent, -1);
    const int64_t t0 = b.Now();
    // Every moment of the first minute is spent waiting for a processor.
    detail::SetThreadRunDelaySource([&] { return std::min<int64_t>(b.clock->Peek() - t0, 60'000'000'000); });
    Bytes tx{1, 0, 0};
    EXPECT_EQ(b.driver.TransmCommand(tx, 1), cdrd_M2S_WaitTmO_AnswerBlock_);
    const double commandMs = static_cast<double>(b.Now() - t0) / 1e6;
    Bytes rx(258);
    int32_t n = -1;
    EXPECT_EQ(b.driver.TransmToken(rx, n), cdrd_S2M_WaitTmO_AnswerBlock_);
    const double tokenMs = static_cast<double>(b.Now() - t0) / 1e6 - commandMs;
    detail::SetThreadRunDelaySource(nullptr);
    // The ceiling, plus the cycle's pauses and its call block on the line (under 0.2 s at 1200 baud).
    EXPECT_GE(commandMs, row.ceilingMs);
    EXPECT_LE(commandMs, row.ceilingMs + 200);
    EXPECT_GE(tokenMs, row.ceilingMs);
    EXPECT_LE(tokenMs, row.ceilingMs + 200);
  }
}

TEST(KelbusOnTheWire, Rs485ModeThroughTheUartRegisters) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped(clock);
  testsupport::NoticeRecorder notices;
  detail::SetFixedReceiveTimerTicks(1000);
  KelbusSim::BusSim sim;
  sim.AddSlave(3);
  auto link = std::make_shared<KelbusSim::InProcessLink>(sim);
  auto uart = std::make_shared<sim::EmulatedUart16550>(0x2F8);
  uart->SetBaudrate(19200);
  uart->SetSink([&](const sim::EmulatedUart16550::TxByte& t) { link->Transmit(t.Data, t.EndNs, t.NinthBit); });
  Toolbox37::portio::ScopedBinding binding(0x2F8, 0x2FF, uart);

  clsDriver d;
  d.ComControl_(link);
  testsupport::AnswerSettings(d);
  d.Initialize();
  // The UART follows the com port when the line mode is switched: COM2's, not COM1's.
  d.ComPort(1);
  d.LineMode(cdri_RS232_);
  d.ComPort(2);
  d.LineMode(cdri_RS485_);
  d.BaudRate(19200);
  d.SlaveAddress(3);
  d.Open_(true);
  ASSERT_FALSE(uart->Trace().empty());
  EXPECT_EQ(sim::EmulatedUart16550::Describe(uart->Trace().front()), "W FCR 00");
  sim.QueueReply(3, {0x77});
  Bytes tx{0x42, 0, 0};
  EXPECT_EQ(d.TransmCommand(tx, 1), 0);
  Bytes rx(258);
  int32_t n = 0;
  EXPECT_EQ(d.TransmToken(rx, n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(rx[0], 0x77);
  const auto trace = sim.Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].ninthBits[0], 0);
  EXPECT_EQ(trace[0].ninthBits[1], 0);
  EXPECT_EQ(trace[0].ninthBits[2], 1);
  EXPECT_EQ(trace[1].fromMaster, (Bytes{0x00, 0x00, 0x06, 0x00, 0xBB, 0x0F, 0x0F}));
  EXPECT_FALSE(uart->Rts());
  d.Open_(false);
  detail::SetFixedReceiveTimerTicks(0);
}

// The driver made by Main on a pseudo-terminal: real serial control, real time, real calibration, the slaves in
// their own thread.
struct PtyBench {
  sim::TestPortMap ports;
  KelbusSim::BusSim sim;
  std::unique_ptr<KelbusSim::PtyTransport> pty;
  Main main;
  std::shared_ptr<clsDriver> d = main.Driver();

  explicit PtyBench(std::map<int32_t, Toolbox37::Variant> settings) {
    sim.AddSlave(1);
    // The slave waits for the master of a cycle in progress as long as a test runs: a loaded machine may hold the
    // driver's thread back between two blocks of a cycle for longer than a controller would wait. A cycle the master
    // gave up still ends at its next SYNC.
    sim.ResyncNs(60'000'000'000);
    pty = std::make_unique<KelbusSim::PtyTransport>(sim);
    ports.Serial(1, pty->SlavePath());
    testsupport::AnswerSettings(*d, std::move(settings));
    d->Initialize();
    d->LineMode(cdri_RS232_);
    d->BaudRate(19200);
    d->ComPort(1);
    d->SlaveAddress(1);
  }
  ~PtyBench() {
    if (d->Open_()) d->Open_(false);
  }
};

TEST(KelbusOverPty, DefaultSettingsSmoke) {
  testsupport::NoticeRecorder notices;
  PtyBench b({});
  b.d->Open_(true);
  ASSERT_TRUE(b.d->Open_());
  EXPECT_GT(b.d->Info(cdra_Misc_TimerTicks_).ToLong(), 390);

  b.sim.OnCommand([](KelbusSim::BusSim& sim, int32_t slave, const Bytes& m) { sim.QueueReply(slave, m); });
  // Real time on a shared machine: the default windows are 11 character periods, 6.3 ms at 19200 baud, which a
  // loaded two-core machine misses for many cycles in a row (the simulator's thread does not run, and the driver
  // cannot leave that out). At 1200 baud the same defaults last 100 ms. Each attempt is a whole exchange (command,
  // then the token that fetches the echo) from an empty reply queue; one of twenty must pass.
  b.d->Open_(false);
  b.d->BaudRate(1200);
  detail::SetFixedReceiveTimerTicks(380000);  // measured once above
  b.d->Open_(true);
  detail::SetFixedReceiveTimerTicks(0);
  const Bytes message{0x05, 0x08, 0x00, 0x11};
  int32_t command = -1, token = -1;
  Bytes rx(258);
  int32_t n = 0;
  for (int attempt = 0; attempt < 20 && (command != 0 || token != 0); ++attempt) {
    b.sim.ClearReplies(1);
    Bytes tx = message;
    tx.resize(6);
    command = b.d->TransmCommand(tx, 4);
    token = command == 0 ? b.d->TransmToken(rx, n) : -1;
  }
  EXPECT_EQ(command, 0);
  EXPECT_EQ(token, 0);
  EXPECT_EQ(Bytes(rx.begin(), rx.begin() + n), message);

  bool sawCommand = false;
  for (const auto& c : b.sim.Trace()) {
    if (c.kind == KelbusSim::Cycle::Command && c.acknowledged) {
      sawCommand = true;
      EXPECT_EQ(c.fromMaster, Concat({{0x00, 0x00, 0x03, 0x08, 0x6E}, WithCrc16(message)}));
    }
  }
  EXPECT_TRUE(sawCommand);
}

TEST(KelbusOverPty, GenerousTimeOutsCarryEveryCycleAndFault) {
  testsupport::NoticeRecorder notices;
  detail::SetFixedReceiveTimerTicks(380000);
  std::map<int32_t, Toolbox37::Variant> slow;
  // First-byte time-outs of 250 CP (143 ms at 19200 baud; the driver takes values beyond the setup window's 99):
  // a simulator thread that a loaded machine holds back for a while still answers in time.
  for (int32_t id : {3, 4, 5, 6, 7, 8}) slow[id] = int32_t{250};
  PtyBench b(slow);
  b.d->Open_(true);
  // A block can still come late: the simulator's thread, or the kernel's worker that carries its bytes, may not run
  // for a while, and neither side counts that time. Each exchange starts from the slave's state alone (its reply
  // queue and faults set afresh), so a late block costs that exchange, never the ones after it; an exchange that
  // ended in a time-out is made again, up to ten times in all, as a client would (on two cores shared by a dozen
  // busy threads three time-outs in a row were seen). The attempt after a time-out may meet the late bytes of the
  // one before (they come after the driver emptied its input for the new cycle: an S2S call block read as a reject
  // was seen); it is made again as well unless it gave the expected outcome. Every other outcome counts.
  constexpr int kAttempts = 10;
  auto late = [](int32_t code) {
    for (int32_t timeOut : {2, 3, 6, 7, 9, 10, 13, 14, 16, 17, 18, 19, 21, 22})
      if (code == timeOut) return true;
    return false;
  };
  for (int i = 0; i < 20; ++i) {
    const Bytes reply(static_cast<size_t>(1 + i * 13), static_cast<uint8_t>(i));
    const int32_t length = i * 11;
    int32_t command = -1, token = -1;
    Bytes rx(258);
    int32_t n = 0;
    bool afterTimeOut = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      b.sim.ClearReplies(1);
      b.sim.QueueReply(1, reply);
      Bytes tx(static_cast<size_t>(length + 2), static_cast<uint8_t>(0x50 + i));
      command = b.d->TransmCommand(tx, length);
      token = command == 0 ? b.d->TransmToken(rx, n) : -1;
      const bool timedOut = late(command) || late(token);
      if (!timedOut && (!afterTimeOut || (command == 0 && token == 0))) break;
      afterTimeOut = timedOut || afterTimeOut;
    }
    EXPECT_EQ(command, 0) << i;
    EXPECT_EQ(token, 0) << i;
    EXPECT_EQ(Bytes(rx.begin(), rx.begin() + n), reply) << i;
    // The slave took the message as sent.
    const std::vector<KelbusSim::Cycle> trace = b.sim.Trace();
    auto taken = std::find_if(trace.rbegin(), trace.rend(), [](const KelbusSim::Cycle& c) {
      return c.kind == KelbusSim::Cycle::Command && c.acknowledged;
    });
    ASSERT_NE(taken, trace.rend()) << i;
    EXPECT_EQ(taken->message, Bytes(static_cast<size_t>(length), static_cast<uint8_t>(0x50 + i))) << i;
  }
  const std::vector<std::pair<Fault, int32_t>> faults = {
      {Fault::Silent, 9}, {Fault::ShortMessage, 14}, {Fault::S2SToSlave, 20}, {Fault::S2SToMaster, 0}};
  for (const auto& [fault, code] : faults) {
    int32_t got = -1;
    bool afterTimeOut = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      b.sim.ClearReplies(1);
      b.sim.ClearFaults(1);
      b.sim.QueueReply(1, {1, 2, 3});
      b.sim.FailTokens(1, fault);
      Bytes rx(258);
      int32_t n = 0;
      got = b.d->TransmToken(rx, n);
      if (got == code || (!late(got) && !afterTimeOut)) break;
      afterTimeOut = afterTimeOut || late(got);
    }
    EXPECT_EQ(got, code) << static_cast<int>(fault);
  }
  b.sim.ClearReplies(1);
  detail::SetFixedReceiveTimerTicks(0);
}

// On the real clock: a driver thread that other programs hold back (here every moment of its first minute counts as
// waiting for a processor) ends a cycle to a silent slave at the ceiling of its time-out, 2 s, with the time-out code.
TEST(KelbusOverPty, ACycleOfAThreadHeldBackEndsAtItsCeiling) {
  testsupport::NoticeRecorder notices;
  detail::SetFixedReceiveTimerTicks(380000);
  PtyBench b({});
  b.d->Open_(true);
  b.sim.FailCommands(1, Fault::Silent, -1);
  const int64_t t0 = Toolbox37::Clock().NowNs();
  detail::SetThreadRunDelaySource([t0] { return std::min<int64_t>(Toolbox37::Clock().NowNs() - t0, 60'000'000'000); });
  Bytes tx{1, 0, 0};
  const int32_t code = b.d->TransmCommand(tx, 1);
  const int64_t tookNs = Toolbox37::Clock().NowNs() - t0;
  detail::SetThreadRunDelaySource(nullptr);
  EXPECT_EQ(code, cdrd_M2S_WaitTmO_AnswerBlock_);
  EXPECT_GE(tookNs, 2'000'000'000);
  EXPECT_LT(tookNs, 30'000'000'000);
  detail::SetFixedReceiveTimerTicks(0);
}

}  // namespace
}  // namespace Kelbus55
