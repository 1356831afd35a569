// The program rqbus-sim as an operator runs it: its own process, its pseudo-terminal mapped as a port of the frame
// driver, stopped with SIGTERM. It answers as a slave does: a request with its own data when polled (or, point to
// point, after the reply delay), a plain command not at all. Real time: long waits, nothing timed.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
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
  SimProgram sim({"--address", "7", "--point-to-point", "--reply-delay-ms", "1500"});
  sim.Send(4, 7, {2, 11});
  sim.Send(4, 7, {2, 22});
  const auto reply = sim.Next(20000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->data, (std::vector<int>{2, 22}));
  const auto more = sim.Next(2500);
  EXPECT_FALSE(more) << "a further frame with " << (more ? more->data.size() : 0) << " data bytes";
}

}  // namespace
