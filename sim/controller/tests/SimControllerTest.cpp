// The simulated controller's application layer on its own: which requests it answers, the clock registers and
// the override knob.
#include <gtest/gtest.h>

#include "sim/controller/ControllerModel.h"

namespace ControllerSim {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ControllerModel, AnswersOnlyWellFormedRequestsOfKnownTelegrams) {
  ControllerModel c;
  // An empty reply is still an answer, unlike nullopt: the telegram was accepted and has no data
  // to return.
  EXPECT_EQ(c.Answer(0x0100, {3}), Bytes{});
  EXPECT_EQ(c.State().nodeNumber, 3);
  EXPECT_EQ(c.State().malformed, 0);

  // An unknown telegram is not counted as malformed, which is why the count below is exactly the
  // eight table entries.
  EXPECT_FALSE(c.Answer(0x0119, {}));  // not a telegram of the controller
  const std::pair<int32_t, Bytes> malformed[] = {
      {0x0100, {}},           {0x0100, {1, 2}},        {0x0107, {1, 0, 0}},     {0x010A, {0, 3, 'a', 'b'}},
      {0x010A, {0}},          {0x0120, {0, 2, 1, 2}},  {0x0501, {2, 0, 0, 0, 9}}, {0x0508, Bytes(17)},
  };
  for (const auto& [telegram, data] : malformed) EXPECT_FALSE(c.Answer(telegram, data)) << telegram;
  EXPECT_EQ(c.State().malformed, 8);
  EXPECT_EQ(ControllerModel::Telegrams().size(), 33u);
}

TEST(ControllerModel, AnalogTelegramDependsOnTheModel) {
  ControllerModel c;
  c.Identify(PresetIdentity(2));
  EXPECT_EQ(c.Answer(0x0112, {})->size(), 51u);
  EXPECT_FALSE(c.Answer(0x011D, {0}));
  c.Identify(PresetIdentity(3));
  EXPECT_FALSE(c.Answer(0x0112, {}));
  EXPECT_EQ(c.Answer(0x011D, {0})->size(), 60u);
}

TEST(ControllerModel, DeviceInformationIsShortForModels1And2) {
  for (int32_t model = 1; model <= 5; ++model) {
    ControllerModel c;
    c.Identify(PresetIdentity(model));
    // Repeated polls show that answering does not use up or change the reply.
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(c.Answer(0x011B, {})->size(), model <= 2 ? 9u : 12u) << model;
  }
}

TEST(ControllerModel, ClockRamDataRegisterNeedsTheAccessBit) {
  ControllerModel c;
  c.Identify(PresetIdentity(4));
  const auto ram = c.ClockRam();
  // The request holds the byte count, the memory type, the address with its low byte first (0x50,
  // 0x18 is 0x1850), then the value.
  ASSERT_TRUE(c.Answer(0x0501, {1, 0, 0x50, 0x18, 2}));  // RAM address 2
  EXPECT_EQ(c.Answer(0x0107, {1, 0, 0x53, 0x18}), Bytes{0xFF});
  // Only the control register is written here. The RAM address set earlier must survive both this
  // write and the refused read, or the next read would not return ram[2].
  ASSERT_TRUE(c.Answer(0x0501, {1, 0, 0x0A, 0x18, 0x12}));
  EXPECT_EQ(c.Answer(0x0107, {1, 0, 0x53, 0x18}), Bytes{ram[2]});
  EXPECT_EQ(ram[2], 'R');
}

TEST(ControllerModel, RepliesTheBusCannotCarryAreNotSent) {
  ControllerModel c;
  // With ten header bytes, 117 gives 127 and 245 gives 255, the upper ends of the two ranges a
  // slave can announce; 246 would give 256.
  EXPECT_EQ(c.Answer(0x0107, {117, 0, 0, 0})->size(), 117u);
  EXPECT_FALSE(c.Answer(0x0107, {118, 0, 0, 0}));  // 128 bytes with the header
  EXPECT_EQ(c.Answer(0x0107, {245, 0, 0, 0})->size(), 245u);
  EXPECT_FALSE(c.Answer(0x0107, {246, 0, 0, 0}));
}

TEST(ControllerModel, OverridesSkipThenReplaceThenExpire) {
  ControllerModel c;
  // With times 2 and skip 1, the first call still reaches the table, the second and third return
  // the override, and the fourth reaches the table again.
  c.Override(0x0102, Bytes{9}, 2, 1);
  EXPECT_EQ(c.Answer(0x0102, {})->size(), 2u);
  EXPECT_EQ(c.Answer(0x0102, {}), Bytes{9});
  EXPECT_EQ(c.Answer(0x0102, {}), Bytes{9});
  EXPECT_EQ(c.Answer(0x0102, {})->size(), 2u);
  c.Override(0x0102, std::nullopt);
  EXPECT_FALSE(c.Answer(0x0102, {}));
  EXPECT_TRUE(c.Answer(0x0102, {}));
}

}  // namespace
}  // namespace ControllerSim
