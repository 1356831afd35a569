// Every telegram member's request as the controller receives it (telegram id, request data, message length) and
// the reply length it expects; results come back as codes, and range errors stop a telegram before it is sent.
#include <gtest/gtest.h>

#include <functional>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

using Tlg = clsShareTlgRZ5KCtrl_V550;

// One row of the request table: the call to make and what the simulated controller must receive
// from it. The label goes into the failure trace, since the rows all share the same check code.
struct Framing {
  const char* member;
  // Passed to the bench, because the request can depend on the model: the analog query goes out as
  // 0x0112 with no data for model 1, but as 0x011D with one flag byte for models 3 and 4.
  int32_t model;
  std::function<int32_t(Tlg&)> call;
  int32_t telegram;
  // The request's bytes after the 10-byte header; empty for a telegram that carries no arguments.
  Bytes data;
  int32_t inputCountExp;  // including the header; negative: at least
};

// Runs each row against its own simulated controller and compares the first request that arrives,
// field by field, with the row. It also reads back from the handler the reply length that the
// telegram member announced.
TEST(RequestFraming, EveryTelegramMemberSendsItsRequestAndExpectsItsReply) {
  // Captured by reference in the two retriever rows that need them, so they must be declared
  // outside the table and live until the loop has run.
  bool strobe = false, selin = false;
  const std::vector<Framing> cases = {
      {"NodeNoSet", 2, [](Tlg& t) { return t.Tlg_NodeNoSet_Command_(7); }, 0x0100, {7}, 10},
      {"BaudRateSet", 2, [](Tlg& t) { return t.Tlg_BaudRateSet_Command_(9600); }, 0x0101, {5}, 10},
      {"BootCounter", 2, [](Tlg& t) { return t.Tlg_BootCounter_Query_(); }, 0x0102, {}, 12},
      {"BootCounterClear", 2, [](Tlg& t) { return t.Tlg_BootCounterClear_Command_(); }, 0x0103, {}, 10},
      {"StopWatchDog", 2, [](Tlg& t) { return t.Tlg_StopWatchDog_Command_(); }, 0x0104, {}, 10},
      {"BatteryControl", 2, [](Tlg& t) { return t.Tlg_BatteryControl_Command_(112); }, 0x0105, {112}, 10},
      {"BatteryStatus", 2, [](Tlg& t) { return t.Tlg_BatteryStatus_Query_(); }, 0x0106, {}, 15},
      {"MemoReadByte", 2, [](Tlg& t) { return t.Tlg_MemoReadByte_Query_(3, 0xB024); }, 0x0107, {1, 3, 0x24, 0xB0}, 11},
      {"MemoReadWord", 2, [](Tlg& t) { return t.Tlg_MemoReadWord_Query_(0, 0x1234); }, 0x0107, {2, 0, 0x34, 0x12}, 12},
      {"MemoRdMultiBytes", 2, [](Tlg& t) { return t.Tlg_MemoRdMultiBytes_Query_(0, 0xEF80, 24); }, 0x0107,
       {24, 0, 0x80, 0xEF}, 34},
      {"LcdContrast", 3, [](Tlg& t) { return t.Tlg_LcdContrast_Command_(50); }, 0x0108, {150}, 10},
      {"LcdBacklight", 2, [](Tlg& t) { return t.Tlg_LcdBacklight_Command_(1); }, 0x0109, {1}, 10},
      {"LcdWrite", 2, [](Tlg& t) { return t.Tlg_LcdWrite_Command_(2, "AB"); }, 0x010A, {40, 2, 65, 66}, 10},
      {"LcdWriteAll", 2, [](Tlg& t) { return t.Tlg_LcdWriteAll_Command_("x"); }, 0x010A, {0, 1, 'x'}, 10},
      {"LedWrite", 2, [](Tlg& t) { return t.Tlg_LedWrite_Command_(1, 2, 3, 4, 5); }, 0x010B, {1, 2, 3, 4, 5}, 10},
      {"LedWrite2", 2, [](Tlg& t) { return t.Tlg_LedWrite2_Command_(true, 24, 14, 22, 13, 16, 4, 255); }, 0x010B,
       {0xEB, 0xE8, 0xD6, 0x40, 0xFF}, 10},
      {"KeyboardScanEnable", 2, [](Tlg& t) { return t.Tlg_KeyboardScanEnable_Command_(-1); }, 0x010C, {0xFF}, 10},
      {"KeybScanRead", 2, [](Tlg& t) { return t.Tlg_KeybScanRead_Query_(); }, 0x010D, {}, 13},
      {"DigitalInput", 2, [](Tlg& t) { return t.Tlg_DigitalInput_Query_(); }, 0x010E, {}, 16},
      {"RetrieverControlRead", 2, [&](Tlg& t) { return t.Tlg_RetrieverControlRead_(strobe, selin); }, 0x010E, {}, 16},
      {"RetrieverRead", 2, [](Tlg& t) { return t.Tlg_RetrieverRead_Query_(); }, 0x0110, {}, 12},
      {"RetrieverWrite", 2, [&](Tlg& t) { return t.Tlg_RetrieverWrite_Command_(0x5A, strobe, selin); }, 0x0111,
       {0x5A}, 11},
      {"AnalogInput G2", 1, [](Tlg& t) { return t.Tlg_AnalogInput_Query_(true); }, 0x0112, {}, 61},
      {"RTCRead", 2, [](Tlg& t) { return t.Tlg_RTCRead_Query_(); }, 0x0115, {}, 19},
      {"RTCSet", 2,
       [](Tlg& t) {
         // Gives each item a different value, so a swapped order would show. The year 2024 is
         // split into the bytes 20 and 24, and items 1 to 6 follow as 11 to 16, which makes eight
         // data bytes from seven items.
         for (int32_t i = 0; i <= 6; ++i) t.Tlg_RTCSet_Value_(i, i == 0 ? 2024 : 10 + i);
         return t.Tlg_RTCSet_Command_();
       },
       0x0116, {20, 24, 11, 12, 13, 14, 15, 16}, 10},
      {"RTCAlarmSet", 2, [](Tlg& t) { return t.Tlg_RTCAlarmSet_Command_(1, 2, 3, 4); }, 0x0117, {1, 2, 3, 4}, 10},
      {"RTCAlarmStop", 2, [](Tlg& t) { return t.Tlg_RTCAlarmStop_Command_(); }, 0x0118, {}, 10},
      {"DeviceInfo", 2, [](Tlg& t) { return t.Tlg_DeviceInfo_Query_(0); }, 0x011B, {}, -19},
      {"MiscInput", 2, [](Tlg& t) { return t.Tlg_MiscInput_Query_(); }, 0x011C, {}, 11},
      {"AnalogInput G3", 3, [](Tlg& t) { return t.Tlg_AnalogInput_Query_(false); }, 0x011D, {0}, 70},
      {"AnalogInput G3 NTC", 4, [](Tlg& t) { return t.Tlg_AnalogInput_Query_(true); }, 0x011D, {1}, 70},
      {"RS485Control", 2,
       [](Tlg& t) {
         // Items count from 1 and each sets the bit one below its number: items 1 and 3 set bits 0
         // and 2, which gives 0x05. Item 2 stays unset, to show that it leaves its bit clear.
         t.Tlg_RS485Control_Value_(1, true);
         t.Tlg_RS485Control_Value_(3, true);
         return t.Tlg_RS485Control_Command_();
       },
       0x011F, {0x05}, 10},
      {"RS485Transmit", 2, [](Tlg& t) { return t.Tlg_RS485Transmit_Command_({0x41, 0x42, 0x43, 0x44}, 3, true); },
       0x0120, {1, 3, 0x41, 0x42, 0x43, 0}, 10},
      {"RS485Receive", 2, [](Tlg& t) { return t.Tlg_RS485Receive_Command_(); }, 0x0121, {}, -11},
      {"MemoWriteByte", 2, [](Tlg& t) { return t.Tlg_MemoWriteByte_Command_(1, 0x2000, 0x99); }, 0x0501,
       {1, 1, 0x00, 0x20, 0x99}, 10},
      {"MemoWriteWord", 2, [](Tlg& t) { return t.Tlg_MemoWriteWord_Command_(0, 0x2002, 0x1234); }, 0x0501,
       {2, 0, 0x02, 0x20, 0x12, 0x34}, 10},
      {"MemoWrMultiBytes", 2, [](Tlg& t) { return t.Tlg_MemoWrMultiBytes_Command_(2, 0x0304, 3, {9, 8, 7, 6}); },
       0x0501, {3, 2, 0x04, 0x03, 9, 8, 7}, 10},
      {"StepMotorOutput", 2, [](Tlg& t) { return t.Tlg_StepMotorOutput_Command_(0x21); }, 0x0501,
       {1, 0, 0x00, 0x0E, 0xD1}, 10},
      {"FlashErase", 2, [](Tlg& t) { return t.Tlg_FlashErase_Command_(0, 5); }, 0x0502, {0, 5}, 10},
      {"DigOutStdWrite", 2, [](Tlg& t) { return t.Tlg_DigOutStdWrite_Command_(0x20, 0x30, 0x08, 0x04, 0x81, 0x55); },
       0x0508, {0x20, 0xE0, 0x30, 0xF0, 0, 0, 0x08, 0x08, 0, 0, 0x04, 0x0E, 0x81, 0x81, 0x55, 0xFF, 0, 0}, 10},
      {"DigOutAllWrite", 2,
       [](Tlg& t) { return t.Tlg_DigOutAllWrite_Command_(0x20, 0x30, 0x11, 0x08, 0x04, 0x81, 0x55); }, 0x0508,
       {0x20, 0xE0, 0x30, 0xF0, 0x11, 0x1F, 0x08, 0x08, 0, 0, 0x04, 0x0E, 0x81, 0x81, 0x55, 0xFF, 0, 0}, 10},
      {"MemoPattFill", 2, [](Tlg& t) { return t.Tlg_MemoPattFill_Command_(0, 0xB000, 16, 255); }, 0x050A,
       {0, 0x00, 0xB0, 16, 255}, 10},
      {"MemoPattCheck", 2, [](Tlg& t) { return t.Tlg_MemoPattCheck_Query_(1, 0x1234, 2, 0x55); }, 0x050B,
       {1, 0x34, 0x12, 2, 0x55}, 15},
  };
  // A new bench for each row keeps requests and stored values, such as the clock items, from
  // reaching the next row.
  for (const Framing& c : cases) {
    SCOPED_TRACE(c.member);
    SimBench b(c.model);
    EXPECT_EQ(c.call(b.tlg), 0);
    // Held by value, so the reference taken from it below stays valid while the checks run.
    const auto sent = b.Sent();
    // Must stop here when nothing arrived, because front() on an empty container is undefined. The
    // assertion leaves the whole test, so later rows are not run then.
    ASSERT_FALSE(sent.empty());
    const ControllerSim::Request& r = sent.front();
    EXPECT_EQ(r.telegram, c.telegram);
    EXPECT_EQ(r.data, c.data);
    // Header plus data: one data byte gives 11, the eight clock bytes give 18. The size held in
    // the request and the number of raw bytes are checked separately, so neither can be wrong
    // unnoticed.
    EXPECT_EQ(r.size, 10 + static_cast<int32_t>(c.data.size()));
    EXPECT_EQ(r.raw.size(), 10 + c.data.size());
    // Read after the call, as the handler holds the value of the exchange just made. A plain
    // command expects 10, a bare header; the boot counter expects 12, two data bytes more.
    EXPECT_EQ(b.handler->MsgInputCountExp(), c.inputCountExp);
    EXPECT_EQ(b.ctl.State().malformed, 0);
  }
}

// Bus faults and bad replies must reach the caller as return values, not as raised errors; the
// calls stand without any catch, so a raised error would fail the test.
TEST(RequestFraming, TransmissionFailuresComeBackAsCodes) {
  SimBench b;
  // The fault has to outlast a single call: both telegrams below must run into the time-out, and
  // it ends only when it is cleared.
  b.bus.FailTokens(SimBench::Slave, KelbusSim::Fault::Silent, -1);
  EXPECT_EQ(b.tlg.Tlg_NodeNoSet_Command_(3), Telh55::cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_);
  EXPECT_EQ(b.tlg.Tlg_BootCounter_Query_(), Telh55::cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_);
  // Without this the next query would time out again and never get as far as the length check.
  b.bus.ClearFaults(SimBench::Slave);
  // A reply of the wrong length.
  b.ctl.Override(0x0102, Bytes{1, 2, 3});
  // The boot counter expects 12 bytes, header plus two; the three overridden data bytes make 13.
  EXPECT_EQ(b.tlg.Tlg_BootCounter_Query_(), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
  // The override served one reply only, so the same query now gets the controller's regular
  // answer. This also shows that a failed exchange does not spoil the next one.
  EXPECT_EQ(b.tlg.Tlg_BootCounter_Query_(), 0);
}

// Error 6 stands for a value that does not fit its byte or word, 9 for an array that is too short
// or a text that is too long, and 20000 for a range the member checks itself.
TEST(RequestFraming, ArgumentsOutsideTheirRangeRaiseBeforeAnythingIsSent) {
  struct Bad {
    const char* member;
    // Returns nothing, unlike the calls of the framing table: here the raised error counts, not a
    // result code.
    std::function<void(Tlg&)> call;
    int32_t number;
  };
  const std::vector<Bad> cases = {
      {"byte 256", [](Tlg& t) { t.Tlg_NodeNoSet_Command_(256); }, 6},
      {"byte -1", [](Tlg& t) { t.Tlg_BatteryControl_Command_(-1); }, 6},
      {"backlight True", [](Tlg& t) { t.Tlg_LcdBacklight_Command_(-1); }, 6},
      {"page 256", [](Tlg& t) { t.Tlg_MemoReadByte_Query_(256, 0); }, 6},
      {"address 65536", [](Tlg& t) { t.Tlg_MemoReadWord_Query_(0, 65536); }, 6},
      {"address -1", [](Tlg& t) { t.Tlg_MemoWriteByte_Command_(0, -1, 0); }, 6},
      {"word 65536", [](Tlg& t) { t.Tlg_MemoWriteWord_Command_(0, 0, 65536); }, 6},
      {"data element 256", [](Tlg& t) { t.Tlg_MemoWrMultiBytes_Command_(0, 0, 2, {1, 256}); }, 6},
      {"data array too short", [](Tlg& t) { t.Tlg_MemoWrMultiBytes_Command_(0, 0, 3, {1, 2}); }, 9},
      {"rs485 data too short", [](Tlg& t) { t.Tlg_RS485Transmit_Command_({1}, 2, false); }, 9},
      {"rs485 count 256", [](Tlg& t) { t.Tlg_RS485Transmit_Command_(std::vector<int32_t>(256), 256, false); }, 6},
      {"dots 16", [](Tlg& t) { t.Tlg_LedWrite2_Command_(false, 0, 0, 0, 0, 0, 16, 0); }, 6},
      {"step 0x100", [](Tlg& t) { t.Tlg_StepMotorOutput_Command_(0x100); }, 6},
      {"lcd line 13", [](Tlg& t) { t.Tlg_LcdWrite_Command_(13, "A"); }, 6},
      {"lcd line 2^30", [](Tlg& t) { t.Tlg_LcdWrite_Command_(0x40000000, "A"); }, 6},  // x 20 is no 32-bit value
      {"dots 2^28", [](Tlg& t) { t.Tlg_LedWrite2_Command_(false, 0, 0, 0, 0, 0, 0x10000000, 0); }, 6},
      {"lcd 246 characters", [](Tlg& t) { t.Tlg_LcdWrite_Command_(0, std::string(246, 'A')); }, 9},
      {"lcd 256 characters", [](Tlg& t) { t.Tlg_LcdWrite_Command_(0, std::string(256, 'A')); }, 6},
      {"clock 25600",
       [](Tlg& t) {
         // The hundreds of the year go into a byte of their own: 25600 / 100 is 256, one more than
         // it holds.
         t.Tlg_RTCSet_Value_(0, 25600);
         t.Tlg_RTCSet_Command_();
       },
       6},
      {"clock value 256",
       [](Tlg& t) {
         t.Tlg_RTCSet_Value_(3, 256);
         t.Tlg_RTCSet_Command_();
       },
       6},
      {"clock RAM past 255", [](Tlg& t) {
         // Seven bytes from 250 on end at 256, one past the last address a byte can hold.
         std::vector<uint8_t> out;
         t.zReadRTC_ExtendedRAM(250, 7, out);
       }, 6},
      {"contrast 101", [](Tlg& t) { t.Tlg_LcdContrast_Command_(101); }, 20000},
      {"contrast -1", [](Tlg& t) { t.Tlg_LcdContrast_Command_(-1); }, 20000},
      {"baud 57600", [](Tlg& t) { t.Tlg_BaudRateSet_Command_(57600); }, 20000},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.member);
    // A new bench per row, so the empty request list below speaks for this row alone.
    SimBench b;
    EXPECT_EQ(ErrorOf([&] { c.call(b.tlg); }).Number(), c.number);
    EXPECT_TRUE(b.Sent().empty());
  }
}

// Covers the index checks of the value members. Those with their own check raise 20000 with a
// fixed text; the others raise 9, the plain array bounds error.
TEST(RequestFraming, ValueMembersRaiseTheirRangeErrors) {
  struct Bad {
    const char* member;
    std::function<void(Tlg&)> call;
    int32_t number;
    // Null where only the number matters; the text is then not compared.
    const char* text;
  };
  const std::vector<Bad> cases = {
      {"DigitalInput 20", [](Tlg& t) { t.Tlg_DigitalInput_Value_(20); }, 20000, "Err: 110319"},
      {"DigitalInput -1", [](Tlg& t) { t.Tlg_DigitalInput_Value_(-1); }, 20000, "Err: 110319"},
      {"DigitalInput G2 5", [](Tlg& t) { t.Tlg_DigitalInput_Value_G2_(5); }, 20000, "Err: 110319"},
      {"DigitalInput G3 4", [](Tlg& t) { t.Tlg_DigitalInput_Value_G3_(4); }, 20000, "Err: 105226"},
      {"BatteryStatus 5", [](Tlg& t) { t.Tlg_BatteryStatus_Value_(5); }, 20000, "Err: 105257"},
      {"BaudRate 57600", [](Tlg& t) { t.Tlg_BaudRateSet_Command_(57600); }, 20000, "Err: 105313"},
      {"PattCheck 4", [](Tlg& t) { t.Tlg_MemoPattCheck_Value_(4); }, 20000, "Err: 105324"},
      {"DeviceInfo 15", [](Tlg& t) { t.Tlg_DeviceInfo_Value_(15); }, 20000, "Err: 105353"},
      {"DeviceInfo -1", [](Tlg& t) { t.Tlg_DeviceInfo_Value_(-1); }, 20000, "Err: 105353"},
      {"RetrieverRead 3", [](Tlg& t) { t.Tlg_RetrieverRead_Value_(3); }, 20000, "Err: 120106"},
      {"RTCRead 8", [](Tlg& t) { t.Tlg_RTCRead_Value_(8); }, 20000, "Err: 105404"},
      {"RTCSet 7", [](Tlg& t) { t.Tlg_RTCSet_Value_(7, 0); }, 20000, "Err: 105415"},
      {"Contrast 101", [](Tlg& t) { t.Tlg_LcdContrast_Command_(101); }, 20000,
       "Contrast value must be in the range 0 to 100%!"},
      {"MemoRdMultiBytes 113", [](Tlg& t) { t.Tlg_MemoRdMultiBytes_Value_(113); }, 9, nullptr},
      {"RS485Receive 113", [](Tlg& t) { t.Tlg_RS485Receive_Value_(113); }, 9, nullptr},
      {"DigitalOutExternal 19", [](Tlg& t) { t.Tlg_DigitalOutExternal_Value_(19, true); }, 9, nullptr},
      {"DigitalOutExternal get -1", [](Tlg& t) { t.Tlg_DigitalOutExternal_Value_(-1); }, 9, nullptr},
      {"RS485Control 0", [](Tlg& t) { t.Tlg_RS485Control_Value_(0, true); }, 9, nullptr},
      {"RS485Control 4", [](Tlg& t) { t.Tlg_RS485Control_Value_(4, true); }, 9, nullptr},
  };
  // One bench serves all rows, since each call must fail without sending; the check at the end
  // covers them together.
  SimBench b;
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.member);
    const Toolbox37::Error e = ErrorOf([&] { c.call(b.tlg); });
    EXPECT_EQ(e.Number(), c.number);
    if (c.text) {
      EXPECT_EQ(e.Description(), c.text);
    }
  }
  // The last valid indexes pass.
  EXPECT_NO_THROW(b.tlg.Tlg_MemoRdMultiBytes_Value_(112));
  // Index 112 passes and 113 raises, and no telegram has to be received before a value can be
  // read.
  EXPECT_NO_THROW(b.tlg.Tlg_RS485Receive_Value_(112));
  EXPECT_NO_THROW(b.tlg.Tlg_DigitalOutExternal_Value_(18, false));
  EXPECT_NO_THROW(b.tlg.Tlg_RTCSet_Value_(6, 0));
  // Also proves that the baud rate and contrast commands in the table stopped before sending.
  EXPECT_TRUE(b.Sent().empty());
}

// Follows one telegram object through its handler's states: none set, wrong kinds refused, a real
// one in use, and removed again.
TEST(RequestFraming, MessageHandlerMustBeSetAndOfTheRightType) {
  // Built without a bench, so that it starts with no handler.
  Tlg tlg;
  EXPECT_EQ(ErrorOf([&] { tlg.Tlg_StopWatchDog_Command_(); }).Number(), Toolbox37::errObjectNotSet);
  // Range checks come first.
  EXPECT_EQ(ErrorOf([&] { tlg.Tlg_NodeNoSet_Command_(300); }).Number(), Toolbox37::errOverflow);

  // Two ways to be wrong: a value that is no object at all, and below an object of a foreign
  // class.
  EXPECT_EQ(ErrorOf([&] { tlg.TelegramHandler_(Toolbox37::Variant(int32_t{5})); }).Number(),
            Toolbox37::errTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { tlg.TelegramHandler_(Toolbox37::Variant::Object(std::make_shared<std::string>("x"))); })
                .Number(),
            Toolbox37::errTypeMismatch);

  SimBench b;
  // The separate telegram object now sends through the bench's handler, so its request shows up at
  // the bench's controller.
  tlg.TelegramHandler_(Toolbox37::Variant::Object(b.handler));
  EXPECT_EQ(tlg.Tlg_StopWatchDog_Command_(), 0);
  EXPECT_EQ(b.One().telegram, 0x0104);
  // Removing the handler must bring back the first state, with the same error as before any was
  // set.
  tlg.TelegramHandler_(Toolbox37::Variant::Nothing());
  EXPECT_EQ(ErrorOf([&] { tlg.Tlg_StopWatchDog_Command_(); }).Number(), Toolbox37::errObjectNotSet);
}

}  // namespace
}  // namespace RZ5KTest::test
