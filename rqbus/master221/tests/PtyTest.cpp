// The older master end to end over a pseudo-terminal: top object, handler, driver and its own port class on the
// kit's serial control, against the simulated RQ-Bus slave in its own thread (real time, generous time-outs).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rqbus/master221/Main.h"
#include "sim/TestPortMap.h"
#include "sim/rqbus/RqbusPty.h"
#include "sim/rqbus/RqbusSlave.h"

namespace {

using namespace RQBusM221;
using RqbusSim::Bytes;

TEST(MasterOnPty, TransactionsThroughTheOwnPortClass) {
  for (const yrcom_LineMode lineMode : {RS232_, RS485_TxRTS_}) {
    SCOPED_TRACE(lineMode);
    RqbusSim::SlaveSim slave(240);
    slave.AddSlave(5);
    slave.OnRequest([](uint8_t, const Bytes& request) {
      return std::optional<Bytes>(RqbusSim::BuildReply(RqbusSim::Protocol::Download, request, {27, 4, 27}));
    });
    RqbusSim::PtyTransport transport(slave);
    sim::TestPortMap map;
    map.Serial(2, transport.SlavePath());

    Main main;
    int events = 0;
    main.AfterMsgExecute.Connect([&](conTelhMsgTypes&, conTelhMsgStatus&, conTelhMsgErrors&) { ++events; });
    clsShrRQBusHandler_V221& handler = *main.Handler();
    clsShrRQBusDriver_V221& driver = *handler.Driver();
    driver.ComPort_(2);
    driver.Baudrate_(n19200_);
    driver.LineMode_(lineMode);
    driver.ReceiveTimeout_(10000);  // about 5 s between characters: room for a loaded machine
    driver.Open_(true);
    driver.Open_(true);  // closes and opens again
    ASSERT_TRUE(driver.Open_());
    handler.MyAddress_(240);
    handler.ToAddress_(5);

    const Bytes request{1, 7, 27};
    for (size_t i = 0; i < request.size(); ++i) handler.MsgOutput_(static_cast<int32_t>(i), request[i]);
    handler.MsgOutputCount_(static_cast<int32_t>(request.size()));
    handler.MsgExecute_(mhmt_CommandAndReply_, 30000);
    EXPECT_EQ(handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(handler.MsgError_(), mhte_OK_);
    Bytes input;
    for (int32_t i = 0; i < handler.MsgInputCount_(); ++i) input.push_back(static_cast<uint8_t>(handler.MsgInput_(i)));
    EXPECT_EQ(input, (Bytes{1, 7, 27, 4, 27}));

    handler.MsgExecute_(mhmt_Command_WithAcknowledge_, 30000);
    EXPECT_EQ(handler.MsgStatus_(), mhts_Online_);
    EXPECT_EQ(handler.MsgError_(), mhte_OK_);
    EXPECT_EQ(events, 2);
    driver.Open_(false);
  }
}

}  // namespace
