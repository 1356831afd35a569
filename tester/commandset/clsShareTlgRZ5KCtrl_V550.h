// The controller command set: one member per application telegram of the RZ-5000 controller under test.
//
// Every telegram member frames its request in the message handler (clsHandler of Telh55), executes it there and
// turns the reply into stored values; the value members hand out the stored values, raw or converted, and never
// talk to the controller.
//
// Conventions of the members:
// - ..._Command_ members send a request and return the handler's execution result (0 = success, otherwise the
//   transmission error); a failed bus transmission is returned, not raised. Errors of the serial control itself
//   (57 "Device I/O error", 8015 on a port that has vanished, ...) and the driver's own errors do reach the caller,
//   as the bus libraries raise them.
// - ..._Query_ members do the same and then parse the reply into stored values whatever the result was, so after a
//   failed execution the stored values hold what the handler's reply buffer held (callers check the result). The
//   device-information query is the exception: it stops at the first failure.
// - ..._Value_ members return stored values; bad indexes raise error 20000 "Err: nnnnnn" or the standard subscript
//   error. Every value that goes into a request byte must lie in 0..255 and every memory address in 0..65535,
//   otherwise the standard overflow error (6) is raised and nothing is sent.
// - Data byte k of a request or reply is the byte at index 10 + k of the handler's output or input buffer (the
//   first 10 bytes are the message header, which the handler fills).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Telh55 {
class clsHandler;
}

namespace RZ5KTest {

class clsShareTlgRZ5KCtrl_V550 {
 public:
  clsShareTlgRZ5KCtrl_V550();
  ~clsShareTlgRZ5KCtrl_V550();
  clsShareTlgRZ5KCtrl_V550(const clsShareTlgRZ5KCtrl_V550&) = delete;
  clsShareTlgRZ5KCtrl_V550& operator=(const clsShareTlgRZ5KCtrl_V550&) = delete;

  // Reads ByteCount_I bytes of the clock's extended RAM from StartAddress_I into DataBytes_O(0..ByteCount_I - 1)
  // through the clock registers in memory; true when a telegram failed. Bytes from a failed read onward stay as
  // they were; the array is enlarged (keeping its elements) when it is shorter than ByteCount_I.
  bool zReadRTC_ExtendedRAM(int32_t StartAddress_I, int32_t ByteCount_I, std::vector<uint8_t>& DataBytes_O);

  // Configuration: plain stored values, no checks. The controller model (1 RZV1500, 2 RZ-5000, 3 and 4 RZ-5000a
  // with hardware revision 0 and 1, 5 other revisions) selects the analog telegram and the model-dependent
  // conversions; the caller copies the detected model in after each device-information query.
  int32_t Config_ADConverterType_() const;
  void Config_ADConverterType_(int32_t ADConverterType_I);
  int32_t Config_ControllerModel_() const;
  void Config_ControllerModel_(int32_t ControllerModel_I);

  // The controller model (1..5) and A/D converter type (0 or 1) detected by the last device-information query.
  int32_t Tlg_DeviceInfo_Val_ControllerModel_() const;
  int32_t Tlg_DeviceInfo_Val_ADConverterType_() const;

  // Analog inputs: models 1 and 2 read 26 channels with telegram 0x0112, models 3 and 4 with 0x011D (NTC mode
  // sent as 1/0); any other configured model sends nothing and returns 0.
  int32_t Tlg_AnalogInput_Query_(bool NTCMode_I);
  bool Tlg_DigitalInput_Value_G2_(int32_t ValueID_I) const;
  bool Tlg_DigitalInput_Value_G3_(int32_t ValueID_I) const;
  // Channel ValueID_I converted by Unit_I: 0 raw, 1 resistance (mOhm), 2 millivolts, 3 temperature (0.01 degC),
  // 4 stepper-motor current (mA, channel 9).
  int32_t Tlg_AnalogInput_Value_(int32_t ValueID_I, int32_t Unit_I);

  int32_t Tlg_BatteryControl_Command_(int32_t ControlBitmask_I);
  int32_t Tlg_BatteryStatus_Query_();
  // 0 raw value 1, 1 battery voltage (mV), 2 raw value 2, 3 resistance (Ohm), 4 status flag (Boolean).
  Toolbox37::Variant Tlg_BatteryStatus_Value_(int32_t ValueID_I) const;

  int32_t Tlg_MemoWrMultiBytes_Command_(int32_t Page_I, int32_t Address_I, int32_t NofBytes_I,
                                        const std::vector<int32_t>& DataBytes_I);
  int32_t Tlg_MemoWriteByte_Command_(int32_t Page_I, int32_t Address_I, int32_t DataByte_I);
  // 300, 600, 1200, 2400, 4800, 9600 or 19200 (sent as the codes 0..6).
  int32_t Tlg_BaudRateSet_Command_(int32_t BaudRate_I);
  int32_t Tlg_BootCounter_Query_();
  int32_t Tlg_BootCounter_Value_() const;
  int32_t Tlg_MemoReadByte_Value_() const;
  int32_t Tlg_MemoReadWord_Value_() const;
  int32_t Tlg_MemoRdMultiBytes_Value_(int32_t ByteNo_I) const;
  int32_t Tlg_MemoPattCheck_Value_(int32_t Value_I) const;
  int32_t Tlg_RS485Receive_Value_(int32_t ByteNo_I) const;
  int32_t Tlg_BootCounterClear_Command_();
  // Device-information items 0..14: 0, 6, 7 as 32-bit integers, 12..14 as Booleans, the others as texts.
  Toolbox37::Variant Tlg_DeviceInfo_Value_(int32_t ValueID_I) const;
  int32_t Tlg_DigitalInput_Query_();
  bool Tlg_DigitalInput_Value_(int32_t ValueID_I) const;
  // Option bits: 0x01 container ID, 0x02 A/D converter type, 0x04 application release, 0x08 controller type.
  int32_t Tlg_DeviceInfo_Query_(uint8_t Flags_I);
  int32_t Tlg_DigitalOutExternal_Command_();
  void Tlg_DigitalOutExternal_Value_(int32_t ValueID_I, bool Value_I);
  bool Tlg_DigitalOutExternal_Value_(int32_t ValueID_I) const;
  int32_t Tlg_DigOutStdWrite_Command_(int32_t Gr0_I, int32_t Gr1_I, int32_t Gr3_I, int32_t Gr5_I, int32_t Gr6_I,
                                      int32_t Gr7_I);
  int32_t Tlg_DigOutAllWrite_Command_(int32_t Gr0_I, int32_t Gr1_I, int32_t Gr2_I, int32_t Gr3_I, int32_t Gr5_I,
                                      int32_t Gr6_I, int32_t Gr7_I);
  int32_t Tlg_FlashErase_Command_(int32_t Segment_I, int32_t SectorNo_I);
  int32_t Tlg_KeyboardScanEnable_Command_(int32_t Enable_I);
  int32_t Tlg_KeybScanRead_Query_();
  int32_t Tlg_KeybScanRead_Value_() const;
  // BacklightOn_I is a byte (a Boolean caller passes 1 or 0).
  int32_t Tlg_LcdBacklight_Command_(int32_t BacklightOn_I);
  int32_t Tlg_LcdContrast_Command_(int32_t Percent_I);
  int32_t Tlg_LcdWrite_Command_(int32_t LineNumber_I, const std::string& Text_I);
  int32_t Tlg_LcdWriteAll_Command_(const std::string& Text_I);
  int32_t Tlg_NodeNoSet_Command_(int32_t NodeNo_I);
  int32_t Tlg_RetrieverControlRead_(bool& StrobeHigh_O, bool& SelinHigh_O);
  int32_t Tlg_RetrieverACKNWrite_(bool SetHigh_I);
  int32_t Tlg_RetrieverRead_Query_();
  // 0 retriever value, 1 and 2 the flags (Booleans).
  Toolbox37::Variant Tlg_RetrieverRead_Value_(int32_t ValueID_I) const;
  int32_t Tlg_RetrieverWrite_Command_(int32_t Data_I, bool& StrobeHigh_O, bool& SelinHigh_O);
  int32_t Tlg_RTCAlarmSet_Command_(int32_t DD_I, int32_t HH_I, int32_t NN_I, int32_t SS_I);
  int32_t Tlg_RTCRead_Query_();
  int32_t Tlg_RTCRead_Value_(int32_t ValueID_I) const;
  int32_t Tlg_StepMotorOutput_Command_(int32_t StepMotorOutputs_I);
  int32_t Tlg_LedWrite_Command_(int32_t SegmentControl_I, int32_t Segment1_2_I, int32_t Segment3_4_I,
                                int32_t Segment5_Dot_I, int32_t Leds_I);
  int32_t Tlg_LedWrite2_Command_(bool SegmentsOn_I, int32_t Segment1_I, int32_t Segment2_I, int32_t Segment3_I,
                                 int32_t Segment4_I, int32_t Segment5_I, int32_t SegmentsDots_I, int32_t Leds_I);
  int32_t Tlg_RTCSet_Command_();
  void Tlg_RTCSet_Value_(int32_t ValueID_I, int32_t Value_I);
  int32_t Tlg_RTCAlarmStop_Command_();
  int32_t Tlg_MiscInput_Query_();
  int32_t Tlg_MiscInput_Value_() const;
  int32_t Tlg_MemoPattCheck_Query_(int32_t Page_I, int32_t Address_I, int32_t NofBlocks_I, int32_t Pattern_I);
  int32_t Tlg_MemoPattFill_Command_(int32_t Page_I, int32_t Address_I, int32_t NofBlocks_I, int32_t Pattern_I);
  int32_t Tlg_MemoRdMultiBytes_Query_(int32_t Page_I, int32_t Address_I, int32_t NofBytes_I);
  // Sends Flag_I (1/0), Count_I, DataBytes_I(0..Count_I - 1) and a closing 0 byte.
  int32_t Tlg_RS485Transmit_Command_(const std::vector<int32_t>& DataBytes_I, int32_t Count_I, bool Flag_I);
  int32_t Tlg_RS485Receive_Command_();
  int32_t Tlg_RS485Control_Command_();
  void Tlg_RS485Control_Value_(int32_t ValueID_I, bool Value_I);
  int32_t Tlg_MemoReadByte_Query_(int32_t Page_I, int32_t Address_I);
  int32_t Tlg_MemoReadWord_Query_(int32_t Page_I, int32_t Address_I);
  int32_t Tlg_MemoWriteWord_Command_(int32_t Page_I, int32_t Address_I, int32_t DataByte_I);
  int32_t Tlg_StopWatchDog_Command_();

  // The message handler every telegram runs on. The Variant form takes an object reference: a clsHandler is
  // kept, Nothing forgets the handler, any other value raises type mismatch (13).
  void TelegramHandler_(std::shared_ptr<Telh55::clsHandler> ObjRef_I);
  void TelegramHandler_(const Toolbox37::Variant& ObjRef_I);

  // Raised by every device-information query whose telegram succeeded, with two empty texts: a listener may put
  // a controller ID and a hardware revision (decimal text of the revision bits) in to override the controller's.
  Toolbox37::Event<std::string&, std::string&> GetDevelopmentModeValues;

 private:
  struct Request;
  // Frames and executes one telegram; ReplyBytes_I < 0 means "at least -ReplyBytes_I" data bytes.
  int32_t Execute(int32_t Telegram_I, const Request& Request_I, int32_t ReplyBytes_I);
  // Reply data byte k of the handler's input buffer.
  int32_t In(int32_t k) const;
  // The clock RAM read; returns the code of the first telegram that failed (0: all done).
  int32_t ReadClockRam(int32_t StartAddress_I, int32_t ByteCount_I, std::vector<uint8_t>& DataBytes_O);
  int32_t TableTemperature(int32_t raw, bool model2Table) const;
  std::string DeviceInfoText(int32_t ValueID_I) const;

  std::shared_ptr<Telh55::clsHandler> handler_;

  int32_t configModel_ = 0;
  int32_t configADType_ = 0;

  // Analog inputs.
  std::array<int32_t, 26> analogRaw_{};

  // Digital inputs (stored inverted) and external output states.
  std::array<int32_t, 3> inputWords_{};
  std::array<bool, 19> externalOutputs_{};

  // Device information.
  int32_t item0_ = 0;
  std::string item1_, item2_, item3_, item4_;
  int32_t item6_ = 0;
  int32_t item7_ = 0;
  std::string item9_, item10_, item11_;
  bool item12_ = false;
  bool item13_ = false;
  bool item14_ = false;
  int32_t detectedModel_ = 0;
  int32_t detectedADType_ = 0;

  // Memory, pattern check, clock.
  int32_t memoByte_ = 0;
  int32_t memoWord_ = 0;
  std::array<int32_t, 113> memoBytes_{};
  std::array<int32_t, 4> pattCheck_{};
  std::array<int32_t, 8> clock_{};

  // Battery, boot counter, keys, retriever, miscellaneous input, RS-485.
  int32_t batteryRaw1_ = 0;
  int32_t batteryRaw2_ = 0;
  bool batteryStatus_ = false;
  int32_t bootCounter_ = 0;
  int32_t keyStates_ = 0;
  int32_t retrieverValue_ = 0;
  bool retrieverFlag1_ = false;
  bool retrieverFlag2_ = false;
  int32_t miscInput_ = 0;
  std::array<bool, 3> rs485Control_{};
  std::array<int32_t, 113> rs485Received_{};
};

}  // namespace RZ5KTest
