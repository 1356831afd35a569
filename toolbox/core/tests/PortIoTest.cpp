// The port-I/O layer: address routing, unbound addresses, and the UART register view over an open control.
#include <gtest/gtest.h>

#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "sim/EmulatedUart16550.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/TtyIo.h"
#include "toolbox/core/UartRegisterView.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/tests/Unprivileged.h"

using namespace Toolbox37;
using sim::EmulatedUart16550;
using testsupport::ErrorNumberOf;
using testsupport::ErrorOf;

namespace {

// Where the start-up would install the port-I/O driver, a refused raw access is told once, with what grants it.
TEST(PortIo, RefusedRawAccessIsToldOnceWhereTheDriverWouldBeInstalled) {
  testsupport::BoxRecorder recorder;
  std::vector<int16_t> beeps;
  auto oldBip = Toolbox37::detail::SetBipObserver([&](int16_t n, int32_t) { beeps.push_back(n); });
  std::optional<std::string> answer;
  auto oldProbe = portio::detail::SetRawAccessProbe([&] { return answer; });
  Utl u;
  std::string folder = "/opt/rz5k";

  // Not asked for, or granted: nothing to tell.
  portio::RequestRawAccess(false);
  answer = "Operation not permitted";
  u.xInstallPortIODriver(folder);
  portio::RequestRawAccess(true);
  answer.reset();
  u.Initialize_OtherClient(folder);
  EXPECT_TRUE(recorder.boxes.empty());
  EXPECT_FALSE(portio::RawAccessRefused());

  // Asked for and refused: one box, at the first installation only.
  answer = "Operation not permitted";
  EXPECT_EQ(portio::RawAccessRefused(), answer);
  u.Initialize_OtherClient(folder);  // the driver set-up of the initialisation
  u.xInstallPortIODriver(folder);
  u.Initialize_OtherClient(folder, true);  // set-up discarded
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const hooks::MsgBoxRequest& box = recorder.boxes[0];
  EXPECT_EQ(box.Title, "Driver Installation Notice");
  EXPECT_EQ(box.Style, hooks::mbOKOnly | hooks::mbExclamation);
  EXPECT_EQ(box.Text.rfind("Direct access to the I/O ports is not available!\n", 0), 0u) << box.Text;
  for (const char* part : {"Operation not permitted", "CAP_SYS_RAWIO", "TOOLBOX37_RAW_PORT_IO=1",
                           "setcap cap_sys_rawio+ep <program>", "every parallel port reads as not present"})
    EXPECT_NE(box.Text.find(part), std::string::npos) << part;
  // Its line breaks part paragraphs only (the box wraps the lines): each stands next to another.
  for (size_t at = box.Text.find('\n'); at != std::string::npos; at = box.Text.find('\n', at + 1)) {
    const bool paragraph = (at > 0 && box.Text[at - 1] == '\n') ||
                           (at + 1 < box.Text.size() && box.Text[at + 1] == '\n');
    EXPECT_TRUE(paragraph) << "a line break inside a paragraph: " << box.Text.substr(0, at);
  }
  EXPECT_EQ(beeps, std::vector<int16_t>{1});

  portio::RequestRawAccess(false);
  portio::detail::SetRawAccessProbe(oldProbe);
  Toolbox37::detail::SetBipObserver(oldBip);
}

TEST(PortIo, UnboundAddresses) {
  portio::RequestRawAccess(false);
  // No hardware answers at a parallel-port address: reads give 0xFF, writes vanish.
  for (int32_t port : {0x378, 0x379, 0x37A, 0x77A, 0x3BC, 0x1234}) {
    EXPECT_EQ(DlPortReadPortUchar(port), 0xFF) << port;
    DlPortWritePortUchar(port, 0x00);
    EXPECT_EQ(DlPortReadPortUchar(port), 0xFF) << port;
  }
  // A UART base that no serial control serves raises: 0xFF would read as "transmitter empty".
  for (int32_t base : {0x3F8, 0x2F8, 0x3E8, 0x2E8}) {
    for (int32_t off : {0, 3, 4, 5, 7}) {
      EXPECT_EQ(ErrorNumberOf([&] { DlPortReadPortUchar(base + off); }), errDeviceUnavailable);
      EXPECT_EQ(ErrorNumberOf([&] { DlPortWritePortUchar(base + off, 0); }), errDeviceUnavailable);
    }
  }
  EXPECT_EQ(ErrorOf([] { DlPortReadPortUchar(0x3FD); }).Source(), "DlPortReadPortUchar");
  for (int32_t port : {-1, 0x10000}) {
    EXPECT_EQ(ErrorNumberOf([&] { DlPortReadPortUchar(port); }), errInvalidProcedureCall);
    EXPECT_EQ(ErrorNumberOf([&] { DlPortWritePortUchar(port, 1); }), errInvalidProcedureCall);
  }
}

// Raw port access asked for by a process without the right: refused, recorded, and the parallel-port addresses
// read as "no hardware" (a port instruction without the grant would end the process).
TEST(PortIo, RawAccessWithoutTheRight) {
  const std::string answer = testutil::RunUnprivileged([] {
    portio::RequestRawAccess(true);
    std::string a = std::to_string(DlPortReadPortUchar(0x379));
    DlPortWritePortUchar(0x37A, 0x04);
    a += " " + std::to_string(DlPortReadPortUchar(0x77A));
    a += " " + std::to_string(ErrorNumberOf([] { DlPortReadPortUchar(0x3FD); }));
    a += portio::RawAccessRefusal().empty() ? " no refusal" : " refused";
    return a;
  });
  EXPECT_EQ(answer, "255 255 68 refused");
}

TEST(PortIo, StandardBases) {
  EXPECT_EQ(portio::UartBase(1), 0x3F8);
  EXPECT_EQ(portio::UartBase(2), 0x2F8);
  EXPECT_EQ(portio::UartBase(3), 0x3E8);
  EXPECT_EQ(portio::UartBase(4), 0x2E8);
  EXPECT_EQ(portio::UartBase(0), 0);
  EXPECT_EQ(portio::UartBase(5), 0);
  for (int port : {0x3F8, 0x3FF, 0x2F8, 0x2FF, 0x3E8, 0x3EF, 0x2E8, 0x2EF}) EXPECT_TRUE(portio::IsUartAddress(port));
  for (int port : {0x3F7, 0x400, 0x2F7, 0x2F0, 0x3E7, 0x3F0, 0x2E7, 0x378}) EXPECT_FALSE(portio::IsUartAddress(port));
}

class RecordingBackend : public portio::PortIoBackend {
 public:
  explicit RecordingBackend(uint8_t answer) : answer_(answer) {}
  uint8_t Read(uint16_t port) override {
    log.push_back("R" + std::to_string(port));
    return answer_;
  }
  void Write(uint16_t port, uint8_t v) override { log.push_back("W" + std::to_string(port) + "=" + std::to_string(v)); }
  std::vector<std::string> log;

 private:
  uint8_t answer_;
};

TEST(PortIo, BindingsRouteByAddressAndTheLatestWins) {
  auto a = std::make_shared<RecordingBackend>(0x11);
  auto b = std::make_shared<RecordingBackend>(0x22);
  {
    portio::ScopedBinding ba(0x300, 0x30F, a);
    EXPECT_EQ(DlPortReadPortUchar(0x305), 0x11);
    {
      portio::ScopedBinding bb(0x304, 0x305, b);
      EXPECT_EQ(DlPortReadPortUchar(0x305), 0x22);
      EXPECT_EQ(DlPortReadPortUchar(0x306), 0x11);
      DlPortWritePortUchar(0x304, 7);
    }
    EXPECT_EQ(DlPortReadPortUchar(0x305), 0x11);
  }
  EXPECT_EQ(DlPortReadPortUchar(0x305), 0xFF);
  EXPECT_EQ(a->log, (std::vector<std::string>{"R773", "R774", "R773"}));
  EXPECT_EQ(b->log, (std::vector<std::string>{"R773", "W772=7"}));
}

class RegisterViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.Serial(1, pty.SlavePath());
    map.Serial(2, pty2.SlavePath());
  }
  sim::PtyPair pty, pty2;
  sim::TestPortMap map;
};

TEST_F(RegisterViewTest, ServesTheBaseOfTheOpenPortOnly) {
  CommControl com;
  com.CommPort(2);
  com.PortOpen(true);
  DlPortWritePortUchar(0x2F8, 'x');
  EXPECT_EQ(pty2.ReadExactly(1), "x");
  EXPECT_EQ(ErrorNumberOf([] { DlPortReadPortUchar(0x3FD); }), errDeviceUnavailable);
  com.PortOpen(false);
  EXPECT_EQ(ErrorNumberOf([] { DlPortReadPortUchar(0x2FD); }), errDeviceUnavailable);
}

TEST_F(RegisterViewTest, TransmitRegisterAndLineStatus) {
  CommControl com;
  com.PortOpen(true);
  for (char c : std::string("RS485")) {
    DlPortWritePortUchar(0x3F8, static_cast<uint8_t>(c));
    EXPECT_EQ(DlPortReadPortUchar(0x3FD) & 0x60, 0x60);  // a pseudo-terminal passes bytes on at once
  }
  EXPECT_EQ(pty.ReadExactly(5), "RS485");
}

TEST_F(RegisterViewTest, LineControlReachesTheDriver) {
  CommControl com;
  com.PortOpen(true);
  int bits = 0;
  char parity = '?';
  bool two = false;
  DlPortWritePortUchar(0x3FB, 0x07);  // 8 data bits, 2 stop bits, no parity
  ASSERT_EQ(tty::GetFraming(com.Fd(), &bits, &parity, &two), 0);
  EXPECT_EQ(bits, 8);
  EXPECT_TRUE(two);
  EXPECT_EQ(DlPortReadPortUchar(0x3FB), 0x07);
  DlPortWritePortUchar(0x3FB, 0x1A);  // 7 data bits, even parity, 1 stop bit
  ASSERT_EQ(tty::GetFraming(com.Fd(), &bits, &parity, &two), 0);
  EXPECT_FALSE(two);
  // A pseudo-terminal keeps 8 data bits and no parity: the register reads what the driver holds.
  EXPECT_EQ(DlPortReadPortUchar(0x3FB), 0x03);
  // The divisor-latch bit is kept by the view; a pseudo-terminal has no UART clock behind the latch.
  DlPortWritePortUchar(0x3FB, 0x83);
  EXPECT_EQ(DlPortReadPortUchar(0x3FB) & 0x80, 0x80);
  EXPECT_EQ(ErrorNumberOf([] { DlPortReadPortUchar(0x3F8); }), errDeviceUnavailable);
  DlPortWritePortUchar(0x3F8, 12);  // divisor write: ignored, nothing sent
  DlPortWritePortUchar(0x3FB, 0x03);
  EXPECT_EQ(pty.ReadAvailable(), "");
}

TEST_F(RegisterViewTest, FifoScratchAndModemControl) {
  CommControl com;
  com.PortOpen(true);
  UartRegisterView* view = com.RegisterView();
  ASSERT_NE(view, nullptr);
  DlPortWritePortUchar(0x3FA, 0x00);
  EXPECT_EQ(view->LastFcr(), 0);
  EXPECT_EQ(DlPortReadPortUchar(0x3FA), 0x01);  // no interrupt pending
  DlPortWritePortUchar(0x3FF, 0xA5);
  EXPECT_EQ(DlPortReadPortUchar(0x3FF), 0xA5);
  DlPortWritePortUchar(0x3FC, DlPortReadPortUchar(0x3FC) | 0x02);  // RTS on
  EXPECT_TRUE(view->ModemLinesRefused());                        // a pseudo-terminal has no RTS line
  EXPECT_EQ(DlPortReadPortUchar(0x3FC) & 0x02, 0x02);             // the register keeps what was written
  EXPECT_FALSE(view->KernelRs485());
  EXPECT_EQ(DlPortReadPortUchar(0x3FE), 0x00);
}

TEST_F(RegisterViewTest, AnExplicitBindingWinsOverTheView) {
  CommControl com;
  com.PortOpen(true);
  auto uart = std::make_shared<EmulatedUart16550>(0x3F8);
  {
    portio::ScopedBinding bind(0x3F8, 0x3FF, uart);
    DlPortWritePortUchar(0x3F8, 'e');
    ASSERT_EQ(uart->Sent().size(), 1u);
    EXPECT_EQ(pty.ReadAvailable(), "");
  }
  DlPortWritePortUchar(0x3F8, 'v');
  EXPECT_EQ(pty.ReadExactly(1), "v");
}

TEST(UartRegisterViewLcr, FramingTable) {
  struct Case {
    uint8_t lcr;
    int bits;
    char parity;
    bool two;
  };
  const std::vector<Case> cases = {
      {0x03, 8, 'N', false}, {0x07, 8, 'N', true},  {0x1B, 8, 'E', false}, {0x1F, 8, 'E', true},
      {0x0B, 8, 'O', false}, {0x2B, 8, 'M', false}, {0x3B, 8, 'S', false}, {0x00, 5, 'N', false},
      {0x1A, 7, 'E', false}, {0x05, 6, 'N', true},
  };
  for (const auto& c : cases) {
    int bits = 0;
    char parity = '?';
    bool two = false;
    UartRegisterView::LcrToFraming(c.lcr, bits, parity, two);
    EXPECT_EQ(bits, c.bits) << int(c.lcr);
    EXPECT_EQ(parity, c.parity) << int(c.lcr);
    EXPECT_EQ(two, c.two) << int(c.lcr);
    EXPECT_EQ(UartRegisterView::FramingToLcr(bits, parity, two), c.lcr);
  }
  // Bits 6 and 7 are not framing.
  int bits = 0;
  char parity = '?';
  bool two = false;
  UartRegisterView::LcrToFraming(0xDB, bits, parity, two);
  EXPECT_EQ(UartRegisterView::FramingToLcr(bits, parity, two), 0x1B);
}

}  // namespace
