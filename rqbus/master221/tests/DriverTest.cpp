// The older master's frame driver against the simulated RQ-Bus slave on the virtual clock: the wire format both
// ways (golden frames), the receive verdicts, the receive time-out, opening.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rqbus/master221/tests/Bench.h"
#include "sim/rqbus/GoldenFrames.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM221;
using RqbusSim::Bytes;
using RqbusSim::EncodeFrame;
using RqbusSim::Fault;
using testsupport::Bench;
using testsupport::Text;
using Toolbox37::testsupport::Raises;

constexpr int64_t kMs = 1'000'000;

// The start values survive wherever the driver writes nothing, so a case can tell an output left
// alone (-1, "untouched") from one written as 0 or as empty text.
struct Received {
  int32_t error = -1, type = -1, from = -1;
  std::string data = "untouched";
};

// The verdict comes from LastTransmError_ after the call, because Receive_ itself hands back only
// type, source and data.
Received Receive(Bench& b, int32_t to = 240, int32_t addMs = 30) {
  Received r;
  b.driver->Receive_(to, r.type, r.from, r.data, addMs);
  r.error = b.driver->LastTransmError_();
  return r;
}

// Puts several frames into one burst, so that they reach the driver without a gap between them.
Bytes Join(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Two data bytes that give a reply to 240 from 5 the CRC 27, 4 (the end marker's bytes).
Bytes DataWithCrcEscEot() {
  // Tries the two-byte values in turn until the CRC over type, destination, source and data is
  // 0x1B04, that is 27 followed by 4. Stuffing has to double that 27, or the receiver would take
  // the CRC for the end marker.
  for (int v = 0; v < 65536; ++v) {
    const Bytes data{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    if (RqbusSim::Crc16(Bytes{4, 240, 5, data[0], data[1]}) == 0x1B04) return data;
  }
  return {};
}

// Each golden frame gets a fresh bench, so Sent() holds the bytes of that one frame and can be
// compared whole.
TEST(DriverSend, GoldenFramesOnTheWire) {
  for (const auto& g : RqbusSim::GoldenFrames()) {
    Bench b;
    // A frame without data (token, acknowledge) carries none whatever text is given.
    const std::string data = g.data.empty() ? std::string("xyz") : Text(g.data);
    b.driver->Send_(g.type, g.to, g.from, data);
    EXPECT_EQ(b.port->Sent(), Text(g.wire)) << g.name;
  }
}

// Type, destination and source each take a turn outside 0 to 255. The empty Sent() at the end
// shows that the error is raised before a single byte goes out.
TEST(DriverSend, FieldsOutsideAByteOverflow) {
  Bench b;
  EXPECT_TRUE(Raises([&] { b.driver->Send_(256, 5, 240, ""); }, Toolbox37::errOverflow));
  EXPECT_TRUE(Raises([&] { b.driver->Send_(4, -1, 240, ""); }, Toolbox37::errOverflow));
  EXPECT_TRUE(Raises([&] { b.driver->Send_(4, 5, 300, ""); }, Toolbox37::errOverflow));
  EXPECT_EQ(b.port->Sent(), "");
}

// The driver listens on the address each frame is meant for, since it passes over frames for other
// stations.
TEST(DriverReceive, GoldenFramesAreReceived) {
  for (const auto& g : RqbusSim::GoldenFrames()) {
    if (g.type == rqft_Token_) continue;  // tokens are passed over
    Bench b;
    b.slave.SendAt(g.wire, kMs);
    const Received r = Receive(b, g.to);
    EXPECT_EQ(r.error, rqte_OK_) << g.name;
    EXPECT_EQ(r.type, g.type) << g.name;
    EXPECT_EQ(r.from, g.from) << g.name;
    EXPECT_EQ(r.data, Text(g.data)) << g.name;
  }
}

TEST(DriverReceive, Verdicts) {
  struct Case {
    const char* name;
    std::function<void(Bench&)> arrange;
    int32_t to;
    Received expected;
  };
  // A reply of the slave at 5 to the driver's poll, showing a fault.
  auto reply = [](Fault fault) {
    // The order matters: the reply is queued and its fault set before the token goes out, because
    // the token is what makes the slave answer. Receive_ only listens and polls nobody.
    return [fault](Bench& b) {
      b.slave.QueueReply(5, {1, 2, 3});
      b.slave.FailReplies(5, fault);
      b.driver->Send_(rqft_Token_, 5, 240, "");
    };
  };
  // Puts the given bytes on the line at 1 ms as they are, without a poll, so a case can also send
  // frames that break the format.
  auto raw = [](Bytes wire) { return [wire](Bench& b) { b.slave.SendAt(wire, kMs); }; };
  // Expected values read error, type, source, data. A bad CRC still delivers all three outputs,
  // while a payload of four bytes gives type and source but no data. The two shortest frames get
  // past the address check through their own end marker: in 27, 2, 4, 27, 4 the type is 4 and the
  // "address" is the 27 of ESC EOT, so listening on 27 accepts the frame and leaves a payload of
  // one byte.
  const Case cases[] = {
      {"frames for others and a token passed over in the same call",
       raw(Join({EncodeFrame(4, 7, 5, {1}), EncodeFrame(1, 240, 5, {}), EncodeFrame(4, 240, 5, {9, 8})})), 240,
       {0, 4, 5, "\x09\x08"}},
      {"destination 27 (stuffed)", raw(EncodeFrame(4, 27, 5, {1, 2})), 27, {0, 4, 5, "\x01\x02"}},
      {"not-acknowledge frame", reply(Fault::Nak), 240, {3, 6, -1, "untouched"}},
      {"bad CRC", reply(Fault::BadCrc), 240, {4, 4, 5, "\x01\x02\x03"}},
      {"no start", [](Bench&) {}, 240, {1, -1, -1, "untouched"}},
      {"a start never ended", reply(Fault::NeverEnded), 240, {2, -1, -1, "untouched"}},
      {"lone ESC", reply(Fault::LoneEsc), 240, {3, -1, -1, "untouched"}},
      {"payload of four bytes", reply(Fault::ShortPayload), 240, {3, 4, 5, "untouched"}},
      {"data holding ESC EOT", reply(Fault::EscEotInData), 240, {0, 4, 5, std::string("\x01\x02\x1B\x04\x03", 5)}},
      {"CRC holding ESC EOT", raw(EncodeFrame(4, 240, 5, DataWithCrcEscEot())), 240,
       {0, 4, 5, Text(DataWithCrcEscEot())}},
      {"garbage with a stuffed start in front", reply(Fault::GarbageBefore), 240, {0, 4, 5, "\x01\x02\x03"}},
      {"stuffed ESC STX inside a frame passed over",
       raw(Join({EncodeFrame(4, 7, 5, {27, 2, 4, 240, 5}), EncodeFrame(4, 240, 5, {6})})), 240, {0, 4, 5, "\x06"}},
      {"empty payload", raw({255, 255, 27, 2, 27, 4}), 4, {3, 0, -1, "untouched"}},
      {"payload of one byte", raw({255, 255, 27, 2, 4, 27, 4}), 27, {3, 4, 0, "untouched"}},
  };
  for (const Case& c : cases) {
    Bench b;
    c.arrange(b);
    const Received r = Receive(b, c.to);
    EXPECT_EQ(r.error, c.expected.error) << c.name;
    EXPECT_EQ(r.type, c.expected.type) << c.name;
    EXPECT_EQ(r.from, c.expected.from) << c.name;
    EXPECT_EQ(r.data, c.expected.data) << c.name;
  }
}

// Both frames arrive in one burst, so the second is already there when the first receive ends. The
// next receive reports no response, which shows that the rest of the burst was not kept for it.
TEST(DriverReceive, CharactersBehindTheEndMarkerAreDiscarded) {
  Bench b;
  b.slave.SendAt(Join({EncodeFrame(4, 240, 5, {1}), EncodeFrame(4, 240, 5, {2})}), kMs);
  EXPECT_EQ(Receive(b).data, "\x01");
  const Received second = Receive(b);
  EXPECT_EQ(second.error, rqte_RecvNoResponse_);
  EXPECT_EQ(second.data, "untouched");
}

TEST(DriverReceive, TimeOutCountsFromTheLastCharacter) {
  // 10 / 9600 x 30 + 30 / 1000 s = 61.25 ms.
  constexpr int64_t kTimeout = 61'250'000;
  // Taking off the last two characters removes ESC EOT, so the receiver sees a valid start and
  // then waits for an end that does not come.
  Bytes cut = EncodeFrame(4, 240, 5, {1, 2});
  cut.resize(cut.size() - 2);
  struct Case {
    const char* name;
    int64_t paceNs;
    bool send;
    int32_t error;
    int64_t lastCharNs;  // the time-out counts from here
  };
  const Case cases[] = {
      {"silence", 0, false, rqte_RecvNoResponse_, 0},
      {"a frame never ended, in one piece", 0, true, rqte_RecvTimeout_, 5 * kMs},
      {"a frame never ended, a character every 4 ms", 4 * kMs, true, rqte_RecvTimeout_,
       5 * kMs + static_cast<int64_t>(cut.size() - 1) * 4 * kMs},
  };
  for (const Case& c : cases) {
    Bench b(n9600_);
    b.slave.PaceChars(c.paceNs);
    if (c.send) b.slave.SendAt(cut, 5 * kMs - c.paceNs);  // the first character at 5 ms
    EXPECT_EQ(Receive(b, 240, 30).error, c.error) << c.name;
    // The wait must last the full time-out and at most 0.1 ms more. In the one-piece case the last
    // character comes at 5 ms, so the call has to end between 66.25 and 66.35 ms.
    EXPECT_GE(b.Now(), c.lastCharNs + kTimeout) << c.name;
    EXPECT_LT(b.Now(), c.lastCharNs + kTimeout + kMs / 10) << c.name;
  }
}

TEST(DriverReceive, BaudRateNeverWrittenDividesByZero) {
  Bench b;
  // Bench writes the baud rate in its constructor, so this case needs a driver of its own.
  testsupport::RecordingPort port(b.slave);
  // The port lives on the stack, so the shared pointer gets a deleter that does nothing; the
  // default one would delete an object that was not made with new. The port is declared first and
  // so outlives the driver.
  clsShrRQBusDriver_V221 fresh(std::shared_ptr<RQBDrv25::PortLink>(&port, [](RQBDrv25::PortLink*) {}));
  int32_t type = 0, from = 0;
  std::string data;
  EXPECT_TRUE(Raises([&] { fresh.Receive_(240, type, from, data); }, Toolbox37::errDivisionByZero));
}

TEST(DriverPort, OpeningClosesFirstAndSetsTheLine) {
  Bench b;  // opened once
  b.driver->Open_(true);
  b.driver->Open_(false);
  // The constructor's open gives the first true, the second open gives false and true, and the
  // close gives the last false. An open therefore closes the port first only when it is already
  // open.
  EXPECT_EQ(b.port->opens, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(b.driver->Open_());
  // One set of settings for each of the two opens; closing applies none.
  ASSERT_EQ(b.port->settings.size(), 2u);
  for (const auto& s : b.port->settings) {
    EXPECT_EQ(s.databits, 8);
    EXPECT_EQ(s.parity, NoParity_);
    EXPECT_EQ(s.stopbits, 1);
    EXPECT_EQ(s.inputLen, 0);
    EXPECT_EQ(s.inputMode, Text_);
    EXPECT_EQ(s.handshaking, None_);
    EXPECT_TRUE(s.dtrEnable);
    EXPECT_FALSE(s.rtsEnable);
    EXPECT_FALSE(s.useUartBuffer);
  }
}

TEST(DriverPort, PassThroughAndNames) {
  Bench b;
  EXPECT_EQ(b.driver->ModuleID_(), "clsShrRQBusDriver_V20X");
  EXPECT_EQ(b.driver->ReceiveTimeout_(), 30);
  b.driver->ComPort_(3);
  b.driver->LineMode_(RS485_TxRTS_);
  b.driver->Baudrate_(n57600_);
  EXPECT_EQ(b.port->CommPort(), 3);
  EXPECT_EQ(b.driver->LineMode_(), RS485_TxRTS_);
  EXPECT_EQ(b.driver->Baudrate_(), 57600);
  EXPECT_TRUE(Raises([&] { b.driver->LineMode_(static_cast<yrcom_LineMode>(2)); }, Toolbox37::LibError,
                     std::nullopt, "Illegal LineMode!"));
  // The bench holds its own shared pointer to the port, so the port's state can still be read
  // after the driver is gone.
  b.driver.reset();  // the driver closes its port on the way out
  EXPECT_FALSE(b.port->PortOpen());
}

}  // namespace
