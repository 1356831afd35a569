// The program rqbus-sim as an operator runs it: its own process, its pseudo-terminal mapped as a port of the frame
// driver or of a master library, stopped with SIGTERM. It answers as a slave does: a request with its own data when
// polled (or, point to point, after the reply delay), a plain command not at all (point to point: only when no
// frame of the master follows within the delay). Real time on a possibly loaded machine: every wait is long and
// ends on what arrives, nothing is timed, and where the outcome hangs on a pause between two frames of the test,
// the reply delay is far longer than any pause a scheduler puts there.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
#include "rqbus/master/Main.h"
#include "rqbus/master221/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/ToolProcess.h"
#include "toolbox/core/Collection.h"

namespace {

// The program running with the given arguments, its pseudo-terminal opened by a frame driver on port 3.
class SimProgram {
 public:
  explicit SimProgram(const std::vector<std::string>& args) : process_("rqbus-sim", args) {
    path = process_.FirstLine();
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    map_.Serial(3, path);
    driver.Comm()->Port(3);
    driver.Comm()->Open_(true);
  }

  // Stops the program; true when it ended with 0.
  bool Stop() {
    driver.Comm()->Open_(false);
    return process_.Wait(SIGTERM) == 0;
  }

  void Send(int type, int to, std::vector<int> data = {}) {
    auto& s = *driver.Send();
    s.FromAddress(240);
    s.ToAddress(to);
    s.FrameType(type);
    s.Count(static_cast<int32_t>(data.size()));
    for (size_t i = 0; i < data.size(); ++i) s.Data(static_cast<int32_t>(i), data[i]);
    s.Execute();
  }

  struct Frame {
    int type, from;
    std::vector<int> data;
  };
  // The next frame the program sends within waitMs, if any.
  std::optional<Frame> Next(int64_t waitMs) {
    auto& r = *driver.Receive();
    const int64_t end = sim::MonotonicMs() + waitMs;
    while (r.Status() != RQBDrv25::creb_DataAvailable_) {
      if (sim::MonotonicMs() >= end) return std::nullopt;
      driver.WaitInput(100);
    }
    Frame f{r.FrameType(), r.FromAddress(), {}};
    for (int32_t i = 0; i < r.Count(); ++i) f.data.push_back(r.Data(i));
    r.Next_();
    return f;
  }

  std::string path;
  RQBDrv25::Main driver;

 private:
  sim::ToolProcess process_;
  sim::TestPortMap map_;
};

TEST(RqbusSimProgram, AnswersARequestAndStopsOnSigterm) {
  SimProgram sim({"--address", "7"});
  sim.Send(4, 7, {2, 33});
  sim.Send(1, 7);
  const auto reply = sim.Next(20000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->from, 7);
  EXPECT_EQ(reply->data, (std::vector<int>{2, 33}));
  EXPECT_TRUE(sim.Stop());
}

// A master's exchanges as the message layer makes them: a plain command (the token to itself, the data frame, no
// poll), then a request that is polled for. The poll gets the request's reply, never the command's.
TEST(RqbusSimProgram, APlainCommandGetsNoReplyAndAPollTheReplyOfTheRequestInHand) {
  SimProgram sim({"--address", "7"});
  sim.Send(1, 240);
  sim.Send(4, 7, {2, 11});
  sim.Send(1, 240);
  sim.Send(4, 7, {2, 22});
  sim.Send(1, 7);
  const auto reply = sim.Next(20000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, 4);
  EXPECT_EQ(reply->data, (std::vector<int>{2, 22}));
  // Nothing is left to answer a further poll with.
  sim.Send(1, 7);
  const auto more = sim.Next(1000);
  EXPECT_FALSE(more) << "a further frame with " << (more ? more->data.size() : 0) << " data bytes";
  // A data frame with acknowledge is acknowledged.
  sim.Send(3, 7, {2, 44});
  const auto ack = sim.Next(20000);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->type, 5);
}

// Point to point nothing is polled: the reply goes out after the reply delay, and only for the request in hand: the
// second frame, which follows the first at once, drops the first one's reply.
TEST(RqbusSimProgram, PointToPointAnswersOnlyTheRequestInHand) {
  SimProgram sim({"--address", "7", "--point-to-point", "--reply-delay-ms", "1500"});
  sim.Send(4, 7, {2, 11});
  sim.Send(4, 7, {2, 22});
  const auto reply = sim.Next(20000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->data, (std::vector<int>{2, 22}));
  const auto more = sim.Next(2500);
  EXPECT_FALSE(more) << "a further frame with " << (more ? more->data.size() : 0) << " data bytes";
}

// The program with --trace: the lines read so far are kept, so that the whole trace can be read at the end.
class TracedProgram {
 public:
  explicit TracedProgram(std::vector<std::string> args) : process_("rqbus-sim", (args.push_back("--trace"), args)) {
    const std::string path = process_.FirstLine();
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    map_.Serial(3, path);
  }
  // Waits until the trace shows this line (a frame that went out: it is on the line, nothing takes it back).
  bool WaitFor(const std::string& line) {
    const int64_t end = sim::MonotonicMs() + 20000;
    while (sim::MonotonicMs() < end) {
      const std::optional<std::string> next = process_.NextLine(end - sim::MonotonicMs());
      if (!next) return false;
      trace_ += *next + "\n";
      if (*next == line) return true;
    }
    return false;
  }
  // Stops the program; the whole trace, with the count of the slave's frames in it (-1 when it did not end with 0).
  std::string Stop(int& slaveFrames) {
    slaveFrames = -1;
    if (process_.Wait(SIGTERM) != 0) return trace_;
    trace_ += process_.RestOfOutput();
    slaveFrames = 0;
    for (size_t at = trace_.find("slave "); at != std::string::npos; at = trace_.find("slave ", at + 1)) ++slaveFrames;
    return trace_;
  }

 private:
  sim::ToolProcess process_;
  sim::TestPortMap map_;
  std::string trace_;
};

// The master library in point-to-point mode on the program with its default reply delay, as its clients use it.
// It collects the frames waiting at the start of every operation as asynchronous messages, but a command's reply
// that crosses the next request on the line meets the reply wait, where only the PT protocol's sequence number
// tells it from the request's reply. So: requests only under None and System; plain commands, each followed at
// once by a request, under PT. Every request gets its own reply; a command's reply that reaches the master is an
// asynchronous message (once with certainty: a request sent after the trace shows the command's reply), and the
// trace shows as sent exactly the replies that reached the master.
TEST(RqbusSimProgram, PointToPointMasterGetsEachRequestsReply) {
  TracedProgram sim({"--address", "7", "--point-to-point"});
  int received = 0;
  std::vector<std::vector<int>> async;
  {
    RQBusM45::Main master;
    auto& setup = *master.Setup();
    setup.Port(3);
    setup.LineMode(RQBusM45::cmsa_RS232_);
    setup.BaudRate(RQBusM45::cmsb_19200_);
    setup.PointToPoint(true);
    setup.Open_(true);
    auto& msg = *master.Message();
    msg.AsyncMessage.Connect(
        [&](int32_t, int32_t, RQBusM45::cmei_FrameType, std::shared_ptr<Toolbox37::Collection> data) {
          std::vector<int> bytes;
          for (int32_t i = 1; i <= data->Count(); ++i) bytes.push_back(static_cast<int>(data->Item(i).ToLong()));
          async.push_back(bytes);
        });
    msg.ToAddress(7);
    msg.Timeout(RQBusM45::cmeh_WaitForReply_MilliSeconds_, 10000);  // a bound for a loaded machine, never reached
    msg.OutputDataCount(2);
    auto command = [&](int n) {
      msg.OutputData(0, 0xCC);
      msg.OutputData(1, n);
      msg.Execute(RQBusM45::cmea_Command_);
    };
    // The request's own reply, or a text that says what came instead.
    auto request = [&](int n) -> std::string {
      msg.OutputData(0, n);
      msg.OutputData(1, 0x11);
      msg.Execute(RQBusM45::cmea_CommandAndReply_);
      if (msg.ErrorFlags() != 0) return msg.ErrorDescription();
      ++received;
      if (msg.InputDataCount() == 2 && msg.InputData(0) == n && msg.InputData(1) == 0x11) return "own reply";
      return "another reply: " + msg.xDebugInformation();
    };
    struct Case {
      RQBusM45::cmeg_DataProtocolID protocol;
      bool commands;
      int rounds;
    };
    for (const Case c : {Case{RQBusM45::cmeg_None_, false, 20}, Case{RQBusM45::cmeg_System_, false, 10},
                         Case{RQBusM45::cmeg_PT_, true, 20}}) {
      SCOPED_TRACE(c.protocol);
      msg.DataProtocol(c.protocol);
      if (c.protocol == RQBusM45::cmeg_System_) msg.OutputHeader(RQBusM45::cmed_System_CommandCode_, 5);
      if (c.protocol == RQBusM45::cmeg_PT_) msg.OutputHeader(RQBusM45::cmed_PT_CommandCode_, 0);
      for (int i = 0; i < c.rounds; ++i) {
        if (c.commands) command(i);
        ASSERT_EQ(request(i), "own reply") << "round " << i;
      }
    }
    // The PT frame data: 128, sequence number, command code 0, then the output data.
    command(0x55);
    ASSERT_TRUE(sim.WaitFor("slave  type 4 to 240 from 7 data 80 29 00 CC 55"));
    const size_t before = async.size();
    EXPECT_EQ(request(0x56), "own reply");
    ASSERT_EQ(async.size(), before + 1);
    EXPECT_EQ(async.back(), (std::vector<int>{0x80, 0x29, 0, 0xCC, 0x55}));
    msg.Execute(RQBusM45::cmea_RequestAsyncMessage_);  // collects a command's reply that came late
    received += msg.AsyncMessageCount();
    EXPECT_EQ(msg.AsyncMessageCount(), static_cast<int32_t>(async.size()));
    setup.Open_(false);
  }
  int sent = 0;
  const std::string trace = sim.Stop(sent);
  EXPECT_EQ(sent, received) << trace;
}

// The older master on port 3 in point-to-point mode, talking to slave 7; the port is open while it lives.
class OlderMaster {
 public:
  OlderMaster() {
    auto& driver = *handler.Driver();
    driver.ComPort_(3);
    driver.Baudrate_(RQBusM221::n19200_);
    driver.LineMode_(RQBusM221::RS232_);
    driver.ReceiveTimeout_(10000);  // about 5 s for the first character: room for a loaded machine
    driver.Open_(true);
    handler.MyAddress_(240);
    handler.ToAddress_(7);
    handler.PointToPoint_(true);
    handler.MsgOutputCount_(2);
  }
  ~OlderMaster() { handler.Driver()->Open_(false); }

  // One transaction with the output {first, 0x11}; the input bytes.
  std::vector<int> Execute(RQBusM221::conTelhMsgTypes type, int first) {
    handler.MsgOutput_(0, first);
    handler.MsgOutput_(1, 0x11);
    handler.MsgExecute_(type, 30000);
    std::vector<int> in;
    for (int32_t i = 0; i < handler.MsgInputCount_(); ++i) in.push_back(handler.MsgInput_(i));
    return in;
  }

  RQBusM221::Main main;
  RQBusM221::clsShrRQBusHandler_V221& handler = *main.Handler();
};

// The older master (no data protocol, no asynchronous messages) in point-to-point mode, with requests only: every
// request gets its own reply, however the pauses between them fall.
TEST(RqbusSimProgram, PointToPointOlderMasterWithRequestsOnlyGetsEachReply) {
  TracedProgram sim({"--address", "7", "--point-to-point"});
  {
    OlderMaster master;
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(master.Execute(RQBusM221::mhmt_CommandAndReply_, i), (std::vector<int>{i, 0x11})) << "round " << i;
      ASSERT_EQ(master.handler.MsgError_(), RQBusM221::mhte_OK_);
    }
  }
  int sent = 0;
  const std::string trace = sim.Stop(sent);
  EXPECT_EQ(sent, 20) << trace;
}

// The older master takes whatever frame waits at the port as the reply of its request: after a plain command whose
// reply went out (the master paused for longer than the reply delay), its next request gets the command's reply,
// and the request's own reply, once out, goes to the request after it. The reply delay of 1 s is far longer than a
// scheduler holds the master between sending a request and reading the reply that waits.
TEST(RqbusSimProgram, PointToPointOlderMasterTakesAWaitingReplyAsItsRequestsReply) {
  TracedProgram sim({"--address", "7", "--point-to-point", "--reply-delay-ms", "1000"});
  {
    OlderMaster master;
    EXPECT_TRUE(master.Execute(RQBusM221::mhmt_Command_WithoutAcknowledge_, 0xCC).empty());
    EXPECT_EQ(master.handler.MsgStatus_(), RQBusM221::mhts_CommandOnly_);
    ASSERT_TRUE(sim.WaitFor("slave  type 4 to 240 from 7 data CC 11"));
    EXPECT_EQ(master.Execute(RQBusM221::mhmt_CommandAndReply_, 1), (std::vector<int>{0xCC, 0x11}));
    EXPECT_EQ(master.handler.MsgStatus_(), RQBusM221::mhts_Online_);
    ASSERT_TRUE(sim.WaitFor("slave  type 4 to 240 from 7 data 01 11"));
    EXPECT_EQ(master.Execute(RQBusM221::mhmt_CommandAndReply_, 2), (std::vector<int>{1, 0x11}));
  }
  int sent = 0;
  sim.Stop(sent);
}

// Every number option refuses what is not plain decimal digits within its range.
TEST(RqbusSimProgram, RefusesANumberThatIsNotPlainDigits) {
  struct Case {
    std::vector<std::string> args;
    int exit;  // 0: the program runs (stopped with SIGTERM); 2: refused with the usage
  };
  const Case cases[] = {
      {{"--address", "5"}, 0},
      {{"--address", "007", "--master", "255", "--reply-delay-ms", "0"}, 0},
      {{"--address", ""}, 2},
      {{"--address", " 5"}, 2},
      {{"--address", "5 "}, 2},
      {{"--address", "+5"}, 2},
      {{"--address", "-1"}, 2},
      {{"--address", "-0"}, 2},
      {{"--address", "5x"}, 2},
      {{"--address", "256"}, 2},
      {{"--address", "99999999999999999999"}, 2},
      {{"--address"}, 2},
      {{"--master", ""}, 2},
      {{"--master", "+240"}, 2},
      {{"--reply-delay-ms", ""}, 2},
      {{"--reply-delay-ms", " 5"}, 2},
      {{"--reply-delay-ms", "+5"}, 2},
      {{"--reply-delay-ms", "-1"}, 2},
      {{"--reply-delay-ms", "60001"}, 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    sim::ToolProcess process("rqbus-sim", c.args);
    const std::string first = process.FirstLine();
    // A program that runs prints its path; one that refuses ends at once, with nothing on its output.
    if (first.empty()) {
      EXPECT_EQ(c.exit, 2) << "refused";
      EXPECT_EQ(process.Wait(), 2);
    } else {
      EXPECT_EQ(c.exit, 0) << "runs on " << first;
      EXPECT_EQ(process.Wait(SIGTERM), 0);
    }
  }
}

}  // namespace
