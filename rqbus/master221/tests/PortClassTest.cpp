// The older master's own port class: its names, defaults (buffers 1024 / 512), the settings fields, its errors, the
// settings box, and a real port (a pseudo-terminal) for opening and the data path.
#include <gtest/gtest.h>

#include <string>

#include "rqbus/master221/clsShrPortZ_V30X.h"
#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM221;
using Toolbox37::testsupport::Raises;

// The recorder lives only for one call, so each call counts just its own box. A missing box fails
// the expectation without ending the test, and the early return then keeps boxes[0] from being
// read in an empty list. title may be null when the caller needs only the text.
std::string SettingsBox(clsShrPortZ_V30X& p, const std::optional<std::string>& caption, std::string* title) {
  Toolbox37::testsupport::BoxRecorder boxes;
  EXPECT_TRUE(p.xShowAllSettings_(caption).IsEmpty());
  EXPECT_EQ(boxes.boxes.size(), 1u);
  if (boxes.boxes.empty()) return {};
  if (title) *title = boxes.boxes[0].Title;
  return boxes.boxes[0].Text;
}

TEST(PortClass, FreshPortAndItsSettingsBox) {
  clsShrPortZ_V30X p;
  EXPECT_EQ(p.ModuleID_(), "clsShrPortZ_V30X");
  EXPECT_EQ(p.CommPort_(), 1);
  EXPECT_EQ(p.Baudrate_(), n9600_);
  EXPECT_EQ(p.Parity_(), NoParity_);
  EXPECT_EQ(p.Databits_(), n8_);
  EXPECT_EQ(p.Stopbits_(), n1_);
  EXPECT_EQ(p.InBufferSize_(), 1024);
  EXPECT_EQ(p.OutBufferSize_(), 512);
  EXPECT_TRUE(p.DTREnable_());
  EXPECT_FALSE(p.RTSEnable_());
  EXPECT_EQ(p.InputLen_(), 0);
  EXPECT_EQ(p.InputMode_(), Text_);
  EXPECT_EQ(p.Handshaking_(), None_);
  EXPECT_EQ(p.RThreshold_(), 0);
  EXPECT_EQ(p.LineMode_(), RS232_);
  EXPECT_FALSE(p.UseUARTBuffer_());
  EXPECT_EQ(p.CommEvent_(), 0);
  EXPECT_FALSE(p.PortOpen_());

  std::string title;
  EXPECT_EQ(SettingsBox(p, std::nullopt, &title),
            "CommPort= 1\r\nDTREnable= True\r\nEOFEnable= False\r\nHandshaking= 0 - None\r\nInBufferSize= 1024\r\n"
            "InputLen= 0\r\nInputMode= 0 - Text\r\nNullDiscard= False\r\nOutBufferSize= 512\r\nParityReplace= \r\n"
            "PortOpen= False\r\nRThreshold= 0\r\nRTSEnable= False\r\nSettings= 9600,N,8,1\r\nSThreshold= 0\r\n"
            "LineMode= 0 - RS232");
  EXPECT_EQ(title, "PortZ Settings");
  p.LineMode_(RS485_TxRTS_);
  // The second call passes a caption, which replaces the default title. The line mode is the last
  // line of the report, so the text after the final CR LF is enough to check it.
  const std::string text = SettingsBox(p, std::string("Line"), &title);
  EXPECT_EQ(title, "Line");
  EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "LineMode= 1 - RS485_TxRTS");
}

TEST(PortClass, SettingsFieldsAndErrors) {
  clsShrPortZ_V30X p;
  p.Baudrate_(n19200_);
  p.Databits_(n7_);
  p.Stopbits_(n2_);
  // Indexed by the parity number, so the order must match the enumeration: parity 2 picks 'E' and
  // the report must then hold "Settings= 19200,E,7,2".
  const char letters[] = "NOESM";
  for (int parity = NoParity_; parity <= Mark_; ++parity) {
    p.Parity_(static_cast<yrcom_ParityMode>(parity));
    EXPECT_EQ(p.Parity_(), parity);
    EXPECT_NE(SettingsBox(p, std::nullopt, nullptr).find(std::string("Settings= 19200,") + letters[parity] + ",7,2"),
              std::string::npos);
  }
  EXPECT_TRUE(Raises([&] { p.Parity_(static_cast<yrcom_ParityMode>(5)); }, Toolbox37::LibError, std::nullopt,
                     "No exchange value to change to!"));
  // The refused 5 leaves the value of the loop's last pass in place.
  EXPECT_EQ(p.Parity_(), Mark_);
  EXPECT_TRUE(Raises([&] { p.LineMode_(static_cast<yrcom_LineMode>(2)); }, Toolbox37::LibError, "LineMode_",
                     "Illegal LineMode!"));
  EXPECT_EQ(p.LineMode_(), RS232_);
  // 40000 fits the 32-bit argument but not a 16-bit property, whose largest value is 32767.
  EXPECT_TRUE(Raises([&] { p.InBufferSize_(40000); }, Toolbox37::errOverflow));
  // RS-485 before CommPort_ was written goes to port number 0, which the serial helpers refuse.
  p.LineMode_(RS485_TxRTS_);
  EXPECT_TRUE(Raises([&] { p.OutputData_(Toolbox37::Variant(std::string("x"))); }, Toolbox37::LibError,
                     std::nullopt, "Illegal COM number!"));
}

TEST(PortClass, OpenTwiceAndDataOnAPseudoTerminal) {
  sim::PtyPair pty;
  sim::TestPortMap map;
  map.Serial(1, pty.SlavePath());
  clsShrPortZ_V30X p;
  p.PortOpen_(true);
  p.PortOpen_(true);  // already open: the first read-back is True
  EXPECT_TRUE(p.PortOpen_());
  clsShrPortZ_V30X other;
  // Both objects use port 1 by default, so the second one finds the pseudo-terminal already held
  // by p.
  EXPECT_TRUE(Raises([&] { other.PortOpen_(true); }, Toolbox37::LibError, "PortOpen_", "Unable to open COM port!"));

  // 0xFF lies outside ASCII; reading exactly three bytes back shows that each character leaves as
  // one byte, without any re-encoding.
  p.OutputData_(Toolbox37::Variant(std::string("\x1B\x02\xFF", 3)));
  EXPECT_EQ(pty.ReadExactly(3, 10000), std::string("\x1B\x02\xFF", 3));
  pty.Write("hello");
  std::string in;
  // A terminal may hand over "hello" in several pieces, so the reads are joined until five
  // characters are there; the limit of 20 passes ends the loop if they never come.
  for (int i = 0; i < 20 && in.size() < 5; ++i) {
    p.WaitInput(10000);
    in += p.InputData_().ToString();
  }
  EXPECT_EQ(in, "hello");
  p.PortOpen_(false);
  EXPECT_TRUE(p.InputData_().IsEmpty());  // never raises
  // Unlike InputData_, the byte count does report a closed port.
  EXPECT_TRUE(Raises([&] { p.InBufferCount_(); }, Toolbox37::comNoOpen));
}

}  // namespace
