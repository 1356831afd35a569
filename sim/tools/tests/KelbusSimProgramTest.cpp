// The program kelbus-sim as an operator runs it: started as its own process, its pseudo-terminal mapped as COM1 of
// the bus driver, a device-information telegram sent through the driver (real threads, real time, generous bus
// time-outs for a loaded machine), and stopped with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/ToolProcess.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/testkit/TestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Toolbox37::Variant;

// A MessageSystem request for a telegram without data: header of ten bytes.
Bytes Request(int32_t slave, int32_t telegram) {
  return {0x00, 10, 0x21, 0x02, static_cast<uint8_t>(slave), static_cast<uint8_t>(telegram >> 8), 126, 0x05,
          static_cast<uint8_t>(telegram & 0xFF), 0x00};
}

// Sends the request through the driver Main makes, with COM1 mapped to the device, and fetches the reply with a
// token. Real time on a shared machine: a cycle may miss its window; one of three attempts must pass.
std::optional<Bytes> Exchange(const std::string& device, int32_t slave, int32_t scheme, const Bytes& request) {
  sim::TestPortMap ports;
  ports.Serial(1, device);
  Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
  Kelbus55::Main kelbus;
  std::shared_ptr<Kelbus55::clsDriver> d = kelbus.Driver();
  kelbus.QuerySetting.Connect([&](Kelbus55::cdrb_SettingID id, const std::string&, Variant& v) {
    if (id >= Kelbus55::cdrb_TanswermaxCmd_ && id <= Kelbus55::cdrb_Tbusfreemax_)
      v = Variant(int32_t{250});  // 143 ms: room for a loaded machine
    else if (id == Kelbus55::cdrb_CRCScheme_)
      v = Variant(scheme);
    else
      v = d->Info(Kelbus55::cdra_Misc_DefaultSettings_, id);
  });
  d->Initialize();
  d->LineMode(Kelbus55::cdri_RS232_);
  d->BaudRate(19200);
  d->ComPort(1);
  d->SlaveAddress(slave);
  d->Open_(true);
  std::optional<Bytes> reply;
  for (int attempt = 0; attempt < 3 && !reply; ++attempt) {
    Bytes tx = request;
    tx.resize(request.size() + 2);
    if (d->TransmCommand(tx, static_cast<int32_t>(request.size())) != 0) continue;
    Bytes rx(258);
    int32_t n = 0;
    if (d->TransmToken(rx, n) == 0) reply = Bytes(rx.begin(), rx.begin() + n);
  }
  d->Open_(false);
  Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  return reply;
}

TEST(KelbusSimProgram, AnswersAsTheControllerModelItWasStartedWith) {
  struct Row {
    std::vector<std::string> options;
    int32_t model, address, scheme;
  };
  const std::vector<Row> rows = {
      {{}, 2, 1, 0},
      {{"--model", "1", "--address", "5"}, 1, 5, 0},
      {{"--model", "4", "--address", "3", "--crc-scheme", "1", "--trace"}, 4, 3, 1},
  };
  for (const Row& r : rows) {
    sim::ToolProcess program("kelbus-sim", r.options);
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

    const Bytes request = Request(r.address, 0x011B);
    ControllerSim::ControllerModel expectedModel;
    expectedModel.Identify(ControllerSim::PresetIdentity(r.model));
    const Bytes expected = ControllerSim::MessageLayer::Reply(ControllerSim::MessageLayer::Parse(request), r.address,
                                                              *expectedModel.Answer(0x011B, {}));
    EXPECT_EQ(Exchange(device, r.address, r.scheme, request), expected) << "model " << r.model;
    EXPECT_EQ(program.Wait(SIGTERM), 0) << "model " << r.model;
  }
}

TEST(KelbusSimProgram, MeasuresThroughTheTestKitItWasStartedWith) {
  struct Row {
    const char* fixture;
    TestKit::Fixture expected;
    std::vector<std::string> kit;  // --kit settings
  };
  for (const Row& r : {Row{"controller", TestKit::Fixture::ControllerPlugs, {}},
                       Row{"relayboard", TestKit::Fixture::RelayBoard, {}},
                       Row{"relayboard", TestKit::Fixture::RelayBoard, {"supply=100,60,140", "zero-leak=60"}}}) {
    std::vector<std::string> options{"--model", "3", "--testkit", r.fixture};
    TestKit::Knobs knobs;
    for (const std::string& setting : r.kit) {
      options.insert(options.end(), {"--kit", setting});
      std::string error;
      ASSERT_TRUE(TestKit::SetPowerKnob(knobs.power, setting, error)) << error;
    }
    sim::ToolProcess program("kelbus-sim", options);
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    ControllerSim::ControllerModel expectedModel;
    expectedModel.Identify(TestKit::HealthyIdentity(3));
    TestKit::Kit(r.expected, knobs).Install(expectedModel);
    for (int32_t telegram : {0x011B, 0x011D}) {
      const Bytes data = telegram == 0x011D ? Bytes{0} : Bytes{};
      Bytes request = Request(1, telegram);
      request.insert(request.end(), data.begin(), data.end());
      request[1] = static_cast<uint8_t>(request.size());
      const Bytes expected = ControllerSim::MessageLayer::Reply(ControllerSim::MessageLayer::Parse(request), 1,
                                                                *expectedModel.Answer(telegram, data));
      EXPECT_EQ(Exchange(device, 1, 0, request), expected) << r.fixture << " " << telegram;
    }
    EXPECT_EQ(program.Wait(SIGTERM), 0) << r.fixture;
  }
}

TEST(KelbusSimProgram, RefusesWrongOptions) {
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"--model", "6"}, {"--model"}, {"--address", "128"}, {"--crc-scheme", "2"}, {"--address", "x"}, {"-v"},
           {"--testkit"}, {"--testkit", "cables"}, {"--testkit", "relayboard", "--kit", "supply=1"},
           {"--testkit", "controller", "--kit", "zero-leak=10"}, {"--kit"}, {"--resync-ms", "0"},
           // Every number is decimal digits only: empty, blanks, a sign or a trailing letter are refused alike.
           {"--address", ""}, {"--address", " 1"}, {"--address", "1 "}, {"--address", "+1"}, {"--address", "-0"},
           {"--address", "5x"}, {"--model", "-2"}, {"--model", ""}, {"--crc-scheme", "+0"}, {"--master", " 126"},
           {"--master", ""}, {"--resync-ms", ""}, {"--resync-ms", "+100"}, {"--resync-ms", "0x10"},
           {"--address", "99999999999999999999"}}) {
    sim::ToolProcess program("kelbus-sim", options);
    const std::string shown = options[0] + (options.size() > 1 ? " '" + options[1] + "'" : "");
    // A program that took the options runs until stopped: it is stopped rather than waited for.
    const std::string first = program.FirstLine();
    EXPECT_EQ(first, "") << shown;
    EXPECT_EQ(program.Wait(first.empty() ? 0 : SIGTERM), 2) << shown;
  }
  sim::ToolProcess help("kelbus-sim", {"--help"});
  EXPECT_EQ(help.FirstLine().rfind("usage: kelbus-sim", 0), 0u);
  EXPECT_EQ(help.Wait(), 0);
}

}  // namespace
