// The Linux-GPIB backends against the fake libgpib.so.0 of sim/gpib, which the environment names when this
// program starts, so GpibBridge15 loads it as it would load a user's Linux-GPIB library. No simulated bus is
// attached to the layers here: every call goes through the loaded library's routines.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "gpib/LinuxGpib.h"
#include "gpib/SiclAdapter.h"
#include "gpib/clsGpibBridge.h"
#include "gpib/clsNI1284.h"
#include "gpib/ni488/Ni488.h"
#include "gpib/sicl/Sicl.h"
#include "gpib/tests/GpibTestSupport.h"
#include "sim/gpib/FakeLibGpib.h"

namespace GpibBridge15 {
namespace {

using testsupport::BoxRecorder;
using testsupport::OwnerRecorder;

constexpr const char* kA82350 = "HP A82350 PCI";
constexpr const char* kNI1284 = "NI 1284-CT Parallel";
constexpr const char* kNIUSBB = "NI GPIB-USB-B";

constexpr int kEdvr = 0;

// The fake library as loaded by GpibBridge15, with the simulated bus behind it for the test.
class FakeLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* file = std::getenv(linuxgpib::kLibraryVariable);
    ASSERT_NE(file, nullptr) << "the test runs with the fake library named";
    file_ = file;
    handle_ = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle_, nullptr) << "GpibBridge15 loaded the library when it loaded";
    attach_ = reinterpret_cast<fakegpib_attach_t>(dlsym(handle_, kFakeGpibAttach));
    failBoard_ = reinterpret_cast<fakegpib_fail_board_t>(dlsym(handle_, kFakeGpibFailBoard));
    clearFailures_ = reinterpret_cast<fakegpib_clear_failures_t>(dlsym(handle_, kFakeGpibClearFailures));
    timeoutCode_ = reinterpret_cast<fakegpib_timeout_code_t>(dlsym(handle_, kFakeGpibTimeoutCode));
    overstate_ = reinterpret_cast<fakegpib_overstate_listeners_t>(dlsym(handle_, kFakeGpibOverstateListeners));
    ASSERT_TRUE(attach_ && failBoard_ && clearFailures_ && timeoutCode_ && overstate_);
    attach_(&bus, &bus, &hasBoard, &bus);
  }

  void TearDown() override {
    if (attach_ != nullptr) attach_(nullptr, nullptr, nullptr, nullptr);
    if (clearFailures_ != nullptr) clearFailures_();
    if (handle_ != nullptr) dlclose(handle_);
  }

  static bool hasBoard(int board, void* context) {
    try {
      static_cast<GpibSim::SimGpibBus*>(context)->Board(board);
      return true;
    } catch (const std::out_of_range&) {
      return false;
    }
  }

  void failBoard(int board, int error, long count) { failBoard_(board, error, count); }
  int timeoutCode(int board) { return timeoutCode_(board); }
  void overstateListeners(int extra) { overstate_(extra); }
  const std::string& file() const { return file_; }

  GpibSim::SimGpibBus bus;
  BoxRecorder boxes;

 private:
  std::string file_;
  void* handle_ = nullptr;
  fakegpib_attach_t attach_ = nullptr;
  fakegpib_fail_board_t failBoard_ = nullptr;
  fakegpib_clear_failures_t clearFailures_ = nullptr;
  fakegpib_timeout_code_t timeoutCode_ = nullptr;
  fakegpib_overstate_listeners_t overstate_ = nullptr;
};

// Names another library file for the test and loads it; the fake comes back at the end.
class OtherLibrary {
 public:
  explicit OtherLibrary(const std::string& file) : former_(std::getenv(linuxgpib::kLibraryVariable)) {
    setenv(linuxgpib::kLibraryVariable, file.c_str(), 1);
    loaded = linuxgpib::detail::LoadFromEnvironment();
  }
  ~OtherLibrary() {
    setenv(linuxgpib::kLibraryVariable, former_.c_str(), 1);
    linuxgpib::detail::LoadFromEnvironment();
  }
  OtherLibrary(const OtherLibrary&) = delete;
  OtherLibrary& operator=(const OtherLibrary&) = delete;

  bool loaded = false;

 private:
  std::string former_;
};

// The SICL text of the calling thread's last routine.
std::string siclErrorText() { return sicl::igeterrstr(sicl::igeterrno()); }

TEST_F(FakeLibrary, TheLibraryTheEnvironmentNamesIsLoadedWithGpibBridge) {
  EXPECT_TRUE(linuxgpib::Loaded());
  EXPECT_EQ(linuxgpib::LibraryFile(), file());
  EXPECT_EQ(linuxgpib::LoadFailure(), "");
}

TEST_F(FakeLibrary, EveryFacadeMemberWorksThroughEachAdapter) {
  struct Case {
    const char* adapter;
    int16_t available;        // IBDeviceAvailable_ of a present instrument
    int16_t absentSendError;  // Error_ after sending to nobody
  };
  const Case cases[] = {
      {kNI1284, 1, 0x80 | ni488::ENOL},
      {kA82350, -1, sicl::kSiclNoListeners},
      {kNIUSBB, -1, sicl::kSiclNoListeners},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    GpibSim::SimBoard& board = bus.AddBoard(1);
    board = GpibSim::SimBoard{};
    GpibSim::SimInstrument& dvm = bus.AddInstrument(1, 6);
    dvm = GpibSim::SimInstrument{};
    dvm.statusByte = 0x50;
    dvm.responder = [](const std::string& command) { return command == "READ?" ? "3.3\n" : ""; };
    bus.ClearCalls();

    clsGpibBridge bridge;
    EXPECT_EQ(bridge.AdaptersSupported_(), (std::vector<std::string>{kA82350, kNI1284}));
    bridge.Adapter_(c.adapter);
    EXPECT_EQ(bridge.Adapter_(), c.adapter);
    bridge.BoardAddress_(1);
    EXPECT_EQ(bridge.BoardAddress_(), 1);
    bridge.BoardOpen_(-1);
    ASSERT_EQ(bridge.BoardOpen_(), -1);
    EXPECT_EQ(bus.Board(1).interfaceClears, 1);

    bridge.IBSend_(6, "READ?");
    ASSERT_EQ(dvm.written.size(), 1u);
    EXPECT_EQ(dvm.written[0].bytes, "READ?\n");
    EXPECT_TRUE(dvm.written[0].end);
    EXPECT_EQ(bridge.IBReceive_(6), "3.3\n");
    EXPECT_EQ(bridge.IBDeviceStatus_(6), 0x50);
    EXPECT_EQ(dvm.statusByte, 0x10);  // the poll cleared RQS
    bridge.IBDeviceRemote_(6, true);
    EXPECT_TRUE(dvm.remote);
    bridge.IBDeviceRemote_(6, false);
    EXPECT_FALSE(dvm.remote);
    bridge.IBDeviceClear_(6);
    EXPECT_EQ(dvm.deviceClears, 1);
    EXPECT_EQ(bridge.IBDeviceAvailable_(6), c.available);
    EXPECT_EQ(bridge.IBDeviceAvailable_(9), 0);
    EXPECT_EQ(bridge.Error_(), 0);

    boxes.boxes.clear();
    bridge.IBSend_(9, "READ?");
    EXPECT_EQ(bridge.Error_(), c.absentSendError);
    if (std::string(c.adapter) == kNI1284) {
      EXPECT_EQ(bridge.Info_(IBFunction_), InfoValue(std::string("Send")));
      EXPECT_EQ(bridge.Info_(IBError_), InfoValue(int32_t{ni488::ENOL}));
      EXPECT_EQ(bridge.Info_(IBErrorDescription_), InfoValue(std::string("ENOL - No listeners on the GPIB")));
      EXPECT_NE(std::get<int32_t>(bridge.Info_(IBStatus_)) & ni488::ERR, 0);
      EXPECT_EQ(bridge.Info_(SoftwareVersion_), InfoValue(int16_t{101}));
    } else {
      EXPECT_EQ(bridge.Info_(IBErrorDescription_), InfoValue(std::string()));
    }
    EXPECT_TRUE(boxes.boxes.empty());

    bridge.BoardOpen_(0);
    EXPECT_EQ(bridge.BoardOpen_(), 0);
    bridge.BoardAddress_(3);
    EXPECT_EQ(bridge.BoardAddress_(), 3);
  }
}

TEST_F(FakeLibrary, SiclTimeOutsBecomeTheBoardsTimeOutCodes) {
  bus.AddBoard(0).instruments[4].silent = true;
  clsNIUSBB adapter;
  adapter.BoardOpen_(true);
  ASSERT_TRUE(adapter.BoardOpen_());
  EXPECT_EQ(timeoutCode(0), 13);  // 10 s
  EXPECT_FALSE(adapter.IBDeviceAvailable_(4));
  const auto polls = bus.CallsOf("ireadstb");
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].timeoutMs, 100);
  EXPECT_EQ(bus.VirtualMs(), 100);
  EXPECT_EQ(adapter.IBReceive_(4), "");
  EXPECT_EQ(timeoutCode(0), 13);
  EXPECT_EQ(bus.CallsOf("iread").at(0).timeoutMs, 10000);
}

TEST_F(FakeLibrary, TheNiBusScanGoesThroughTheLibrary) {
  bus.AddBoard(0);
  bus.AddInstrument(0, 5);
  bus.AddInstrument(0, 12).blankIdn = true;
  clsNI1284 adapter;
  adapter.BoardOpen_(true);
  ASSERT_TRUE(adapter.BoardOpen_());
  EXPECT_FALSE(adapter.FindDevices_());
  ASSERT_EQ(adapter.DeviceListCount_(), 2);
  EXPECT_EQ(adapter.DeviceListAddress_(0), 5);
  EXPECT_EQ(adapter.DeviceListDescriptor_(0), "Example Instruments,Model 100,0001,1.00\n");
  EXPECT_EQ(adapter.DeviceListAddress_(1), 12);
  EXPECT_EQ(adapter.DeviceListDescriptor_(1), ">>> Unknown GPIB-device <<<");
}

// A library that reports more listeners than it wrote leaves the rest of the result list at NOADDR: the scan ends
// there and never addresses it.
TEST_F(FakeLibrary, TheBusScanEndsAtTheFirstNoaddrOfTheResultList) {
  bus.AddBoard(0);
  bus.AddInstrument(0, 5);
  bus.AddInstrument(0, 12);
  overstateListeners(20);
  clsNI1284 adapter;
  adapter.BoardOpen_(true);
  ASSERT_TRUE(adapter.BoardOpen_());
  bus.ClearCalls();
  EXPECT_FALSE(adapter.FindDevices_());
  std::vector<int> sentTo;
  for (const auto& call : bus.CallsOf("iwrite")) sentTo.push_back(call.address);
  EXPECT_EQ(sentTo, (std::vector<int>{5, 12}));
  ASSERT_EQ(adapter.DeviceListCount_(), 2);
  EXPECT_EQ(adapter.DeviceListAddress_(1), 12);
  EXPECT_EQ(adapter.DeviceListAddress_(2), -1);
}

// Why an adapter's board did not open reaches the facade's user as IBFailureReason_, for every adapter and each of
// the three failures: the library not loaded, a board Linux-GPIB does not have, one it has but cannot use. The
// reason stays until the adapter's next call, which empties it when it does not fail.
TEST_F(FakeLibrary, TheFacadeTellsWhyABoardDidNotOpen) {
  bus.AddBoard(0);
  failBoard(2, kEdvr, EACCES);
  struct Failure {
    const char* what;
    int32_t board;
    int16_t niError;  // Error_ of the NI adapter
    const char* niDescription;
    std::string reason;  // "" here: the library's load failure
  };
  const Failure failures[] = {
      {"library not loaded", 0, 0x80 | ni488::EDVR, "EDVR - System error", ""},
      {"board missing", 3, 0x80 | ni488::ENEB, "ENEB - Non-existent GPIB board",
       "No GPIB board 3 in Linux-GPIB (not configured, or no driver)"},
      {"board unusable", 2, 0x80 | ni488::EDVR, "EDVR - System error",
       "GPIB board 2 cannot be used: Permission denied"},
  };
  for (const Failure& f : failures) {
    for (const char* name : {kNI1284, kA82350, kNIUSBB}) {
      SCOPED_TRACE(std::string(f.what) + ", " + name);
      std::optional<OtherLibrary> without;
      if (f.reason.empty()) without.emplace("/nonexistent/folder/libgpib.so.0");
      const std::string reason = f.reason.empty() ? linuxgpib::LoadFailure() : f.reason;
      ASSERT_FALSE(reason.empty());

      clsGpibBridge bridge;
      bridge.Adapter_(name);
      EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string()));
      bridge.BoardAddress_(f.board);
      bridge.BoardOpen_(-1);
      EXPECT_EQ(bridge.BoardOpen_(), 0);
      EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(reason));
      EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(reason)) << "reading it changes nothing";
      if (std::string(name) == kNI1284) {
        EXPECT_EQ(bridge.Error_(), f.niError);
        EXPECT_EQ(bridge.Info_(IBErrorDescription_), InfoValue(std::string(f.niDescription)));
      } else {
        EXPECT_EQ(bridge.Error_(), 0);  // a failed open traces nothing
        EXPECT_EQ(bridge.Info_(IBErrorDescription_), InfoValue(std::string()));
      }
      EXPECT_TRUE(boxes.boxes.empty());

      // The next call: with the library back and a board that works, nothing failed.
      without.reset();
      bridge.BoardAddress_(0);
      bridge.BoardOpen_(-1);
      ASSERT_EQ(bridge.BoardOpen_(), -1);
      EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string()));
      // A failed bus call has a reason too, also where the driver's code says it all.
      bridge.IBSend_(9, "READ?");
      const std::string noListener = std::get<std::string>(bridge.Info_(IBFailureReason_));
      EXPECT_NE(noListener, "");
      if (std::string(name) == kNI1284) {
        EXPECT_EQ(noListener, "ENOL - No listeners on the GPIB");
      }
      bridge.BoardOpen_(0);
    }
  }
}

// A board that Linux-GPIB does not have, and one that it has but cannot open, each say so and name the board.
TEST_F(FakeLibrary, FailuresOfTheBoardSayWhichBoardAndWhy) {
  bus.AddBoard(0);
  failBoard(2, kEdvr, EACCES);
  struct Case {
    int16_t board;
    int32_t niError;  // Error_ of the NI adapter
    const char* niDescription;
    sicl::ErrorCode siclError;
    const char* text;
  };
  const Case cases[] = {
      {3, 0x80 | ni488::ENEB, "ENEB - Non-existent GPIB board", sicl::kSiclNoInterface,
       "No GPIB board 3 in Linux-GPIB (not configured, or no driver)"},
      {2, 0x80 | kEdvr, "EDVR - System error", sicl::kSiclOsError,
       "GPIB board 2 cannot be used: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    clsNI1284 ni;
    ni.BoardAddress_(c.board);
    ni.BoardOpen_(true);
    EXPECT_FALSE(ni.BoardOpen_());
    EXPECT_EQ(ni.Error_(), c.niError);
    EXPECT_EQ(ni.Info_(IBErrorDescription_), InfoValue(std::string(c.niDescription)));
    EXPECT_EQ(ni.Trace().function, "ilonl%");
    EXPECT_STREQ(ni488::ThreadErrorText(), c.text);

    clsA82350 a82350;
    a82350.BoardAddress_(c.board);
    a82350.BoardOpen_(true);
    EXPECT_FALSE(a82350.BoardOpen_());
    EXPECT_EQ(sicl::igeterrno(), c.siclError);
    EXPECT_EQ(siclErrorText(), c.text);
  }
  // A board that works leaves no text behind.
  clsNI1284 ni;
  ni.BoardOpen_(true);
  EXPECT_TRUE(ni.BoardOpen_());
  EXPECT_STREQ(ni488::ThreadErrorText(), "");
}

// Without the library (or with a file that is not Linux-GPIB's) the adapters find no board, and the text names
// the file; the SICL error text reaches the owner callback of a traced failure as well.
TEST_F(FakeLibrary, AMissingLibraryIsNamedInTheErrors) {
  struct Case {
    std::string file;
    std::string reason;  // part of the text
  };
  const Case cases[] = {
      {"/nonexistent/folder/libgpib.so.0", "/nonexistent/folder/libgpib.so.0"},
      {"libc.so.6", "GPIB library libc.so.6 has no routine ibonl"},
  };
  bus.AddBoard(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bus.ClearCalls();
    std::string failure;
    {
      OtherLibrary other(c.file);
      EXPECT_FALSE(other.loaded);
      EXPECT_FALSE(linuxgpib::Loaded());
      EXPECT_EQ(linuxgpib::LibraryFile(), c.file);
      failure = linuxgpib::LoadFailure();
      EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;

      clsNI1284 ni;
      ni.BoardOpen_(true);
      EXPECT_FALSE(ni.BoardOpen_());
      EXPECT_EQ(ni.Error_(), 0x80 | ni488::EDVR);
      EXPECT_EQ(ni.Info_(IBErrorDescription_), InfoValue(std::string("EDVR - System error")));
      EXPECT_EQ(ni488::ThreadErrorText(), failure);

      clsNIUSBB usbb;
      usbb.BoardOpen_(true);
      EXPECT_FALSE(usbb.BoardOpen_());
      EXPECT_EQ(sicl::igeterrno(), sicl::kSiclNoLibrary);
      EXPECT_EQ(siclErrorText(), failure);
      EXPECT_TRUE(bus.Calls().empty());
    }
    EXPECT_TRUE(linuxgpib::Loaded());
    clsNIUSBB usbb;
    usbb.BoardOpen_(true);
    EXPECT_TRUE(usbb.BoardOpen_());
  }
}

// Address 31 gets a session on the A82350 (its table has 32), but Linux-GPIB has no device there: its calls fail
// and say so, never as a success.
TEST_F(FakeLibrary, AddressThirtyOneHasNoDeviceAndSaysSo) {
  bus.AddBoard(0);
  clsA82350 adapter;
  auto owner = std::make_shared<OwnerRecorder>();
  std::string seen;
  owner->during = [&] { seen = std::get<std::string>(adapter.Info_(IBErrorDescription_)); };
  adapter.EventOwner_(owner);
  adapter.BoardOpen_(true);
  ASSERT_TRUE(adapter.BoardOpen_());
  adapter.IBDeviceClear_(31);
  ASSERT_EQ(owner->errors, std::vector<int16_t>{sicl::kSiclBadAddress});
  EXPECT_EQ(seen, "GPIB address 31 has no device on Linux-GPIB (0 to 30)       ");
  EXPECT_TRUE(bus.CallsOf("iclear").size() == 1u);  // the interface clear of the open only
}

}  // namespace
}  // namespace GpibBridge15
