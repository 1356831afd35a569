// Execute against the simulated slave on the virtual clock: the windows, limits and gaps, the events and their
// order, the answers a slave can give and the flags they leave.
#include <gtest/gtest.h>

#include <functional>

#include "rqbus/master/tests/MasterBench.h"
#include "sim/rqbus/RqbusCodec.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM45;
using RqbusSim::AckMode;
using RqbusSim::Bytes;
using RqbusSim::BuildReply;
using RqbusSim::Fault;
using RqbusSim::Protocol;
using testsupport::MasterBench;
using Toolbox37::testsupport::Raises;

// Small against one character period (520.8 µs at 19200 baud), so a window that is wrong by a
// single character fails, while the reading steps of the virtual clock pass.
constexpr double kToleranceUs = 30;

// Answers every request with the reply of the protocol and the data given.
void Answer(RqbusSim::SlaveSim& slave, Protocol protocol, Bytes data) {
  // Captures by value because the slave calls this after Answer has returned. BuildReply gets the
  // request too, so the reply can echo its command or sequence number; unlike a queued reply, this
  // answer is not used up.
  slave.OnRequest([protocol, data](uint8_t, const Bytes& req) { return std::optional<Bytes>(BuildReply(protocol, req, data)); });
}

TEST(ExecuteTiming, AcknowledgeWindowWidensPerArrival) {
  struct Case {
    cmsb_Baudrate baud;
    int arrivals;  // single stray bytes arriving inside the window
    double windowUs;
  };
  // A window is 35 character periods: 35 x 520.83 µs = 18229.17 µs at 19200 baud, 35 x 8333.33 µs
  // = 291666.67 µs at 1200. Each arrival adds 20 periods, 10416.67 µs at 19200.
  const Case cases[] = {
      {cmsb_19200_, 0, 18229.17}, {cmsb_19200_, 1, 18229.17 + 10416.67}, {cmsb_19200_, 2, 18229.17 + 2 * 10416.67},
      {cmsb_1200_, 0, 291666.67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrivals);
    MasterBench b(c.baud);
    b.msg.DataProtocol(cmeg_Download_);
    b.slave.Ack(5, AckMode::Never);
    // The bytes come 9 ms apart, less than the 10.4 ms an arrival adds, so the second falls into
    // the window the first has widened.
    for (int i = 0; i < c.arrivals; ++i) b.slave.SendAt({0x55}, b.clock->Peek() + (20 + 9 * i) * 1'000'000LL);
    b.msg.Execute(cmea_CommandWithAcknowledge_);
    EXPECT_EQ(b.msg.ErrorFlags(), cmec_Timeout_NoResponse_);
    EXPECT_NEAR(b.WaitedUs(), c.windowUs, kToleranceUs);
  }
}

TEST(ExecuteTiming, ReplyLimitAndPollWindow) {
  struct Case {
    cmsb_Baudrate baud;
    bool pointToPoint;
    int32_t replyMs;
    double waitUs;
  };
  const Case cases[] = {
      {cmsb_19200_, true, 200, 200000},         // the limit: 5 x 18.2 ms is less
      {cmsb_1200_, true, 200, 1458333.33},      // the limit: 5 x 291.7 ms
      {cmsb_19200_, true, 500, 500000},
      {cmsb_19200_, false, 200, 18229.17},      // multi-drop: the polled slave does not start to answer
      {cmsb_1200_, false, 200, 291666.67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitUs);
    MasterBench b(c.baud);
    // Master and simulated slave keep the mode separately and must agree. The master's flag is
    // shared by the library, so it is set in the multi-drop rows as well.
    b.setup.PointToPoint(c.pointToPoint);
    b.slave.PointToPoint(c.pointToPoint);
    b.msg.DataProtocol(cmeg_System_);
    b.msg.Timeout(cmeh_WaitForReply_MilliSeconds_, c.replyMs);
    b.msg.Execute(cmea_CommandAndReply_);
    EXPECT_EQ(b.msg.ErrorFlags(), cmec_Timeout_NoResponse_);
    EXPECT_EQ(b.msg.LineStatus(), cmeb_Offline_);
    EXPECT_EQ(b.msg.ResponseTime(cmej_ToReplyReceived_uSec_), 0);
    EXPECT_NEAR(b.WaitedUs(), c.waitUs, kToleranceUs);
  }
}

TEST(ExecuteTiming, GapBeforeTheNextOperation) {
  struct Case {
    bool fail;        // the first operation times out
    int32_t normalMs;  // Timeout id 3
    double gapUs;
  };
  // Time-out id 2, 20 ms by default, applies after an error and id 3 otherwise. The last row
  // expects 20 ms after the failed operation, not 25: the two are not added.
  const Case cases[] = {{true, 0, 20000}, {false, 0, 0}, {false, 5, 5000}, {true, 5, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gapUs);
    MasterBench b;
    b.msg.DataProtocol(cmeg_Download_);
    b.msg.Timeout(cmeh_MinTimeBetweenExecuteStatementsNormally_MilliSeconds_, c.normalMs);
    if (!c.fail) Answer(b.slave, Protocol::Download, {});
    b.msg.Execute(cmea_CommandAndReply_);
    ASSERT_EQ(b.msg.ErrorFlags() != 0, c.fail);
    // Kept now, because the second Execute overwrites feedbackNs.
    const int64_t firstEnd = b.feedbackNs;
    b.msg.Execute(cmea_RequestAsyncMessage_);
    EXPECT_GE((b.beforeNs - firstEnd) / 1000.0, c.gapUs);
    EXPECT_NEAR((b.beforeNs - firstEnd) / 1000.0, c.gapUs, kToleranceUs);
  }
}

TEST(ExecuteExchange, ReplyAcceptedWithEventsInOrder) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_Download_);
  b.msg.OutputHeader(cmed_Download_CommandCode_, 7);
  b.msg.OutputData(0, 10), b.msg.OutputData(1, 20), b.msg.OutputDataCount(2);
  Answer(b.slave, Protocol::Download, {5, 6});
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  EXPECT_EQ(b.msg.ErrorDescription(), "OK");
  // Feedback carries the flags, After the new and the previous line status: 0 is online, -1 the
  // undefined status of a new object.
  EXPECT_EQ(b.events, (std::vector<std::string>{"Before", "Feedback 0", "After 0 -1"}));
  EXPECT_EQ(b.InputBytes(), (Bytes{5, 6}));
  EXPECT_EQ(b.msg.InputHeader(cmee_Download_CommandCode_), 7);
  EXPECT_GT(b.msg.ResponseTime(cmej_ToReplyReceived_uSec_), 0);
  // A character takes ten bits on the line, so CP = µs x baud / 10 / 1,000,000.
  EXPECT_DOUBLE_EQ(b.msg.ResponseTime(cmej_ToReplyReceived_CP_),
                   b.msg.ResponseTime(cmej_ToReplyReceived_uSec_) * 19200 / 1e7);
  // The master's token to itself, the request, one poll.
  const auto trace = b.slave.Trace();
  ASSERT_GE(trace.size(), 4u);
  EXPECT_EQ((std::vector<int>{trace[0].type, trace[0].to, trace[0].from}), (std::vector<int>{1, 240, 240}));
  EXPECT_EQ((std::vector<int>{trace[1].type, trace[1].to, trace[1].from}), (std::vector<int>{4, 5, 240}));
  EXPECT_EQ(trace[1].data, (Bytes{1, 7, 10, 20}));
  EXPECT_EQ((std::vector<int>{trace[2].type, trace[2].to, trace[2].from}), (std::vector<int>{1, 5, 240}));
  EXPECT_EQ(b.msg.ErrorCount(), 0);
}

TEST(ExecuteExchange, SlaveAnswersAndTheirFlags) {
  struct Case {
    const char* name;
    // Prepares the slave of one row; each row runs on a new bench, so no queued reply or fault
    // carries over.
    std::function<void(RqbusSim::SlaveSim&)> arm;
    // 0 leaves the length unchecked, which is why the same wrong-length fault gives an error in
    // one row and none in the next.
    int32_t expectedCount;
    int32_t flags;
    cmeb_LineStatus status;
    int asyncMessages;
  };
  // Two kinds of bad answer are told apart. A damaged reply from the right slave (CRC, format,
  // overrun) is taken and leaves its error flag. A frame that is not the awaited reply
  // (not-acknowledge, foreign source, short payload) becomes an asynchronous message, and the
  // exchange still ends as no response.
  const Case cases[] = {
      {"silent", [](auto&) {}, 0, cmec_Timeout_NoResponse_, cmeb_Offline_, 0},
      {"rejects forever", [](auto& s) { s.Reject(5, -1); }, 0, cmec_Timeout_Rejected_, cmeb_Error_, 0},
      {"rejects twice", [](auto& s) { s.Reject(5, 2), s.QueueReply(5, {5, 6}); }, 0, cmec_OK_, cmeb_Online_, 0},
      {"wrong length", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::WrongLength); }, 2,
       cmec_Error_BadInputDataCount_, cmeb_Error_, 0},
      {"length unchecked", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::WrongLength); }, 0,
       cmec_OK_, cmeb_Online_, 0},
      {"bad CRC", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::BadCrc); }, 0, cmec_Error_BadCRC_,
       cmeb_Error_, 0},
      {"lone ESC", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::LoneEsc); }, 0,
       cmec_Error_DataFormatError_ | cmec_Error_BadCRC_, cmeb_Error_, 0},
      {"overrun", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::Overrun); }, 0,
       cmec_Error_DataOverrun_, cmeb_Error_, 0},
      {"garbage in front", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::GarbageBefore); }, 2,
       cmec_OK_, cmeb_Online_, 0},
      {"not-acknowledge", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::Nak); }, 0,
       cmec_Timeout_NoResponse_, cmeb_Offline_, 1},
      {"foreign source", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::WrongSource); }, 0,
       cmec_Timeout_NoResponse_, cmeb_Offline_, 1},
      {"short payload", [](auto& s) { s.QueueReply(5, {5, 6}), s.FailReplies(5, Fault::ShortPayload); }, 0,
       cmec_Timeout_NoResponse_, cmeb_Offline_, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MasterBench b;
    b.msg.DataProtocol(cmeg_None_);
    b.msg.InputDataCountExpected(c.expectedCount);
    c.arm(b.slave);
    b.msg.Execute(cmea_CommandAndReply_);
    EXPECT_EQ(b.msg.ErrorFlags(), c.flags);
    EXPECT_EQ(b.msg.LineStatus(), c.status);
    // One failed operation counts once, even where two flags are set, as with the lone ESC.
    EXPECT_EQ(b.msg.ErrorCount(), c.flags != 0 ? 1 : 0);
    EXPECT_EQ(b.msg.AsyncMessageCount(), c.asyncMessages);
    // A reply with errors was still received, so it has a reply time; only the two time-outs have
    // none.
    const bool accepted = c.flags != cmec_Timeout_NoResponse_ && c.flags != cmec_Timeout_Rejected_;
    EXPECT_EQ(b.msg.ResponseTime(cmej_ToReplyReceived_uSec_) > 0, accepted);
  }
}

TEST(ExecuteExchange, RejectsUntilTheLimitCountAndKeepPolling) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_None_);
  b.slave.Reject(5, -1);
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_Timeout_Rejected_);
  // The limit runs from the end of the request; the last poll may be out when it expires.
  EXPECT_GE(b.ExchangeUs(), 200000);
  // The upper bound leaves room for two windows of 18229 µs, rounded up: 200000 + 36460 = 236460
  // µs.
  EXPECT_LT(b.ExchangeUs(), 200000 + 2 * 18230);
  size_t rejects = 0;
  // Type 2 from the slave is the reject frame. One that comes after the feedback is left out, as
  // the master cannot have counted it.
  for (const auto& e : b.slave.Trace()) rejects += !e.fromMaster && e.type == 2 && e.timeNs <= b.feedbackNs;
  EXPECT_GT(rejects, 10u);
  EXPECT_NE(b.msg.xDebugInformation().find("\r\nReject retry count:   " + std::to_string(rejects) + "\r\n"),
            std::string::npos);
}

TEST(ExecuteExchange, WrongEchoIsAnAsyncMessageAndTheSlaveIsPolledAgain) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_System_);
  b.msg.OutputHeader(cmed_System_CommandCode_, 3);
  b.slave.QueueReply(5, {2, 3, 9});
  b.slave.QueueReply(5, {2, 3, 8});
  // The fault applies to the first reply alone. It turns command 3 into 252, which does not match
  // the request, so that reply goes out as a message and the next poll fetches 8.
  b.slave.FailReplies(5, Fault::WrongEcho, 1);
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  EXPECT_EQ(b.events, (std::vector<std::string>{"Before", "Async 240 5 4 [2,252,9]", "Feedback 0", "After 0 -1"}));
  EXPECT_EQ(b.InputBytes(), (Bytes{8}));
  EXPECT_EQ(b.MasterFrames(1).size(), 3u);  // to itself, two polls
}

TEST(ExecuteExchange, Type3ReplyIsAcknowledgedBeforeItIsChecked) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_Download_);
  b.msg.OutputHeader(cmed_Download_CommandCode_, 7);
  b.slave.QueueReply(5, {1, 6, 1}, 3);  // wrong echo
  b.slave.QueueReply(5, {1, 7, 2}, 3);
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  EXPECT_EQ(b.InputBytes(), (Bytes{2}));
  EXPECT_EQ(b.msg.AsyncMessageCount(), 1);
  std::vector<int> order;  // frame types on the line after the request, both ways
  // Frames of the slave are negative. Read in order: token to itself, request, poll, reply,
  // acknowledge, poll, reply, acknowledge; the first reply gets its 5 although its command 6 is
  // wrong.
  for (const auto& e : b.slave.Trace()) order.push_back(e.fromMaster ? e.type : -e.type);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 1, -3, 5, 1, -3, 5}));
  for (const auto& ack : b.slave.Trace()) {
    if (ack.fromMaster && ack.type == 5) {
      EXPECT_EQ((std::pair<int, int>{ack.to, ack.from}), (std::pair<int, int>{5, 240}));
    }
  }
}

TEST(ExecuteExchange, PointToPointSendsNoTokenAndTakesAnyAddress) {
  MasterBench b;
  b.setup.PointToPoint(true);
  b.slave.PointToPoint(true);
  b.slave.ReplyDelayNs(3'000'000);
  b.msg.DataProtocol(cmeg_PT_);
  b.msg.OutputHeader(cmed_PT_CommandCode_, 9);
  Answer(b.slave, Protocol::PT, {4});
  // In multi-drop this fault makes the reply an asynchronous message; here the sender's address
  // does not count.
  b.slave.FailReplies(5, Fault::WrongSource, 1);
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  EXPECT_EQ(b.InputBytes(), (Bytes{4}));
  EXPECT_TRUE(b.MasterFrames(1).empty());
  // 128 is the protocol, 1 the first sequence number of a new object, 9 the command.
  EXPECT_EQ(b.MasterFrames(4), (std::vector<Bytes>{{128, 1, 9}}));
}

TEST(ExecuteExchange, WaitingFramesComeFirst) {
  MasterBench b;
  b.slave.SendAt(RqbusSim::EncodeFrame(4, 240, 7, {0xAB, 1}), b.clock->Peek());
  b.slave.SendAt(RqbusSim::EncodeFrame(1, 240, 7, {}), b.clock->Peek());
  b.msg.Execute(cmea_RequestAsyncMessage_);
  // Both frames are handed over ahead of the Before event, in the order they were sent, even the
  // one without data. No data protocol is set, as this operation sends nothing.
  EXPECT_EQ(b.events, (std::vector<std::string>{"Async 240 7 4 [171,1]", "Async 240 7 1 []", "Before", "Feedback 0",
                                                "After 0 -1"}));
  // An asynchronous line reads type, to, from and data in hexadecimal: F0 is 240 and AB is 171.
  const std::string debug = b.msg.xDebugInformation();
  EXPECT_NE(debug.find("\r\nAsync message       : 04.F0.07.AB.01\r\nAsync message       : 01.F0.07\r\n"),
            std::string::npos);
  // Counts operations, not messages: two frames in one Execute give 1.
  EXPECT_NE(debug.find("Operations with async message(s): 1\r\n"), std::string::npos);
  EXPECT_TRUE(b.slave.Trace().size() == 2u);  // nothing sent
  b.msg.Execute(cmea_RequestAsyncMessage_);
  EXPECT_EQ(b.msg.xDebugInformation().find("Async message "), std::string::npos);  // emptied by the next Execute
}

TEST(ExecuteAcknowledge, OnlyTheSlavesSoundAcknowledgeCounts) {
  struct Case {
    AckMode mode;
    int32_t flags;
    int asyncMessages;
  };
  // A damaged or foreign acknowledge does not end the wait; it is reported as a message and the
  // time-out still follows.
  const Case cases[] = {
      {AckMode::Normal, cmec_OK_, 0},
      {AckMode::Never, cmec_Timeout_NoResponse_, 0},
      {AckMode::BadCrc, cmec_Timeout_NoResponse_, 1},
      {AckMode::ForeignAddress, cmec_Timeout_NoResponse_, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    MasterBench b;
    b.msg.DataProtocol(cmeg_Download_);
    b.slave.Ack(5, c.mode);
    b.msg.Execute(cmea_CommandWithAcknowledge_);
    EXPECT_EQ(b.msg.ErrorFlags(), c.flags);
    EXPECT_EQ(b.msg.AsyncMessageCount(), c.asyncMessages);
    EXPECT_EQ(b.msg.ResponseTime(cmej_ToAcknowledgeReceived_uSec_) > 0, c.flags == 0);
    // The frame goes out once; a missing acknowledge does not repeat it.
    EXPECT_EQ(b.MasterFrames(3).size(), 1u);
  }
}

TEST(ExecuteAcknowledge, LateAcknowledgeAgainstTheWindow) {
  // The request (token to itself and the type 3 frame) takes its characters on the line first; the window starts
  // when the frame is handed to the port, so the slack before the window ends is the window less that time.
  for (const bool inTime : {true, false}) {
    MasterBench b;
    b.msg.DataProtocol(cmeg_None_);
    b.msg.Execute(cmea_CommandWithAcknowledge_);  // learn the line time of the request and its acknowledge
    ASSERT_EQ(b.msg.ErrorFlags(), cmec_OK_);
    const double normalUs = b.msg.ResponseTime(cmej_ToAcknowledgeReceived_uSec_);
    // The second acknowledge is placed 50 µs before or after the window's end. This works because
    // both exchanges send frames of the same length, so normalUs holds for the second as well.
    const double slackUs = 18229.17 - normalUs;
    b.slave.Ack(5, AckMode::Late, static_cast<int64_t>((inTime ? slackUs - 50 : slackUs + 50) * 1000));
    b.msg.Execute(cmea_CommandWithAcknowledge_);
    EXPECT_EQ(b.msg.ErrorFlags(), inTime ? cmec_OK_ : cmec_Timeout_NoResponse_) << normalUs;
  }
}

TEST(ExecuteFeedback, HostFlagsAndCleared) {
  struct Case {
    bool silent;
    int32_t user;
    int32_t flags;
    cmeb_LineStatus status;
  };
  // The host's flags are added to the message's own: 256 for no response and 3 give 259. They also
  // turn the status to error where a time-out alone would leave it offline.
  const Case cases[] = {
      {false, 5, 5, cmeb_Error_},
      {false, 255, 255, cmeb_Error_},
      {true, 3, 256 + 3, cmeb_Error_},
  };
  for (const Case& c : cases) {
    MasterBench b;
    b.msg.DataProtocol(cmeg_None_);
    b.userFlags = c.user;
    if (!c.silent) b.slave.QueueReply(5, {1});
    b.msg.Execute(cmea_CommandAndReply_);
    EXPECT_EQ(b.msg.ErrorFlags(), c.flags);
    EXPECT_EQ(b.msg.LineStatus(), c.status);
    EXPECT_EQ(b.msg.ErrorCount(), 1);
  }
  MasterBench b;  // a handler that clears the flags turns a time-out into Online
  b.msg.DataProtocol(cmeg_None_);
  // The flags come by reference, and the line status is worked out from them only after the
  // handler has run.
  b.msg.ErrorFeedback.Connect([](cmec_ErrorFlags& flags, int32_t&) { flags = cmec_OK_; });
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.LineStatus(), cmeb_Online_);
  EXPECT_EQ(b.msg.ErrorCount(), 1);  // the time-out was counted when it was set
}

TEST(ExecuteMisuse, ErrorsAndWhatHappensBefore) {
  MasterBench b;
  // A new object has no data protocol.
  for (const auto op : {cmea_Command_, cmea_CommandWithAcknowledge_, cmea_CommandAndReply_})
    EXPECT_TRUE(Raises([&] { b.msg.Execute(op); }, 20000, std::nullopt, "SW-Err 102930"));
  b.msg.Execute(cmea_RequestAsyncMessage_);
  EXPECT_EQ(b.msg.LineStatus(), cmeb_Online_);

  b.events.clear();
  for (const int32_t op : {0, 5}) {
    EXPECT_TRUE(Raises([&] { b.msg.Execute(static_cast<cmea_ExecuteOperation>(op)); }, 10000, "Execute_",
                       "Illegal MsgType!"));
  }
  // The operation is checked after Before has been raised, so that event comes but neither
  // Feedback nor After.
  EXPECT_EQ(b.events, (std::vector<std::string>{"Before", "Before"}));

  b.events.clear();
  b.userFlags = 300;
  EXPECT_TRUE(Raises([&] { b.msg.Execute(cmea_RequestAsyncMessage_); }, 20000, std::nullopt,
                     "Value of UserErrorFlags must not exceed 255!"));
  // The host's flags can only be checked once its handler has run. The error then leaves After
  // out, and the line status stays as the previous Execute left it.
  EXPECT_EQ(b.events, (std::vector<std::string>{"Before", "Feedback 0"}));
  EXPECT_EQ(b.msg.LineStatus(), cmeb_Online_);
  b.userFlags = -1;
  EXPECT_TRUE(Raises([&] { b.msg.Execute(cmea_RequestAsyncMessage_); }, 20000));
}

}  // namespace
