// The master's top object: the stack it builds and its defaults, the setup members, the library-wide point-to-point
// flag, the events it raises again, the timer check; and the host's usual order over a pseudo-terminal.
#include <gtest/gtest.h>

#include "rqbus/master/tests/MasterBench.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/rqbus/RqbusCodec.h"
#include "sim/rqbus/RqbusPty.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM45;
using RqbusSim::Bytes;
using testsupport::MasterBench;
using Toolbox37::testsupport::Raises;

// Counts the openings of the in-process port.
class CountingPort : public RqbusSim::InProcessPort {
 public:
  using InProcessPort::InProcessPort;
  void PortOpen(bool value) override {
    opens += value;
    InProcessPort::PortOpen(value);
  }
  bool PortOpen() const override { return InProcessPort::PortOpen(); }
  int opens = 0;
};

TEST(MasterMain, FreshDefaultsOnTheSerialPort) {
  Main master;
  EXPECT_EQ(master.Setup()->LineMode(), cmsa_RS485_TxRTS_);
  EXPECT_EQ(master.Setup()->BaudRate(), cmsb_19200_);
  EXPECT_EQ(master.Setup()->Port(), 1);
  EXPECT_FALSE(master.Setup()->PointToPoint());
  EXPECT_FALSE(master.Setup()->Open_());
  EXPECT_EQ(master.Message()->MyAddress(), 240);
  EXPECT_EQ(master.Message()->ToAddress(), 0);
  EXPECT_EQ(master.Message()->LineStatus(), cmeb_Undefined_);
  EXPECT_TRUE(Raises([&] { master.Setup()->LineMode(static_cast<cmsa_LineMode>(2)); }, 10000, std::nullopt,
                     "Illegal LineMode!"));
}

TEST(MasterMain, OpenOnlyWhenTheValueChanges) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped(clock);
  RqbusSim::SlaveSim slave;
  auto port = std::make_shared<CountingPort>(slave);
  Main master(port);
  master.Setup()->Open_(true);
  master.Setup()->Open_(true);
  EXPECT_EQ(port->opens, 1);
  EXPECT_TRUE(master.Setup()->Open_());
  master.Setup()->Open_(false);
  master.Setup()->Open_(false);
  EXPECT_FALSE(port->PortOpen());
  port->RefuseOpen(true);
  EXPECT_TRUE(Raises([&] { master.Setup()->Open_(true); }, 10000, std::nullopt, "Unable to open COM port!"));
}

TEST(MasterMain, PointToPointIsOneFlagForTheLibrary) {
  MasterBench first;
  first.setup.PointToPoint(true);
  EXPECT_NE(first.msg.xDebugInformation().find("point-to-point"), std::string::npos);
  Main second(std::make_shared<RqbusSim::InProcessPort>(first.slave));
  EXPECT_FALSE(first.setup.PointToPoint());
  second.Setup()->PointToPoint(true);
  EXPECT_TRUE(first.setup.PointToPoint());
  second.Setup()->PointToPoint(false);
  EXPECT_NE(first.msg.xDebugInformation().find("multi-drop"), std::string::npos);
}

TEST(MasterMain, RaisesTheMessageEventsAgain) {
  MasterBench b;
  std::vector<std::string> events;
  b.master.AsyncMessage.Connect([&](int32_t to, int32_t from, cmei_FrameType type,
                                    std::shared_ptr<Toolbox37::Collection> data) {
    events.push_back("Async " + std::to_string(to) + " " + std::to_string(from) + " " + std::to_string(type) + " " +
                     std::to_string(data->Count()));
  });
  b.master.BeforeMessageExecute.Connect([&] { events.push_back("Before"); });
  b.master.ErrorFeedback.Connect([&](cmec_ErrorFlags& flags, int32_t& user) {
    events.push_back("Feedback " + std::to_string(flags));
    user = 3;
  });
  b.master.AfterMessageExecute.Connect([&](cmeb_LineStatus status, cmeb_LineStatus last) {
    events.push_back("After " + std::to_string(status) + " " + std::to_string(last));
  });
  b.slave.SendAt(RqbusSim::EncodeFrame(4, 240, 9, {1, 2, 3}), b.clock->Peek());
  b.msg.DataProtocol(cmeg_Download_);
  b.msg.Execute(cmea_Command_);
  EXPECT_EQ(events, (std::vector<std::string>{"Async 240 9 4 3", "Before", "Feedback 0", "After 2 -1"}));
  EXPECT_EQ(b.msg.ErrorFlags(), 3);
  EXPECT_EQ(b.msg.LineStatus(), cmeb_Error_);

  // A handler on Main changes the message's own flags.
  b.master.ErrorFeedback.Connect([](cmec_ErrorFlags& flags, int32_t& user) {
    flags = cmec_OK_;
    user = 0;
  });
  b.msg.Execute(cmea_CommandAndReply_);  // the slave is silent
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  EXPECT_EQ(b.msg.LineStatus(), cmeb_Online_);
}

TEST(MasterMain, NoHighPrecisionCounter) {
  auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  clock->SetPerformanceCounter(1'000'000'000, false);  // every counter reading fails
  Toolbox37::ScopedClock scoped(clock);
  RqbusSim::SlaveSim slave;
  EXPECT_TRUE(Raises([&] { Main master(std::make_shared<RqbusSim::InProcessPort>(slave)); }, 20000, "",
                     "High precision timer ( used by RQ-Bus handler ) is not supported by the hardware of this PC!\n\n"
                     "The application will now terminate."));
}

// The host's usual order on the machine's clock: create, set up, open, execute, read the input, close. The slave
// at 5 answers, 6 rejects every poll, 7 does not exist. 1200 baud makes the poll window 291.7 ms; the acknowledge
// time-out is raised to 60 CP (a window of 0.67 s) so that a loaded machine cannot miss it. Nothing is timed.
TEST(MasterOnPty, HostsUsualOrder) {
  RqbusSim::SlaveSim slave;
  slave.AddSlave(5);
  slave.AddSlave(6);
  slave.Reject(6, -1);
  slave.OnRequest([](uint8_t, const Bytes& req) {
    return std::optional<Bytes>(RqbusSim::BuildReply(RqbusSim::Protocol::PT, req, {'O', 'K', 27}));
  });
  RqbusSim::PtyTransport transport(slave);
  sim::TestPortMap map;
  map.Serial(2, transport.SlavePath());

  Main master;
  auto& setup = *master.Setup();
  auto& msg = *master.Message();
  setup.Port(2);
  setup.BaudRate(cmsb_1200_);
  setup.LineMode(cmsa_RS232_);
  setup.PointToPoint(false);
  setup.Open_(true);
  msg.MyAddress(240);
  msg.DataProtocol(cmeg_PT_);
  msg.OutputHeader(cmed_PT_CommandCode_, 0x21);
  msg.OutputDataSetString("ping");
  msg.Timeout(cmeh_WaitForAcknowledge_CharPeriods_, 60);
  msg.Timeout(cmeh_WaitForReply_MilliSeconds_, 3000);

  struct Case {
    int32_t to;
    cmec_ErrorFlags flags;
    cmeb_LineStatus status;
  };
  const Case cases[] = {
      {5, cmec_OK_, cmeb_Online_},
      {6, cmec_Timeout_Rejected_, cmeb_Error_},
      {7, cmec_Timeout_NoResponse_, cmeb_Offline_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    msg.ToAddress(c.to);
    msg.Execute(cmea_CommandAndReply_);
    EXPECT_EQ(msg.ErrorFlags(), c.flags) << msg.xDebugInformation();
    EXPECT_EQ(msg.LineStatus(), c.status);
    if (c.flags == cmec_OK_) {
      EXPECT_EQ(msg.InputDataGetString(), "OK\x1B");
      EXPECT_EQ(msg.InputHeader(cmee_PT_ErrorCode_), 0);
      EXPECT_EQ(msg.InputHeader(cmee_PT_SequenceNo_), 1);
    }
  }
  setup.Open_(false);
  EXPECT_FALSE(setup.Open_());
  std::vector<Bytes> requests;
  for (const auto& e : slave.Trace())
    if (e.fromMaster && e.type == 4) requests.push_back(e.data);
  ASSERT_FALSE(requests.empty());  // the rejected polls may have pushed the earlier ones out of the trace
  EXPECT_EQ(requests.back(), (Bytes{128, 3, 0x21, 'p', 'i', 'n', 'g'}));
}

}  // namespace
