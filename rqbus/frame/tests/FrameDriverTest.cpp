// The frame driver against a port in memory: the wire bytes it sends, the frames it finds in what arrives (split
// anywhere, among garbage and damaged frames), the status it reports and its errors.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
#include "rqbus/frame/tests/FakePort.h"
#include "sim/rqbus/GoldenFrames.h"
#include "sim/rqbus/RqbusCodec.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBDrv25;
using RqbusSim::Bytes;
using testsupport::FakePort;
using Toolbox37::testsupport::Raises;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// One driver on its own port in memory. The member order matters: main is built from port, and the
// two references are taken from main, so port must come first and main second.
struct Driver {
  std::shared_ptr<FakePort> port = std::make_shared<FakePort>();
  Main main{port};
  cls_Send& send = *main.Send();
  cls_Receive& receive = *main.Receive();

  // Count follows the size of data whatever the type, so a token can be set up with data on
  // purpose.
  void Set(int32_t type, int32_t to, int32_t from, const Bytes& data) {
    send.FrameType(type);
    send.ToAddress(to);
    send.FromAddress(from);
    send.Count(static_cast<int32_t>(data.size()));
    for (size_t i = 0; i < data.size(); ++i) send.Data(static_cast<int32_t>(i), data[i]);
  }
  Bytes ReceivedData() const {
    Bytes d;
    for (int32_t i = 0; i < receive.Count(); ++i) d.push_back(static_cast<uint8_t>(receive.Data(i)));
    return d;
  }
};

TEST(FrameSend, GoldenWireBytes) {
  for (const auto& g : RqbusSim::GoldenFrames()) {
    Driver d;
    d.Set(g.type, g.to, g.from, g.data);
    d.send.Execute();
    EXPECT_EQ(d.port->sent, Text(g.wire)) << g.name;
  }
}

TEST(FrameSend, OnlyDataFramesCarryData) {
  Driver d;
  // The wire must equal the golden token, so neither the count nor the three 9s may reach the
  // port.
  d.Set(1, 5, 240, {9, 9, 9});  // a token set up with Count 3
  d.send.Execute();
  EXPECT_EQ(d.port->sent, Text(RqbusSim::GoldenFrames()[0].wire));
}

TEST(FrameSend, FieldErrorsSendNothing) {
  struct Case {
    const char* name;
    int32_t type, to, from, count, data0;
    int32_t error;
  };
  // Each case spoils one field. The setters run outside the check and accept these values; the
  // error has to come from Execute, before a single byte goes to the port. Count 1026 would need
  // index 1025, which is one past the last data index.
  const Case cases[] = {
      {"type 256", 256, 5, 240, 0, 0, Toolbox37::errOverflow},
      {"destination -1", 4, -1, 240, 0, 0, Toolbox37::errOverflow},
      {"source 300", 4, 5, 300, 0, 0, Toolbox37::errOverflow},
      {"data 256", 4, 5, 240, 1, 256, Toolbox37::errOverflow},
      {"count beyond the data", 4, 5, 240, 1026, 0, Toolbox37::errSubscriptOutOfRange},
  };
  for (const Case& c : cases) {
    Driver d;
    d.send.FrameType(c.type);
    d.send.ToAddress(c.to);
    d.send.FromAddress(c.from);
    d.send.Count(c.count);
    d.send.Data(0, c.data0);
    EXPECT_TRUE(Raises([&] { d.send.Execute(); }, c.error)) << c.name;
    EXPECT_EQ(d.port->sent, "") << c.name;
  }
  Driver d;
  // The index itself is checked at once, on writing as on reading, unlike the values above.
  EXPECT_TRUE(Raises([&] { d.send.Data(1025, 0); }, Toolbox37::errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { (void)d.receive.Data(-1); }, Toolbox37::errSubscriptOutOfRange));
}

TEST(FrameSend, ExpectedTransferTimeOnTheStopwatch) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped(clock);
  Driver d;
  // The 11 characters are two preamble bytes, ESC STX, type, destination, source, two CRC bytes
  // and ESC EOT.
  d.Set(1, 5, 240, {});
  d.send.Execute();  // 11 characters at 19200 baud
  // About 5729 microseconds. The clock is then moved by 5 ms, which is too early, and by 1 ms
  // more, which is past the end.
  EXPECT_DOUBLE_EQ(d.send.ExpectedTransferUs(), (11 * 10'000'000.0 + 2) / 19200);
  clock->Advance(5'000'000);
  EXPECT_FALSE(d.send.Transferred());
  clock->Advance(1'000'000);
  EXPECT_TRUE(d.send.Transferred());
  d.port->baud = 0;
  // The expected time is worked out by dividing by the port's baud rate, so a rate of 0 surfaces
  // as an error of Execute.
  EXPECT_TRUE(Raises([&] { d.send.Execute(); }, Toolbox37::errDivisionByZero));
}

// The frame's fields as the receiver reports them, and the receiver's rules for what a payload gives.
struct Seen {
  int32_t type, to, from, count, mask;
  Bytes data;
  bool operator==(const Seen&) const = default;
};

// Reads the held frame without releasing it; a caller that wants the following frame must call
// Next_ afterwards.
Seen Take(Driver& d) {
  return {d.receive.FrameType(), d.receive.ToAddress(), d.receive.FromAddress(), d.receive.Count(),
          d.receive.Error(), d.ReceivedData()};
}

// What the receiver must report for a frame the slave's own decoder found.
Seen Expected(const RqbusSim::DecodedFrame& f) {
  // Starts with all fields zero and bit 2 for a lone ESC. A payload too short for its fixed fields
  // returns at once with bit 4 added, so its type, addresses and count stay 0.
  Seen s{0, 0, 0, 0, f.loneEsc ? 2 : 0, {}};
  if (!f.complete()) {
    s.mask |= 4;
    return s;
  }
  s.type = f.type(), s.to = f.to(), s.from = f.from();
  Bytes data = f.data();
  // Types 3, 4, 5 and 9 pass. Any other type gets bit 4 but still has its fields and data
  // reported, as a token of type 1 does.
  if (s.type != 3 && s.type != 4 && s.type != 5 && s.type != 9) s.mask |= 4;
  // Data beyond 1025 bytes are cut and marked with bit 8. The CRC check below is still that of the
  // whole frame, so a long undamaged frame gets 8 and not 8 + 16.
  if (data.size() > 1025) {
    data.resize(1025);
    s.mask |= 8;
  }
  if (!f.crcOk()) s.mask |= 16;
  s.count = static_cast<int32_t>(data.size());
  s.data = data;
  return s;
}

TEST(FrameReceive, GoldenFrames) {
  for (const auto& g : RqbusSim::GoldenFrames()) {
    Driver d;
    d.port->Queue(Text(g.wire));
    ASSERT_EQ(d.receive.Status(), creb_DataAvailable_) << g.name;
    const int32_t mask = (g.type == 1) ? crea_InvalidFrameType_ : crea_OK_;  // tokens arrive with bit 4
    EXPECT_EQ(Take(d), (Seen{g.type, g.to, g.from, static_cast<int32_t>(g.data.size()), mask, g.data})) << g.name;
    // Nothing may remain buffered, neither the end marker nor the preamble in front of the frame.
    EXPECT_EQ(d.receive.BufferedBytes(), 0u) << g.name;
  }
}

Bytes WithCrcLow(uint8_t wanted) {
  // A type 4 frame whose CRC low byte is the wanted value (found by trying the one data byte).
  for (int v = 0; v < 256; ++v) {
    // Payload ends with the CRC low byte before stuffing, so its last byte can be compared
    // directly, even with 27. Wire then doubles the ESCs and adds the markers.
    Bytes p = RqbusSim::Payload(4, 5, 240, {static_cast<uint8_t>(v)});
    if (p.back() == wanted) return RqbusSim::Wire(p);
  }
  return {};
}

TEST(FrameReceive, DecodeCases) {
  Bytes big(1100);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  Bytes badCrc = RqbusSim::EncodeFrame(4, 240, 5, {1, 2, 3});
  // The last two bytes are ESC EOT, so the third from the end belongs to the CRC low byte.
  // Flipping one bit there leaves the markers and fields intact and makes just the checksum
  // disagree.
  badCrc[badCrc.size() - 3] ^= 0x01;
  const Bytes escEnd = WithCrcLow(27);
  // The CRC low byte 27 is doubled to 27,27 and the end marker 27,4 follows. The marker's ESC has
  // two ESCs in front, an even number, so it does end the frame.
  ASSERT_EQ(Bytes(escEnd.end() - 4, escEnd.end()), (Bytes{27, 27, 27, 4}));
  // Two preamble bytes, ESC STX, type, destination and source fill positions 0 to 6, which puts
  // the data byte at 7.
  const uint8_t escEndData = escEnd[7];
  Bytes bigFirst(big.begin(), big.begin() + 1025);

  struct Case {
    const char* name;
    Bytes wire;
    Seen seen;
  };
  // The lone ESC case shows two flags together: 27 followed by 9 stays as two data bytes (bit 2),
  // and the CRC bytes 0,0 do not match (bit 16), which gives 18.
  const std::vector<Case> cases{
      {"27,27,27,4 ends the frame with a data ESC", escEnd, {4, 5, 240, 1, 0, {escEndData}}},
      {"two-byte payload", {27, 2, 1, 2, 27, 4}, {0, 0, 0, 0, 4, {}}},
      {"1100 data bytes", RqbusSim::EncodeFrame(4, 240, 5, big), {4, 240, 5, 1025, 8, bigFirst}},
      {"bad CRC, fields filled", badCrc, {4, 240, 5, 3, 16, {1, 2, 3}}},
      {"lone ESC", {27, 2, 4, 240, 5, 27, 9, 0, 0, 27, 4}, {4, 240, 5, 2, 2 | 16, {27, 9}}},
      {"not-acknowledge", RqbusSim::EncodeFrame(6, 240, 5, {}), {6, 240, 5, 0, 4, {}}},
      {"type 9 passes the type check", RqbusSim::EncodeFrame(9, 240, 5, {}), {9, 240, 5, 0, 0, {}}},
      {"garbage with a stuffed ESC STX in front",
       [] {
         // The ESC directly before the 2 has one ESC in front, an odd number, so no frame starts
         // there. The 27,4 after it is an end marker without a start and must be passed over too.
         Bytes w{0x13, 27, 27, 2, 0x00, 27, 4};
         for (uint8_t b : RqbusSim::EncodeFrame(4, 240, 5, {8})) w.push_back(b);
         return w;
       }(),
       {4, 240, 5, 1, 0, {8}}},
  };
  for (const Case& c : cases) {
    Driver d;
    d.port->Queue(Text(c.wire));
    ASSERT_EQ(d.receive.Status(), creb_DataAvailable_) << c.name;
    EXPECT_EQ(Take(d), c.seen) << c.name;
    EXPECT_EQ(d.receive.BufferedBytes(), 0u) << c.name;
  }
  // The short payload's bytes: its length, then the bytes.
  Driver d;
  d.port->Queue(Text({27, 2, 1, 2, 27, 4}));
  ASSERT_EQ(d.receive.Status(), creb_DataAvailable_);
  // Count is 0 for such a frame, so these bytes can be seen through Data alone: 2 is the length, 1
  // and 2 are the payload.
  EXPECT_EQ((std::vector<int32_t>{d.receive.Data(0), d.receive.Data(1), d.receive.Data(2)}),
            (std::vector<int32_t>{2, 1, 2}));
}

TEST(FrameReceive, EveryFrameSplitAtEveryTwoPositions) {
  for (const auto& g : RqbusSim::GoldenFrames()) {
    const std::string wire = Text(g.wire);
    // Both cuts run over the positions inside the wire, with j not below i. An 11-byte token gives
    // 10 + 9 + ... + 1 = 55 splits, among them cuts within a marker or between the two bytes of a
    // doubled ESC.
    for (size_t i = 1; i < wire.size(); ++i)
      for (size_t j = i; j < wire.size(); ++j) {
        Driver d;
        d.port->Queue(wire.substr(0, i));
        d.port->Queue(wire.substr(i, j - i));
        d.port->Queue(wire.substr(j));
        EXPECT_EQ(d.receive.Status(), creb_ReceivingData_) << g.name << " " << i << "/" << j;
        const creb_Status second = d.receive.Status();
        // With j equal to i the middle chunk is empty. A read that brings nothing is reported as
        // no data, although the start of a frame is already buffered.
        EXPECT_EQ(second, j == i ? creb_NoDataAvailable_ : creb_ReceivingData_) << g.name << " " << i << "/" << j;
        ASSERT_EQ(d.receive.Status(), creb_DataAvailable_) << g.name << " " << i << "/" << j;
        EXPECT_EQ(d.ReceivedData(), g.data) << g.name << " " << i << "/" << j;
        EXPECT_EQ(d.receive.ToAddress(), g.to);
      }
  }
}

TEST(FrameReceive, HeldFrameUntilNext) {
  Driver d;
  const Bytes first = RqbusSim::EncodeFrame(4, 240, 5, {1, 2, 3});
  const Bytes second = RqbusSim::EncodeFrame(4, 240, 7, {9});
  // The five extra bytes are the second frame's preamble, start marker and type. They must survive
  // in the buffer while the first frame is held.
  d.port->Queue(Text(first) + Text(second).substr(0, 5));
  EXPECT_EQ(d.receive.Status(), creb_DataAvailable_);
  EXPECT_EQ(d.receive.FromAddress(), 5);
  d.port->Queue(Text(second).substr(5));
  EXPECT_EQ(d.receive.Status(), creb_DataAvailable_);  // still the first frame, the rest appended
  EXPECT_EQ(d.receive.FromAddress(), 5);
  EXPECT_EQ(d.receive.Count(), 3);
  d.receive.Next_();
  // Next_ zeroes the fields and the count, so ReceivedData reads nothing. The data bytes
  // themselves are left in place, which the next check shows.
  EXPECT_EQ(Take(d), (Seen{0, 0, 0, 0, 0, {}}));
  EXPECT_EQ(d.receive.Data(2), 3);  // the data stays
  // Nothing new was queued: the second frame comes from bytes buffered while the first one was
  // held.
  EXPECT_EQ(d.receive.Status(), creb_DataAvailable_);
  EXPECT_EQ(d.receive.FromAddress(), 7);
  d.receive.Next_();
  EXPECT_EQ(d.receive.Status(), creb_NoDataAvailable_);
}

TEST(FrameReceive, ClearAllDropsAStartedFrame) {
  Driver d;
  const std::string wire = Text(RqbusSim::EncodeFrame(4, 240, 5, {1}));
  d.port->Queue(wire.substr(0, 6));
  EXPECT_EQ(d.receive.Status(), creb_ReceivingData_);
  // No data were added by this call, so the status falls back even though half a frame is still
  // waiting.
  EXPECT_EQ(d.receive.Status(), creb_NoDataAvailable_);
  d.port->Queue("waiting in the port");
  // Both sides must be emptied: the driver's own buffer with the started frame, and the port's
  // queue with the text behind it.
  d.receive.ClearAll();
  EXPECT_EQ(d.port->clears, 1);
  EXPECT_TRUE(d.port->chunks.empty());
  EXPECT_EQ(d.receive.BufferedBytes(), 0u);
  d.port->Queue(wire.substr(6));
  EXPECT_EQ(d.receive.Status(), creb_ReceivingData_);  // the end alone is no frame
  d.port->Queue(wire);
  EXPECT_EQ(d.receive.Status(), creb_DataAvailable_);
}

// Random lines: garbage rich in the marker bytes, valid frames and damaged ones, in random chunks. The receiver
// must find exactly the frames the slave's own decoder finds, with the fields the rules give.
TEST(FrameReceive, RandomLinesMatchAnIndependentDecoder) {
  // The fixed seed gives the same lines on every run, so a failing round number can be reproduced.
  std::mt19937 rng(20261217);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // ESC is listed twice and so drawn twice as often, which makes runs of ESCs and chance markers
  // frequent.
  const uint8_t alphabet[] = {27, 27, 2, 4, 255, 0, 1, 5, 240};
  size_t frames = 0, damaged = 0;
  for (int round = 0; round < 200; ++round) {
    Bytes line;
    for (int piece = 0; piece < 12; ++piece) {
      switch (pick(3)) {
        case 0:
          for (int n = pick(12); n > 0; --n) line.push_back(alphabet[pick(sizeof alphabet)]);
          break;
        // Two pieces in three are frames of type 3 to 5. About a third of their data bytes are
        // forced to ESC to exercise the stuffing.
        default: {
          Bytes data(static_cast<size_t>(pick(8)));
          for (auto& b : data) b = pick(3) == 0 ? 27 : static_cast<uint8_t>(rng());
          Bytes w = RqbusSim::EncodeFrame(static_cast<uint8_t>(3 + pick(3)), 240, 5, data);
          // One frame in four has a byte overwritten, which may hit a marker and merge it with
          // what follows, or may write the value already there.
          if (pick(4) == 0) w[static_cast<size_t>(pick(static_cast<int>(w.size())))] = alphabet[pick(9)];
          line.insert(line.end(), w.begin(), w.end());
        }
      }
    }
    // The reference decoder gets the line byte by byte, while the driver below gets it in chunks
    // of 1 to 9 bytes. The result must not depend on the chunks.
    std::vector<Seen> expected;
    RqbusSim::FrameDecoder decoder;
    for (uint8_t b : line)
      if (auto f = decoder.Feed(b)) expected.push_back(Expected(*f));

    Driver d;
    std::vector<Seen> got;
    for (size_t at = 0; at < line.size();) {
      const size_t n = std::min(line.size() - at, static_cast<size_t>(1 + pick(9)));
      d.port->Queue(Text(Bytes(line.begin() + static_cast<std::ptrdiff_t>(at),
                               line.begin() + static_cast<std::ptrdiff_t>(at + n))));
      at += n;
      // Empties the driver before more input is queued. Without Next_ the same frame would be
      // reported again and the loop would not end.
      while (d.receive.Status() == creb_DataAvailable_) {
        got.push_back(Take(d));
        d.receive.Next_();
      }
    }
    ASSERT_EQ(got, expected) << "round " << round;
    frames += got.size();
    for (const Seen& s : got) damaged += s.mask != 0;
  }
  // Guards against a test that passes because it found little. About 200 * 12 * 2/3 = 1600 frames
  // are put on the lines, and roughly a quarter of them are altered.
  EXPECT_GT(frames, 1000u);
  EXPECT_GT(damaged, 100u);
}

TEST(FrameReceive, NoiseWithoutAStartMarkerKeepsTheBufferSmall) {
  std::mt19937 rng(7);
  Driver d;
  for (int chunk = 0; chunk < 5000; ++chunk) {
    std::string noise(1 + rng() % 40, '\0');
    for (char& c : noise) {
      c = static_cast<char>(rng() % 3 == 0 ? 27 : rng());
      // Replacing each 2 rules out ESC STX, within a chunk and across two chunks, so no frame can
      // start in the noise.
      if (c == 2) c = 3;
    }
    d.port->Queue(noise);
    EXPECT_EQ(d.receive.Status(), creb_ReceivingData_);
    // The bound holds after each chunk, not just at the end: a long run of ESCs counts by its
    // parity alone and need not be stored.
    ASSERT_LE(d.receive.BufferedBytes(), 2u);
  }
  // A frame after all that noise is still found.
  d.port->Queue(Text(RqbusSim::GoldenFrames()[2].wire));
  // The frame's preamble separates its start marker from ESCs left over from the noise, so their
  // number cannot turn the marker into data.
  EXPECT_EQ(d.receive.Status(), creb_DataAvailable_);
  EXPECT_EQ(d.receive.Count(), 4);
}

TEST(FrameComm, ForwardsToThePort) {
  Driver d;
  cls_Comm& comm = *d.main.Comm();
  // All four values differ from the defaults of FakePort (port 1, 19200 baud, mode 0, open), so a
  // call that is not forwarded shows up.
  comm.Port(3);
  comm.BaudRate(cdrb_1200_);
  comm.LineMode(cdra_RS485_TxRTS_);
  comm.Open_(false);
  EXPECT_EQ(d.port->port, 3);
  EXPECT_EQ(d.port->baud, 1200);
  EXPECT_EQ(d.port->lineMode, 1);
  EXPECT_FALSE(comm.Open_());
  EXPECT_EQ(comm.BaudRate(), cdrb_1200_);
}

}  // namespace
