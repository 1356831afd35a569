// A peer that never stops talking cannot hold an Execute of the master: the acknowledge wait and the reply wait
// end within their limit and one character period, on the virtual clock, whatever the endless talk looks like and
// however fast it comes (data that keep arriving widen a window, never the limit).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rqbus/master/Main.h"
#include "sim/rqbus/BabblingPort.h"
#include "toolbox/core/TimeSource.h"

namespace {

using namespace RQBusM45;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kCharNs = 10'000'000'000LL / 9600;  // one character period at 9600 baud
// At 9600 baud a window is 35 periods (36.5 ms); the default limit of 200 ms is more than 5 of them.
constexpr int64_t kLimitNs = 200 * kMs;

TEST(BabblingPeer, EveryWaitEndsWithinItsLimitAndOneCharacterPeriod) {
  // Every clock reading takes 100 ns, or 20 us (a slow machine: then bytes six times faster than the line rate
  // arrive at every reading of the receiver).
  for (const int64_t stepNs : {100, 20'000})
  for (const RqbusSim::Babble& p : RqbusSim::EndlessTalk()) {
    for (const int speedUp : {1, 6}) {
      for (const cmea_ExecuteOperation operation : {cmea_CommandWithAcknowledge_, cmea_CommandAndReply_}) {
        SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(speedUp) + "x, operation " +
                     std::to_string(operation) + ", step " + std::to_string(stepNs));
        auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, stepNs);
        Toolbox37::ScopedClock scoped(clock);
        auto port = std::make_shared<RqbusSim::BabblingPort>(p.bytes, kCharNs / speedUp, 60'000 * kMs);
        Main master{port};
        cls_Message& msg = *master.Message();
        master.Setup()->BaudRate(cmsb_9600_);
        master.Setup()->Open_(true);
        msg.ToAddress(5);
        msg.DataProtocol(cmeg_None_);
        int64_t feedbackNs = 0;
        msg.ErrorFeedback.Connect([&](cmec_ErrorFlags&, int32_t&) { feedbackNs = clock->Peek(); });

        msg.Execute(operation);
        // The wait starts when the data frame (after the token to the master itself) has gone out.
        ASSERT_GE(port->OutputTimes().size(), 2u);
        const int64_t took = feedbackNs - port->OutputTimes()[1];
        EXPECT_FALSE(port->FellSilent());
        EXPECT_LE(took, kLimitNs + kCharNs);
        EXPECT_NE(msg.ErrorFlags() & (cmec_Timeout_NoResponse_ | cmec_Timeout_Rejected_), 0);
      }
    }
  }
}

}  // namespace
