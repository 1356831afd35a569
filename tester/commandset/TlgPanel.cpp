// Node number, baud rate, boot counter, watchdog, battery, LCD, LEDs, keyboard, retriever port, miscellaneous
// input and the controller's RS-485 port.
#include <algorithm>

#include "tester/commandset/detail/CommandSetInternal.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {

using namespace commandset;
using Toolbox37::Variant;

// Sends the telegrams for the controller's settings, display, keyboard, retriever port and RS-485
// port, and keeps their replies. Queries store the decoded reply in members whatever the result
// code, and the value methods return those members without any traffic, so a caller runs the
// query, checks its result and then reads. The RS-485 control lines work the other way round:
// their values are staged first and sent together by a command. Arguments are checked while the
// request is built, before Execute hands it to the message handler.
int32_t clsShareTlgRZ5KCtrl_V550::Tlg_NodeNoSet_Command_(int32_t NodeNo_I) {
  return Execute(tlgNodeNoSet, Request("Tlg_NodeNoSet_Command_").Byte(NodeNo_I), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BaudRateSet_Command_(int32_t BaudRate_I) {
  static constexpr int32_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200};
  const auto it = std::find(std::begin(kRates), std::end(kRates), BaudRate_I);
  if (it == std::end(kRates)) RaiseText("Tlg_BaudRateSet_Command_", "Err: 105313");
  // The position in the table is the code that is sent, so the order of kRates must not change:
  // 9600 goes out as 5. An unlisted rate has already raised an error.
  const auto code = static_cast<int32_t>(it - std::begin(kRates));
  return Execute(tlgBaudRateSet, Request("Tlg_BaudRateSet_Command_").Byte(code), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BootCounter_Query_() {
  const int32_t result = Execute(tlgBootCounter, Request("Tlg_BootCounter_Query_"), 2);
  bootCounter_ = Conv().Bytes2ToLong(In(1), In(0));
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BootCounter_Value_() const { return bootCounter_; }

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BootCounterClear_Command_() {
  return Execute(tlgBootCounterClear, Request("Tlg_BootCounterClear_Command_"), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_StopWatchDog_Command_() {
  return Execute(tlgStopWatchDog, Request("Tlg_StopWatchDog_Command_"), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BatteryControl_Command_(int32_t ControlBitmask_I) {
  return Execute(tlgBatteryControl, Request("Tlg_BatteryControl_Command_").Byte(ControlBitmask_I), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_BatteryStatus_Query_() {
  const int32_t result = Execute(tlgBatteryStatus, Request("Tlg_BatteryStatus_Query_"), 5);
  batteryRaw1_ = Conv().Bytes2ToLong(In(1), In(0));
  batteryRaw2_ = Conv().Bytes2ToLong(In(3), In(2));
  // Any nonzero status byte counts as true.
  batteryStatus_ = In(4) != 0;
  return result;
}

Variant clsShareTlgRZ5KCtrl_V550::Tlg_BatteryStatus_Value_(int32_t ValueID_I) const {
  static constexpr const char* Src = "Tlg_BatteryStatus_Value_";
  switch (ValueID_I) {
    case 0:
      return Variant(batteryRaw1_);
    // A raw value of 200 gives 200 * 5000 * 570 / 102300 = 5571.8, returned as 5572.
    case 1:
      // 5000 mV over 1023 steps behind a 5.70 divider.
      return Variant(Near(static_cast<double>(batteryRaw1_) * 5000.0 * 570.0 / 102300.0, Src));
    case 2:
      return Variant(batteryRaw2_);
    case 3:
      // The lower leg of a divider with 10 kOhm on top.
      if (batteryRaw2_ >= 1023) return Variant(int32_t{999999});
      // The full-scale case above keeps the divisor from becoming zero. A raw value of 500 gives
      // 5000000 / 523, about 9560 ohms.
      return Variant(Near(static_cast<double>(batteryRaw2_) * 10000.0 / (1023 - batteryRaw2_), Src));
    case 4:
      return Variant(batteryStatus_);
    default:
      RaiseText(Src, "Err: 105257");
  }
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LcdContrast_Command_(int32_t Percent_I) {
  static constexpr const char* Src = "Tlg_LcdContrast_Command_";
  if (Percent_I < 0 || Percent_I > 100) RaiseText(Src, "Contrast value must be in the range 0 to 100%!");
  // The scale depends on the configured model, so Config_ControllerModel_ must be set first.
  // Models 1 and 2 map 0..100% to 0..127, models 3 and 4 to 110..190, so 50% on model 3 is 150.
  // For other models the percentage is range-checked but 110 is sent.
  int32_t contrast = 110;
  if (configModel_ == 1 || configModel_ == 2)
    contrast = Near(Percent_I * 127 / 100.0, Src);
  else if (configModel_ == 3 || configModel_ == 4)
    contrast = Near(Percent_I * 80 / 100.0 + 110, Src);
  return Execute(tlgLcdContrast, Request(Src).Byte(contrast), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LcdBacklight_Command_(int32_t BacklightOn_I) {
  return Execute(tlgLcdBacklight, Request("Tlg_LcdBacklight_Command_").Byte(BacklightOn_I), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LcdWrite_Command_(int32_t LineNumber_I, const std::string& Text_I) {
  Request r("Tlg_LcdWrite_Command_");
  const auto length = static_cast<int64_t>(Text_I.size());
  // The first byte is the start position in display memory, 20 per line, so LineNumber_I counts
  // from 0 in memory order: 1 starts at 20, where Tlg_LcdWriteAll_Command_ puts the third line of
  // a full text. The product is 64-bit so a huge line number cannot wrap into a valid byte, and
  // the length is capped at 256 for the same reason.
  r.Byte(int64_t{LineNumber_I} * 20).Byte(static_cast<int32_t>(std::min<int64_t>(length, 256))).Text(Text_I);
  return Execute(tlgLcdWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LcdWriteAll_Command_(const std::string& Text_I) {
  // Four lines of 20 characters, sent in the display's memory order: lines 1, 3, 2, 4.
  auto line = [&](size_t start) { return start < Text_I.size() ? Text_I.substr(start, 20) : std::string(); };
  // Characters from index 80 on are dropped. The lambda's size check is needed because substr
  // throws when the start lies beyond the end of the text.
  const std::string ordered = line(0) + line(40) + line(20) + line(60);
  Request r("Tlg_LcdWriteAll_Command_");
  r.Byte(0).Byte(static_cast<int32_t>(ordered.size())).Text(ordered);
  return Execute(tlgLcdWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LedWrite_Command_(int32_t SegmentControl_I, int32_t Segment1_2_I,
                                                        int32_t Segment3_4_I, int32_t Segment5_Dot_I,
                                                        int32_t Leds_I) {
  Request r("Tlg_LedWrite_Command_");
  r.Byte(SegmentControl_I).Byte(Segment1_2_I).Byte(Segment3_4_I).Byte(Segment5_Dot_I).Byte(Leds_I);
  return Execute(tlgLedWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_LedWrite2_Command_(bool SegmentsOn_I, int32_t Segment1_I, int32_t Segment2_I,
                                                         int32_t Segment3_I, int32_t Segment4_I, int32_t Segment5_I,
                                                         int32_t SegmentsDots_I, int32_t Leds_I) {
  // Each display position: digit code in bits 0..3, marker in bit 4 (collected into byte 0).
  const int32_t segments[5] = {Segment1_I, Segment2_I, Segment3_I, Segment4_I, Segment5_I};
  // Bit 0 switches the segments on, and the markers of positions 1..5 land in bits 1..5. With
  // everything set the sum is 0xFF, so it always fits a byte.
  int32_t control = 0xC0 + (SegmentsOn_I ? 1 : 0);
  for (int32_t k = 0; k < 5; ++k)
    if (segments[k] & 0x10) control += 2 << k;
  Request r("Tlg_LedWrite2_Command_");
  r.Byte(control);
  // Two digits share a byte, the lower-numbered position in the low half: 3 in position 1 and 7 in
  // position 2 give 0x73. The mask strips the marker already collected in the control byte.
  r.Byte((Segment2_I & 15) * 16 + (Segment1_I & 15));
  r.Byte((Segment4_I & 15) * 16 + (Segment3_I & 15));
  // The dots take the upper half, so only 0..15 fit beside digit 5. The 64-bit product keeps large
  // values from wrapping before the byte check.
  r.Byte(int64_t{SegmentsDots_I} * 16 + (Segment5_I & 15));
  r.Byte(Leds_I);
  return Execute(tlgLedWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_KeyboardScanEnable_Command_(int32_t Enable_I) {
  // Masked instead of range-checked, so any value is accepted and its low byte is sent: -1 becomes
  // 0xFF.
  return Execute(tlgKeyboardScanEnable, Request("Tlg_KeyboardScanEnable_Command_").Byte(Enable_I & 255), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_KeybScanRead_Query_() {
  const int32_t result = Execute(tlgKeybScanRead, Request("Tlg_KeybScanRead_Query_"), 3);
  // The last reply byte is passed first, the same order as in the two-byte values of the boot
  // counter and battery queries.
  keyStates_ = Conv().Bytes3ToLong(In(2), In(1), In(0));
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_KeybScanRead_Value_() const { return keyStates_; }

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RetrieverRead_Query_() {
  const int32_t result = Execute(tlgRetrieverRead, Request("Tlg_RetrieverRead_Query_"), 2);
  retrieverValue_ = In(0);
  // The masks 0x10 and 0x40 are the ones Tlg_RetrieverWrite_Command_ uses for strobe and selin in
  // its reply.
  retrieverFlag1_ = (In(1) & 0x10) != 0;
  retrieverFlag2_ = (In(1) & 0x40) != 0;
  return result;
}

Variant clsShareTlgRZ5KCtrl_V550::Tlg_RetrieverRead_Value_(int32_t ValueID_I) const {
  switch (ValueID_I) {
    case 0:
      return Variant(retrieverValue_);
    case 1:
      return Variant(retrieverFlag1_);
    case 2:
      return Variant(retrieverFlag2_);
    default:
      RaiseText("Tlg_RetrieverRead_Value_", "Err: 120106");
  }
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RetrieverWrite_Command_(int32_t Data_I, bool& StrobeHigh_O,
                                                              bool& SelinHigh_O) {
  const int32_t result = Execute(tlgRetrieverWrite, Request("Tlg_RetrieverWrite_Command_").Byte(Data_I), 1);
  // Both outputs are assigned even when the result is nonzero, unlike in
  // Tlg_RetrieverControlRead_, so the caller must check the result before using them.
  StrobeHigh_O = (In(0) & 0x10) != 0;
  SelinHigh_O = (In(0) & 0x40) != 0;
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MiscInput_Query_() {
  const int32_t result = Execute(tlgMiscInput, Request("Tlg_MiscInput_Query_"), 1);
  miscInput_ = In(0);
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MiscInput_Value_() const { return miscInput_; }

void clsShareTlgRZ5KCtrl_V550::Tlg_RS485Control_Value_(int32_t ValueID_I, bool Value_I) {
  // IDs run from 1 to 3 while the array starts at 0, hence the subtraction here and below. Nothing
  // is sent until Tlg_RS485Control_Command_.
  CheckSubscript(ValueID_I - 1, 3, "Tlg_RS485Control_Value_");
  rs485Control_[ValueID_I - 1] = Value_I;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RS485Control_Command_() {
  // ID 1 is bit 0, ID 2 bit 1 and ID 3 bit 2: with 1 and 3 set, the byte is 5. All three go out
  // each time, so one left unset is sent as 0.
  const int32_t bits = (rs485Control_[0] ? 1 : 0) | (rs485Control_[1] ? 2 : 0) | (rs485Control_[2] ? 4 : 0);
  return Execute(tlgRS485Control, Request("Tlg_RS485Control_Command_").Byte(bits), 0);
}

// Sends the first Count_I entries of DataBytes_I; a vector shorter than that raises subscript out
// of range before anything is sent. Three bytes besides the data count towards the message limit
// checked in Execute.
int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RS485Transmit_Command_(const std::vector<int32_t>& DataBytes_I, int32_t Count_I,
                                                             bool Flag_I) {
  Request r("Tlg_RS485Transmit_Command_");
  // The request carries one byte behind the data; it is sent as 0, never as a stale buffer byte.
  r.Byte(Flag_I ? 1 : 0).Byte(Count_I).Bytes(DataBytes_I, Count_I).Byte(0);
  return Execute(tlgRS485Transmit, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RS485Receive_Command_() {
  // The reply length varies, so -1 is passed and Execute hands the handler a negative expected
  // count. The real length is the first reply byte, with the data behind it.
  const int32_t result = Execute(tlgRS485Receive, Request("Tlg_RS485Receive_Command_"), -1);
  // Clearing first makes entries beyond the received count read as 0 instead of bytes from an
  // earlier, longer reply.
  rs485Received_.fill(0);
  const int32_t n = In(0);
  // The store holds 113 bytes: a longer count fills it and then fails with subscript out of range.
  for (int32_t i = 0; i < std::min(n, kStoreBytes); ++i) rs485Received_[i] = In(1 + i);
  if (n > kStoreBytes) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "Tlg_RS485Receive_Command_");
  return result;
}

// The received count is not kept, so a 0 from here may be a received byte or an unused entry.
int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RS485Receive_Value_(int32_t ByteNo_I) const {
  CheckSubscript(ByteNo_I, kStoreBytes, "Tlg_RS485Receive_Value_");
  return rs485Received_[ByteNo_I];
}

}  // namespace RZ5KTest
