// The serial control against a pseudo-terminal peer.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <functional>
#include <vector>

#include "sim/FdIo.h"
#include "sim/PtyPair.h"
#include "sim/ScriptedPeer.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/TtyIo.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/tests/Unprivileged.h"

using namespace Toolbox37;
using testsupport::ErrorNumberOf;
using testsupport::ErrorOf;

namespace {

std::string Bytes(const Variant& v) {
  auto b = v.ToBytes();
  return std::string(b.begin(), b.end());
}

class CommControlTest : public ::testing::Test {
 protected:
  void SetUp() override { map.Serial(1, pty.SlavePath()); }
  sim::PtyPair pty;
  sim::TestPortMap map;
  CommControl com;
};

TEST_F(CommControlTest, OpensTheMappedDeviceAndCloses) {
  com.PortOpen(true);
  EXPECT_TRUE(com.PortOpen());
  EXPECT_EQ(com.DevicePath(), pty.SlavePath());
  EXPECT_GE(com.Fd(), 0);
  EXPECT_NE(com.RegisterView(), nullptr);  // COM1 has a standard UART base
  // A pseudo-terminal has no modem lines: the refusal is recorded, the opening goes on.
  EXPECT_FALSE(com.ModemLinesSupported());
  EXPECT_FALSE(com.CTSHolding());
  com.PortOpen(false);
  EXPECT_FALSE(com.PortOpen());
  EXPECT_EQ(com.RegisterView(), nullptr);
  com.PortOpen(false);  // closing a closed port does nothing
}

TEST_F(CommControlTest, ErrorNumbers) {
  map.Serial(3, "/nonexistent/ttyX");
  map.Serial(4, "/dev/null");  // exists, but is no serial device
  struct Case {
    const char* what;
    std::function<void(CommControl&)> act;
    int32_t number;
  };
  const std::vector<Case> closed = {
      {"port 0", [](CommControl& c) { c.CommPort(0); }, comPortInvalid},
      {"port 17", [](CommControl& c) { c.CommPort(17); }, comPortInvalid},
      {"unmapped port", [](CommControl& c) { c.CommPort(2), c.PortOpen(true); }, comPortInvalid},
      {"missing device", [](CommControl& c) { c.CommPort(3), c.PortOpen(true); }, comPortInvalid},
      {"no serial device", [](CommControl& c) { c.CommPort(4), c.PortOpen(true); }, comPortInvalid},
      {"input closed", [](CommControl& c) { c.Input(); }, comNoOpen},
      {"output closed", [](CommControl& c) { c.Output(std::string_view("x")); }, comNoOpen},
      {"count closed", [](CommControl& c) { c.InBufferCount(); }, comNoOpen},
      {"discard closed", [](CommControl& c) { c.InBufferCount(0); }, comNoOpen},
      {"modem line closed", [](CommControl& c) { c.DSRHolding(); }, comNoOpen},
      {"input mode 2", [](CommControl& c) { c.InputMode(2); }, comInvalidPropertyValue},
      {"input length -1", [](CommControl& c) { c.InputLen(-1); }, comInvalidPropertyValue},
      {"handshaking 4", [](CommControl& c) { c.Handshaking(4); }, comInvalidPropertyValue},
      {"buffer size 0", [](CommControl& c) { c.InBufferSize(0); }, comInvalidPropertyValue},
      {"parity replace of two characters", [](CommControl& c) { c.ParityReplace("??"); }, comInvalidPropertyValue},
  };
  for (const auto& c : closed) {
    CommControl fresh;
    EXPECT_EQ(ErrorNumberOf([&] { c.act(fresh); }), c.number) << c.what;
    EXPECT_FALSE(fresh.PortOpen()) << c.what;
  }
  const std::vector<Case> open = {
      {"open twice", [](CommControl& c) { c.PortOpen(true); }, comPortAlreadyOpen},
      {"port while open", [](CommControl& c) { c.CommPort(2); }, comPortOpen},
      {"buffer size while open", [](CommControl& c) { c.InBufferSize(2048); }, comPortOpen},
      {"output of a number", [](CommControl& c) { c.Output(Variant(int32_t{5})); }, comInvalidPropertyValue},
  };
  for (const auto& c : open) {
    CommControl fresh;
    fresh.PortOpen(true);
    EXPECT_EQ(ErrorNumberOf([&] { c.act(fresh); }), c.number) << c.what;
    EXPECT_TRUE(fresh.PortOpen()) << c.what;
    EXPECT_EQ(fresh.CommPort(), 1) << c.what;
  }
  const Error e = ErrorOf([] {
    CommControl c;
    c.CommPort(3);
    c.PortOpen(true);
  });
  EXPECT_EQ(e.Source(), "CommControl");
  EXPECT_NE(e.Description().find("Invalid port number"), std::string::npos);
  EXPECT_NE(e.Description().find("/nonexistent/ttyX"), std::string::npos);
}

TEST_F(CommControlTest, OpeningIsExclusive) {
  com.PortOpen(true);
  CommControl other;
  EXPECT_EQ(ErrorNumberOf([&] { other.PortOpen(true); }), comPortAlreadyOpen);
  EXPECT_FALSE(other.PortOpen());
  com.PortOpen(false);
  other.PortOpen(true);
  EXPECT_TRUE(other.PortOpen());
  other.PortOpen(false);

  // A lock held by another program (for instance a bus driver in another process) counts the same way.
  int held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ErrorNumberOf([&] { com.PortOpen(true); }), comPortAlreadyOpen);
  ::close(held);
  com.PortOpen(true);
  EXPECT_TRUE(com.PortOpen());
}

// Another program of an unprivileged user holds the port in a child process, and ends without closing it: at once
// as the tester's File > Exit ends its process, or killed (a crash, kill -9). While it runs the port is not
// available to another opening by an unprivileged user; after its end, however it ended, the port opens again,
// also where the device stays open elsewhere (the other end of the pseudo-terminal here).
TEST_F(CommControlTest, APortIsFreeAgainHoweverItsHolderEnds) {
  ASSERT_EQ(::chmod(map.File().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
  const auto openAsUser = [] {
    return testutil::RunUnprivileged([] {
      try {
        CommControl control;
        control.PortOpen(true);
      } catch (const Error& e) {
        return std::to_string(e.Number());
      }
      return std::string("opened");
    });
  };
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "holder killed" : "holder ended without a close");
    int report[2];
    int hold[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      ::close(report[0]);
      ::close(hold[1]);
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(2);
      std::string answer = "held";
      auto* control = new CommControl;  // never closed: the process ends with the port open
      try {
        control->PortOpen(true);
      } catch (const Error& e) {
        answer = e.Description();
      }
      (void)!::write(report[1], answer.data(), answer.size());
      ::close(report[1]);
      if (!killed) std::_Exit(0);
      char byte;
      (void)!::read(hold[0], &byte, 1);  // waits for its end
      std::_Exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);
    std::string answer;
    char buf[256];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    EXPECT_EQ(answer, "held");
    if (killed) {
      EXPECT_EQ(openAsUser(), std::to_string(comPortAlreadyOpen)) << "a port held by a running program";
      ::kill(holder, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ::close(hold[1]);
    EXPECT_EQ(openAsUser(), "opened");
  }
}

// What an operator's program (an unprivileged user) meets: a device it may not open, and a device that another
// control holds open.
TEST_F(CommControlTest, UnprivilegedOpeningErrors) {
  ASSERT_EQ(::chmod(map.File().c_str(), 0644), 0);
  struct Case {
    const char* what;
    mode_t mode;
    bool held;
    int32_t number;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"no permission", 0000, false, comPortInvalid, "dialout"},
      {"held by another control", 0666, true, comPortAlreadyOpen, "Port already open"},
      // The exclusive mark goes with the control's close, also where the device stays open elsewhere (as a
      // pseudo-terminal whose other end is open).
      {"closed again by the other control", 0666, false, 0, "opened"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), c.mode), 0);
    if (c.held) com.PortOpen(true);
    const std::string report = testutil::RunUnprivileged([] {
      try {
        CommControl child;
        child.PortOpen(true);
      } catch (const Error& e) {
        return std::to_string(e.Number()) + " " + e.Description();
      }
      return std::string("opened");
    });
    if (c.number != 0) {
      EXPECT_EQ(report.rfind(std::to_string(c.number) + " ", 0), 0u) << c.what << ": " << report;
    }
    EXPECT_NE(report.find(c.text), std::string::npos) << c.what << ": " << report;
    if (c.held) com.PortOpen(false);
  }
}

TEST_F(CommControlTest, SettingsParseAndReadBackNormalised) {
  const std::vector<std::pair<std::string, std::string>> good = {
      {"19200,N,8,2", "19200,N,8,2"},     {"9600, N, 8, 1", "9600,N,8,1"},   {" 14400 ,e,7, 2 ", "14400,E,7,2"},
      {"128000,o,8,1", "128000,O,8,1"},   {"110,M,5,1.5", "110,M,5,1.5"},    {"256000,s,6,1", "256000,S,6,1"},
      {"28800,N,4,1", "28800,N,4,1"},     {"56000,N,8,1", "56000,N,8,1"},
  };
  for (const auto& [in, out] : good) {
    com.Settings(in);
    EXPECT_EQ(com.Settings(), out) << in;
  }
  com.Settings("9600,N,8,1");
  const std::vector<std::string> bad = {"9601,N,8,1", "9600,X,8,1", "9600,N,9,1", "9600,N,3,1", "9600,N,8,3",
                                        "9600,N,8",   "",           "abc,N,8,1",  "9600,N,8,1,1", "-9600,N,8,1",
                                        "9600,NN,8,1", "230400,N,8,1"};
  for (const auto& s : bad) {
    EXPECT_EQ(ErrorNumberOf([&] { com.Settings(s); }), comInvalidPropertyValue) << s;
    EXPECT_EQ(com.Settings(), "9600,N,8,1") << s;
  }
}

TEST_F(CommControlTest, EveryAcceptedBaudRateReachesTheDevice) {
  com.PortOpen(true);
  for (int32_t rate : CommControl::BaudRates()) {
    com.Settings(std::to_string(rate) + ",N,8,1");
    int32_t actual = 0;
    ASSERT_EQ(tty::GetSpeed(com.Fd(), &actual), 0);
    EXPECT_EQ(actual, rate);
    EXPECT_EQ(com.Baudrate(), rate);
  }
  // Stop bits do reach a pseudo-terminal (parity does not).
  com.Settings("19200,N,8,2");
  int bits = 0;
  char parity = '?';
  bool two = false;
  ASSERT_EQ(tty::GetFraming(com.Fd(), &bits, &parity, &two), 0);
  EXPECT_TRUE(two);
  EXPECT_EQ(bits, 8);
}

TEST_F(CommControlTest, SettingsTheDeviceRefusesRaise8015) {
  // Four data bits, or one and a half stop bits with eight data bits, parse but no device takes them.
  com.Settings("9600,N,4,1");
  EXPECT_EQ(ErrorNumberOf([&] { com.PortOpen(true); }), comSetCommStateFailed);
  EXPECT_FALSE(com.PortOpen());

  com.Settings("19200,N,8,1");
  com.PortOpen(true);
  EXPECT_EQ(ErrorNumberOf([&] { com.Settings("9600,N,8,1.5"); }), comSetCommStateFailed);
  EXPECT_EQ(com.Settings(), "19200,N,8,1");
  EXPECT_TRUE(com.PortOpen());
  int32_t actual = 0;
  tty::GetSpeed(com.Fd(), &actual);
  EXPECT_EQ(actual, 19200);
}

TEST(CommControlVanishedDevice, IsADeviceIOErrorNotRefusedSettings) {
  // The peer's end of the line closes (an adapter pulled, a simulator ended) while the port is open: whatever
  // looks at the device next reports 57, never 8015; the settings text stays as it was.
  struct Case {
    const char* what;
    std::function<void(CommControl&)> call;
  };
  const std::vector<Case> cases = {
      {"parity switched", [](CommControl& c) { c.Settings("19200,E,8,1"); }},
      {"baud rate changed", [](CommControl& c) { c.Settings("9600,N,8,1"); }},
      {"count", [](CommControl& c) { c.InBufferCount(); }},
      {"input", [](CommControl& c) { c.Input(); }},
      {"output", [](CommControl& c) { c.Output(std::string_view("x")); }},
      {"wait for input", [](CommControl& c) { c.WaitInput(1, 5'000'000'000LL); }},
  };
  for (const Case& k : cases) {
    sim::PtyPair pty;
    sim::TestPortMap map;
    map.Serial(1, pty.SlavePath());
    CommControl com;
    com.Settings("19200,N,8,1");
    com.PortOpen(true);
    pty.Hangup();
    const Error e = ErrorOf([&] { k.call(com); });
    EXPECT_EQ(e.Number(), errDeviceIO) << k.what << ": " << e.what();
    EXPECT_EQ(e.Source(), "CommControl") << k.what;
    EXPECT_EQ(e.Description().rfind("Device I/O error (", 0), 0u) << k.what << ": " << e.Description();
    EXPECT_EQ(com.Settings(), "19200,N,8,1") << k.what;
    // It stays a device fault until the port is closed; closing works.
    EXPECT_EQ(ErrorNumberOf([&] { com.InBufferCount(); }), errDeviceIO) << k.what;
    EXPECT_TRUE(com.PortOpen()) << k.what;
    com.PortOpen(false);
    EXPECT_FALSE(com.PortOpen()) << k.what;
  }
  // Bytes that came before the line dropped are still handed out; then the fault shows.
  sim::PtyPair pty;
  sim::TestPortMap map;
  map.Serial(1, pty.SlavePath());
  CommControl com;
  com.PortOpen(true);
  pty.Write("AB");
  EXPECT_TRUE(com.WaitInput(2, 5'000'000'000LL));
  pty.Hangup();
  EXPECT_EQ(com.InBufferCount(), 2);
  EXPECT_EQ(Bytes(com.Input()), "AB");
  EXPECT_EQ(ErrorNumberOf([&] { com.Input(); }), errDeviceIO);
}

// A pseudo-terminal whose other side ended never comes back, and the kernel gives its number to the next terminal
// any program makes: the control does not open that program's terminal by the old name, as a program that reopens
// its lost port at every poll would otherwise do (and lock it, and write into it).
TEST(CommControlEndedTerminal, ItsNameIsNotOpenedWhenItLeadsToAnotherProgramsTerminal) {
  sim::TestPortMap map;
  bool tried = false;
  // Another process may take the freed number first; then the scenario is made again with a new terminal.
  for (int attempt = 0; attempt < 10 && !tried; ++attempt) {
    auto peer = std::make_unique<sim::PtyPair>(sim::PtyPair::Device);  // a simulator's terminal, named as printed
    const std::string device = peer->DevicePath();
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // keeps the number this test's
    ASSERT_GE(held, 0) << device;
    map.Serial(1, device);
    CommControl com;
    com.PortOpen(true);
    // Closed and opened again while the peer runs: the same terminal, opened as before.
    com.PortOpen(false);
    com.PortOpen(true);
    ASSERT_TRUE(com.PortOpen());

    peer.reset();  // the peer program ends: the port is lost and closed
    EXPECT_EQ(ErrorNumberOf([&] { com.Input(); }), errDeviceIO);
    com.PortOpen(false);
    EXPECT_EQ(ErrorNumberOf([&] { com.PortOpen(true); }), comPortInvalid) << "the name leads nowhere yet";

    std::unique_ptr<sim::PtyPair> other = sim::PtyPair::TakingTheNumberOf(held, device);
    if (!other) continue;
    tried = true;
    for (int poll = 0; poll < 3; ++poll) {
      const Error e = ErrorOf([&] { com.PortOpen(true); });
      EXPECT_EQ(e.Number(), comPortInvalid) << poll;
      EXPECT_EQ(e.Description(), "Invalid port number (COM1 " + device +
                                     ": the pseudo-terminal that was open here has ended; the name now leads to "
                                     "another program's terminal)");
      EXPECT_FALSE(com.PortOpen());
    }
    // Nothing reached the other program's terminal, and its program still has it to itself.
    EXPECT_EQ(other->ReadAvailable(), "");
    const int otherSide = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(otherSide, 0);
    EXPECT_EQ(::flock(otherSide, LOCK_EX | LOCK_NB), 0);
    ::close(otherSide);
    // A control that never had the ended terminal opens what the map names (another program, a new start).
    CommControl fresh;
    fresh.PortOpen(true);
    EXPECT_TRUE(fresh.PortOpen());
    fresh.PortOpen(false);

    // The peer starts again on another terminal and the map names it: opened.
    sim::PtyPair restarted(sim::PtyPair::Device);
    map.Serial(1, restarted.DevicePath());
    com.PortOpen(true);
    EXPECT_TRUE(com.PortOpen());
    com.Output(std::string_view("x"));
    EXPECT_EQ(restarted.ReadExactly(1), "x");
    com.PortOpen(false);
  }
  EXPECT_TRUE(tried) << "the freed terminal number went to another process in every attempt";
}

TEST_F(CommControlTest, BinaryAndTextInput) {
  com.InputMode(comInputModeBinary);
  com.PortOpen(true);
  const std::string data("\x00\x01\xFF\x1A\x7F" "AB", 7);
  pty.Write(data);
  EXPECT_EQ(com.InBufferCount(), 7);
  com.InputLen(2);
  Variant first = com.Input();
  EXPECT_EQ(first.VarType(), vbArray + vbByte);
  EXPECT_EQ(Bytes(first), data.substr(0, 2));
  com.InputLen(0);
  EXPECT_EQ(Bytes(com.Input()), data.substr(2));
  Variant none = com.Input();
  EXPECT_TRUE(none.IsArray());
  EXPECT_TRUE(none.ToArray().Items.empty());

  com.InputMode(comInputModeText);
  com.NullDiscard(true);
  pty.Write(std::string("a\0b\xE6", 4));
  Variant text = com.Input();
  ASSERT_TRUE(text.IsString());
  EXPECT_EQ(text.ToString(), "ab\xE6");
  EXPECT_EQ(com.Input().ToString(), "");
}

TEST_F(CommControlTest, InputIsKeptUpToTheBufferSize) {
  com.InBufferSize(4);
  com.PortOpen(true);
  pty.Write("0123456789");
  EXPECT_EQ(com.InBufferCount(), 4);
  EXPECT_EQ(com.Input().ToString(), "0123");
  EXPECT_EQ(com.Input().ToString(), "4567");  // the rest waited in the device, nothing is lost
  EXPECT_EQ(com.Input().ToString(), "89");
}

TEST_F(CommControlTest, DiscardEmptiesTheControlAndTheDevice) {
  com.InBufferSize(4);
  com.PortOpen(true);
  pty.Write("0123456789");
  EXPECT_EQ(com.InBufferCount(), 4);
  com.InBufferCount(5);  // any value discards
  EXPECT_EQ(com.InBufferCount(), 0);
  pty.Write("new");
  EXPECT_EQ(com.Input().ToString(), "new");
}

TEST_F(CommControlTest, OutputReachesThePeer) {
  com.PortOpen(true);
  com.Output(Variant::FromBytes({0x00, 0x55, 0xFF}));
  com.Output(Variant("text"));
  com.Output(std::vector<uint8_t>{0x10});
  EXPECT_EQ(pty.ReadExactly(8), std::string("\x00\x55\xFF" "text\x10", 8));
  EXPECT_EQ(com.OutBufferCount(), 0);
}

// A peer that reads nothing fills the line's buffers; then output waits for the device, bounded.
TEST_F(CommControlTest, OutputThatTheDeviceNeverTakesEndsWithError57) {
  com.Settings("256000,N,8,1");
  com.PortOpen(true);
  auto clock = std::make_shared<VirtualTimeSource>(0, 1'000'000'000);  // one second per reading
  ScopedClock scoped(clock);
  const std::string bytes(256 * 1024, 'x');  // more than a pseudo-terminal buffers
  const int64_t lineNs = static_cast<int64_t>(bytes.size()) * 11 * 1'000'000'000LL / 256000;
  const int64_t t0 = clock->Peek();
  const Error e = ErrorOf([&] { com.Output(std::string_view(bytes)); });
  EXPECT_EQ(e.Number(), errDeviceIO);
  EXPECT_NE(e.Description().find("the device takes no more output"), std::string::npos) << e.Description();
  EXPECT_GE(clock->Peek() - t0, 2 * lineNs + 2'000'000'000LL);
  EXPECT_LT(clock->Peek() - t0, 2 * lineNs + 4'000'000'000LL);
  // A byte through the transmit register of the register view waits the same way, two seconds at most.
  const int64_t t1 = clock->Peek();
  const Error thr = ErrorOf([] { DlPortWritePortUchar(0x3F8, 'y'); });
  EXPECT_EQ(thr.Number(), errDeviceIO);
  EXPECT_EQ(thr.Source(), "DlPortWritePortUchar");
  EXPECT_GE(clock->Peek() - t1, 2'000'000'000LL);
  EXPECT_LT(clock->Peek() - t1, 4'000'000'000LL);
}

TEST_F(CommControlTest, WaitInputBlocksOnTheDescriptorWithTheRealClock) {
  sim::ScriptedPeer peer(pty.MasterFd());
  peer.Expect("ping", sim::Reply::InPieces("pong!", {2, 2}, 20'000'000, 10'000'000));
  peer.Start();
  com.PortOpen(true);
  com.Output(std::string_view("ping"));
  EXPECT_TRUE(com.WaitInput(5, 5'000'000'000LL));
  EXPECT_EQ(com.Input().ToString(), "pong!");
  EXPECT_EQ(peer.Mismatches(), 0u);
}

TEST_F(CommControlTest, WaitInputOnTheVirtualClock) {
  auto clock = std::make_shared<sim::PeerClock>(0, 1000);
  ScopedClock scoped(clock);
  sim::ScriptedPeer peer(pty.MasterFd());
  clock->Attach(&peer);
  peer.Expect("A", sim::Reply::Late("late", 5'000'000));
  peer.Expect("B", sim::Reply::Silent());
  peer.Expect("C", sim::Reply::InPieces("abcdef", {2, 2}, 1'000'000));
  com.PortOpen(true);

  com.Output(std::string_view("A"));
  const int64_t t0 = clock->Inner().Peek();
  EXPECT_FALSE(com.WaitInput(4, 4'000'000));  // the answer comes 5 ms after the request
  EXPECT_TRUE(com.WaitInput(4, 4'000'000));
  EXPECT_GE(clock->Inner().Peek() - t0, 5'000'000);
  EXPECT_LT(clock->Inner().Peek() - t0, 5'100'000);
  EXPECT_EQ(com.Input().ToString(), "late");

  com.Output(std::string_view("B"));
  const int64_t t1 = clock->Inner().Peek();
  EXPECT_FALSE(com.WaitInput(1, 50'000'000));
  EXPECT_GE(clock->Inner().Peek() - t1, 50'000'000);

  com.Output(std::string_view("C"));
  EXPECT_TRUE(com.WaitInput(2, 500'000));
  EXPECT_EQ(com.Input().ToString(), "ab");
  EXPECT_FALSE(com.WaitInput(6, 1'500'000));  // two more pieces, 1 ms apart
  EXPECT_EQ(com.InBufferCount(), 2);
  EXPECT_TRUE(com.WaitInput(4, 1'500'000));
  EXPECT_EQ(com.Input().ToString(), "cdef");
  EXPECT_TRUE(peer.ScriptDone());
  EXPECT_EQ(peer.Mismatches(), 0u);
}

TEST_F(CommControlTest, CommEvents) {
  std::vector<int16_t> seen;
  com.OnComm.Connect([&] { seen.push_back(com.CommEvent()); });
  com.RThreshold(3);
  com.EOFEnable(true);
  com.PortOpen(true);
  pty.Write("ab");
  EXPECT_EQ(com.InBufferCount(), 2);
  EXPECT_TRUE(seen.empty());
  pty.Write("c");
  EXPECT_EQ(com.InBufferCount(), 3);
  EXPECT_EQ(seen, std::vector<int16_t>{comEvReceive});
  EXPECT_EQ(com.CommEvent(), 0);
  seen.clear();
  com.RThreshold(0);
  pty.Write("\x1A");
  com.Poll();
  EXPECT_EQ(seen, std::vector<int16_t>{comEvEOF});
  seen.clear();
  com.SThreshold(1);
  com.Output(std::string_view("x"));
  com.Poll();
  EXPECT_EQ(seen, std::vector<int16_t>{comEvSend});
}

TEST_F(CommControlTest, CommEventsComeFromTheEventLoop) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  int events = 0;
  com.OnComm.Connect([&] {
    ++events;
    EXPECT_EQ(com.CommEvent(), comEvReceive);
  });
  // Runs the event loop until done() holds, for at most 10 s of real time (a loaded machine may be slow to
  // deliver the notifier's event).
  auto pumpUntil = [](const std::function<bool()>& done) {
    const int64_t end = sim::MonotonicMs() + 10'000;
    while (!done() && sim::MonotonicMs() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!done()) ::usleep(1000);
    }
  };
  com.RThreshold(1);
  com.PortOpen(true);
  pty.Write("x");
  pumpUntil([&] { return events > 0; });
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_EQ(events, 1);
  // A handler may close the port from inside the event.
  com.OnComm.DisconnectAll();
  com.OnComm.Connect([&] { com.PortOpen(false); });
  pty.Write("y");
  pumpUntil([&] { return !com.PortOpen(); });
  EXPECT_FALSE(com.PortOpen());
}

TEST(CommControlParity, ParityErrorMarksAreReplaced) {
  struct Case {
    std::vector<std::string> chunks;  // as the device delivers them
    std::string expected;
    int errors;
  };
  const std::vector<Case> cases = {
      {{"abc"}, "abc", 0},
      {{std::string("a\xFF\x00xb", 5)}, "a?b", 1},
      {{std::string("\xFF\xFF", 2)}, "\xFF", 0},
      {{std::string("a\xFF", 2), std::string("\x00", 1), "x"}, "a?", 1},  // a mark split over three reads
      {{std::string("\xFF\x00\x00\xFF\x00\x01", 6)}, "??", 2},
  };
  for (const auto& c : cases) {
    int state = 0;
    int errors = 0;
    std::string out;
    for (const auto& chunk : c.chunks) out += CommControl::UnmarkParityErrors(chunk, state, '?', errors);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(state, 0);
  }
}

}  // namespace
