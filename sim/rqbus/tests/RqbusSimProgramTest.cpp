// The program rqbus-sim as an operator runs it: its own process, its pseudo-terminal mapped as a port of the frame
// driver, stopped with SIGTERM. It answers as a slave does: a request with its own data when polled (or, point to
// point, after the reply delay), a plain command not at all. Real time: long waits, nothing timed.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
#include "rqbus/master/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/ToolProcess.h"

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

// Point to point nothing is polled: the reply goes out after the reply delay, and only for the request in hand.
TEST(RqbusSimProgram, PointToPointAnswersOnlyTheRequestInHand) {
  SimProgram sim({"--address", "7", "--point-to-point"});
  sim.Send(4, 7, {2, 11});
  sim.Send(4, 7, {2, 22});
  const auto reply = sim.Next(20000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->data, (std::vector<int>{2, 22}));
  const auto more = sim.Next(2500);
  EXPECT_FALSE(more) << "a further frame with " << (more ? more->data.size() : 0) << " data bytes";
}

// The master library in point-to-point mode on the program with its default options (and its trace): plain
// commands each followed at once by a request, under data protocol None and System. Every request gets its own
// reply, never the reply of the command before it; the trace shows as sent exactly the replies that reached the
// master (as replies, or as frames it did not ask for).
TEST(RqbusSimProgram, PointToPointMasterNeverGetsACommandsReplyForItsRequest) {
  sim::ToolProcess process("rqbus-sim", {"--address", "7", "--point-to-point", "--trace"});
  const std::string path = process.FirstLine();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  sim::TestPortMap map;
  map.Serial(3, path);
  int received = 0;
  {
    RQBusM45::Main master;
    auto& setup = *master.Setup();
    setup.Port(3);
    setup.LineMode(RQBusM45::cmsa_RS232_);
    setup.BaudRate(RQBusM45::cmsb_19200_);
    setup.PointToPoint(true);
    setup.Open_(true);
    auto& msg = *master.Message();
    msg.ToAddress(7);
    msg.Timeout(RQBusM45::cmeh_WaitForReply_MilliSeconds_, 10000);  // a bound for a loaded machine, never reached
    struct Case {
      RQBusM45::cmeg_DataProtocolID protocol;
      int rounds;
    };
    for (const Case c : {Case{RQBusM45::cmeg_None_, 30}, Case{RQBusM45::cmeg_System_, 20}}) {
      msg.DataProtocol(c.protocol);
      if (c.protocol == RQBusM45::cmeg_System_) msg.OutputHeader(RQBusM45::cmed_System_CommandCode_, 5);
      int wrong = 0;
      for (int i = 0; i < c.rounds; ++i) {
        msg.OutputDataCount(2);
        msg.OutputData(0, 0xCC);
        msg.OutputData(1, i);
        msg.Execute(RQBusM45::cmea_Command_);
        msg.OutputData(0, i);
        msg.OutputData(1, 0x11);
        msg.Execute(RQBusM45::cmea_CommandAndReply_);
        ASSERT_EQ(msg.ErrorFlags(), 0) << msg.ErrorDescription();
        ++received;
        ASSERT_EQ(msg.InputDataCount(), 2);
        if (msg.InputData(0) != i || msg.InputData(1) != 0x11) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "of " << c.rounds << " requests under protocol " << c.protocol;
    }
    msg.Execute(RQBusM45::cmea_RequestAsyncMessage_);  // collects a command's reply that came late
    received += msg.AsyncMessageCount();
    setup.Open_(false);
  }
  ASSERT_EQ(process.Wait(SIGTERM), 0);
  const std::string trace = process.RestOfOutput();
  int sent = 0;
  for (size_t at = trace.find("slave "); at != std::string::npos; at = trace.find("slave ", at + 1)) ++sent;
  EXPECT_EQ(sent, received) << trace;
}

}  // namespace
