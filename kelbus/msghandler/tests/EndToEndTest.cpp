// Telegrams through both libraries as a host uses them (the bus driver's Main and the message handler's Main) to
// the simulated controller, in-process on a virtual clock: every byte crosses the Kelbus wire cycles.
#include <gtest/gtest.h>

#include "kelbus/driver/Main.h"
#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/tests/HandlerTestSupport.h"
#include "sim/TestPortMap.h"
#include "sim/kelbus/InProcessLink.h"
#include "sim/kelbus/PtyTransport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Telh55 {
namespace {

using KelbusSim::Cycle;
using testsupport::Bytes;
using Toolbox37::Variant;

constexpr int32_t kSlave = 1;

// Both libraries as the host sets them up: driver settings from the table (defaults otherwise), handler settings at
// their defaults, RS-232 on COM1 at 19200 baud, one slave. Every AfterMsgExecute is recorded.
struct Host {
  Kelbus55::Main kelbus;
  Telh55::Main telh;
  std::shared_ptr<Kelbus55::clsDriver> driver = kelbus.Driver();
  std::shared_ptr<clsHandler> handler = telh.Handler();
  std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> after;

  explicit Host(std::map<int32_t, Variant> driverSettings = {}, std::map<int32_t, Variant> handlerSettings = {}) {
    kelbus.QuerySetting.Connect([this, driverSettings](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
      auto it = driverSettings.find(id);
      v = it != driverSettings.end() ? it->second : driver->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
    });
    telh.SettingRequested.Connect([this, handlerSettings](cmhd_MsgSettingsID id, const std::string&, Variant& v) {
      auto it = handlerSettings.find(id);
      v = it != handlerSettings.end() ? it->second : handler->Info(cmhc_DefaultSettings_, id);
    });
    telh.AfterMsgExecute.Connect(
        [this](cmha_TransmStatus st, cmhb_TransmErrors e, bool changed) { after.emplace_back(st, e, changed); });
    driver->Initialize();
    driver->LineMode(Kelbus55::cdri_RS232_);
    driver->BaudRate(19200);
    driver->ComPort(1);
    driver->SlaveAddress(kSlave);
    handler->Initialize(driver, "");
  }
  ~Host() {
    if (driver->Open_()) driver->Open_(false);
  }
};

struct InProcessStation : Host {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped{clock};
  testsupport::NoticeRecorder notices;
  KelbusSim::BusSim bus;
  ControllerSim::MessageLayer controller{bus, kSlave};
  std::shared_ptr<KelbusSim::InProcessLink> link = std::make_shared<KelbusSim::InProcessLink>(bus);

  InProcessStation() {
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
    driver->ComControl_(link);
    driver->Open_(true);
  }
  ~InProcessStation() {
    // The link goes with the simulator it serves, before the driver.
    driver->Open_(false);
    driver->ComControl_(nullptr);
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  }

  void Telegram(int32_t telegram, const Bytes& data, int32_t exp) {
    testsupport::WriteTelegram(*handler, telegram, data, exp);
  }

  Bytes ReplyData() const {
    Bytes data;
    for (int32_t i = cmhf_MSP_Db00_; i < handler->MsgInputCount(); ++i) data.push_back(handler->MsgInput(i));
    return data;
  }

  // "C" and "T" for the cycles on the wire; a token that brought a message is "M", one that the slave used for an
  // exchange with another slave "S".
  std::string Wire() const {
    std::string s;
    for (const Cycle& c : bus.Trace()) {
      if (c.kind == Cycle::Command)
        s += 'C';
      else if (c.fault == KelbusSim::Fault::S2SToSlave)
        s += 'S';
      else
        s += c.length ? 'M' : 'T';
    }
    return s;
  }
};

TEST(MsgEndToEnd, TelegramWithDataAndReplyData) {
  InProcessStation st;
  st.controller.OnTelegram(0x0512, [](const ControllerSim::Request& r) {
    Bytes reply(r.data.rbegin(), r.data.rend());
    reply.push_back(0x99);
    return std::optional<Bytes>(reply);
  });
  st.Telegram(0x0512, {0x01, 0x02, 0x03}, 14);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(st.ReplyData(), (Bytes{0x03, 0x02, 0x01, 0x99}));
  EXPECT_EQ(st.Wire(), "TCMT");  // pre-token, command, the poll that brings the reply, post-token

  const std::vector<ControllerSim::Request> requests = st.controller.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const ControllerSim::Request& r = requests[0];
  EXPECT_TRUE(r.messageSystem);
  EXPECT_EQ(r.telegram, 0x0512);
  EXPECT_EQ(r.size, 13);
  EXPECT_EQ(r.taskA, 1);
  EXPECT_EQ(r.taskB, 1);
  EXPECT_EQ(r.slave, kSlave);
  EXPECT_EQ(r.master, 126);
  EXPECT_EQ(r.data, (Bytes{0x01, 0x02, 0x03}));

  // The reply on the wire: the request's counters, opcode 3, the addresses swapped, the telegram's task and
  // operation, then the data.
  const std::vector<Cycle> cycles = st.bus.Trace();
  EXPECT_EQ(cycles[2].message, (Bytes{0x00, 14, 1, 3, 126, 1, kSlave, 0x05, 0x12, 0x00, 0x03, 0x02, 0x01, 0x99}));
  EXPECT_EQ(st.after, (std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>>{
                          {cmha_Online_, cmhb_OK_, true}}));
  EXPECT_EQ(st.handler->Info(cmhc_TransmOnlineCount_).ToLong(), 1);
}

TEST(MsgEndToEnd, CommandWithoutDataGetsAHeaderOnlyReply) {
  InProcessStation st;
  st.controller.OnTelegram(0x0112, [](const ControllerSim::Request&) { return std::optional<Bytes>(Bytes{}); });
  st.Telegram(0x0112, {}, 10);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(st.handler->MsgInputCount(), 10);
  EXPECT_EQ(st.bus.Trace()[1].message, (Bytes{0x00, 0x0A, 1, 2, kSlave, 0x01, 126, 1, 0x12, 0x00}));

  // Replies of at least a length pass with more bytes; a longer exact length fails.
  st.controller.OnTelegram(0x0200, [](const ControllerSim::Request&) { return std::optional<Bytes>(Bytes(12, 7)); });
  st.Telegram(0x0200, {}, -19);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(st.handler->MsgInputCount(), 22);
  st.handler->MsgInputCountExp(21);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_ErrTelh_IncorrMessageLen_);
  EXPECT_EQ(st.handler->TransmStatus(), cmha_Error_);
}

TEST(MsgEndToEnd, StaleReplyIsDroppedAndTheRightOneFetched) {
  InProcessStation st;
  st.controller.UnknownTelegrams(ControllerSim::MessageLayer::Unknown::HeaderOnly);
  st.controller.WrongCountersFirst();
  st.Telegram(0x0301, {0x42}, 10);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(st.Wire(), "TCMMT");
  const std::vector<Cycle> cycles = st.bus.Trace();
  EXPECT_EQ(cycles[2].message[cmhf_MSP_TaskNo_], 2);  // the stale one
  EXPECT_EQ(st.handler->MsgInput(cmhf_MSP_TaskNo_), 1);
}

TEST(MsgEndToEnd, BusFailuresAndTheirStatus) {
  struct Case {
    const char* name;
    std::function<void(InProcessStation&)> arrange;
    cmhb_TransmErrors result;
    cmha_TransmStatus status;
    std::string wire;
  };
  const Case cases[] = {
      {"unknown telegram: polls rejected", [](InProcessStation&) {}, cmhb_ErrKelbus_S2M_Reject_, cmha_Error_, "TCTTTTT"},
      {"command rejected four times",
       [](InProcessStation& st) { st.bus.FailCommands(kSlave, KelbusSim::Fault::Reject, 4); },
       cmhb_ErrKelbus_M2S_Reject_, cmha_Error_, "TCTCTCTCT"},
      {"silent slave", [](InProcessStation& st) { st.bus.FailCommands(kSlave, KelbusSim::Fault::Silent, -1); },
       cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_, cmha_Offline_, "TCT"},
      {"silent on the poll",
       [](InProcessStation& st) {
         st.controller.UnknownTelegrams(ControllerSim::MessageLayer::Unknown::HeaderOnly);
         st.bus.FailTokens(kSlave, KelbusSim::Fault::None, 1);  // the pre-token
         st.bus.FailTokens(kSlave, KelbusSim::Fault::Silent, 1);
       },
       cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_, cmha_Offline_, "TCTM"},
      {"a slave-to-slave exchange before the reply",
       [](InProcessStation& st) {
         // The other slave's exchange carries the stale reply; the next poll brings the right one.
         st.controller.UnknownTelegrams(ControllerSim::MessageLayer::Unknown::HeaderOnly);
         st.controller.WrongCountersFirst();
         st.bus.FailTokens(kSlave, KelbusSim::Fault::None, 1);
         st.bus.FailTokens(kSlave, KelbusSim::Fault::S2SToSlave, 1);
       },
       cmhb_OK_, cmha_Online_, "TCSMT"},
  };
  for (const Case& c : cases) {
    InProcessStation st;
    c.arrange(st);
    st.Telegram(0x0301, {}, 10);
    EXPECT_EQ(st.handler->MsgExecute(), c.result) << c.name;
    EXPECT_EQ(st.handler->TransmStatus(), c.status) << c.name;
    EXPECT_EQ(st.Wire(), c.wire) << c.name;
  }
}

TEST(MsgEndToEnd, ClosedPortAndOtherProtocols) {
  InProcessStation st;
  st.driver->Open_(false);
  st.Telegram(0x0301, {}, 10);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_ErrTelh_NotInitialized_);
  EXPECT_TRUE(st.bus.Trace().empty());
  EXPECT_EQ(st.notices.boxes.size(), 0u);
  ASSERT_EQ(st.after.size(), 1u);
  EXPECT_EQ(st.after[0], std::make_tuple(cmha_Error_, cmhb_ErrTelh_NotInitialized_, true));

  st.driver->Open_(true);
  st.controller.SetMode(ControllerSim::MessageLayer::Mode::Raw);
  st.controller.QueueRawReply({0x21, 0x00, 0x04, 0x55});
  st.handler->MsgProtocol(cmhe_RZXLoader_);
  st.handler->MsgTelegram(0x21);
  st.handler->MsgOutput(cmhi_RLP_Flag_, 0x08);
  st.handler->MsgOutput(cmhi_RLP_HeaderLen_, 0x31);
  st.handler->MsgOutputCount(4);
  st.handler->MsgInputCountExp(4);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(st.controller.Requests().back().raw, (Bytes{0x21, 0x08, 0x04, 0x31}));
  EXPECT_EQ(st.handler->MsgInput(3), 0x55);

  // The driver refuses a message that its length byte cannot announce.
  st.handler->MsgProtocol(cmhe_Raw_);
  st.handler->MsgOutputCount(256);
  EXPECT_EQ(Toolbox37::testsupport::ErrorOf([&] { st.handler->MsgExecute(); }).Number(), Toolbox37::errOverflow);
}

TEST(MsgEndToEnd, ExchangesPumpNoWindowMessages) {
  // Nothing inside an exchange lets the host's window messages run, so no other telegram can start in its waits:
  // neither the poll delays nor the driver's cycles.
  InProcessStation st;
  int pumps = 0;
  auto previous = Toolbox37::hooks::SetPumpHandler([&] { ++pumps; });
  st.controller.OnTelegram(0x0112, [](const ControllerSim::Request&) { return std::optional<Bytes>(Bytes{}); });
  st.Telegram(0x0301, {}, 10);  // unknown: every poll rejected until the time-out
  EXPECT_EQ(st.handler->MsgExecute(200, 20, 200, 20), cmhb_ErrKelbus_S2M_Reject_);
  st.Telegram(0x0112, {}, 10);
  EXPECT_EQ(st.handler->MsgExecute(), cmhb_OK_);
  Toolbox37::hooks::SetPumpHandler(previous);
  EXPECT_GT(st.bus.Trace().size(), 8u);
  EXPECT_EQ(pumps, 0);
}

// The host's set-up on a real serial port: the simulated controller on a pseudo-terminal mapped as COM1, real
// threads and real time. On a loaded machine (many tests at once, more so under the sanitizers) the bytes of the
// wire wait for processors three ways: the driver's thread may not run when they come (its time-outs leave that
// time out), the kernel hands the simulator's bytes to the terminal's reader in a worker of its own that may not run
// for tens of milliseconds, and the simulator's thread may see the master's next byte late. The second is time on
// the wire itself: the bus time-outs are set to their longest (99 CP) at 4800 baud, 227 ms for an answer, where at
// 19200 baud they end after 57 ms, which the kernel's worker was seen to miss. For the third, the simulator waits
// for the master of a cycle in progress as long as a test runs. Should a reply still come too late, the handler
// repeats the exchange ("ErrorRetryMaxCount" 3): a repeated command carries new task counters, so the test checks
// what holds for any number of repetitions, not the counters of exactly one command per telegram.
TEST(MsgOverPty, TelegramsToTheSimulatedController) {
  testsupport::NoticeRecorder notices;
  Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  KelbusSim::BusSim bus;
  bus.ResyncNs(60'000'000'000);
  ControllerSim::MessageLayer controller(bus, kSlave);
  KelbusSim::PtyTransport pty(bus);
  ports.Serial(1, pty.SlavePath());

  std::map<int32_t, Variant> generous;
  for (int32_t id = Kelbus55::cdrb_TanswermaxCmd_; id <= Kelbus55::cdrb_Tbusfreemax_; ++id) generous[id] = int32_t{99};
  Host host(generous, {{cmhd_SettingID_ErrorRtyMaxCnt_, int32_t{3}}});
  std::shared_ptr<clsHandler> handler = host.handler;
  host.driver->BaudRate(4800);
  host.driver->Open_(true);
  ASSERT_TRUE(host.driver->Open_());

  controller.OnTelegram(0x0512, [](const ControllerSim::Request& r) {
    return std::optional<Bytes>(Bytes(r.data.rbegin(), r.data.rend()));
  });
  controller.OnTelegram(0x0112, [](const ControllerSim::Request&) { return std::optional<Bytes>(Bytes{}); });
  for (int i = 0; i < 10; ++i) {
    testsupport::WriteTelegram(*handler, 0x0512, {static_cast<uint8_t>(i), 0x20, 0x30}, 13);
    if (i == 5) controller.WrongCountersFirst();
    ASSERT_EQ(handler->MsgExecute(), cmhb_OK_) << i;
    EXPECT_EQ(handler->MsgInput(cmhf_MSP_Db00_), 0x30);
    EXPECT_EQ(handler->MsgInput(cmhf_MSP_Db02_), i);
    // The reply answers the last request the controller took: its counters and telegram.
    const ControllerSim::Request last = controller.Requests().back();
    EXPECT_EQ(last.telegram, 0x0512);
    EXPECT_EQ(last.data, (Bytes{static_cast<uint8_t>(i), 0x20, 0x30}));
    EXPECT_EQ(handler->MsgInput(cmhf_MSP_TaskNo_), last.taskA) << i;
    EXPECT_EQ(handler->MsgInput(cmhf_MSP_DstTask_), last.taskB) << i;
  }
  testsupport::WriteTelegram(*handler, 0x0112, {}, 10);
  EXPECT_EQ(handler->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(handler->Info(cmhc_TransmOnlineCount_).ToLong(), 11);
  EXPECT_EQ(host.after.size(), 11u);
  // Every command carries new counters, A and B alike, from 1 on: the controller took at least the eleven commands,
  // more when one was repeated, each with counters above those before.
  const auto requests = controller.Requests();
  ASSERT_GE(requests.size(), 11u);
  EXPECT_EQ(requests.front().taskA, 1);
  for (size_t k = 0; k < requests.size(); ++k) {
    EXPECT_EQ(requests[k].taskA, requests[k].taskB) << k;
    if (k > 0) {
      EXPECT_GT(requests[k].taskA, requests[k - 1].taskA) << k;
    }
  }
  EXPECT_EQ(requests.back().telegram, 0x0112);
  int replies = 0;  // the stale one was fetched and dropped
  for (const Cycle& c : bus.Trace()) replies += c.kind == Cycle::Token && c.acknowledged;
  EXPECT_GE(replies, 12);

  host.driver->Open_(false);
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
}

}  // namespace
}  // namespace Telh55
