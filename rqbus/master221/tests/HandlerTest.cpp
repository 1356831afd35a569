// The older master's message handler and top object against the simulated RQ-Bus slave on the virtual clock:
// what each message type sends, the verdicts in their order of precedence, the event, the handler's own errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "rqbus/master221/Main.h"
#include "rqbus/master221/tests/Bench.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM221;
using RqbusSim::AckMode;
using RqbusSim::Bytes;
using RqbusSim::EncodeFrame;
using RqbusSim::Fault;
using Toolbox37::testsupport::Raises;

constexpr int64_t kMs = 1'000'000;

// A handler on the bench's driver: master 240, slave 5.
struct HandlerBench : testsupport::Bench {
  clsShrRQBusHandler_V221 handler;
  // Type, status and error of each AfterMsgExecute, in the order raised.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> events;

  // The listener captures this, so the bench must stay at its address. It does, because the
  // handler member cannot be copied and so neither can the bench.
  HandlerBench() {
    handler.Driver(driver);
    handler.MyAddress_(240);
    handler.ToAddress_(5);
    handler.AfterMsgExecute.Connect([this](conTelhMsgTypes& t, conTelhMsgStatus& s, conTelhMsgErrors& e) {
      events.emplace_back(t, s, e);
    });
  }
  // Bytes go in from index 0 and the count follows; an empty vector only sets the count to 0.
  void Output(const Bytes& data) {
    for (size_t i = 0; i < data.size(); ++i) handler.MsgOutput_(static_cast<int32_t>(i), data[i]);
    handler.MsgOutputCount_(static_cast<int32_t>(data.size()));
  }
  // The count alone does not prove that bytes were copied: an oversized reply sets it to 256 and
  // leaves the old contents. Use the result only after a valid reply. The limit of 256 keeps the
  // index inside the buffer whatever the count says.
  Bytes Input() const {
    Bytes out;
    for (int32_t i = 0; i < handler.MsgInputCount_() && i < 256; ++i)
      out.push_back(static_cast<uint8_t>(handler.MsgInput_(i)));
    return out;
  }
  // Type, destination and data of each frame the master sent.
  std::vector<std::tuple<int, int, Bytes>> Sent() const {
    std::vector<std::tuple<int, int, Bytes>> out;
    for (const auto& f : MasterFrames()) {
      // Source and CRC are checked here for each frame, so the tests that call Sent() need to
      // compare only type, destination and data.
      EXPECT_EQ(f.from, 240);
      EXPECT_TRUE(f.crcOk);
      out.emplace_back(f.type, f.to, f.data);
    }
    return out;
  }
};

using Frames = std::vector<std::tuple<int, int, Bytes>>;

// Each block builds its own bench, so frames, queued replies and clock start afresh. Expected
// frames read type, destination, data; type 1 is a token.
TEST(HandlerSends, WhatEachMessageTypeSends) {
  {
    SCOPED_TRACE("command without acknowledge: token to itself and a type 4 frame, no wait");
    HandlerBench b;
    b.Output({1, 27, 3});
    b.handler.MsgExecute_(mhmt_Command_WithoutAcknowledge_);
    EXPECT_EQ(b.Sent(), (Frames{{1, 240, {}}, {4, 5, {1, 27, 3}}}));
    EXPECT_EQ(b.handler.MsgStatus_(), mhts_CommandOnly_);
    EXPECT_EQ(b.handler.MsgError_(), mhte_OK_);
    // The virtual clock has moved by less than 1 ms, which shows that no answer was waited for.
    EXPECT_LT(b.Now(), kMs);
  }
  {
    SCOPED_TRACE("reply: poll tokens only, type 4 from the slave accepted");
    HandlerBench b;
    // Two rejects before the reply make three polls in all: two answered by a reject and the third
    // by the data. The bytes set as output are not sent, since this message type only polls.
    b.slave.Reject(5, 2);
    b.slave.QueueReply(5, {7, 8});
    b.Output({1, 2});
    b.handler.MsgExecute_(mhmt_Reply_);
    EXPECT_EQ(b.Sent(), (Frames{{1, 5, {}}, {1, 5, {}}, {1, 5, {}}}));
    EXPECT_EQ(b.handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(b.Input(), (Bytes{7, 8}));
  }
  {
    SCOPED_TRACE("command and reply: token to itself, the request, a poll");
    HandlerBench b;
    // The slave builds its reply from the request, so the input is the echoed 1, 4 followed by the
    // new byte 9.
    b.slave.OnRequest([](uint8_t, const Bytes& request) {
      return std::optional<Bytes>(RqbusSim::BuildReply(RqbusSim::Protocol::Download, request, {9}));
    });
    b.Output({1, 4});
    b.handler.MsgExecute_(mhmt_CommandAndReply_);
    EXPECT_EQ(b.Sent(), (Frames{{1, 240, {}}, {4, 5, {1, 4}}, {1, 5, {}}}));
    EXPECT_EQ(b.handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(b.Input(), (Bytes{1, 4, 9}));
  }
  {
    SCOPED_TRACE("command with acknowledge: a reject only makes the master listen again");
    HandlerBench b;
    // The reject frame comes at 3 ms and the real acknowledge only later, so the handler has to go
    // on listening. The sent frames stay at two: neither the command nor a token is repeated.
    b.slave.Ack(5, AckMode::Late, 20 * kMs);
    b.slave.SendAt(EncodeFrame(2, 240, 5, {}), 3 * kMs);
    b.Output({6});
    b.handler.MsgExecute_(mhmt_Command_WithAcknowledge_);
    EXPECT_EQ(b.Sent(), (Frames{{1, 240, {}}, {3, 5, {6}}}));
    EXPECT_EQ(b.handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(b.handler.MsgError_(), mhte_OK_);
    EXPECT_EQ(b.handler.MsgInputCount_(), 0);
  }
  {
    SCOPED_TRACE("point-to-point: no tokens");
    HandlerBench b;
    b.handler.PointToPoint_(true);
    // Both ends must be switched: the master stops sending tokens, so a slave that still waited
    // for a poll would never answer.
    b.slave.PointToPoint(true);
    b.slave.ReplyDelayNs(5 * kMs);
    b.slave.OnRequest([](uint8_t, const Bytes&) { return std::optional<Bytes>(Bytes{42}); });
    b.Output({1});
    b.handler.MsgExecute_(mhmt_CommandAndReply_);
    EXPECT_EQ(b.Sent(), (Frames{{4, 5, {1}}}));
    EXPECT_EQ(b.handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(b.Input(), (Bytes{42}));
  }
}

TEST(HandlerVerdicts, StatusAndErrorPerOutcome) {
  struct Case {
    const char* name;
    std::function<void(HandlerBench&)> arrange;
    conTelhMsgTypes type;
    int32_t override;
    conTelhMsgStatus status;
    conTelhMsgErrors error;
    int32_t inputCount = 0;
  };
  // Only prepares the slave; its answer follows when MsgExecute_ polls.
  auto replyWith = [](Fault fault) {
    return [fault](HandlerBench& b) {
      b.slave.QueueReply(5, {1, 2});
      b.slave.FailReplies(5, fault);
    };
  };
  // An override of -1 keeps the handler's 200 ms. In the last case 10 rejects at 30 ms each take
  // 300 ms, too long for 200 but within the override of 500, so the reply still counts. With
  // override 0 the deadline has passed before the reply at 2 ms, and the verdict is the reject
  // time-out rather than no response. The type 3 frame is an error but still leaves an input count
  // of 1.
  const Case cases[] = {
      {"valid reply", replyWith(Fault::None), mhmt_Reply_, -1, mhts_Online_, mhte_OK_, 2},
      {"acknowledged", [](HandlerBench&) {}, mhmt_Command_WithAcknowledge_, -1, mhts_Online_, mhte_OK_},
      {"silence", [](HandlerBench&) {}, mhmt_Reply_, -1, mhts_Offline_, mhte_RecvNoResponse_},
      {"never acknowledged", [](HandlerBench& b) { b.slave.Ack(5, AckMode::Never); }, mhmt_Command_WithAcknowledge_,
       -1, mhts_Offline_, mhte_RecvNoResponse_},
      {"a frame never ended", replyWith(Fault::NeverEnded), mhmt_Reply_, -1, mhts_Error_, mhte_RecvTimeout_},
      {"not-acknowledge frame", replyWith(Fault::Nak), mhmt_Reply_, -1, mhts_Error_, mhte_RecvDataFormatError_},
      {"bad CRC", replyWith(Fault::BadCrc), mhmt_Reply_, -1, mhts_Error_, mhte_RecvCRCError_},
      {"rejects without end", [](HandlerBench& b) { b.slave.Reject(5, -1); }, mhmt_Reply_, -1, mhts_Error_,
       mhte_RecvRejectTimeout_},
      {"wrong source", replyWith(Fault::WrongSource), mhmt_CommandAndReply_, -1, mhts_Error_, mhte_RecvSrcDstError_},
      {"type 3 frame as a reply", [](HandlerBench& b) { b.slave.QueueReply(5, {1}, 3); }, mhmt_Reply_, -1,
       mhts_Error_, mhte_RecvBadFrameType_, 1},
      {"acknowledge from another station",
       [](HandlerBench& b) { b.slave.Ack(5, AckMode::ForeignAddress); }, mhmt_Command_WithAcknowledge_, -1,
       mhts_Error_, mhte_RecvSrcDstError_},
      {"override 0, reply 2 ms later",
       [](HandlerBench& b) {
         b.slave.AnswerDelayNs(2 * kMs);
         b.slave.QueueReply(5, {1, 2});
       },
       mhmt_Reply_, 0, mhts_Error_, mhte_RecvRejectTimeout_},
      {"override 500, rejects for 300 ms then a reply",
       [](HandlerBench& b) {
         b.slave.AnswerDelayNs(30 * kMs);
         b.slave.Reject(5, 10);
         b.slave.QueueReply(5, {1, 2});
       },
       mhmt_Reply_, 500, mhts_Online_, mhte_OK_, 2},
  };
  for (const Case& c : cases) {
    HandlerBench b;
    c.arrange(b);
    b.handler.MsgExecute_(c.type, c.override);
    EXPECT_EQ(b.handler.MsgStatus_(), c.status) << c.name;
    EXPECT_EQ(b.handler.MsgError_(), c.error) << c.name;
    // The bench is new for each case, so the error count is 1 after any error and 0 otherwise.
    EXPECT_EQ(b.handler.MsgErrorCount_(), c.error == mhte_OK_ ? 0 : 1) << c.name;
    EXPECT_EQ(b.handler.MsgInputCount_(), c.inputCount) << c.name;
    // One transaction raises one event, on errors too, and it carries the same status and error as
    // the properties.
    ASSERT_EQ(b.events.size(), 1u) << c.name;
    EXPECT_EQ(b.events[0], std::make_tuple(c.type, c.status, c.error)) << c.name;
  }
}

TEST(HandlerVerdicts, RejectsArePolledAgainUntilTheDeadline) {
  HandlerBench b;
  // A count of -1 makes the slave reject without end, so only the deadline can stop the polling.
  b.slave.Reject(5, -1);
  b.handler.RejectRetryTimeout_(350);
  b.handler.MsgExecute_(mhmt_Reply_);
  EXPECT_EQ(b.handler.MsgError_(), mhte_RecvRejectTimeout_);
  EXPECT_GE(b.Now(), 350 * kMs);
  // The transaction may run past its 350 ms, but by less than 100 ms.
  EXPECT_LT(b.Now(), 450 * kMs);
  // More than ten frames prove that the handler polls again after each reject instead of waiting
  // in silence.
  EXPECT_GT(b.Sent().size(), 10u);
}

TEST(HandlerVerdicts, ReplyOfMoreThan255BytesIsNotCopied) {
  HandlerBench b;
  // A valid reply first puts 42 into slot 0 as a mark. The oversized reply that follows must leave
  // it there, which shows that nothing was copied.
  b.slave.QueueReply(5, {42});
  b.handler.MsgExecute_(mhmt_Reply_);
  ASSERT_EQ(b.Input(), (Bytes{42}));
  b.slave.QueueReply(5, {1});
  b.slave.FailReplies(5, Fault::Big);  // 256 data bytes
  b.handler.MsgExecute_(mhmt_Reply_);
  EXPECT_EQ(b.handler.MsgStatus_(), mhts_Error_);
  EXPECT_EQ(b.handler.MsgError_(), mhte_RecvBufferOverflow_);
  // The count gives the length received, not the number of bytes copied, so a client has to look
  // at the status before it reads the input.
  EXPECT_EQ(b.handler.MsgInputCount_(), 256);
  EXPECT_EQ(b.handler.MsgInput_(0), 42);
  EXPECT_EQ(b.handler.MsgInput_(255), 0);
}

TEST(HandlerVerdicts, ErrorCountGrowsOnErrorsOnly) {
  HandlerBench b;
  // The numbers are running totals on one handler: 0 after a good reply, 1 after silence, still 1
  // after the next good reply, 2 after the wrong frame type. Success does not set the count back.
  const std::vector<std::pair<std::function<void()>, int32_t>> steps = {
      {[&] { b.slave.QueueReply(5, {1}); }, 0},
      {[] {}, 1},  // silence
      {[&] { b.slave.QueueReply(5, {1}); }, 1},
      {[&] { b.slave.QueueReply(5, {1}, 3); }, 2},
  };
  for (const auto& [arrange, count] : steps) {
    arrange();
    b.handler.MsgExecute_(mhmt_Reply_);
    EXPECT_EQ(b.handler.MsgErrorCount_(), count);
  }
  b.handler.MsgExecute_(mhmt_Command_WithoutAcknowledge_);
  EXPECT_EQ(b.handler.MsgErrorCount_(), 2);
}

TEST(HandlerObject, PropertiesAndOwnErrors) {
  HandlerBench b;
  EXPECT_EQ(b.handler.ModuleID_(), "clsShrRQBusHandler_V221");
  EXPECT_EQ(b.handler.RejectRetryTimeout_(), 200);
  b.handler.RejectRetryTimeout_(1234);
  EXPECT_EQ(b.handler.RejectRetryTimeout_(), 1234);
  EXPECT_FALSE(b.handler.PointToPoint_());
  EXPECT_EQ(b.handler.ToAddress_(), 5);
  EXPECT_TRUE(Raises([&] { b.handler.MsgOutput_(256, 1); }, Toolbox37::errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { b.handler.MsgInput_(-1); }, Toolbox37::errSubscriptOutOfRange));

  // 0 and 5 are the nearest values outside the valid types 1 to 4.
  for (const int32_t type : {0, 5}) {
    EXPECT_TRUE(Raises([&] { b.handler.MsgExecute_(static_cast<conTelhMsgTypes>(type)); }, Toolbox37::LibError,
                       "clsShrRQBusHandler_V221", "Illegal MsgType!"));
  }
  // One more than the 256 slots of the buffer. Setting the count raises nothing; the error comes
  // when the message is sent.
  b.handler.MsgOutputCount_(257);
  EXPECT_TRUE(Raises([&] { b.handler.MsgExecute_(mhmt_Command_WithoutAcknowledge_); },
                     Toolbox37::errSubscriptOutOfRange));
  b.handler.MsgOutputCount_(2);
  // The value 300 is stored without complaint and fails only on sending. The count of 2 is needed
  // so that index 1 is part of the message.
  b.handler.MsgOutput_(1, 300);
  EXPECT_TRUE(Raises([&] { b.handler.MsgExecute_(mhmt_Command_WithoutAcknowledge_); },
                     Toolbox37::errInvalidProcedureCall));
  b.handler.zUdgået_MsgExecute_(mhmt_Command_WithoutAcknowledge_);
  // Covers all the calls above. A command normally starts with a token to the master's own
  // address, so an empty list means the bad count and the bad byte were found before even that
  // token went out. The calls that raised also left no event.
  EXPECT_TRUE(b.Sent().empty());
  EXPECT_TRUE(b.events.empty());
}

TEST(TopObject, PassesTheHandlersEventOn) {
  testsupport::Bench bench;
  Main main;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> seen;
  // The listener is connected to the top object and not to a handler, so it stays in place when
  // the handler is exchanged.
  main.AfterMsgExecute.Connect([&](conTelhMsgTypes& t, conTelhMsgStatus& s, conTelhMsgErrors& e) {
    seen.emplace_back(t, s, e);
  });
  ASSERT_TRUE(main.Handler());
  main.Handler()->Driver(bench.driver);
  main.Handler()->MyAddress_(240);
  main.Handler()->ToAddress_(5);
  main.Handler()->MsgExecute_(mhmt_Reply_);  // silence
  main.Handler()->MsgExecute_(mhmt_Command_WithoutAcknowledge_);

  auto other = std::make_shared<clsShrRQBusHandler_V221>();
  // Keeps the first handler alive after the exchange, so it can still run a message and show that
  // its event no longer reaches the top object.
  auto first = main.Handler();
  main.Handler(other);
  first->MsgExecute_(mhmt_Command_WithoutAcknowledge_);  // no longer passed on
  other->Driver(bench.driver);
  other->MyAddress_(240);
  other->ToAddress_(7);
  bench.slave.QueueReply(7, {5});
  other->MsgExecute_(mhmt_Reply_);
  // Four messages ran but three events are expected: the command sent by the replaced handler is
  // the one left out.
  EXPECT_EQ(seen, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                      {mhmt_Reply_, mhts_Offline_, mhte_RecvNoResponse_},
                      {mhmt_Command_WithoutAcknowledge_, mhts_CommandOnly_, mhte_OK_},
                      {mhmt_Reply_, mhts_Online_, mhte_OK_}}));
}

}  // namespace
