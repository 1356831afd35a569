// Device information and model detection against the simulated controller: the presets of models 1 to 5 with
// the tester's option sets, the hardware revision inputs, the development-mode answers, the marker block, the
// container ID and controller type from memory or the clock RAM, and the failures along the way.
#include <gtest/gtest.h>

#include <string>

#include "tester/testsupport/SimBench.h"

namespace RZ5KTest::test {
using namespace testsupport;
namespace {

using Toolbox37::Variant;

std::string Text(SimBench& b, int32_t item) { return b.tlg.Tlg_DeviceInfo_Value_(item).ToString(); }

struct Expected {
  int32_t model;
  std::string release, id, item3, modelText;
  int32_t item6;
  std::string item8;
  bool item12, item13, item14;
  std::string container, type, types;
  size_t telegrams0;     // telegrams of a query with options 0
  size_t moreWith9;      // further telegrams with options 9
};

const Expected kPresets[] = {
    {1, "99061700", "05280001", "", "RZV1500ID", -1, "N/A", false, false, false, "RZVU1000001", "3", "3,3", 1, 3},
    {2, "99061800", "05461234", "", "RZ-5000", -1, "N/A", false, false, false, "RZCU2000002", "3", "3,3", 1, 3},
    {3, "20050100", "06123456", "221133", "RZ-5000a (HW 0)", 0, "0000", true, false, true, "RZAU3000003", "3", "3,3",
     2, 3},
    {4, "20070200", "07080042", "221133", "RZ-5000a (HW 1)", 1, "0001", true, false, true, "RZAU4000004", "4", "4,4",
     2, 35},
    {5, "20090300", "09990001", "221133", "RZ-5000a (HW 2)", 2, "0010", false, false, false, "RZAU5000005", "3",
     "3,3", 2, 3},
};

TEST(DeviceInfo, PresetsOfEveryModelWithTheTestersOptions) {
  for (const Expected& e : kPresets) {
    for (uint8_t flags : {0, 9, 13}) {
      SCOPED_TRACE(testing::Message() << "model " << e.model << " flags " << int(flags));
      SimBench b(e.model);
      b.tlg.Config_ControllerModel_(0);
      ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), 0);
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), e.model);
      EXPECT_EQ(b.tlg.Config_ControllerModel_(), 0);  // the caller copies the model in
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(0), Variant(int32_t{0x20 + e.model}));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(1), Variant(e.release));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(2), Variant(e.id));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(3), Variant(e.item3));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(4), Variant(std::string(flags & 4 ? "01234567" : "")));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(5), Variant(e.modelText));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(6), Variant(e.item6));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(7), Variant(e.item6));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(8), Variant(e.item8));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(9), Variant(std::string(flags ? e.container : "")));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(10), Variant(std::string(flags ? e.type : "")));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(11), Variant(std::string(flags ? e.types : "")));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(12), Variant(e.item12));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(13), Variant(e.item13));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(14), Variant(e.item14));
      EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ADConverterType_(), 0);
      const size_t expected = e.telegrams0 + (flags ? e.moreWith9 : 0) + (flags & 4 ? 1 : 0);
      EXPECT_EQ(b.Sent().size(), expected);
      EXPECT_EQ(b.ctl.State().malformed, 0);
    }
  }
}

TEST(DeviceInfo, ServesTheMainLoopsRepeatedQueries) {
  SimBench b(4);
  for (int poll = 0; poll < 40; ++poll) {
    const uint8_t flags = poll % 4 == 0 ? 13 : 0;
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), 0) << poll;
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 4) << poll;
    ASSERT_EQ(Text(b, 9), "RZAU4000004") << poll;
    b.Clear();
  }
  // Another controller is plugged in.
  b.ctl.Identify(ControllerSim::PresetIdentity(2));
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(13), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 2);
  EXPECT_EQ(Text(b, 9), "RZCU2000002");
}

TEST(DeviceInfo, HardwareRevisionInputsDecideModels3To5) {
  struct Case {
    uint8_t nibble;  // reply bits 4..7 of input word 2
    int32_t model, item6, item7;
    std::string text, mask;
    bool item13, item14;
  };
  const Case cases[] = {
      {0x0, 3, 0, 0, "RZ-5000a (HW 0)", "0000", false, true}, {0x1, 4, 1, 1, "RZ-5000a (HW 1)", "0001", false, true},
      {0x2, 5, 2, 2, "RZ-5000a (HW 2)", "0010", false, true}, {0x8, 3, 0, 8, "RZ-5000a (HW 0)", "1000", true, false},
      {0x9, 4, 1, 9, "RZ-5000a (HW 1)", "1001", true, false}, {0xF, 5, 7, 15, "RZ-5000a (HW 7)", "1111", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.nibble));
    SimBench b(3);  // controller ID 0612...: a listed hardware code
    auto id = ControllerSim::PresetIdentity(3);
    id.hardwareRevision = c.nibble;
    b.ctl.Identify(id);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), c.model);
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(6), Variant(c.item6));
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(7), Variant(c.item7));
    EXPECT_EQ(Text(b, 5), c.text);
    EXPECT_EQ(Text(b, 8), c.mask);
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(12), Variant(true));
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(13), Variant(c.item13));
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(14), Variant(c.item14));
  }
}

TEST(DeviceInfo, ShortRepliesLeaveTheLongReplyItems) {
  SimBench b(3);
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  b.ctl.Identify(ControllerSim::PresetIdentity(1));
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 1);
  EXPECT_EQ(Text(b, 3), "221133");
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(12), Variant(true));
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(14), Variant(true));
  EXPECT_EQ(Text(b, 8), "N/A");

  // The other model-1 release; any other release is model 2.
  auto id = ControllerSim::PresetIdentity(1);
  id.release = {0x98, 0x08, 0x25, 0x10};
  b.ctl.Identify(id);
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 1);
  id.release = {0x98, 0x08, 0x26, 0x00};
  b.ctl.Identify(id);
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 2);
  // A byte that is no packed BCD renders as its hexadecimal digits.
  id.release = {0x99, 0x06, 0x0A, 0x00};
  b.ctl.Identify(id);
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(Text(b, 1), "9906A00");
}

TEST(DeviceInfo, DevelopmentModeAnswersOverrideIdAndRevision) {
  SimBench b(5);  // controller ID 0999..., hardware revision 2
  int raised = 0;
  std::string forcedID, forcedRevision;
  b.tlg.GetDevelopmentModeValues.Connect([&](std::string& id, std::string& revision) {
    ++raised;
    EXPECT_TRUE(id.empty());
    EXPECT_TRUE(revision.empty());
    id = forcedID;
    revision = forcedRevision;
  });

  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 5);

  forcedID = "06129999";
  forcedRevision = "1";
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(Text(b, 2), "06129999");
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(12), Variant(true));
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 4);
  EXPECT_EQ(Text(b, 5), "RZ-5000a (HW 1)");
  // Item 13 follows the real input 3, not the forced revision.
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(13), Variant(false));
  auto id = ControllerSim::PresetIdentity(5);
  id.hardwareRevision = 0xA;
  b.ctl.Identify(id);
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 4);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(13), Variant(true));
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(14), Variant(false));

  // The mask grows in steps of 8 bits; beyond 28 bits it overflows.
  const std::pair<const char*, std::string> masks[] = {
      {"16", "000000010000"}, {"4095", "111111111111"}, {"4096", "00000001000000000000"},
      {"268435455", std::string(28, '1')}};
  for (const auto& [revision, mask] : masks) {
    forcedRevision = revision;
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
    EXPECT_EQ(Text(b, 8), mask) << revision;
  }
  forcedRevision = "268435456";
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_DeviceInfo_Value_(8); }).Number(), Toolbox37::errOverflow);

  forcedRevision = "abc";
  EXPECT_EQ(ErrorOf([&] { b.tlg.Tlg_DeviceInfo_Query_(0); }).Number(), Toolbox37::errTypeMismatch);

  // The event is not raised when the device-information telegram fails.
  const int before = raised;
  b.ctl.Override(0x011B, std::nullopt);
  EXPECT_NE(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(raised, before);
}

TEST(DeviceInfo, MarkerBlockGivesTheApplicationRelease) {
  for (int32_t model : {2, 3, 4}) {  // models 3 and 4 keep the block with swapped byte pairs
    SCOPED_TRACE(model);
    SimBench b(model);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(4), 0);
    EXPECT_EQ(Text(b, 4), "01234567");
    auto id = ControllerSim::PresetIdentity(model);
    id.markerBlock = false;
    b.ctl.Identify(id);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(4), 0);
    EXPECT_EQ(Text(b, 4), "");
  }
}

TEST(DeviceInfo, ControllerTypePairs) {
  struct Case {
    uint8_t a, b;
    std::string type, types;
  };
  const Case cases[] = {{3, 3, "3", "3,3"}, {3, 4, "", "3,4"}, {16, 16, "", "16,16"}, {15, 15, "15", "15,15"}};
  for (int32_t model : {2, 4}) {  // model 4 keeps them in the clock RAM
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << " types " << int(c.a) << "," << int(c.b));
      SimBench b(model);
      auto id = ControllerSim::PresetIdentity(model);
      id.typeA = c.a;
      id.typeB = c.b;
      b.ctl.Identify(id);
      ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(8), 0);
      EXPECT_EQ(Text(b, 10), c.type);
      EXPECT_EQ(Text(b, 11), c.types);
    }
  }
}

TEST(DeviceInfo, ContainerIdCharactersOutsideThePrintableRangeShowAsQuestionMarks) {
  for (int32_t model : {2, 4}) {
    SCOPED_TRACE(model);
    SimBench b(model);
    auto id = ControllerSim::PresetIdentity(model);
    id.containerID = std::string("\x07" "AB\x81\x80" "C\x1F \x7F" "DE", 11);
    b.ctl.Identify(id);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(1), 0);
    EXPECT_EQ(Text(b, 9), std::string("?AB?\x80" "C? \x7F" "DE"));
  }
}

TEST(DeviceInfo, BadClockRamBlockOfModel4) {
  for (uint8_t flags : {9, 13}) {
    SCOPED_TRACE(int(flags));
    SimBench b(4);
    b.ctl.BadClockRamCrc(true);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), 0);
    EXPECT_EQ(Text(b, 9), ">>> Data Error <<<");
    EXPECT_EQ(Text(b, 10), ">>> Data Error <<<");
    EXPECT_EQ(Text(b, 11), "");
    // Nothing of the container ID or type is read from memory.
    for (const auto& r : b.Sent())
      if (r.telegram == 0x0107) {
        const int32_t address = r.data[2] | r.data[3] << 8;
        EXPECT_TRUE(address == 0x180A || address == 0x1853 || address == 0xEF80) << address;
      }
    b.ctl.BadClockRamCrc(false);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), 0);
    EXPECT_EQ(Text(b, 9), "RZAU4000004");
  }
}

TEST(DeviceInfo, AdConverterTypeOfModel2) {
  SimBench b(2);
  auto id = ControllerSim::PresetIdentity(2);
  for (auto [byte, type] : {std::pair{0x80, 0}, std::pair{0x7F, 1}, std::pair{0xFF, 0}, std::pair{0x00, 1}}) {
    id.adConverterByte = static_cast<uint8_t>(byte);
    b.ctl.Identify(id);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(2), 0);
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ADConverterType_(), type) << byte;
  }
  // Without the option the detected type stays; other models detect type 0 without reading.
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ADConverterType_(), 1);
  b.ctl.Identify(ControllerSim::PresetIdentity(3));
  b.Clear();
  ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(2), 0);
  EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ADConverterType_(), 0);
  EXPECT_EQ(b.Sent().size(), 2u);
}

TEST(DeviceInfo, FailuresEndTheQueryWithTheFailingTelegramsCode) {
  // The device-information telegram itself: nothing is stored.
  {
    SimBench b(3);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
    b.ctl.Identify(ControllerSim::PresetIdentity(1));
    b.ctl.Override(0x011B, Bytes{1, 2, 3, 4, 5, 6, 7, 8});  // shorter than 9 data bytes
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
    EXPECT_EQ(Text(b, 1), "20050100");
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 3);
  }
  // The digital inputs: items 0 to 2 are new, the revision items and the model are not.
  {
    SimBench b(3);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), 0);
    b.ctl.Identify(ControllerSim::PresetIdentity(5));
    b.ctl.Override(0x010E, Bytes{0});
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Query_(0), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
    EXPECT_EQ(Text(b, 2), "09990001");
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Value_(6), Variant(int32_t{0}));
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 3);
  }
  // The marker block and the container ID reads.
  for (uint8_t flags : {4, 1}) {
    SimBench b(2);
    b.ctl.Override(0x0107, Bytes{});
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), Telh55::cmhb_ErrTelh_IncorrMessageLen_) << int(flags);
  }
  // The clock RAM of model 4, failing at any of its steps (the n-th telegram of its kind fails): the query reports
  // the failing telegram's error, never success, though the handler's last exchange, the control register written
  // back, succeeded; the items it would have set keep their values.
  struct Step {
    const char* what;
    int32_t telegram, skip;
    Bytes wrongReply;
  };
  const Step steps[] = {
      {"control read", 0x0107, 0, {1, 2}},      {"control write", 0x0501, 0, {1}},
      {"first address write", 0x0501, 1, {1}},  {"first data read", 0x0107, 1, {1, 2}},
      {"data read of byte 2", 0x0107, 3, {}},   {"last data read", 0x0107, 16, {1, 2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    SimBench b(4);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(9), 0);
    auto id = ControllerSim::PresetIdentity(4);
    id.containerID = "OTHER000000";
    id.typeA = id.typeB = 7;
    b.ctl.Identify(id);
    b.ctl.Override(s.telegram, s.wrongReply, 1, s.skip);
    EXPECT_EQ(b.tlg.Tlg_DeviceInfo_Query_(9), Telh55::cmhb_ErrTelh_IncorrMessageLen_);
    if (s.telegram != 0x0107 || s.skip != 0) {
      EXPECT_EQ(b.handler->TransmError(), Telh55::cmhb_OK_);
    }
    EXPECT_EQ(Text(b, 9), "RZAU4000004");
    EXPECT_EQ(Text(b, 10), "4");
    EXPECT_EQ(Text(b, 11), "4,4");
    // The control register is as it was.
    EXPECT_EQ(b.ctl.Memory(0, ControllerSim::ControllerModel::kClockControlRegister), 0x02);
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(9), 0);
    EXPECT_EQ(Text(b, 9), "OTHER000000");
  }
}

TEST(DeviceInfo, EndlessPollingKeepsTheSimulatedControllersRecordsBounded) {
  // The tester identifies the controller every 555 ms for as long as it runs: the controller answers every poll
  // alike and keeps only the latest requests and bus cycles.
  SimBench b(4);
  size_t telegrams = 0;
  for (int poll = 0; poll < 40; ++poll) {
    const uint8_t flags = poll % 2 == 0 ? 13 : 9;
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Query_(flags), 0) << poll;
    ASSERT_EQ(b.tlg.Tlg_DeviceInfo_Val_ControllerModel_(), 4) << poll;
    ASSERT_EQ(Text(b, 9), "RZAU4000004") << poll;
    ASSERT_EQ(Text(b, 11), "4,4") << poll;
    telegrams += flags == 13 ? 38 : 37;
  }
  ASSERT_GT(telegrams, 1400u);
  const auto requests = b.layer.Requests();
  EXPECT_EQ(requests.size(), 1000u);
  EXPECT_EQ(requests.back().telegram, 0x0501);  // the latest: the control register written back
  EXPECT_EQ(b.bus.Trace().size(), 1000u);
  const auto state = b.ctl.State();
  EXPECT_EQ(state.malformed, 0);
  EXPECT_TRUE(state.rs485Sent.empty());
  EXPECT_TRUE(state.flashErased.empty());
  EXPECT_TRUE(state.patternFills.empty());
}

}  // namespace
}  // namespace RZ5KTest::test
