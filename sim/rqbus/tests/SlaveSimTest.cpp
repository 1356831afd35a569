// The simulated RQ-Bus slave: its codec against the golden frames, and its behaviour end to end through the frame
// driver, in-process on the virtual clock and over a pseudo-terminal through the real port control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/rqbus/GoldenFrames.h"
#include "sim/rqbus/RqbusInProcess.h"
#include "sim/rqbus/RqbusPty.h"
#include "sim/rqbus/RqbusSlave.h"
#include "toolbox/core/TimeSource.h"

namespace {

using namespace RqbusSim;
using RQBDrv25::creb_DataAvailable_;

TEST(SlaveCodec, GoldenFramesBothWays) {
  // 0x31C3 is the well-known check value for the digits 1 to 9 of the CRC with polynomial 0x1021
  // and start value 0, so the checksum is pinned down apart from the frames below.
  EXPECT_EQ(Crc16(Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x31C3);
  for (const auto& g : GoldenFrames()) {
    EXPECT_EQ(EncodeFrame(g.type, g.to, g.from, g.data), g.wire) << g.name;
    // A fresh decoder per frame keeps one frame's state out of the next. Collecting every result
    // of the byte-by-byte feed also catches a frame reported early or twice, not just a missing
    // one.
    FrameDecoder d;
    std::vector<DecodedFrame> found;
    for (uint8_t b : g.wire)
      if (auto f = d.Feed(b)) found.push_back(*f);
    // An assertion rather than an expectation, because found[0] below needs an element.
    ASSERT_EQ(found.size(), 1u) << g.name;
    EXPECT_TRUE(found[0].crcOk()) << g.name;
    EXPECT_EQ(found[0].data(), g.data) << g.name;
  }
}

// Each protocol repeats a different part of the request ahead of the payload {5, 6}: None repeats
// nothing, Download and System the first two bytes, SW the first three. Only PT also inserts the
// status argument 0xE1, after its two bytes. Download therefore turns {1, 7, 10} into {1, 7, 5,
// 6}, dropping the 10.
TEST(SlaveReplies, HeaderPerDataProtocol) {
  struct Case {
    Protocol protocol;
    Bytes request, reply;
  };
  const Case cases[] = {
      {Protocol::None, {9, 9}, {5, 6}},
      {Protocol::Download, {1, 7, 10}, {1, 7, 5, 6}},
      {Protocol::System, {2, 3}, {2, 3, 5, 6}},
      {Protocol::PT, {128, 42, 1}, {128, 42, 0xE1, 5, 6}},
      {Protocol::SW, {130, 4, 8, 1}, {130, 4, 8, 5, 6}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildReply(c.protocol, c.request, {5, 6}, 0xE1), c.reply) << static_cast<int>(c.protocol);
}

// A master's side on the in-process transport: the frame driver, the slave at 5 (and 7), the virtual clock.
struct Bench {
  // The order of these members matters: the scoped clock needs the clock, the port needs the slave
  // and the driver needs the port. Members are destroyed in reverse, so the driver goes first and
  // the clock last.
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped{clock};
  SlaveSim slave;
  std::shared_ptr<InProcessPort> port = std::make_shared<InProcessPort>(slave);
  RQBDrv25::Main driver{port};

  Bench() {
    slave.AddSlave(5);
    slave.AddSlave(7);
    driver.Comm()->BaudRate(RQBDrv25::cdrb_19200_);
    driver.Comm()->Open_(true);
  }
  // Sends one frame from address 240, the address that the slave's frames come back to. Every
  // field is set anew on each call, since the driver's send object is shared between calls; a
  // token passes no data and so gets a count of 0.
  void Send(int32_t type, int32_t to, const Bytes& data = {}) {
    auto& s = *driver.Send();
    s.FrameType(type);
    s.ToAddress(to);
    s.FromAddress(240);
    s.Count(static_cast<int32_t>(data.size()));
    for (size_t i = 0; i < data.size(); ++i) s.Data(static_cast<int32_t>(i), data[i]);
    s.Execute();
  }
  // Waits up to limitMs for a frame; false when none came.
  bool Receive(double limitMs = 200) {
    // Peek counts nanoseconds while the limit is in milliseconds, hence the factor 1e6; WaitInput
    // below gets the rest converted back.
    const int64_t end = clock->Peek() + static_cast<int64_t>(limitMs * 1e6);
    while (clock->Peek() < end) {
      if (driver.Receive()->Status() == creb_DataAvailable_) return true;
      driver.WaitInput((end - clock->Peek()) / 1e6);
    }
    // The last wait may end exactly at the deadline with a frame just in, so the status is read
    // once more. The frame stays current for the caller to inspect; the tests call Next_() before
    // they wait for another.
    return driver.Receive()->Status() == creb_DataAvailable_;
  }
  Bytes Data() {
    Bytes d;
    for (int32_t i = 0; i < driver.Receive()->Count(); ++i) d.push_back(static_cast<uint8_t>(driver.Receive()->Data(i)));
    return d;
  }
};

TEST(SlaveInProcess, PolledReplyAndSilence) {
  Bench b;
  b.slave.OnRequest([](uint8_t, const Bytes& req) {
    return std::optional<Bytes>(BuildReply(Protocol::PT, req, {5, 6}, 0));
  });
  b.Send(1, 240);  // the master's token to itself: ignored
  // The handler above answers this at once, but the reply {128, 1, 0, 5, 6} only waits in the
  // slave's queue until the token to 5 below.
  b.Send(4, 5, {128, 1, 42});
  EXPECT_FALSE(b.Receive(50));  // multi-drop: nothing until polled
  b.Send(1, 5);
  ASSERT_TRUE(b.Receive());
  EXPECT_EQ(b.driver.Receive()->FrameType(), 4);
  EXPECT_EQ(b.driver.Receive()->FromAddress(), 5);
  EXPECT_EQ(b.Data(), (Bytes{128, 1, 0, 5, 6}));
  EXPECT_EQ(b.driver.Receive()->Error(), 0);
  b.driver.Receive()->Next_();
  b.Send(1, 5);  // nothing pending: silence
  EXPECT_FALSE(b.Receive());
  b.Send(1, 9);  // nobody at 9
  EXPECT_FALSE(b.Receive());
  // The trace holds both directions in order: the token to 240, the request, the poll of 5, then
  // the reply at index 3. The token that the slave ignored is recorded too, which is why the
  // indexes start with it.
  const auto trace = b.slave.Trace();
  ASSERT_GE(trace.size(), 5u);
  EXPECT_TRUE(trace[0].fromMaster);
  EXPECT_EQ(trace[0].to, 240);
  EXPECT_EQ(trace[3].type, 4);  // the reply, after the poll token
  EXPECT_FALSE(trace[3].fromMaster);
  EXPECT_GE(trace[3].timeNs, trace[2].timeNs);
}

// No poll is sent here: the slave answers by itself 30 ms after the request. The first wait ends
// at 25 ms with nothing, and the second reaches to 45 ms and so spans the due time.
TEST(SlaveInProcess, PointToPointAnswersAfterTheDelay) {
  Bench b;
  b.slave.PointToPoint(true);
  b.slave.ReplyDelayNs(30'000'000);
  b.slave.OnRequest([](uint8_t, const Bytes& req) { return std::optional<Bytes>(req); });
  b.Send(4, 7, {1, 7, 10});
  const int64_t sent = b.clock->Peek();
  EXPECT_FALSE(b.Receive(25));
  ASSERT_TRUE(b.Receive(20));
  EXPECT_GE(b.clock->Peek() - sent, 30'000'000);
  EXPECT_EQ(b.Data(), (Bytes{1, 7, 10}));
  EXPECT_EQ(b.driver.Receive()->FromAddress(), 7);
}

// As a real slave: a request drops what answered an earlier one and was not sent yet, so a poll (or the reply
// delay) answers the request in hand only. Without the setting every reply is queued.
TEST(SlaveInProcess, AnsweringTheRequestInHandOnly) {
  for (const bool pointToPoint : {false, true}) {
    SCOPED_TRACE(pointToPoint ? "point to point" : "multi-drop");
    Bench b;
    b.slave.PointToPoint(pointToPoint);
    b.slave.ReplyDelayNs(30'000'000);
    b.slave.OnRequest([](uint8_t, const Bytes& req) { return std::optional<Bytes>(req); });
    b.slave.AnswerRequestInHandOnly(true);
    // Both requests go out before any reply can leave: in multi-drop no poll has been sent yet, in
    // point to point the 30 ms delay is still running. The second request must therefore discard
    // the echo of the first.
    b.Send(4, 5, {2, 11});  // a plain command
    b.Send(4, 5, {2, 22});
    if (!pointToPoint) b.Send(1, 5);
    ASSERT_TRUE(b.Receive(100));
    EXPECT_EQ(b.Data(), (Bytes{2, 22}));
    b.driver.Receive()->Next_();
    // A further poll, or a further 100 ms in point to point, shows that {2, 11} was dropped and
    // not merely put behind {2, 22}.
    if (!pointToPoint) b.Send(1, 5);
    EXPECT_FALSE(b.Receive(100));
    EXPECT_EQ(b.slave.QueuedReplies(5), 0u);
  }
  Bench queued;
  queued.slave.OnRequest([](uint8_t, const Bytes& req) { return std::optional<Bytes>(req); });
  queued.Send(4, 5, {2, 11});
  queued.Send(4, 5, {2, 22});
  EXPECT_EQ(queued.slave.QueuedReplies(5), 2u);
}

// A reject answers the poll with a frame of type 2 and leaves the queued reply alone. With a count
// of 2 the first two polls are rejected and the third gets {2, 3}.
TEST(SlaveInProcess, RejectsThenReply) {
  Bench b;
  b.slave.QueueReply(5, {2, 3});
  b.slave.Reject(5, 2);
  for (int i = 0; i < 2; ++i) {
    b.Send(1, 5);
    ASSERT_TRUE(b.Receive());
    EXPECT_EQ(b.driver.Receive()->FrameType(), 2);
    EXPECT_EQ(b.driver.Receive()->ToAddress(), 240);
    b.driver.Receive()->Next_();
  }
  b.Send(1, 5);
  ASSERT_TRUE(b.Receive());
  EXPECT_EQ(b.driver.Receive()->FrameType(), 4);
  EXPECT_EQ(b.Data(), (Bytes{2, 3}));
}

TEST(SlaveInProcess, RejectsForeverUntilCleared) {
  Bench b;
  b.slave.QueueReply(5, {2, 3});
  // A count of -1 never runs out, however often the slave is polled; setting it to 0 further down
  // ends the rejects, and the reply still queued goes out on the next poll.
  b.slave.Reject(5, -1);
  for (int i = 0; i < 20; ++i) {
    b.Send(1, 5);
    ASSERT_TRUE(b.Receive());
    ASSERT_EQ(b.driver.Receive()->FrameType(), 2);
    b.driver.Receive()->Next_();
  }
  EXPECT_EQ(b.slave.QueuedReplies(5), 1u);
  b.slave.Reject(5, 0);
  b.Send(1, 5);
  ASSERT_TRUE(b.Receive());
  EXPECT_EQ(b.driver.Receive()->FrameType(), 4);
}

// A frame of type 3 is acknowledged with type 5 without a poll. ForeignAddress answers as 6 though
// 5 was addressed, and BadCrc shows as bit 16 in the error mask. The zeros in the Never row are
// not checked, as the loop moves on when no frame is due.
TEST(SlaveInProcess, AcknowledgeModes) {
  struct Case {
    AckMode mode;
    bool arrives;
    int32_t from, mask;
  };
  const Case cases[] = {{AckMode::Normal, true, 5, 0},
                        {AckMode::Never, false, 0, 0},
                        {AckMode::ForeignAddress, true, 6, 0},
                        {AckMode::BadCrc, true, 5, 16}};
  for (const Case& c : cases) {
    Bench b;
    b.slave.Ack(5, c.mode);
    b.Send(3, 5, {1, 2});
    ASSERT_EQ(b.Receive(), c.arrives);
    if (!c.arrives) continue;
    EXPECT_EQ(b.driver.Receive()->FrameType(), 5);
    EXPECT_EQ(b.driver.Receive()->FromAddress(), c.from);
    EXPECT_EQ(b.driver.Receive()->Error(), c.mask);
  }
  Bench late;
  // The acknowledgement is due at 100 ms: the first wait stops at 90 ms, the second runs on to 110
  // ms.
  late.slave.Ack(5, AckMode::Late, 100'000'000);
  late.Send(3, 5, {1});
  EXPECT_FALSE(late.Receive(90));
  EXPECT_TRUE(late.Receive(20));
}

// The queued reply has 3 bytes from address 5, so a row differing from {4, 5, 3, 0} shows how the
// fault surfaces. A mask of 0 means the driver reports no error: WrongSource is then visible only
// in the address, WrongLength only in the count of 4, and WrongEcho in none of these four fields,
// so a caller has to compare the data itself.
TEST(SlaveInProcess, ReplyFaultsAsTheDriverSeesThem) {
  struct Case {
    Fault fault;
    int32_t type, from, count, mask;
  };
  const Case cases[] = {
      {Fault::BadCrc, 4, 5, 3, 16},       {Fault::LoneEsc, 4, 5, 4, 2 | 16},  {Fault::ShortPayload, 0, 0, 0, 4},
      {Fault::Overrun, 4, 5, 1025, 8},    {Fault::GarbageBefore, 4, 5, 3, 0}, {Fault::Nak, 6, 5, 0, 4},
      {Fault::WrongSource, 4, 6, 3, 0},   {Fault::Big, 4, 5, 256, 0},         {Fault::EscEotInData, 4, 5, 5, 0},
      {Fault::WrongEcho, 4, 5, 3, 0},     {Fault::WrongLength, 4, 5, 4, 0},
  };
  for (const Case& c : cases) {
    // A new bench per fault, so that neither the fault nor leftover bytes reach the next case.
    Bench b;
    b.slave.QueueReply(5, {1, 7, 9});
    b.slave.FailReplies(5, c.fault);
    b.Send(1, 5);
    ASSERT_TRUE(b.Receive()) << static_cast<int>(c.fault);
    auto& r = *b.driver.Receive();
    EXPECT_EQ(r.FrameType(), c.type) << static_cast<int>(c.fault);
    EXPECT_EQ(r.FromAddress(), c.from) << static_cast<int>(c.fault);
    EXPECT_EQ(r.Count(), c.count) << static_cast<int>(c.fault);
    EXPECT_EQ(r.Error(), c.mask) << static_cast<int>(c.fault);
  }
  Bench b;
  b.slave.QueueReply(5, {1, 7, 9});
  b.slave.FailReplies(5, Fault::NeverEnded);
  b.Send(1, 5);
  EXPECT_FALSE(b.Receive());
  EXPECT_GT(b.driver.Receive()->BufferedBytes(), 0u);  // waits for ClearAll
}

TEST(SlaveInProcess, PacedSplitAndUnsolicited) {
  Bench b;
  b.slave.PaceChars(1'000'000);  // 1 ms per character
  // The payload holds 27 followed by 2 and by 4, byte pairs that must come back as data and not be
  // taken for frame control.
  b.slave.QueueReply(5, {27, 2, 27, 4});
  b.Send(1, 5);
  int receiving = 0;
  const int64_t end = b.clock->Peek() + 100'000'000;
  while (b.clock->Peek() < end) {
    const auto s = b.driver.Receive()->Status();
    if (s == creb_DataAvailable_) break;
    // Adds one for each pass that finds a frame partly received. Had the whole frame arrived in
    // one piece, the count would stay far below 10.
    receiving += s == RQBDrv25::creb_ReceivingData_;
    b.driver.WaitInput(5);
  }
  EXPECT_GE(receiving, 10);  // one character at a time
  EXPECT_EQ(b.Data(), (Bytes{27, 2, 27, 4}));
  b.driver.Receive()->Next_();

  // Cut inside the start marker and inside a stuffed pair.
  b.slave.PaceChars(0);
  b.slave.SplitAt({3, 9}, 2'000'000);
  b.slave.QueueReply(5, {27, 27});
  b.Send(1, 5);
  ASSERT_TRUE(b.Receive());
  EXPECT_EQ(b.Data(), (Bytes{27, 27}));
  b.driver.Receive()->Next_();

  // Splitting is switched off first, so the next frame goes out uncut. It is sent at a set time
  // with no request or poll: due at 50 ms, it is missed by the 40 ms wait and met by the 20 ms one
  // after it.
  b.slave.SplitAt({}, 0);
  b.slave.SendAt(EncodeFrame(4, 240, 7, {1, 2}), b.clock->Peek() + 50'000'000);
  EXPECT_FALSE(b.Receive(40));
  ASSERT_TRUE(b.Receive(20));
  EXPECT_EQ(b.driver.Receive()->FromAddress(), 7);
}

TEST(SlaveInProcess, SendingBlocksOnlyInRs485WhenAsked) {
  struct Case {
    bool block;
    int32_t lineMode;
    bool waits;
  };
  // Sending takes line time only when the port is told to block and the line mode is 1; dropping
  // either condition must make it immediate.
  const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const Case& c : cases) {
    Bench b;
    b.port->BlockWhileSendingRs485(c.block);
    b.driver.Comm()->LineMode(static_cast<RQBDrv25::cdra_LineMode>(c.lineMode));
    b.Send(1, 9);  // the driver's first send sets up its stopwatch
    // Moves well past the first token's time on the line, so only the two sends below are
    // measured.
    b.clock->Advance(100'000'000);
    const int64_t before = b.clock->Peek();
    b.Send(1, 5);  // a token: 11 characters, 5,729 µs at 19200 baud
    b.Send(1, 5);
    const int64_t took = b.clock->Peek() - before;
    if (c.waits) {
      // One character is 10 bits, or 520.833 µs at 19200 baud, so two tokens of 11 characters take
      // about 11,458 µs. The measured time is in nanoseconds and divided by 1000 here, while the
      // bound of 50,000 below is in nanoseconds, also 50 µs.
      EXPECT_NEAR(took / 1000.0, 2 * 11 * 520.833, 50) << c.lineMode;
    } else {
      EXPECT_LT(took, 50'000) << c.lineMode;
    }
  }
}

TEST(SlaveInProcess, TraceKeepsTheLatestFrames) {
  Bench b;
  b.slave.KeepFrames(3);
  // No slave has addresses 100 to 109, so no replies enter the trace and its last three entries
  // are the sends to 107, 108 and 109. Trace() leaves them in place, TakeTrace() removes them.
  for (int i = 0; i < 10; ++i) b.Send(1, static_cast<int32_t>(100 + i));
  const auto trace = b.slave.Trace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace.back().to, 109);
  EXPECT_EQ(b.slave.TakeTrace().size(), 3u);
  EXPECT_TRUE(b.slave.Trace().empty());
}

// The production stack: the frame driver on the PortZ15 port, the slave on a pseudo-terminal in its own thread, in
// both line modes (RS-485 sends through the UART register view of the open port; a pseudo-terminal has no RTS to
// key). Real time on a possibly loaded machine: the waits are long, nothing is timed.
TEST(SlaveOnPty, RequestPollAndReplyThroughThePortControl) {
  for (const int32_t lineMode : {0, 1}) {
    SCOPED_TRACE(lineMode);
    SlaveSim slave;
    slave.AddSlave(5);
    slave.OnRequest([](uint8_t, const Bytes& req) {
      return std::optional<Bytes>(BuildReply(Protocol::Download, req, {27, 4, 27}));
    });
    // The transport must exist before the map, as it supplies the path that port 2 stands for, and
    // the mapping must be in place before the driver opens that port.
    PtyTransport transport(slave);
    sim::TestPortMap map;
    map.Serial(2, transport.SlavePath());

    RQBDrv25::Main driver;
    driver.Comm()->Port(2);
    driver.Comm()->BaudRate(RQBDrv25::cdrb_19200_);
    driver.Comm()->LineMode(static_cast<RQBDrv25::cdra_LineMode>(lineMode));
    driver.Comm()->Open_(true);
    auto& s = *driver.Send();
    s.FromAddress(240);
    s.ToAddress(5);
    s.FrameType(4);
    s.Count(3);
    s.Data(0, 1), s.Data(1, 9), s.Data(2, 27);
    s.Execute();
    // Only the type changes, so the token goes to the same slave 5; the slave is in multi-drop
    // mode by default and holds its reply until this poll.
    s.FrameType(1);
    s.Execute();
    auto& r = *driver.Receive();
    // The deadline of 20 s is only a bound for a hung run; the loop leaves as soon as the frame is
    // there.
    const int64_t end = sim::MonotonicMs() + 20000;
    while (r.Status() != creb_DataAvailable_ && sim::MonotonicMs() < end) driver.WaitInput(200);
    ASSERT_EQ(r.Status(), creb_DataAvailable_);
    EXPECT_EQ(r.FromAddress(), 5);
    EXPECT_EQ(r.Error(), 0);
    std::vector<int32_t> data;
    for (int32_t i = 0; i < r.Count(); ++i) data.push_back(r.Data(i));
    // Download repeats the first two request bytes, 1 and 9, and drops the 27; the payload {27, 4,
    // 27} follows. The 27s in both directions exercise the stuffing on a real port.
    EXPECT_EQ(data, (std::vector<int32_t>{1, 9, 27, 4, 27}));
    const auto trace = slave.Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0].data, (Bytes{1, 9, 27}));
    EXPECT_TRUE(trace[0].crcOk);
    // Closes the port while the pseudo-terminal behind it still exists, before the next line mode
    // sets up its own.
    driver.Comm()->Open_(false);
  }
}

}  // namespace
