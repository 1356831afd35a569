// The RQ-Bus serial port control: its defaults, the settings fields, its own errors, the settings box, and a real
// port (a pseudo-terminal) for opening, exclusive use and the RS-232 data path; the RS-485 send on an emulated UART.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rqbus/port/Main.h"
#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "sim/EmulatedUart16550.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace PortZ15;
using Toolbox37::testsupport::Raises;

// Cuts the settings text out of the report: from behind the 10 characters of "Settings= " up to
// the next CR. That CR exists because other lines follow. Without a recorded box, at(0) throws and
// the test fails.
std::string SettingsOf(Main& m) {
  Toolbox37::testsupport::BoxRecorder boxes;
  m.xShowAllSettings_();
  const std::string& text = boxes.boxes.at(0).Text;
  const size_t at = text.find("Settings= ");
  return text.substr(at + 10, text.find('\r', at) - at - 10);
}

TEST(PortZ15Settings, FreshPort) {
  Main m;
  EXPECT_EQ(m.CommPort(), 1);
  EXPECT_EQ(m.BaudRate(), ccod_9600_);
  EXPECT_EQ(m.Parity(), ccoe_NoParity_);  // "9600, N, 8, 1" reads back without blanks
  EXPECT_EQ(m.Databits(), ccof_8_);
  EXPECT_EQ(m.StopBits(), ccog_1_);
  EXPECT_EQ(m.InBufferSize(), 8192);
  EXPECT_EQ(m.OutBufferSize(), 8192);
  EXPECT_TRUE(m.DTREnable());
  EXPECT_FALSE(m.RTSEnable());
  EXPECT_EQ(m.InputLen(), 0);
  EXPECT_EQ(m.InputMode(), ccob_Text_);
  EXPECT_EQ(m.Handshaking(), ccoa_None_);
  EXPECT_EQ(m.RThreshold(), 0);
  EXPECT_EQ(m.LineMode(), ccoc_RS232_);
  EXPECT_EQ(m.CommEvent(), 0);
  EXPECT_FALSE(m.PortOpen());
}

TEST(PortZ15Settings, EachFieldAlone) {
  Main m;
  m.BaudRate(ccod_19200_);
  m.Databits(ccof_7_);
  m.StopBits(ccog_2_);
  const char letters[] = "NOESM";
  // Changing the parity must leave the three fields set above alone, so the whole text is
  // compared: p = 3 gives "19200,S,7,2".
  for (int p = 0; p <= 4; ++p) {
    m.Parity(static_cast<ccoe_ParityMode>(p));
    EXPECT_EQ(m.Parity(), p);
    EXPECT_EQ(SettingsOf(m), std::string("19200,") + letters[p] + ",7,2");
  }
  // 256000 is beyond 16 bits, so this also shows that the rate is carried as a 32-bit value.
  m.BaudRate(ccod_256000_);
  EXPECT_EQ(m.BaudRate(), ccod_256000_);
  EXPECT_EQ(m.Databits(), ccof_7_);
  // The control's own check of a field.
  EXPECT_TRUE(Raises([&] { m.BaudRate(static_cast<ccod_Baudrate>(1234)); }, Toolbox37::errInvalidPropertyValue));
  // The refused 1234 changed nothing: the rate is still 256000, and M is left from the last pass
  // of the loop.
  EXPECT_EQ(SettingsOf(m), "256000,M,7,2");
}

TEST(PortZ15Settings, OwnErrorsKeepTheOldValue) {
  Main m;
  m.Parity(ccoe_Even_);
  // 5 has no partner in the exchange list, so the error comes from the letter lookup and the
  // stored Even survives.
  EXPECT_TRUE(Raises([&] { m.Parity(static_cast<ccoe_ParityMode>(5)); }, Toolbox37::LibError, std::nullopt,
                     "No exchange value to change to!"));
  EXPECT_EQ(m.Parity(), ccoe_Even_);
  m.LineMode(ccoc_RS485_TxRTS_);
  EXPECT_TRUE(
      Raises([&] { m.LineMode(static_cast<ccoc_LineMode>(2)); }, Toolbox37::LibError, "LineMode", "Illegal LineMode!"));
  EXPECT_EQ(m.LineMode(), ccoc_RS485_TxRTS_);
}

TEST(PortZ15Settings, SixteenBitPropertiesOverflow) {
  // Getter and setter share one name; the member pointer types here pick the right overload of
  // each.
  struct Case {
    const char* name;
    void (Main::*set)(int32_t);
    int32_t (Main::*get)() const;
  };
  const Case cases[] = {
      {"CommPort", &Main::CommPort, &Main::CommPort},
      {"InBufferSize", &Main::InBufferSize, &Main::InBufferSize},
      {"InputLen", &Main::InputLen, &Main::InputLen},
      {"OutBufferSize", &Main::OutBufferSize, &Main::OutBufferSize},
      {"RThreshold", &Main::RThreshold, &Main::RThreshold},
  };
  for (const Case& c : cases) {
    Main m;
    const int32_t before = (m.*c.get)();
    // 32768 is the first value too large for 16 bits. Each case gets a fresh object, and the old
    // value must still read back, which shows that the conversion fails before the control is
    // written.
    EXPECT_TRUE(Raises([&] { (m.*c.set)(32768); }, Toolbox37::errOverflow)) << c.name;
    EXPECT_EQ((m.*c.get)(), before) << c.name;
  }
}

TEST(PortZ15Settings, SettingsBox) {
  Main m;
  m.LineMode(ccoc_RS485_TxRTS_);
  Toolbox37::testsupport::BoxRecorder boxes;
  EXPECT_TRUE(m.xShowAllSettings_().IsEmpty());
  m.xShowAllSettings_(std::string("Line 2"));
  // An empty caption counts as none, so the third box has the default title again.
  m.xShowAllSettings_(std::string());
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].Title, "PortZ Settings");
  EXPECT_EQ(boxes.boxes[1].Title, "Line 2");
  EXPECT_EQ(boxes.boxes[2].Title, "PortZ Settings");
  EXPECT_EQ(boxes.boxes[0].Style, Toolbox37::hooks::mbOKOnly);
  EXPECT_EQ(boxes.boxes[0].Text,
            "CommPort= 1\r\nDTREnable= True\r\nEOFEnable= False\r\nHandshaking= 0 - None\r\nInBufferSize= 8192\r\n"
            "InputLen= 0\r\nInputMode= 0 - Text\r\nNullDiscard= False\r\nOutBufferSize= 8192\r\nParityReplace= \r\n"
            "PortOpen= False\r\nRThreshold= 0\r\nRTSEnable= False\r\nSettings= 9600,N,8,1\r\nSThreshold= 0\r\n"
            "LineMode= 1 - RS485_TxRTS");
}

// Maps port 1 to a new pseudo-terminal for each test. Port 1 is also the default of a new Main, so
// the tests can open it without writing CommPort.
class PortZ15OnPty : public ::testing::Test {
 protected:
  sim::PtyPair pty;
  sim::TestPortMap map;
  void SetUp() override { map.Serial(1, pty.SlavePath()); }
};

TEST_F(PortZ15OnPty, OpenTwiceAndExclusive) {
  Main m;
  m.PortOpen(true);
  m.PortOpen(true);  // already open: the first read-back is True
  EXPECT_TRUE(m.PortOpen());
  Main other;
  // Every attempt fails while m holds the port, and the caller sees the class's own error instead
  // of the control's.
  EXPECT_TRUE(Raises([&] { other.PortOpen(true); }, Toolbox37::LibError, "PortOpen", "Unable to open COM port!"));
  Main missing;
  missing.CommPort(2);  // not in the map
  EXPECT_TRUE(Raises([&] { missing.PortOpen(true); }, Toolbox37::LibError, "PortOpen", "Unable to open COM port!"));
  m.PortOpen(false);
  EXPECT_FALSE(m.PortOpen());
  // The failed opening left other usable: once m has let go of the port, the same object can open
  // it.
  other.PortOpen(true);
  EXPECT_TRUE(other.PortOpen());
}

TEST_F(PortZ15OnPty, Rs232RoundTrip) {
  Main m;
  m.PortOpen(true);
  // The length is given because the data holds a zero byte, at which a plain C string would end
  // after three characters.
  m.OutputData(Toolbox37::Variant(std::string("\x1B\x02\xFF\x00x", 5)));
  EXPECT_EQ(pty.ReadExactly(5, 10000), std::string("\x1B\x02\xFF\x00x", 5));
  pty.Write("hello");
  std::string in;
  // The bytes may arrive in pieces, so the reads are joined until all five are there.
  for (int i = 0; i < 20 && in.size() < 5; ++i) {
    m.WaitInput(10000);
    in += m.InputData().ToString();
  }
  EXPECT_EQ(in, "hello");
  pty.Write("stale");
  // All five bytes must have arrived before the buffer is emptied; a late one would make the count
  // below non-zero.
  for (int i = 0; i < 200 && m.InBufferCount() < 5; ++i) m.WaitInput(100);
  // The 5 is not a number of bytes to drop: any written value empties the buffer.
  m.InBufferCount(5);
  EXPECT_EQ(m.InBufferCount(), 0);
  m.PortOpen(false);
  EXPECT_TRUE(m.InputData().IsEmpty());  // never raises
  EXPECT_TRUE(Raises([&] { m.InBufferCount(); }, Toolbox37::comNoOpen));
}

TEST_F(PortZ15OnPty, CommEventOnlyDuringOnComm) {
  Main m;
  // A threshold of 1 asks for an event from the first byte on; with the default 0 the control
  // raises no receive event.
  m.RThreshold(1);
  m.PortOpen(true);
  std::vector<int16_t> seen;
  // The code is copied inside the handler because it is valid only there; after the handler
  // returns, CommEvent reads 0 again.
  m.OnComm.Connect([&] { seen.push_back(m.CommEvent()); });
  pty.Write("x");
  for (int i = 0; i < 200 && seen.empty(); ++i) {
    m.WaitInput(100);
    (void)m.InBufferCount();
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], 2);  // receive
  EXPECT_EQ(m.CommEvent(), 0);
}

TEST(PortZ15Rs485, SendKeyedByRtsOnTheUart) {
  // The simulated clock makes the register timing independent of the machine's load, so the time
  // stamps compared at the end are repeatable.
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped(clock);
  auto uart = std::make_shared<sim::EmulatedUart16550>(0x3F8);
  // Routes the eight registers from 0x3F8 to 0x3FF, the standard COM1 addresses, to the emulated
  // UART, so the send needs no hardware.
  Toolbox37::portio::ScopedBinding bind(0x3F8, 0x3FF, uart);
  uart->SetBaudrate(19200);
  Main m;
  m.LineMode(ccoc_RS485_TxRTS_);
  // The RS-485 port number is 0 until CommPort is written, although the control is on port 1.
  EXPECT_TRUE(Raises([&] { m.OutputData(Toolbox37::Variant(std::string("ab"))); }, Toolbox37::LibError,
                     "COMStdBaseAddr", "Illegal COM number!"));
  // The bad port number is refused before any register is read or written.
  EXPECT_TRUE(uart->Trace().empty());
  // Looks redundant, as the control is on port 1 already, but this write is what records the
  // RS-485 port number. The port is never opened here, because the send goes straight to the
  // registers.
  m.CommPort(1);
  m.OutputData(Toolbox37::Variant(std::string("ab")));
  ASSERT_EQ(uart->Sent().size(), 2u);
  EXPECT_EQ(uart->Sent()[0].Data, 'a');
  EXPECT_EQ(uart->Sent()[1].Data, 'b');
  std::vector<std::string> lines;
  for (const auto& a : uart->Trace()) lines.push_back(sim::EmulatedUart16550::Describe(a));
  // Stops the test before the fixed indexes below could run past a short trace.
  ASSERT_GE(lines.size(), 6u);
  // 0x60 sets bits 5 and 6 of the line status: holding register and shift register are both empty,
  // so no earlier byte is still on its way out.
  EXPECT_EQ(lines[0], "R LSR 60");  // transmitter idle
  // Bit 1 of the modem control register is RTS, hence 02 for on and 00 for off.
  EXPECT_EQ(lines[2], "W MCR 02");  // RTS up before the first byte
  EXPECT_EQ(lines[3], "W THR 61");
  EXPECT_EQ(lines.back(), "W MCR 00");  // RTS down ...
  // Dropping RTS earlier would switch the transmitter off in the middle of 'b', so the last
  // register write must not come before that byte's end time.
  EXPECT_GE(uart->Trace().back().TimeNs, uart->Sent()[1].EndNs);  // ... after the last stop bit
  EXPECT_FALSE(uart->Rts());
}

}  // namespace
