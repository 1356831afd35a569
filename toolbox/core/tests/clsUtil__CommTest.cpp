// The serial port helpers against pseudo-terminal ports, the emulated 16550 and a scripted port list.
#include <gtest/gtest.h>

#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "sim/EmulatedUart16550.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/PortList.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/UartRegisterView.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using sim::EmulatedUart16550;
using testsupport::ErrorOf;

namespace {

// The one way the tests in this file reach the port helpers. The instance belongs to the library
// and outlives a test, so state left in it would carry over.
clsUtil__Comm& Comm() { return detail::Internal<clsUtil__Comm>(); }

// Collection items count from 1, so the loop runs to Count inclusive. The order is kept, which
// lets a comparison check sorting and duplicates as well as membership.
std::vector<int32_t> Numbers(const Collection& c) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= c.Count(); ++i) v.push_back(c.Item(i).ToLong());
  return v;
}

// Writes each register access as text such as "W LCR 83": direction, register, value in hex. Tests
// compare whole lists, so one access too many or out of order fails them.
std::vector<std::string> TraceLines(const EmulatedUart16550& u) {
  std::vector<std::string> v;
  for (const auto& a : u.Trace()) v.push_back(EmulatedUart16550::Describe(a));
  return v;
}

TEST(Comm, StandardBaseAddresses) {
  EXPECT_EQ(Comm().COMStdIOBaseAddr(1), 0x3F8);
  EXPECT_EQ(Comm().COMStdIOBaseAddr(2), 0x2F8);
  EXPECT_EQ(Comm().COMStdIOBaseAddr(3), 0x3E8);
  EXPECT_EQ(Comm().COMStdIOBaseAddr(4), 0x2E8);
  // The nearest numbers on both sides of 1 to 4, plus a negative one. The error source is
  // "COMStdBaseAddr", which differs from the method's name, and TxRS485 passes the same source on.
  for (int32_t n : {0, 5, -1}) {
    Error e = ErrorOf([&] { Comm().COMStdIOBaseAddr(n); });
    EXPECT_EQ(e.Number(), LibError);
    EXPECT_EQ(e.Source(), "COMStdBaseAddr");
    EXPECT_EQ(e.Description(), "Illegal COM number!");
  }
}

TEST(Comm, SettingFields) {
  EXPECT_EQ(clsUtil__Comm::ReplaceSettingField("9600,N,8,1", ccoc_ComParity_, "E"), "9600,E,8,1");
  EXPECT_EQ(clsUtil__Comm::SettingField("9600,E,8,1", ccoc_ComBaudrate_), "9600");
  EXPECT_EQ(clsUtil__Comm::SettingField("9600, N, 8, 1", ccoc_ComStopbits_), " 1");  // no trimming
  // Fields count from 0, so the four-part string ends at index 3. Index 4 and index -1 both raise
  // instead of giving an empty field or growing the string.
  EXPECT_EQ(ErrorOf([] { clsUtil__Comm::SettingField("9600,N,8,1", 4); }).Number(), errSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([] { clsUtil__Comm::ReplaceSettingField("9600,N,8,1", -1, "x"); }).Number(),
            errSubscriptOutOfRange);

  CommControl c;
  c.Settings("9600,N,8,1");
  // With a third argument ComSetting writes the field, without one it reads it. The control is
  // closed here, so no port is needed for either.
  Comm().ComSetting(&c, ccoc_ComParity_, Variant("E"));
  EXPECT_EQ(c.Settings(), "9600,E,8,1");
  Variant baud = Comm().ComSetting(&c, ccoc_ComBaudrate_);
  EXPECT_TRUE(baud.IsString());
  EXPECT_EQ(baud.ToString(), "9600");
  // A numeric Variant is taken as well as text. The other three fields keep what the earlier call
  // left, here the parity E.
  Comm().ComSetting(&c, ccoc_ComBaudrate_, Variant(int32_t{19200}));
  EXPECT_EQ(c.Settings(), "19200,E,8,1");
  // The control's own check applies: an unknown rate keeps the former settings.
  EXPECT_EQ(ErrorOf([&] { Comm().ComSetting(&c, ccoc_ComBaudrate_, Variant("19201")); }).Number(),
            comInvalidPropertyValue);
  EXPECT_EQ(c.Settings(), "19200,E,8,1");
  EXPECT_EQ(ErrorOf([] { Comm().ComSetting(nullptr, ccoc_ComParity_); }).Number(), errObjectNotSet);
}

class ScriptedPortList : public ::testing::Test {
 protected:
  // The lambda holds its own copy of the records, because it runs after the argument is gone. With
  // ok false it still fills the output, so a caller that ignores the result would be caught.
  void Use(std::vector<portlist::PortRecord> records, bool ok = true) {
    portlist::SetEnumerator([records, ok](std::vector<portlist::PortRecord>& out) {
      out = records;
      return ok;
    });
  }
  // The enumerator is shared by the whole process. Left in place, it would feed these records to
  // later tests that list the machine's ports.
  void TearDown() override { portlist::SetEnumerator(nullptr); }
};

TEST_F(ScriptedPortList, InstalledPortsFromTheNames) {
  Use({{"COM10:", "Local Port", "", 3},
       {"LPT1:", "Local Port", "", 3},
       {"COM1:", "Local Port", "", 3},
       {" com3: ", "Local Port", "", 3},
       {"FILE:", "Local Port", "", 1},
       {"COM2:", "Local Port", "", 3},
       {"COM2:", "Redirected", "", 4},
       {"COMX", "Local Port", "", 3},
       {"ttyUSB4", "Local Port", "", 3}});
  auto installed = Comm().ComPortsInstalled();
  // COMX has the prefix but no digits and counts as 0; " com3: " shows that blanks and case do not
  // matter. Both COM2 entries stay. The sort is by number, since as text 10 would come before 2.
  EXPECT_EQ(Numbers(*installed), (std::vector<int32_t>{0, 1, 2, 2, 3, 10}));
  for (int32_t i = 1; i <= installed->Count(); ++i) EXPECT_EQ(installed->Item(i).VarType(), vbLong);
}

TEST_F(ScriptedPortList, PortInfoRecords) {
  Use({{"COM1:", "Local Port", "Communications Port", 3},
       {"NUL:", "Local Port", "", 0},
       {"\\\\srv\\p", "Net", "Share", 15},
       {" COM2: ", "Local Port", "USB", 2}});
  auto info = Comm().GetPortInfo();
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0]->str_PortName, "COM1:");
  EXPECT_EQ(info[0]->str_MonitorName, "Local Port");
  EXPECT_EQ(info[0]->str_PortDescription, "Communications Port");
  EXPECT_EQ(info[0]->lng_PortType, 3);
  // The type is a set of bits: 1 adds "write " and 2 adds "read ", so 3 gives both, each with its
  // trailing blank. Type 15 adds the other two words, and the last one has no blank after it.
  EXPECT_EQ(info[0]->str_PortTypeDescription, "write read ");
  EXPECT_EQ(info[1]->str_PortTypeDescription, "");
  EXPECT_EQ(info[2]->str_PortTypeDescription, "write read redirected network");
  EXPECT_EQ(info[3]->str_PortName, " COM2: ");  // as stored, untrimmed
  EXPECT_EQ(info[3]->str_PortTypeDescription, "read ");
}

TEST_F(ScriptedPortList, FailedEnumerationGivesNothing) {
  // One good record comes with the failure, so an empty result proves that the return value
  // decides and not the content of the list.
  Use({{"COM1:", "Local Port", "", 3}}, false);
  EXPECT_EQ(Comm().ComPortsInstalled()->Count(), 0);
  EXPECT_TRUE(Comm().GetPortInfo().empty());
}

TEST(CommMachinePorts, AMappedPseudoTerminalIsListed) {
  sim::PtyPair pty;
  sim::TestPortMap map;
  // COM7 points to a device that exists and COM8 to a path that does not. The machine may have
  // ports of its own, so the test counts entries for 7 and does not compare the whole list.
  map.Serial(7, pty.SlavePath());
  map.Serial(8, "/nonexistent/tty");
  auto info = Comm().GetPortInfo();
  int found = 0;
  for (const auto& i : info) {
    EXPECT_NE(i->str_PortName, "COM8:");
    if (i->str_PortName == "COM7:") {
      ++found;
      EXPECT_EQ(i->str_MonitorName, "Local Port");
      EXPECT_EQ(i->lng_PortType, 3);
    }
  }
  EXPECT_EQ(found, 1);
  auto numbers = Numbers(*Comm().ComPortsInstalled());
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 7), 1);
}

class CommPorts : public ::testing::Test {
 protected:
  // COM1, COM3 and COM5 can be opened, COM2 is mapped to a missing device, and COM4 is not mapped
  // at all. The tests below rely on this pattern for both kinds of failure.
  void SetUp() override {
    map.Serial(1, pty1.SlavePath());
    map.Serial(2, "/nonexistent/tty");
    map.Serial(3, pty3.SlavePath());
    map.Serial(5, pty5.SlavePath());
  }
  sim::PtyPair pty1, pty3, pty5;
  sim::TestPortMap map;
};

TEST_F(CommPorts, Availability) {
  EXPECT_EQ(Numbers(*Comm().ComPortsAvailable()), (std::vector<int32_t>{1, 3, 5}));
  // The first argument stops the search after that many ports, and 0 sets no such limit. The
  // second is the last port number tried, so 4 leaves COM5 out.
  EXPECT_EQ(Numbers(*Comm().ComPortsAvailable(int16_t{2})), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Numbers(*Comm().ComPortsAvailable(int16_t{0}, int16_t{4})), (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(Comm().ComPortAvailable(1));
  EXPECT_FALSE(Comm().ComPortAvailable(2));
  // The probe must close the shared control again. If it stayed open, it would hold the port it
  // has just reported as available.
  EXPECT_FALSE(detail::ComMain().PortOpen());

  // A port held by the bus driver (or any other control) is not available.
  CommControl holder;
  holder.CommPort(3);
  holder.PortOpen(true);
  EXPECT_FALSE(Comm().ComPortAvailable(3));
  EXPECT_EQ(Numbers(*Comm().ComPortsAvailable()), (std::vector<int32_t>{1, 5}));

  Error e = ErrorOf([] { Comm().ComPortAvailable(17); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "");
  EXPECT_EQ(e.Description(), "Port number must be in the range COM 1 to COM 16!");
  // The loop reaches 17 before it found 5 ports.
  EXPECT_EQ(ErrorOf([] { Comm().ComPortsAvailable(int16_t{5}, int16_t{17}); }).Number(), LibError);
  // Found enough before 17: no error.
  EXPECT_EQ(Comm().ComPortsAvailable(int16_t{1}, int16_t{17})->Count(), 1);
  // A number the control rejects raises the control's own error.
  EXPECT_EQ(ErrorOf([] { Comm().ComPortAvailable(0); }).Number(), comPortInvalid);
}

TEST_F(CommPorts, BaudrateValidLeavesTheControlAsItWas) {
  CommControl c;
  struct Case {
    int32_t port;
    int32_t baud;
    ccod_BaudrateError expected;
  };
  // Port 1 takes the good rates and refuses 9601 and 0 as values. Ports 2 and 4 cannot be opened,
  // and 70000 is no port number at all: all three come back as a result code, not as a raised
  // error.
  const std::vector<Case> cases = {
      {1, 19200, ccod_BaudrateOK_},          {1, 128000, ccod_BaudrateOK_},
      {1, 14400, ccod_BaudrateOK_},          {1, 9601, ccod_InvalidBaudrateValue_},
      {1, 0, ccod_InvalidBaudrateValue_},    {2, 9600, ccod_OtherCommError_},
      {4, 9600, ccod_OtherCommError_},       {70000, 9600, ccod_OtherCommError_},
  };
  // Port, settings and open state all differ from what the cases use, so a value that
  // BaudrateValid forgot to put back would show after the first case.
  c.CommPort(3);
  c.Settings("9600,E,7,2");
  c.PortOpen(true);
  for (const auto& k : cases) {
    EXPECT_EQ(Comm().BaudrateValid(&c, k.port, k.baud), k.expected) << k.port << " " << k.baud;
    EXPECT_TRUE(c.PortOpen());
    EXPECT_EQ(c.CommPort(), 3);
    EXPECT_EQ(c.Settings(), "9600,E,7,2");
  }
  c.PortOpen(false);
  // The device refuses the kept settings' 4 data bits: "not supported by the hardware".
  c.Settings("9600,N,4,1");
  // The check joins the new rate with the control's other settings. The table above shows that
  // 19200 is fine on port 1, so the 4 data bits alone cause this result. The control was closed
  // before and must end closed.
  EXPECT_EQ(Comm().BaudrateValid(&c, 1, 19200), ccod_BaudrateNotSupportedByHardware_);
  EXPECT_FALSE(c.PortOpen());
  EXPECT_EQ(c.Settings(), "9600,N,4,1");
}

TEST_F(CommPorts, DivisorThroughTheRegisters) {
  CommControl c;
  c.CommPort(3);
  // A pseudo-terminal has no UART clock behind its divisor latch.
  EXPECT_EQ(Comm().GetUART16cX50Divisor(&c, 1, 19200), -1);
  EXPECT_EQ(Comm().GetUART16cX50Divisor(&c, 1, 19201), -1);
  // COM5 opens, but has no standard base: -1, and the control is back on its port, closed.
  EXPECT_EQ(Comm().GetUART16cX50Divisor(&c, 5, 9600), -1);
  EXPECT_EQ(c.CommPort(), 3);
  EXPECT_FALSE(c.PortOpen());

  auto uart = std::make_shared<EmulatedUart16550>(0x3F8);
  portio::ScopedBinding bind(0x3F8, 0x3FF, uart);
  // 0x83 sets bit 7 of the line control register, which turns the next two addresses into the
  // divisor latch: low byte 6, high byte 0. Writing 0x03 switches them back to data and interrupt
  // enable. With a 115200 base, 115200 / 6 = 19200.
  DlPortWritePortUchar(0x3FB, 0x83);
  DlPortWritePortUchar(0x3F8, 6);
  DlPortWritePortUchar(0x3F9, 0);
  DlPortWritePortUchar(0x3FB, 0x03);
  uart->ClearTrace();
  EXPECT_EQ(Comm().GetUART16cX50Divisor(&c, 1, 19200), 6);
  // The read follows the same path: save line control, set bit 7, read high then low byte, clear
  // bit 7. The trace names registers by address, so the latch bytes appear as IER and RBR: 0 * 256
  // + 6 = 6. Leaving bit 7 set would send later data bytes into the divisor.
  EXPECT_EQ(TraceLines(*uart),
            (std::vector<std::string>{"R LCR 03", "W LCR 83", "R IER 00", "R RBR 06", "R LCR 83", "W LCR 03"}));

  // The divisor is a whole number, so some rates are only approximated: 115200 / 110 is about
  // 1047.3 and gives 1047, and 1500000 / 9600 = 156.25 gives 156.
  for (auto [base, speed, divisor] : std::vector<std::tuple<int, int, int>>{
           {115200, 9600, 12}, {115200, 19200, 6}, {115200, 110, 1047}, {115200, 14400, 8}, {1500000, 9600, 156}})
    EXPECT_EQ(UartRegisterView::Divisor(base, speed), divisor);
}

TEST_F(CommPorts, Is16X50SerialPort) {
  CommControl c;
  c.CommPort(3);
  c.Settings("9600,E,7,2");
  // A pseudo-terminal drops the parity bit of the line control register: not a 16x50.
  EXPECT_FALSE(Comm().Is16X50SerialPort(&c, 1));
  {
    auto uart = std::make_shared<EmulatedUart16550>(0x3F8);
    portio::ScopedBinding bind(0x3F8, 0x3FF, uart);
    EXPECT_TRUE(Comm().Is16X50SerialPort(&c, 1));
    // Each bit: read, write, read back (identical reads folded).
    EXPECT_EQ(TraceLines(*uart), (std::vector<std::string>{"R LCR 03", "W LCR 03", "R LCR 03 x2", "W LCR 07",
                                                           "R LCR 07 x2", "W LCR 07", "R LCR 07 x2", "W LCR 0F",
                                                           "R LCR 0F"}));
  }
  // Port 5 has no standard base: raised, with the caller's control put back first.
  c.PortOpen(true);
  Error e = ErrorOf([&] { Comm().Is16X50SerialPort(&c, 5); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "");
  EXPECT_EQ(e.Description(), "Unexpected error in 'Is16X50SerialPort': SW Error: 124042");
  EXPECT_TRUE(c.PortOpen());
  EXPECT_EQ(c.CommPort(), 3);
  EXPECT_EQ(c.Settings(), "9600,E,7,2");
  // A port that cannot be opened.
  c.PortOpen(false);
  e = ErrorOf([&] { Comm().Is16X50SerialPort(&c, 2); });
  // rfind with position 0 is a starts-with test, so the text after the port message is left open.
  EXPECT_EQ(e.Description().rfind("Unexpected error in 'Is16X50SerialPort': Invalid port number", 0), 0u);
}

class TxRS485Test : public ::testing::Test {
 protected:
  // Members are built in this order and released in reverse: the clock must be installed before
  // the UART runs on it, and the binding goes before the UART. The address range is that of COM2,
  // hence port 2 in the tests.
  std::shared_ptr<VirtualTimeSource> clock = std::make_shared<VirtualTimeSource>(0, 1000);
  ScopedClock scoped{clock};
  std::shared_ptr<EmulatedUart16550> uart = std::make_shared<EmulatedUart16550>(0x2F8);
  portio::ScopedBinding bind{0x2F8, 0x2FF, uart};
};

TEST_F(TxRS485Test, RtsFramesTheBytes) {
  uart->SetBaudrate(19200);
  // The length is given explicitly, so the bytes are taken as they are, including one above 0x7F.
  Comm().TxRS485(2, std::string("\x01\xFF", 2));
  ASSERT_EQ(uart->Sent().size(), 2u);
  EXPECT_EQ(uart->Sent()[0].Data, 0x01);
  EXPECT_EQ(uart->Sent()[1].Data, 0xFF);
  EXPECT_EQ(uart->Overruns(), 0);  // every byte waited for the holding register
  const auto lines = TraceLines(*uart);
  ASSERT_GE(lines.size(), 8u);
  // Line status 0x60 means that both the holding and the shift register are empty. Only then is
  // RTS (0x02 in modem control) raised and the first byte written. The polls in between depend on
  // timing, so the test pins just the first four and the last three accesses.
  EXPECT_EQ(lines[0], "R LSR 60");
  EXPECT_EQ(lines[1], "R MCR 00");
  EXPECT_EQ(lines[2], "W MCR 02");
  EXPECT_EQ(lines[3], "W THR 01");
  EXPECT_EQ(lines[lines.size() - 3], "R LSR 60");
  EXPECT_EQ(lines[lines.size() - 2], "R MCR 02");
  EXPECT_EQ(lines.back(), "W MCR 00");
  // RTS drops only after the last stop bit left.
  EXPECT_GE(uart->Trace().back().TimeNs, uart->Sent()[1].EndNs);
  EXPECT_FALSE(uart->Rts());
}

TEST_F(TxRS485Test, EmptyTextOnAnIdleUart) {
  Comm().TxRS485(2, "");
  // With nothing to send, RTS still goes on and off once, with both idle checks in place and no
  // write to the holding register.
  EXPECT_EQ(TraceLines(*uart),
            (std::vector<std::string>{"R LSR 60", "R MCR 00", "W MCR 02", "R LSR 60", "R MCR 02", "W MCR 00"}));
  EXPECT_TRUE(uart->Sent().empty());
}

TEST_F(TxRS485Test, TransmitterNotIdle) {
  DlPortWritePortUchar(0x2FC, 0x03);  // RTS and DTR on
  uart->SetStuckBusy(true);
  uart->ClearTrace();
  Error e = ErrorOf([] { Comm().TxRS485(2, "abc"); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "TxRS485");
  EXPECT_EQ(e.Description(), "Uart transmitter error!");
  EXPECT_TRUE(uart->Sent().empty());
  // The idle check fails before a byte is written, yet RTS is still released so that the line is
  // not held. Only its bit changes: 03 becomes 01, which keeps DTR on.
  EXPECT_EQ(TraceLines(*uart), (std::vector<std::string>{"R LSR 00", "R MCR 03", "W MCR 01"}));
}

TEST_F(TxRS485Test, ATransmitterThatStopsIsNotWaitedForEver) {
  uart->SetBaudrate(9600);
  // The sink runs for the first byte and blocks the transmitter from then on, so the call fails in
  // the middle of the text, after one byte and with RTS already on.
  uart->SetSink([this](const EmulatedUart16550::TxByte&) { uart->SetStuckBusy(true); });
  const int64_t t0 = clock->Peek();
  Error e = ErrorOf([] { Comm().TxRS485(2, "ab"); });
  EXPECT_EQ(e.Description(), "Uart transmitter error!");
  EXPECT_FALSE(uart->Rts());
  EXPECT_EQ(uart->Sent().size(), 1u);
  // The lower bound shows that the full wait was granted, the upper one that the call gives up
  // within 10 ms after it. Both are measured on the virtual clock.
  EXPECT_GE(clock->Peek() - t0, clsUtil__Comm::kTxWaitNs);
  EXPECT_LT(clock->Peek() - t0, clsUtil__Comm::kTxWaitNs + 10'000'000);
}

TEST(TxRS485, PortErrors) {
  // The fixture is not used here, so no emulated UART answers. COM5 fails at the address lookup,
  // before any register is touched.
  Error e = ErrorOf([] { Comm().TxRS485(5, "x"); });
  EXPECT_EQ(e.Source(), "COMStdBaseAddr");
  // No control holds COM2 open: the register access fails, nothing is faked.
  EXPECT_EQ(ErrorOf([] { Comm().TxRS485(2, "x"); }).Number(), errDeviceUnavailable);
}

TEST_F(CommPorts, TxRS485ThroughTheOpenControl) {
  CommControl c;
  c.PortOpen(true);  // COM1: the receiving control of a bus library
  Comm().TxRS485(1, "frame");
  // No UART is bound, so the register writes go through the open control, and the bytes must come
  // out at the other end of the pseudo-terminal.
  EXPECT_EQ(pty1.ReadExactly(5), "frame");
}

}  // namespace

namespace {

// On a bench PC with a real 16550-class port: TOOLBOX37_TEST_UART=/dev/ttyS0 (skipped otherwise).
TEST(CommHardware, RealUart) {
  const char* dev = std::getenv("TOOLBOX37_TEST_UART");
  // An empty variable counts as not set.
  if (!dev || !*dev) GTEST_SKIP() << "no real UART named";
  sim::TestPortMap map;
  map.Serial(1, dev);
  CommControl c;
  EXPECT_TRUE(Comm().Is16X50SerialPort(&c, 1));
  EXPECT_EQ(Comm().BaudrateValid(&c, 1, 9600), ccod_BaudrateOK_);
  const int32_t d9600 = Comm().GetUART16cX50Divisor(&c, 1, 9600);
  const int32_t d19200 = Comm().GetUART16cX50Divisor(&c, 1, 19200);
  EXPECT_GT(d9600, 0);
  // The divisor falls as the rate rises, so half the rate needs twice the divisor. This way the
  // test need not know the port's base clock.
  EXPECT_EQ(d9600, 2 * d19200);
  c.PortOpen(true);
  Comm().TxRS485(1, "test");
  // 0x3FD is the line status register of COM1, reachable because the control is open. Both
  // transmitter bits must be set as soon as TxRS485 returns, which shows that it waited for the
  // last byte.
  EXPECT_EQ(DlPortReadPortUchar(0x3FD) & 0x60, 0x60);
}

}  // namespace
