// The line access on the virtual clock: time-outs, pauses, sending in both line modes (RS-485 on an emulated 16550)
// and the receive-timer calibration.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kelbus/driver/KelbusLine.h"
#include "kelbus/driver/tests/InProcessBench.h"
#include "sim/EmulatedUart16550.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Kelbus55::detail {
namespace {

using Bytes = std::vector<uint8_t>;
using Toolbox37::Clock;

// A comm link whose input arrives at given times and which records what is sent and when; each poll of the input
// count may cost time.
struct TimedLink : CommLink {
  struct Arrival {
    int64_t atNs;
    Bytes bytes;
  };
  std::deque<Arrival> arrivals;
  Bytes input;
  bool open = false;
  std::string settings;
  std::vector<std::pair<int64_t, std::string>> log;  // (time, "S <settings>" or "O <hex bytes>")
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock;
  std::function<int64_t(int64_t)> pollCostNs;  // by poll number
  std::function<int64_t(int64_t)> waitNs;      // by poll number: the thread waits while other programs run
  int64_t polls = 0;

  void Deliver() {
    while (!arrivals.empty() && arrivals.front().atNs <= clock->Peek()) {
      input.insert(input.end(), arrivals.front().bytes.begin(), arrivals.front().bytes.end());
      arrivals.pop_front();
    }
  }
  void CommPort(int16_t) override {}
  int16_t CommPort() const override { return 1; }
  void PortOpen(bool o) override { open = o; }
  bool PortOpen() const override { return open; }
  void Settings(const std::string& s) override {
    settings = s;
    log.push_back({clock->Peek(), "S " + s});
  }
  std::string Settings() const override { return settings; }
  void InputLen(int16_t) override {}
  void InputMode(int32_t) override {}
  void ParityReplace(const std::string&) override {}
  int16_t InBufferCount() override {
    if (waitNs) clock->Wait(waitNs(polls));
    if (pollCostNs) clock->Advance(pollCostNs(polls++));
    Deliver();
    return static_cast<int16_t>(input.size());
  }
  void InBufferCount(int16_t) override {
    Deliver();
    input.clear();
  }
  Bytes Input() override {
    Deliver();
    Bytes b;
    b.swap(input);
    return b;
  }
  void Output(const Bytes& bytes) override {
    std::string hex;
    for (uint8_t b : bytes) hex += (hex.empty() ? "" : " ") + std::to_string(b);
    log.push_back({clock->Peek(), "O " + hex});
  }
  void WaitInput(int32_t count, int64_t deadlineNs) override {
    Deliver();
    if (static_cast<int32_t>(input.size()) >= count) return;
    int64_t target = deadlineNs;
    if (!arrivals.empty()) target = std::min(target, arrivals.front().atNs);
    if (target > clock->Peek()) clock->Advance(target - clock->Peek());
  }
};

struct LineBench {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 10);
  Toolbox37::ScopedClock scoped{clock};
  std::shared_ptr<TimedLink> link = std::make_shared<TimedLink>();
  DriverState st;
  KelbusLine line{st};

  explicit LineBench(int32_t baud = 19200, int32_t ticks = 1000) {
    link->clock = clock;
    link->open = true;
    st.settings = {0, 0, -1, 11, 11, 11, 11, 11, 11, 2, 1, 1, 1, 9, 126, 2, 0, 0};
    st.comm = link;
    st.baudRate = baud;
    st.f = 19200.0f / static_cast<float>(baud);
    st.ticks = ticks;
    st.lineMode = cdri_RS232_;
    st.comPort = 1;  // RS-485 mode: the UART at 0x3F8
  }
  int64_t Now() const { return clock->Peek(); }
  // Microseconds that f takes on the virtual clock.
  template <class F>
  double Micros(F&& f) {
    const int64_t t0 = Now();
    f();
    return static_cast<double>(Now() - t0) / 1000.0;
  }
};

TEST(KelbusLine, PollLimitsAreRoundedHalfToEven) {
  struct Row {
    float f;
    int32_t ticks, n, first, rest, tbyte;
    ReceiveLimits expected;
  };
  const std::vector<Row> rows = {
      {1.0f, 1000, 2, 11, 0, 2, {11, 4, 4}},
      {1.0f, 1000, 12, 11, 0, 2, {11, 34, 34}},
      {1.0f, 1000, 10, 11, 61, 2, {11, 61, 61}},
      {1.0f, 500, 1, 1, 0, 2, {0, 1, 0}},       // 0.5 -> 0
      {1.0f, 500, 1, 3, 0, 2, {2, 1, 0}},       // 1.5 -> 2
      {16.0f, 380000, 257, 99, 0, 99, {601920, 25601, 155654080}},
  };
  for (const Row& r : rows) {
    ReceiveLimits l = ReceiveLimitsFor(r.f, r.ticks, r.n, r.first, r.rest, r.tbyte);
    EXPECT_EQ(l.First, r.expected.First) << r.ticks << " " << r.first;
    EXPECT_EQ(l.RestCp, r.expected.RestCp);
    EXPECT_EQ(l.Rest, r.expected.Rest);
  }
  EXPECT_TRUE(Toolbox37::testsupport::Raises([] { ReceiveLimitsFor(16.0f, 2'000'000'000, 2, 99, 0, 2); },
                                             Toolbox37::errOverflow));
}

TEST(KelbusLine, ReceiveTimeOutsLastTheirPollsCalibratedTimeWhateverTheTicks) {
  // 11 CP at 19200 baud: 1.1 x 11 x 521 us = 6304.1 us, for every tick count.
  for (int32_t ticks : {1000, 380000}) {
    LineBench b(19200, ticks);
    RxBuffer buf{};
    int32_t received = -1;
    ReceiveStatus status = RecvComplete;
    const double us = b.Micros([&] { status = b.line.ReceiveBytes(2, buf, received, 11, 0); });
    EXPECT_EQ(status, RecvNoByte);
    EXPECT_EQ(received, -1);
    EXPECT_NEAR(us, 6304.1, 1.0) << ticks;
  }
  // At 1200 baud the same setting lasts 16 times longer.
  LineBench slow(1200, 1000);
  RxBuffer buf{};
  int32_t received = 0;
  EXPECT_NEAR(slow.Micros([&] { slow.line.ReceiveBytes(1, buf, received, 11, 0); }), 100865.6, 2.0);
}

TEST(KelbusLine, ReceiveStatuses) {
  {
    // The first byte after 3 ms, the second never: the rest time-out (4 CP) runs from the first byte.
    LineBench b;
    b.link->arrivals = {{b.Now() + 3'000'000, {0x15}}};
    RxBuffer buf{};
    int32_t received = 0;
    ReceiveStatus status;
    const double us = b.Micros([&] { status = b.line.ReceiveBytes(2, buf, received, 11, 0); });
    EXPECT_EQ(status, RecvIncomplete);
    EXPECT_EQ(received, 1);
    EXPECT_NEAR(us, 3000 + 4 * 573.1, 1.0);
  }
  {
    // Three bytes waiting when two are expected: all are taken.
    LineBench b;
    b.link->arrivals = {{b.Now(), {1, 2, 3}}};
    RxBuffer buf{};
    int32_t received = 0;
    EXPECT_EQ(b.line.ReceiveBytes(2, buf, received, 11, 0), RecvComplete);
    EXPECT_EQ(received, 3);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 3), (Bytes{1, 2, 3}));
  }
  {
    // More than the buffer holds: 258 bytes are kept and the block counts as garbled.
    LineBench b;
    Bytes flood(300);
    for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i);
    b.link->arrivals = {{b.Now(), flood}};
    RxBuffer buf{};
    int32_t received = 0;
    EXPECT_EQ(b.line.ReceiveBytes(257, buf, received, 11, 0), RecvIncomplete);
    EXPECT_EQ(received, 258);
    EXPECT_EQ(buf[257], 257 % 256);
  }
  {
    // Exactly as many bytes as the buffer holds (the exchange of two slaves about 252 bytes): nothing is lost.
    LineBench b;
    b.link->arrivals = {{b.Now(), Bytes(258, 0x44)}};
    RxBuffer buf{};
    int32_t received = 0;
    EXPECT_EQ(b.line.ReceiveBytes(258, buf, received, 11, 0), RecvComplete);
    EXPECT_EQ(received, 258);
  }
  {
    // A time-out of 0 always fails, even with the byte already there.
    LineBench b;
    b.link->arrivals = {{b.Now(), {0x0F}}};
    RxBuffer buf{};
    int32_t received = 0;
    EXPECT_EQ(b.line.ReceiveBytes(1, buf, received, 0, 0), RecvNoByte);
  }
}

TEST(KelbusLine, PausesAreCappedAndScaledByTheRate) {
  struct Row {
    int32_t baud;
    cdrb_SettingID id;
    int32_t value;
    double us;
  };
  const std::vector<Row> rows = {
      {19200, cdrb_Tstartsyncmin_, 1, 521.0},    {9600, cdrb_Tstartsyncmin_, 1, 1042.0},
      {1200, cdrb_Tstartsyncmin_, 10, 54900.0},  {19200, cdrb_Tstartsyncmin_, 0, 0.0},
      {19200, cdrb_Tfreemin_, 9, 4687.49997},    {1200, cdrb_Tfreemin_, 9, 54900.0},
      {19200, cdrb_Tfreemin_, 0, 0.0},
  };
  for (const Row& r : rows) {
    LineBench b(r.baud);
    b.st.settings[r.id] = r.value;
    double us = 0;
    if (r.id == cdrb_Tstartsyncmin_) {
      us = b.Micros([&] { b.line.WaitStartSync(); });
    } else {
      us = b.Micros([&] {
        b.line.StartFreePause();
        b.line.FinishFreePause();
      });
    }
    EXPECT_GE(us, r.us - 0.1) << r.baud << " " << r.id << " " << r.value;
    EXPECT_LE(us, r.us + 3.0) << r.baud << " " << r.id << " " << r.value;
  }
}

TEST(KelbusLine, Rs232SendSwitchesParityForSyncAndWaitsUntilTheBytesHaveLeft) {
  LineBench b(1200);
  const Bytes three{7, 8, 9};
  b.st.settings[cdrb_Tstartmin_] = 0;
  const int64_t t0 = b.Now();
  EXPECT_EQ(b.line.SendBytes(kSendPlain, three.data(), 3), 0);
  ASSERT_EQ(b.link->log.size(), 1u);
  EXPECT_EQ(b.link->log[0].second, "O 7 8 9");
  EXPECT_LT(b.link->log[0].first - t0, 5000);  // at once
  EXPECT_NEAR((b.Now() - t0) / 1000.0, 25008.0, 3.0);  // 3 x 521 x 16 us, not capped

  LineBench s(19200);
  s.st.settings[cdrb_Tdelaymin_] = 2;
  const Bytes call{0x03, 0x14, 0x2F};
  const int64_t s0 = s.Now();
  EXPECT_EQ(s.line.SendBytes(kSendWithSync, call.data(), 3), 0);
  std::vector<std::string> what;
  for (const auto& e : s.link->log) what.push_back(e.second);
  EXPECT_EQ(what, (std::vector<std::string>{"S 19200,E,8,2", "O 0", "O 0", "S 19200,N,8,2", "O 3 20 47"}));
  // Each SYNC byte takes its own character time and Tde (2 CP) more; no Tst before the block.
  EXPECT_NEAR((s.link->log[2].first - s.link->log[1].first) / 1000.0, 3 * 521.0, 3.0);
  EXPECT_NEAR((s.link->log[4].first - s0) / 1000.0, 6 * 521.0, 6.0);
}

// An emulated 16550 at COM1's base, for the RS-485 line mode.
struct UartBench : LineBench {
  std::shared_ptr<sim::EmulatedUart16550> uart = std::make_shared<sim::EmulatedUart16550>(0x3F8);
  Toolbox37::portio::ScopedBinding binding{0x3F8, 0x3FF, uart};
  UartBench() {
    st.lineMode = cdri_RS485_;
    uart->SetBaudrate(19200);
  }
  std::vector<std::string> Writes() const {
    std::vector<std::string> w;
    for (const auto& a : uart->Trace())
      if (a.Write) w.push_back(sim::EmulatedUart16550::Describe(a));
    return w;
  }
};

TEST(KelbusLine, Rs485SyncGoesOutWithEvenParityWhileRtsIsUp) {
  for (int32_t stopbits : {2, 1}) {
    UartBench b;
    b.st.settings[cdrb_Stopbits_] = stopbits;
    const std::string parity = stopbits == 2 ? "1F" : "1B", plain = stopbits == 2 ? "07" : "03";
    const Bytes call{0x02, 0x00, 0x21};
    EXPECT_EQ(b.line.SendBytes(kSendWithSync, call.data(), 3), 0);
    EXPECT_EQ(b.Writes(), (std::vector<std::string>{"W LCR " + parity, "W MCR 02", "W THR 00", "W THR 00",
                                                    "W LCR " + plain, "W THR 02", "W THR 00", "W THR 21",
                                                    "W MCR 00"}));
    const auto& sent = b.uart->Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_FALSE(sent[0].NinthBit);
    EXPECT_FALSE(sent[1].NinthBit);
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(sent[i].NinthBit);
    // The parity changes back only after the second SYNC byte has left; RTS drops only after the last stop bit.
    const auto& trace = b.uart->Trace();
    int64_t lcrBack = 0, rtsDown = 0;
    for (const auto& a : trace) {
      if (a.Write && a.Offset == 3 && a.Value != 0x1F && a.Value != 0x1B) lcrBack = a.TimeNs;
      if (a.Write && a.Offset == 4 && a.Value == 0) rtsDown = a.TimeNs;
    }
    EXPECT_GE(lcrBack, sent[1].EndNs);
    EXPECT_GE(rtsDown, sent[4].EndNs);
    EXPECT_FALSE(b.uart->Rts());
  }
}

TEST(KelbusLine, Rs485PlainBlockAndStopbitProlongation) {
  UartBench b;
  b.st.settings[cdrb_Tstartmin_] = 0;
  b.st.settings[cdrb_StopbitProlongationDelay_] = 100;
  const Bytes two{0x0F, 0xF0};
  const int64_t t0 = b.Now();
  EXPECT_EQ(b.line.SendBytes(kSendPlain, two.data(), 2), 0);
  EXPECT_EQ(b.Writes(), (std::vector<std::string>{"W MCR 02", "W THR 0F", "W THR F0", "W MCR 00"}));
  const auto& sent = b.uart->Sent();
  // RTS at once (no Tst); each byte waits for the previous one's last stop bit and 100 us more.
  EXPECT_LT(b.uart->Trace().front().TimeNs - t0, 5000);
  EXPECT_GE(sent[1].StartNs - sent[0].EndNs, 100'000);
  EXPECT_LT(sent[1].StartNs - sent[0].EndNs, 110'000);
}

TEST(KelbusLine, Rs485BusyUartSendsNothingAndReportsADeviceFault) {
  UartBench b;
  b.uart->SetStuckBusy(true);
  const Bytes one{0x0F};
  EXPECT_EQ(b.line.SendBytes(kSendWithSync, one.data(), 1), cdrd_CommDeviceFault_);
  EXPECT_EQ(b.Writes(), (std::vector<std::string>{"W MCR 00", "W LCR 07"}));
  EXPECT_TRUE(b.uart->Sent().empty());

  // A UART that stops mid-block ends the send after two character times and 100 ms, with RTS down.
  UartBench mid;
  mid.st.settings[cdrb_Tstartmin_] = 0;
  mid.st.settings[cdrb_Stopbits_] = 1;
  struct StickAfterFirstByte : Toolbox37::portio::PortIoBackend {
    sim::EmulatedUart16550* uart;
    uint8_t Read(uint16_t port) override { return uart->Read(port); }
    void Write(uint16_t port, uint8_t value) override {
      uart->Write(port, value);
      if ((port & 7) == 0) uart->SetStuckBusy(true);
    }
  };
  auto sticky = std::make_shared<StickAfterFirstByte>();
  sticky->uart = mid.uart.get();
  Toolbox37::portio::ScopedBinding over(0x3F8, 0x3FF, sticky);
  const Bytes block{1, 2, 3};
  const double us = mid.Micros([&] { EXPECT_EQ(mid.line.SendBytes(kSendPlain, block.data(), 3), 1); });
  EXPECT_NEAR(us, 100000 + 2 * 521, 50);
  EXPECT_FALSE(mid.uart->Rts());
  EXPECT_EQ(mid.uart->Register(3), 0x03);
  EXPECT_EQ(mid.uart->Sent().size(), 1u);
}

TEST(KelbusLine, OpeningSetsTheControlAndSwitchesTheFifoOffUnlessAsked) {
  for (int32_t useBuffer : {0, -1, 1}) {
    UartBench b;
    b.st.settings[cdrb_UartBuff_] = useBuffer;
    b.link->open = false;
    b.line.OpenPort(true);
    EXPECT_TRUE(b.link->open);
    EXPECT_EQ(b.link->settings, "19200,N,8,2");
    const bool fcrWritten = !b.Writes().empty() && b.Writes().front() == "W FCR 00";
    EXPECT_EQ(fcrWritten, useBuffer != -1) << useBuffer;
  }
  UartBench other;
  other.st.comPort = 6;
  other.link->open = false;
  EXPECT_THROW(other.line.OpenPort(true), Toolbox37::Error);
  EXPECT_FALSE(other.link->open);
}

TEST(KelbusLine, CalibrationCountsPollsAndWarns) {
  struct Row {
    const char* what;
    std::function<int64_t(int64_t)> cost;
    int32_t ticks;
    std::vector<std::string> titles;
    std::function<int64_t(int64_t)> wait = {};  // the thread waiting for a processor, by poll number
    double wallAtMostS = 8;                      // the calibration's time on the wall clock
  };
  // Ticks = polls x 521 / seconds / 1000, then 10 % more.
  const std::vector<Row> rows = {
      {"1.5 us per poll", [](int64_t) { return 1500; }, 382067, {}},
      {"slow PC", [](int64_t) { return 1488571; }, 385, {"Initializing KELBUSS-interface"}},
      {"unstable", [](int64_t i) { return i < 200000 ? 1000 : 4000; }, 143275,
       {"Warning - Initializing Kelbuss Handler"}},
      // A loaded machine: the thread waits 150 ms for a processor in an early doubling step and again for 2 s in
      // the final count. The polls themselves are steady: neither wait makes the timer unstable or the PC slow.
      {"steady polls on a loaded machine", [](int64_t) { return 1500; }, 382067, {},
       [](int64_t i) { return i == 100 || i == 400000 ? (i == 100 ? 150'000'000 : 2'000'000'000) : 0; }},
      // A thread held back without end (a low priority among busy programs): 100 ms of waiting every 1000 polls of
      // the final count would make it last about 105 s. It ends at the ceiling of 60 s on the wall clock, keeps
      // the rate it measured so far and warns, as for an unstable timer.
      {"held back past the ceiling", [](int64_t) { return 1500; }, 382067, {"Warning - Initializing Kelbuss Handler"},
       [](int64_t i) { return i >= 300000 && i % 1000 == 0 ? int64_t{100'000'000} : int64_t{0}; }, 60.2},
  };
  for (const Row& r : rows) {
    testsupport::NoticeRecorder notices;
    // The busy pointer, with the number of boxes shown when it changed.
    std::vector<std::pair<bool, size_t>> pointer;
    auto previous =
        Toolbox37::hooks::SetBusyCursorHandler([&](bool busy) { pointer.push_back({busy, notices.boxes.size()}); });
    LineBench b;
    b.clock->SetStep(0);
    b.link->pollCostNs = r.cost;
    b.link->waitNs = r.wait;
    const int64_t t0 = b.Now();
    b.line.CalibrateReceiveTimer();
    EXPECT_LE(static_cast<double>(b.Now() - t0) / 1e9, r.wallAtMostS) << r.what;
    Toolbox37::hooks::SetBusyCursorHandler(previous);
    EXPECT_EQ(pointer, (std::vector<std::pair<bool, size_t>>{{true, 0}, {false, r.titles.size()}})) << r.what;
    EXPECT_NEAR(b.st.ticks, r.ticks, 2) << r.what;
    ASSERT_EQ(notices.boxes.size(), r.titles.size()) << r.what;
    for (size_t i = 0; i < r.titles.size(); ++i) {
      EXPECT_EQ(notices.boxes[i].Title, r.titles[i]);
      EXPECT_EQ(notices.boxes[i].Style, Toolbox37::hooks::mbCritical);
    }
    EXPECT_EQ(notices.beeps, std::vector<int32_t>(r.titles.size(), 3)) << r.what;
    if (r.ticks == 385) {
      EXPECT_EQ(notices.boxes[0].Text,
                "Caution: This PC is too slow to ensure error-free\n               KELBUSS-transmissions!\n\n"
                "Actual timercount-value= 350\nRecommended min-value = 390.\n\n"
                "Enable the 'SlowPC' option and restart!");
    } else if (!r.titles.empty()) {
      EXPECT_EQ(notices.boxes[0].Text, "Receive-timer unstable!\n\nThe system may operate but can become unstable.");
    }
  }
}

}  // namespace
}  // namespace Kelbus55::detail
