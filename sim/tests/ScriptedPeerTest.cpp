// The scriptable peer on a pseudo-terminal, seen from the slave end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "sim/FdIo.h"
#include "sim/PtyPair.h"
#include "sim/ScriptedPeer.h"

namespace {

// Drives a scripted peer on the master end of a pseudo-terminal and checks what arrives at the
// slave end. Most tests pass the time to Step by hand: the peer takes in the bytes sent so far,
// matches them against the expected requests in order and writes the replies that are due. Nothing
// moves between Steps, so Send, Step and Take must come in that order. The threaded test runs on
// real time instead.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, so that Take can return an empty string when nothing has come.
    slave = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
  }
  void TearDown() override { ::close(slave); }
  void Send(const std::string& s) { sim::WriteFully(slave, s); }
  std::string Take() { return sim::ReadNow(slave); }
  // Reads from the slave end until n bytes came (real time, for the threaded peer).
  std::string TakeWait(size_t n) {
    // Gives up after 200 polls of 10 ms, about 2 s, and then returns what came, possibly fewer
    // than n bytes.
    std::string out;
    for (int i = 0; i < 200 && out.size() < n; ++i) {
      pollfd p{slave, POLLIN, 0};
      ::poll(&p, 1, 10);
      out += Take();
    }
    return out;
  }
  // Must stay declared before the peer, which is built from its master descriptor and destroyed
  // first.
  sim::PtyPair pty;
  int slave = -1;
  sim::ScriptedPeer peer{pty.MasterFd()};
};

TEST_F(PeerTest, ScriptOnTheVirtualClock) {
  peer.Expect("hello", sim::Reply::Answer("hi"));
  peer.ExpectCount(3, sim::Reply::Late("late", 1000));
  peer.Expect("xy", sim::Reply::InPieces("12345", {1, 2}, 100, 50));
  peer.Expect("quiet", sim::Reply::Silent());

  Send("hel");
  peer.Step(0);
  EXPECT_EQ(Take(), "");  // request not complete
  Send("lo");
  peer.Step(10);
  EXPECT_EQ(Take(), "hi");

  Send("abc");
  peer.Step(20);
  EXPECT_EQ(peer.NextDue(), 1020);
  peer.Step(1019);
  EXPECT_EQ(Take(), "");
  peer.Step(1020);
  EXPECT_EQ(Take(), "late");

  Send("xy");
  // Delays count from the Step that sees the request: "1" at 2000 + 50, "23" 100 later at 2150,
  // the rest at 2250.
  peer.Step(2000);
  peer.Step(2049);
  EXPECT_EQ(Take(), "");
  peer.Step(2050);
  EXPECT_EQ(Take(), "1");
  peer.Step(2150);
  EXPECT_EQ(Take(), "23");
  peer.Step(5000);
  EXPECT_EQ(Take(), "45");

  Send("quiet");
  peer.Step(6000);
  peer.Step(1'000'000'000);
  EXPECT_EQ(Take(), "");
  EXPECT_TRUE(peer.ScriptDone());
  EXPECT_EQ(peer.RequestsAnswered(), 4u);
  EXPECT_EQ(peer.Mismatches(), 0u);
  EXPECT_EQ(peer.Received(), "helloabcxyquiet");
}

TEST_F(PeerTest, MismatchIsConsumedAndNotAnswered) {
  peer.Expect("AB", sim::Reply::Answer("ok"));
  peer.Expect("CD", sim::Reply::Answer("ok2"));
  // "AX" is dropped as a whole, at the length of "AB", so "CD" still meets its own entry.
  Send("AXCD");
  peer.Step(0);
  EXPECT_EQ(Take(), "ok2");
  EXPECT_EQ(peer.Mismatches(), 1u);
}

TEST_F(PeerTest, HandlerAnswersAfterTheScriptAndUnsolicitedBytes) {
  peer.Expect("1", sim::Reply::Answer("a"));
  // Requests end with '\n'; the answer echoes them in upper case.
  peer.SetHandler([](std::string_view pending, sim::Reply& r) -> size_t {
    size_t nl = pending.find('\n');
    // Zero means incomplete: "cd" stays pending until its newline comes.
    if (nl == std::string_view::npos) return 0;
    std::string s(pending.substr(0, nl + 1));
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    r = sim::Reply::Answer(s);
    return nl + 1;
  });
  Send("1ab\ncd");
  peer.Step(0);
  EXPECT_EQ(Take(), "aAB\n");
  Send("\n");
  peer.Step(1);
  EXPECT_EQ(Take(), "CD\n");
  peer.Send("ring", 5);
  peer.Step(2);
  EXPECT_EQ(Take(), "");
  peer.Step(7);
  EXPECT_EQ(Take(), "ring");
}

TEST_F(PeerTest, ThreadOnTheMachineClock) {
  peer.Expect("ping", sim::Reply::InPieces("pong", {1}, 5'000'000, 1'000'000));
  peer.Start();
  Send("ping");
  EXPECT_TRUE(peer.WaitReceived(4));
  EXPECT_EQ(TakeWait(4), "pong");
  peer.Stop();
  EXPECT_EQ(peer.Received(), "ping");
}

TEST(PeerClock, SleepsEndAtThePeersNextPiece) {
  sim::PtyPair pty;
  sim::ScriptedPeer peer(pty.MasterFd());
  sim::PeerClock clock(0, 10);
  clock.Attach(&peer);
  peer.Send("x", 300);
  clock.NowNs();  // the peer schedules at 0 + 300
  // Cut short at 300, when the piece is due; with nothing left to send, the next sleep runs its
  // full 1000.
  clock.SleepNs(1000);
  EXPECT_EQ(clock.Inner().Peek(), 300);
  clock.SleepNs(1000);
  EXPECT_EQ(clock.Inner().Peek(), 1300);
}

}  // namespace
