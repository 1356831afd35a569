// A peer that never stops talking cannot hold a transaction of the older master: every MsgExecute_ ends within
// its own time-out and one character period, on the virtual clock, whatever the endless talk looks like and however
// fast it comes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "rqbus/master221/clsShrRQBusHandler_V221.h"
#include "sim/rqbus/BabblingPort.h"
#include "sim/rqbus/RqbusCodec.h"
#include "toolbox/core/TimeSource.h"

namespace {

using namespace RQBusM221;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kCharNs = 10'000'000'000LL / 9600;  // one character period at 9600 baud

TEST(BabblingPeer, EveryTransactionEndsWithinItsTimeOutAndOneCharacterPeriod) {
  for (const RqbusSim::Babble& p : RqbusSim::EndlessTalk()) {
    for (const int speedUp : {1, 6}) {
      for (const conTelhMsgTypes type : {mhmt_Command_WithAcknowledge_, mhmt_Reply_, mhmt_CommandAndReply_}) {
        SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(speedUp) + "x, type " + std::to_string(type));
        auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
        Toolbox37::ScopedClock scoped(clock);
        // The pattern repeats for good; as a safety it stops after 60 s, which no transaction may reach.
        auto port = std::make_shared<RqbusSim::BabblingPort>(p.bytes, kCharNs / speedUp, 60'000 * kMs);
        auto driver = std::make_shared<clsShrRQBusDriver_V221>(port);
        driver->Baudrate_(n9600_);
        driver->Open_(true);
        clsShrRQBusHandler_V221 handler;
        handler.Driver(driver);
        handler.MyAddress_(240);
        handler.ToAddress_(5);
        handler.RejectRetryTimeout_(500);

        const int64_t start = clock->Peek();
        handler.MsgExecute_(type);
        const int64_t took = clock->Peek() - start;
        EXPECT_FALSE(port->FellSilent());
        EXPECT_GT(port->Delivered(), 400 * speedUp);
        EXPECT_GE(took, 500 * kMs);
        EXPECT_LE(took, 500 * kMs + kCharNs);
        EXPECT_EQ(handler.MsgStatus_(), mhts_Error_);
        EXPECT_EQ(handler.MsgError_(), mhte_RecvRejectTimeout_);
      }
    }
  }
}

// On its own the driver keeps its rule: the wait runs on after every character, so a frame that arrives slowly is
// still taken whole.
TEST(BabblingPeer, TheDriversOwnReceiveStillWaitsPastEveryCharacter) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped(clock);
  const RqbusSim::Bytes encoded = RqbusSim::EncodeFrame(4, 240, 5, RqbusSim::Bytes(40, 7));
  const std::string frame(encoded.begin(), encoded.end());
  // One byte every 20 character periods: the frame takes far longer than the 30-period time-out.
  auto port = std::make_shared<RqbusSim::BabblingPort>(frame, 20 * kCharNs);
  clsShrRQBusDriver_V221 driver(port);
  driver.Baudrate_(n9600_);
  driver.Open_(true);
  int32_t type = 0, from = 0;
  std::string data;
  driver.Receive_(240, type, from, data, 0);
  EXPECT_EQ(driver.LastTransmError_(), rqte_OK_);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(from, 5);
  EXPECT_EQ(data, std::string(40, '\x07'));
}

}  // namespace
