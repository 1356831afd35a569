// Node number, baud rate, boot counter, watchdog, battery, LCD, LEDs, keyboard, retriever port, miscellaneous
// input and RS-485 against the simulated controller.
#include <gtest/gtest.h>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

TEST(Panel, SmallCommandsReachTheController) {
  SimBench b;
  ASSERT_EQ(b.tlg.Tlg_NodeNoSet_Command_(9), 0);
  ASSERT_EQ(b.tlg.Tlg_BaudRateSet_Command_(300), 0);
  ASSERT_EQ(b.tlg.Tlg_StopWatchDog_Command_(), 0);
  ASSERT_EQ(b.tlg.Tlg_BatteryControl_Command_(112), 0);
  ASSERT_EQ(b.tlg.Tlg_LcdBacklight_Command_(1), 0);
  ASSERT_EQ(b.tlg.Tlg_KeyboardScanEnable_Command_(-1), 0);
  ASSERT_EQ(b.tlg.Tlg_LedWrite_Command_(1, 2, 3, 4, 5), 0);
  const auto s = b.ctl.State();
  EXPECT_EQ(s.nodeNumber, 9);
  EXPECT_EQ(s.baudCode, 0);
  EXPECT_EQ(s.watchdogStops, 1);
  EXPECT_EQ(s.batteryControl, 112);
  EXPECT_EQ(s.backlight, 1);
  // The argument -1 is cut to its low byte.
  EXPECT_EQ(s.keyboardScan, 0xFF);
  EXPECT_EQ(s.leds, (std::array<uint8_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s.malformed, 0);

  // The code is the index in this list: 300 gives 0 and 19200 gives 6.
  const int32_t rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
  for (int32_t code = 0; code < 7; ++code) {
    ASSERT_EQ(b.tlg.Tlg_BaudRateSet_Command_(rates[code]), 0);
    EXPECT_EQ(b.ctl.State().baudCode, code);
  }
  // Drops the telegrams of the accepted rates, so that the empty record below proves an unknown
  // rate is refused before anything is sent.
  b.Clear();
  for (int32_t rate : {0, 110, 14400, 38400, 57600})
    EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_BaudRateSet_Command_(rate); }).Description(), "Err: 105313") << rate;
  EXPECT_TRUE(b.Sent().empty());
}

TEST(Panel, BootCounterReadAndClear) {
  SimBench b;
  // 0xBEEF is above 0x7FFF, so it would come back negative if it were taken as a signed 16-bit
  // number.
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.bootCounter = 0xBEEF; });
  ASSERT_EQ(b.tlg.Tlg_BootCounter_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_BootCounter_Value_(), 0xBEEF);
  ASSERT_EQ(b.tlg.Tlg_BootCounterClear_Command_(), 0);
  ASSERT_EQ(b.tlg.Tlg_BootCounter_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_BootCounter_Value_(), 0);
}

TEST(Panel, BatteryConversions) {
  struct Case {
    uint16_t raw1, raw2;
    int32_t millivolts, ohms;
  };
  // The voltages follow raw1 * 28500 / 1023, rounded: 500 gives 13929.6, so 13930. The resistances
  // follow 10000 * raw2 / (1023 - raw2), rounded: 512 gives 10019.6, so 10020, and 1022 divides by
  // 1. At 1023 the divisor is 0 and at 65535 it is negative; both cases expect 999999.
  const Case cases[] = {
      {500, 512, 13930, 10020}, {754, 1022, 21006, 10220000}, {1023, 1023, 28500, 999999},
      {0, 0, 0, 0},             {65535, 65535, 1825755, 999999},
  };
  SimBench b;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw1);
    b.ctl.Edit([&](ControllerSim::ControllerState& s) {
      s.batteryRaw1 = c.raw1;
      s.batteryRaw2 = c.raw2;
      // The status is tied to raw1, so the zero case also covers a false value 4.
      s.batteryStatus = c.raw1 == 0 ? 0 : 0x80;
    });
    ASSERT_EQ(b.tlg.Tlg_BatteryStatus_Query_(), 0);
    EXPECT_EQ(b.tlg.Tlg_BatteryStatus_Value_(0), Toolbox37::Variant(int32_t{c.raw1}));
    EXPECT_EQ(b.tlg.Tlg_BatteryStatus_Value_(1), Toolbox37::Variant(c.millivolts));
    EXPECT_EQ(b.tlg.Tlg_BatteryStatus_Value_(2), Toolbox37::Variant(int32_t{c.raw2}));
    EXPECT_EQ(b.tlg.Tlg_BatteryStatus_Value_(3), Toolbox37::Variant(c.ohms));
    EXPECT_EQ(b.tlg.Tlg_BatteryStatus_Value_(4), Toolbox37::Variant(c.raw1 != 0));
  }
}

TEST(Panel, ContrastIsScaledByTheConfiguredModel) {
  struct Case {
    int32_t model, percent, sent;
  };
  // Models 1 and 2 map 0 to 100 percent onto 0 to 127, so 50 gives 63.5 and is sent as 64. Models
  // 3 and 4 start at 110 and span 80, so 1 gives 110.8 and is sent as 111. Models 5 and 0 are
  // expected to send a plain 110.
  const Case cases[] = {
      {1, 50, 64}, {2, 50, 64},   {1, 100, 127}, {2, 0, 0},    {3, 50, 150}, {4, 50, 150},
      {3, 0, 110}, {4, 100, 190}, {5, 50, 110},  {0, 100, 110}, {2, 1, 1},    {3, 1, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " percent " << c.percent);
    // Model 0 is only a configured value here; the simulator runs as model 2 for it. The scaling
    // follows the configured model, which is set without a device query.
    SimBench b(c.model == 0 ? 2 : c.model);
    b.tlg.Config_ControllerModel_(c.model);
    ASSERT_EQ(b.tlg.Tlg_LcdContrast_Command_(c.percent), 0);
    EXPECT_EQ(b.ctl.State().contrast, c.sent);
  }
}

TEST(Panel, LcdLinesAndTheFullScreenOrder) {
  SimBench b;
  ASSERT_EQ(b.tlg.Tlg_LcdWrite_Command_(2, "AB"), 0);
  // The first byte is the offset, the second the count. Offset 40 is also where the second line
  // sits in the full-screen order below.
  EXPECT_EQ(b.One().data, (Bytes{40, 2, 65, 66}));
  // Characters of the single-byte code page go out as they are.
  ASSERT_EQ(b.tlg.Tlg_LcdWrite_Command_(0, "\xB0" "C"), 0);
  // The count is 2 because 0xB0 stays one byte. The literal above is in two parts, since the C
  // would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(b.One().data, (Bytes{0, 2, 0xB0, 'C'}));

  const std::string l1(20, '1'), l2 = "Line two is here...2", l3(20, '3'), l4 = "4th line, the last 4";
  // The text has 90 characters; the last ten are cut off, as the count of 80 shows.
  ASSERT_EQ(b.tlg.Tlg_LcdWriteAll_Command_(l1 + l2 + l3 + l4 + "0123456789"), 0);
  const auto r = b.One();
  EXPECT_EQ(r.data[0], 0);
  EXPECT_EQ(r.data[1], 80);
  EXPECT_EQ(std::string(r.data.begin() + 2, r.data.end()), l1 + l3 + l2 + l4);
  // The display shows the lines in their own order.
  EXPECT_EQ(b.ctl.LcdLines(), (std::array<std::string, 4>{l1, l2, l3, l4}));

  // A shorter text is reordered the same way.
  ASSERT_EQ(b.tlg.Tlg_LcdWriteAll_Command_(std::string(20, 'a') + std::string(10, 'b') + std::string(15, 'c')), 0);
  const auto s = b.One();
  EXPECT_EQ(s.data[1], 45);
  // The 45 characters split into lines of 20, 20 and 5. The third line moves ahead without
  // padding, so the second starts at offset 25 and not at 40.
  EXPECT_EQ(std::string(s.data.begin() + 2, s.data.end()), std::string(20, 'a') + "ccccc" + std::string(10, 'b') +
                                                                std::string(10, 'c'));
}

TEST(Panel, LedWrite2PacksDigitsMarkersAndDots) {
  SimBench b;
  ASSERT_EQ(b.tlg.Tlg_LedWrite2_Command_(true, 24, 14, 22, 13, 16, 4, 255), 0);
  // The low nibbles of the five digits go in pairs into bytes 1 to 3, the earlier digit in the
  // lower half: 24 and 14 give 0xE8. The upper half of byte 3 takes the 4. Byte 0 is 0xC0 plus the
  // flag in bit 0 and bit 4 of each digit in bits 1 to 5; 24, 22 and 16 have it, so 0xC0 + 0x01 +
  // 0x02 + 0x08 + 0x20 = 0xEB. The last argument is byte 4.
  EXPECT_EQ(b.ctl.State().leds, (std::array<uint8_t, 5>{0xEB, 0xE8, 0xD6, 0x40, 0xFF}));
  ASSERT_EQ(b.tlg.Tlg_LedWrite2_Command_(false, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 15, 0), 0);
  EXPECT_EQ(b.ctl.State().leds, (std::array<uint8_t, 5>{0xFE, 0xFF, 0xFF, 0xFF, 0}));
  ASSERT_EQ(b.tlg.Tlg_LedWrite2_Command_(false, 0, 0, 0, 0, 0, 0, 0), 0);
  // With all arguments off, the two upper bits of byte 0 remain set.
  EXPECT_EQ(b.ctl.State().leds, (std::array<uint8_t, 5>{0xC0, 0, 0, 0, 0}));
}

TEST(Panel, KeysRetrieverAndMiscellaneousInput) {
  SimBench b;
  b.ctl.Edit([](ControllerSim::ControllerState& s) {
    s.keyStates = 0x030201;
    s.keyboardScan = ControllerSim::ControllerModel::kKeyboardScanOn;
    s.retrieverValue = 0x9C;
    s.retrieverFlags = 0x40;
    s.miscInput = 0xA5;
    s.retrieverWriteReply = 0x10;
  });
  ASSERT_EQ(b.tlg.Tlg_KeybScanRead_Query_(), 0);
  // The three bytes form one number with the last as the highest: 0x030201 is 197121.
  EXPECT_EQ(b.tlg.Tlg_KeybScanRead_Value_(), 3 * 65536 + 2 * 256 + 1);
  ASSERT_EQ(b.tlg.Tlg_RetrieverRead_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_RetrieverRead_Value_(0), Toolbox37::Variant(int32_t{0x9C}));
  EXPECT_EQ(b.tlg.Tlg_RetrieverRead_Value_(1), Toolbox37::Variant(false));
  EXPECT_EQ(b.tlg.Tlg_RetrieverRead_Value_(2), Toolbox37::Variant(true));
  ASSERT_EQ(b.tlg.Tlg_MiscInput_Query_(), 0);
  EXPECT_EQ(b.tlg.Tlg_MiscInput_Value_(), 0xA5);

  // Both start opposite to the expected result. Reply bit 0x10 gives the strobe and 0x40 the other
  // output.
  bool strobe = false, selin = true;
  ASSERT_EQ(b.tlg.Tlg_RetrieverWrite_Command_(0x42, strobe, selin), 0);
  EXPECT_EQ(b.ctl.State().retrieverWritten, 0x42);
  EXPECT_TRUE(strobe);
  EXPECT_FALSE(selin);
  // The outputs are set from the reply buffer even when the execution failed.
  b.ctl.Override(0x0111, Bytes{0x40, 0});
  // The reply is one byte too long. Tlg_RetrieverControlRead_ keeps its arguments in that case,
  // but here they follow the 0x40, so a caller must check the result before using them.
  EXPECT_EQ(b.tlg.Tlg_RetrieverWrite_Command_(0x43, strobe, selin), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
  EXPECT_FALSE(strobe);
  EXPECT_TRUE(selin);
}

TEST(Panel, Rs485ControlAndTransmit) {
  SimBench b;
  b.tlg.Tlg_RS485Control_Value_(2, true);
  ASSERT_EQ(b.tlg.Tlg_RS485Control_Command_(), 0);
  EXPECT_EQ(b.ctl.State().rs485Control, 0x02);
  // Value 2 is bit 1 and value 3 is bit 2. The values stay set between commands, so 2 has to be
  // switched off or 0x06 would be sent.
  b.tlg.Tlg_RS485Control_Value_(2, false);
  b.tlg.Tlg_RS485Control_Value_(3, true);
  ASSERT_EQ(b.tlg.Tlg_RS485Control_Command_(), 0);
  EXPECT_EQ(b.ctl.State().rs485Control, 0x04);

  // Fill the handler's output buffer with non-zero bytes first: the byte behind the data is still 0.
  ASSERT_EQ(b.tlg.Tlg_LcdWrite_Command_(0, std::string(60, 'Z')), 0);
  ASSERT_EQ(b.tlg.Tlg_RS485Transmit_Command_({0x10, 0x20}, 2, false), 0);
  // An empty array with count 0 is still sent and carries just the flag and the trailing byte.
  ASSERT_EQ(b.tlg.Tlg_RS485Transmit_Command_({}, 0, true), 0);
  const auto sent = b.ctl.State().rs485Sent;
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].flag, 0);
  EXPECT_EQ(sent[0].data, (Bytes{0x10, 0x20}));
  EXPECT_EQ(sent[0].trailer, 0);
  EXPECT_EQ(sent[1].flag, 1);
  EXPECT_TRUE(sent[1].data.empty());
  EXPECT_EQ(sent[1].trailer, 0);
}

TEST(Panel, Rs485ReceiveClearsAndBoundsTheStore) {
  SimBench b;
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.rs485Received = {7, 8, 9}; });
  ASSERT_EQ(b.tlg.Tlg_RS485Receive_Command_(), 0);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(0), 7);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(2), 9);

  // More than the store holds: the first 113 bytes are kept, then subscript out of range.
  b.ctl.Edit([](ControllerSim::ControllerState& s) {
    s.rs485Received.resize(200);
    for (size_t i = 0; i < 200; ++i) s.rs485Received[i] = static_cast<uint8_t>(i + 1);
  });
  EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_RS485Receive_Command_(); }).Number(), Toolbox37::errSubscriptOutOfRange);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(112), 113);

  // A count beyond the input buffer (255 announced, 3 bytes delivered) reads no further than the store.
  b.ctl.Override(0x0121, Bytes{255, 1, 2, 3});
  EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_RS485Receive_Command_(); }).Number(), Toolbox37::errSubscriptOutOfRange);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(0), 1);

  // A count of 0 clears all 113 bytes.
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.rs485Received.clear(); });
  ASSERT_EQ(b.tlg.Tlg_RS485Receive_Command_(), 0);
  // Earlier receives filled the store up to index 112, so the zeros show a real clear and not a
  // store that was never used.
  for (int32_t i = 0; i <= 112; ++i) EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(i), 0) << i;
}

}  // namespace
}  // namespace RZ5KTest::test
