// Limits of the command set against the simulated controller: the longest request the message handler can frame,
// queries whose execution fails (they still store what the reply buffer holds), every entry of the two temperature
// tables, and resistances beyond the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

using Tlg = clsShareTlgRZ5KCtrl_V550;
using Toolbox37::Variant;

TEST(Boundaries, LongestRequestFitsTheHandlersMessageLength) {
  // 10 header bytes + data: at most 255 bytes in one message. Longer requests raise before anything is sent: overflow
  // while the data still fit the 257-byte output buffer, subscript out of range beyond it.
  struct Case {
    const char* what;
    std::function<int32_t(Tlg&)> call;
    int32_t number;  // 0: sent
  };
  const std::vector<Case> cases = {
      {"lcd 243", [](Tlg& t) { return t.Tlg_LcdWrite_Command_(0, std::string(243, 'A')); }, 0},
      {"lcd 244", [](Tlg& t) { return t.Tlg_LcdWrite_Command_(0, std::string(244, 'A')); }, 6},
      {"lcd 245", [](Tlg& t) { return t.Tlg_LcdWrite_Command_(0, std::string(245, 'A')); }, 6},
      {"lcd 246", [](Tlg& t) { return t.Tlg_LcdWrite_Command_(0, std::string(246, 'A')); }, 9},
      {"memory 241", [](Tlg& t) { return t.Tlg_MemoWrMultiBytes_Command_(1, 0, 241, std::vector<int32_t>(241, 7)); },
       0},
      {"memory 242", [](Tlg& t) { return t.Tlg_MemoWrMultiBytes_Command_(1, 0, 242, std::vector<int32_t>(242, 7)); },
       6},
      {"rs485 242", [](Tlg& t) { return t.Tlg_RS485Transmit_Command_(std::vector<int32_t>(242, 1), 242, true); }, 0},
      {"rs485 243", [](Tlg& t) { return t.Tlg_RS485Transmit_Command_(std::vector<int32_t>(243, 1), 243, true); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimBench b;
    // A message of 255 bytes at two stop bits outlasts the default acknowledge time-out (counted in 10-bit
    // character periods): give the controller's acknowledge time.
    b.driver->Setting(Kelbus55::cdrb_Tackmax_, Toolbox37::Variant(int32_t{99}));
    int before = 0;
    b.handler->BeforeMsgExecute.Connect([&] { ++before; });
    if (c.number == 0) {
      EXPECT_EQ(c.call(b.tlg), 0);
      const auto r = b.One();
      EXPECT_EQ(r.size, 255);
      EXPECT_EQ(b.ctl.State().malformed, 0);
    } else {
      EXPECT_EQ(ErrorOf([&] { c.call(b.tlg); }).Number(), c.number);
      EXPECT_EQ(before, 0);
      EXPECT_TRUE(b.bus.Trace().empty());  // not even a token
      // The handler is left as it was: the next telegram goes out normally.
      ASSERT_EQ(b.tlg.Tlg_StopWatchDog_Command_(), 0);
      EXPECT_EQ(b.One().taskA, 1);
    }
  }
  SimBench b;
  b.driver->Setting(Kelbus55::cdrb_Tackmax_, Toolbox37::Variant(int32_t{99}));
  ASSERT_EQ(b.tlg.Tlg_LcdWrite_Command_(3, std::string(243, 'x')), 0);
  EXPECT_EQ(b.ctl.LcdLines()[3], std::string(20, 'x'));  // the display keeps what fits
}

// A reply one byte longer than the telegram's, a header-only reply or none at all: the execution fails and the values
// are stored from the reply buffer all the same.
TEST(Boundaries, FailedQueriesStillOverwriteTheirStoredValues) {
  Bytes analogG2(52, 0);
  analogG2[0] = 0x34;
  analogG2[1] = 0x12;
  analogG2[50] = 0xFE;
  Bytes analogG3(61, 0);
  analogG3[42] = 0xCD;
  analogG3[43] = 0xAB;
  analogG3[44] = 0xA0;  // 100000 = 0x000186A0
  analogG3[45] = 0x86;
  analogG3[46] = 0x01;
  struct Case {
    const char* what;
    int32_t model, telegram;
    Bytes reply;
    std::function<int32_t(Tlg&)> query;
    std::function<void(Tlg&)> check;
  };
  const std::vector<Case> cases = {
      {"boot counter", 3, 0x0102, {0x34, 0x12, 0x99}, [](Tlg& t) { return t.Tlg_BootCounter_Query_(); },
       [](Tlg& t) { EXPECT_EQ(t.Tlg_BootCounter_Value_(), 0x1234); }},
      {"battery", 2, 0x0106, {0xF4, 0x01, 0x00, 0x02, 1, 9}, [](Tlg& t) { return t.Tlg_BatteryStatus_Query_(); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_BatteryStatus_Value_(0), Variant(int32_t{500}));
         EXPECT_EQ(t.Tlg_BatteryStatus_Value_(2), Variant(int32_t{512}));
         EXPECT_EQ(t.Tlg_BatteryStatus_Value_(4), Variant(true));
       }},
      {"memory byte", 2, 0x0107, {0xAB, 9}, [](Tlg& t) { return t.Tlg_MemoReadByte_Query_(0, 0); },
       [](Tlg& t) { EXPECT_EQ(t.Tlg_MemoReadByte_Value_(), 0xAB); }},
      {"memory word", 2, 0x0107, {0x12, 0x34, 9}, [](Tlg& t) { return t.Tlg_MemoReadWord_Query_(0, 0); },
       [](Tlg& t) { EXPECT_EQ(t.Tlg_MemoReadWord_Value_(), 0x1234); }},
      {"memory bytes", 2, 0x0107, {1, 2, 3, 9}, [](Tlg& t) { return t.Tlg_MemoRdMultiBytes_Query_(0, 0, 3); },
       [](Tlg& t) {
         for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t.Tlg_MemoRdMultiBytes_Value_(i), i + 1);
       }},
      {"pattern check", 2, 0x050B, {3, 0x34, 0x12, 0x56, 0x78, 9},
       [](Tlg& t) { return t.Tlg_MemoPattCheck_Query_(0, 0, 1, 0); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_MemoPattCheck_Value_(0), 3);
         EXPECT_EQ(t.Tlg_MemoPattCheck_Value_(1), 0x1234);
         EXPECT_EQ(t.Tlg_MemoPattCheck_Value_(3), 0x78);
       }},
      {"clock", 2, 0x0115, {20, 24, 1, 2, 3, 4, 5, 6, 7, 9}, [](Tlg& t) { return t.Tlg_RTCRead_Query_(); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_RTCRead_Value_(0), 2024);
         EXPECT_EQ(t.Tlg_RTCRead_Value_(7), 7);
       }},
      {"digital inputs", 2, 0x010E, {0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00, 9},
       [](Tlg& t) { return t.Tlg_DigitalInput_Query_(); },
       [](Tlg& t) {
         EXPECT_FALSE(t.Tlg_DigitalInput_Value_(0));
         EXPECT_TRUE(t.Tlg_DigitalInput_Value_(9));
         EXPECT_FALSE(t.Tlg_DigitalInput_Value_(16));
         EXPECT_TRUE(t.Tlg_DigitalInput_Value_G3_(0));
       }},
      {"keys", 2, 0x010D, {1, 2, 3, 9}, [](Tlg& t) { return t.Tlg_KeybScanRead_Query_(); },
       [](Tlg& t) { EXPECT_EQ(t.Tlg_KeybScanRead_Value_(), 197121); }},
      {"retriever", 2, 0x0110, {0x9C, 0x50, 9}, [](Tlg& t) { return t.Tlg_RetrieverRead_Query_(); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_RetrieverRead_Value_(0), Variant(int32_t{0x9C}));
         EXPECT_EQ(t.Tlg_RetrieverRead_Value_(1), Variant(true));
         EXPECT_EQ(t.Tlg_RetrieverRead_Value_(2), Variant(true));
       }},
      {"miscellaneous input", 2, 0x011C, {0xA5, 9}, [](Tlg& t) { return t.Tlg_MiscInput_Query_(); },
       [](Tlg& t) { EXPECT_EQ(t.Tlg_MiscInput_Value_(), 0xA5); }},
      {"analog models 1 and 2", 2, 0x0112, analogG2, [](Tlg& t) { return t.Tlg_AnalogInput_Query_(false); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_AnalogInput_Value_(0, 0), 0x1234);
         EXPECT_EQ(t.Tlg_AnalogInput_Value_(25, 0), -2);
       }},
      {"analog models 3 and 4", 3, 0x011D, analogG3, [](Tlg& t) { return t.Tlg_AnalogInput_Query_(false); },
       [](Tlg& t) {
         EXPECT_EQ(t.Tlg_AnalogInput_Value_(21, 0), 0xABCD);
         EXPECT_EQ(t.Tlg_AnalogInput_Value_(22, 1), 100010);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimBench b(c.model);
    b.ctl.Override(c.telegram, c.reply);
    EXPECT_EQ(c.query(b.tlg), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
    c.check(b.tlg);
  }

  // RS-485 receive: a header-only reply fails; the count and bytes come from what an earlier reply left behind.
  SimBench b;
  b.ctl.Edit([](ControllerSim::ControllerState& s) { s.rs485Received = {1, 2, 3, 4}; });
  ASSERT_EQ(b.tlg.Tlg_RS485Receive_Command_(), 0);
  b.ctl.SetMemory(0, 0x100, {2, 0x41, 0x42});
  ASSERT_EQ(b.tlg.Tlg_MemoRdMultiBytes_Query_(0, 0x100, 3), 0);
  b.ctl.Override(0x0121, Bytes{});
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Command_(), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(0), 0x41);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(1), 0x42);
  EXPECT_EQ(b.tlg.Tlg_RS485Receive_Value_(2), 0);

  // With no reply at all, the analog values come from the reply buffer as an earlier telegram left it.
  SimBench b3(3);
  b3.ctl.Edit([](ControllerSim::ControllerState& s) {
    s.rs485Received.assign(60, 0);
    s.rs485Received[0] = 0x39;  // data byte 1 of the receive reply: the high byte of analog channel 0
  });
  ASSERT_EQ(b3.tlg.Tlg_RS485Receive_Command_(), 0);
  b3.bus.FailTokens(SimBench::Slave, KelbusSim::Fault::Silent, -1);
  EXPECT_NE(b3.tlg.Tlg_AnalogInput_Query_(false), 0);
  EXPECT_EQ(b3.tlg.Tlg_AnalogInput_Value_(0, 0), 60 + 256 * 0x39);
}

// The controllers' sensor tables as documented: entry k of the model-1 table stands for 10 k - 210 degC,
// entry k of the model-2 table for 5 k - 105 degC.
constexpr int32_t kModel1Table[] = {
    6480,  7988,  9486,  10970, 12442, 13905, 15361, 16806, 18244, 19672, 21093, 22510, 23920, 25320, 26720,
    28112, 29498, 30880, 32259, 33633, 35002, 36367, 37728, 39086, 40440, 41791, 43134, 44475, 45811, 47144,
    48474, 49800, 51119, 52435, 53750, 55056, 56361, 57663, 58957, 60252, 61540, 62824, 64105};
constexpr int32_t kModel2Table[] = {
    25274, 26125, 26972, 27815, 28663, 29502, 30340, 31179, 32018, 32853, 33688, 34518, 35348, 36179,
    37005, 37831, 38658, 39480, 40306, 41124, 41946, 42764, 43582, 44400, 45213, 46027, 46841, 47655,
    48464, 49274, 50083, 50888, 51694, 52499, 53300, 54101, 54902, 55703, 56500, 57297, 58094};

TEST(Boundaries, EveryTableEntryGivesItsTemperature) {
  auto check = [](int32_t model, const int32_t* table, int32_t entries, int32_t degreesPerEntry, int32_t base) {
    SimBench b(model);
    for (int32_t k = 1; k <= entries; ++k) {
      const int32_t raw = table[k - 1];
      b.ctl.Edit([&](ControllerSim::ControllerState& s) {
        s.analog[22] = raw;
        s.analog[23] = raw + 1;
      });
      ASSERT_EQ(b.tlg.Tlg_AnalogInput_Query_(false), 0);
      const int32_t degrees = degreesPerEntry * k - base;
      EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(22, 3), degrees * 100) << "model " << model << " entry " << k;
      if (k < entries) {
        // One step above an entry lies in the segment up to the next one.
        const int32_t step = static_cast<int32_t>(
            std::nearbyint(degreesPerEntry * 100.0 / (table[k] - table[k - 1])));
        EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(23, 3), degrees * 100 + step) << "model " << model << " entry " << k;
      }
    }
  };
  check(1, kModel1Table, 43, 10, 210);
  check(2, kModel2Table, 41, 5, 105);
}

TEST(Boundaries, ResistancesBeyondThe32BitRange) {
  struct Case {
    int32_t raw, unit;
    int32_t result;  // when number is 0
    int32_t number;
  };
  const Case cases[] = {
      {682000000, 1, 2144654088, 0},
      {682300000, 1, 0, Toolbox37::errOverflow},  // the corrected value passes 2147483647
      {682300000, 3, 0, Toolbox37::errOverflow},
      {999999999, 1, 0, Toolbox37::errOverflow},
      {999999999, 3, 0, Toolbox37::errOverflow},
      {1000000000, 1, -999999, 0},  // the correction has no finite result: the markers
      {1000000000, 3, -9999, 0},
      {2147483647, 1, -999999, 0},
      {2147483647, 3, -9999, 0},
  };
  SimBench b(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " unit " << c.unit);
    b.ctl.Edit([&](ControllerSim::ControllerState& s) { s.analog[24] = c.raw; });
    ASSERT_EQ(b.tlg.Tlg_AnalogInput_Query_(false), 0);
    if (c.number == 0)
      EXPECT_EQ(b.tlg.Tlg_AnalogInput_Value_(24, c.unit), c.result);
    else
      EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_AnalogInput_Value_(24, c.unit); }).Number(), c.number);
  }
}

TEST(CommandSetBoundaries, AReplyTheBusCannotCarryIsRefusedWhereItIsSetAndNoForeignExceptionCrosses) {
  SimBench b;
  // 118 data bytes behind the 10-byte header make 128, a length no slave can announce.
  try {
    b.ctl.Override(0x011C, Bytes(118));
    ADD_FAILURE() << "the override was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("118"), std::string::npos) << e.what();
  }
  EXPECT_THROW(b.layer.QueueRawReply(Bytes(128)), std::invalid_argument);
  EXPECT_THROW(b.layer.QueueRawReply(Bytes{}), std::invalid_argument);
  b.ctl.Override(0x011C, Bytes(117));  // 127 bytes: carried

  // A peer that still lets out an exception of its own: the caller meets the driver's error instead.
  b.layer.OnTelegram(0x011C, [](const ControllerSim::Request&) { return std::optional<Bytes>(Bytes(118)); });
  const Toolbox37::Error e = ErrorOf([&] { b.tlg.Tlg_MiscInput_Query_(); });
  EXPECT_EQ(e.Number(), Toolbox37::LibError);
  EXPECT_NE(e.Description().find("Communication link failed"), std::string::npos) << e.Description();
}

}  // namespace
}  // namespace RZ5KTest::test
