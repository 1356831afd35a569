// The program kelbus-sim as an operator runs it: started as its own process, its pseudo-terminal mapped as COM1 of
// the bus driver, a device-information telegram sent through the driver (real threads, real time, generous bus
// time-outs for a loaded machine), and stopped with SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"
#include "sim/controller/ControllerModel.h"
#include "sim/controller/MessageLayer.h"
#include "sim/testkit/TestKit.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
using Toolbox37::Variant;

std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kelbus-sim").string();
}

// kelbus-sim in its own process, its standard output on a pipe.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& options) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> args{ProgramPath()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + args[0]);
    }
  }
  ~SimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }

  // The first line of the output ("" when none came within 10 s or the program ended first).
  std::string FirstLine() {
    std::string line;
    const int64_t end = sim::MonotonicMs() + 10000;
    while (line.find('\n') == std::string::npos) {
      const int64_t left = end - sim::MonotonicMs();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return "";
      char buf[256];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return "";
      line.append(buf, static_cast<size_t>(n));
    }
    return line.substr(0, line.find('\n'));
  }

  // Waits for the program to end (after a signal when one is given); its exit status, -1 when a signal ended it.
  int Wait(int signal = 0) {
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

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
    SimProcess program(r.options);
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
  };
  for (const Row& r : {Row{"controller", TestKit::Fixture::ControllerPlugs},
                       Row{"relayboard", TestKit::Fixture::RelayBoard}}) {
    SimProcess program({"--model", "3", "--testkit", r.fixture});
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    ControllerSim::ControllerModel expectedModel;
    expectedModel.Identify(TestKit::HealthyIdentity(3));
    TestKit::Kit(r.expected).Install(expectedModel);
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
           {"--testkit"}, {"--testkit", "cables"}}) {
    SimProcess program(options);
    EXPECT_EQ(program.FirstLine(), "") << options[0];
    EXPECT_EQ(program.Wait(), 2) << options[0];
  }
  SimProcess help({"--help"});
  EXPECT_EQ(help.FirstLine().rfind("usage: kelbus-sim", 0), 0u);
  EXPECT_EQ(help.Wait(), 0);
}

}  // namespace
