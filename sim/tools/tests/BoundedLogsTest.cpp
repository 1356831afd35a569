// A simulated controller that answers for days keeps bounded logs: the message layer's request log and the
// controller's records keep their latest entries only (in-process, on the virtual clock).
#include <gtest/gtest.h>

#include "kelbus/driver/tests/InProcessBench.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SimulatedControllerLogs, RequestsAndRecordsKeepTheLatestEntries) {
  Kelbus55::testsupport::InProcessBench b;
  ControllerSim::MessageLayer layer(b.sim, 1);
  ControllerSim::ControllerModel controller;
  controller.Attach(layer);
  layer.KeepRequests(3);

  // Ten boot-counter queries, each with its own task counter, and their replies.
  for (uint8_t i = 0; i < 10; ++i) {
    Bytes tx{0x00, 10, i, 0x02, 1, 0x01, 126, 0x05, 0x02, 0x00, 0, 0};
    ASSERT_EQ(b.driver.TransmCommand(tx, 10), 0) << int(i);
    Bytes rx(258);
    int32_t n = 0;
    ASSERT_EQ(b.driver.TransmToken(rx, n), 0) << int(i);
    EXPECT_EQ(rx[2], i);
  }
  const std::vector<ControllerSim::Request> requests = layer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(requests[k].taskA, int32_t(7 + k));

  // The controller's records: erased flash sectors, one per request.
  const size_t limit = ControllerSim::ControllerModel::kRecordLimit;
  for (size_t k = 0; k < limit + 5; ++k)
    ASSERT_TRUE(controller.Answer(0x0502, {static_cast<uint8_t>(k / 256), static_cast<uint8_t>(k % 256)}));
  const auto erased = controller.State().flashErased;
  ASSERT_EQ(erased.size(), limit);
  EXPECT_EQ(erased.front(), (std::array<uint8_t, 2>{0, 5}));
  EXPECT_EQ(erased.back(), (std::array<uint8_t, 2>{static_cast<uint8_t>((limit + 4) / 256),
                                                   static_cast<uint8_t>((limit + 4) % 256)}));
}

}  // namespace
