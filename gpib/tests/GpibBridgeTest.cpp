// The facade: adapter selection, the subject filter of Info_, and forwarding to each adapter.
#include <gtest/gtest.h>

#include <functional>

#include "gpib/clsGpibBridge.h"
#include "gpib/ni488/Ni488.h"
#include "gpib/sicl/Sicl.h"
#include "gpib/tests/GpibTestSupport.h"

namespace GpibBridge15 {
namespace {

using testsupport::ErrorOf;
using testsupport::SimBench;

// Each test drives clsGpibBridge through its public members and checks what comes back and, where
// a bus is attached, what reached it. Tests that need a board make a SimBench, which puts a
// simulated bus under both driver layers and records message boxes; the others run without one.
// Failures show in two ways: as a raised Error, which ErrorOf catches and returns, or as a number
// that a driver call leaves in the trace for Error_. An adapter has to be selected first, then the
// board number set, then the board opened.
constexpr const char* kA82350 = "HP A82350 PCI";
constexpr const char* kNI1284 = "NI 1284-CT Parallel";
constexpr const char* kNIUSBB = "NI GPIB-USB-B";

// With no adapter selected there is nothing to forward to, so even reading BoardOpen_ raises
// errObjectNotSet. The list holds two names, though Adapter_ also accepts kNIUSBB, as the next
// test shows.
TEST(GpibBridge, NewFacadeHasNoAdapterAndListsTwoNames) {
  clsGpibBridge bridge;
  EXPECT_EQ(bridge.Adapter_(), "");
  EXPECT_EQ(bridge.AdaptersSupported_(), (std::vector<std::string>{kA82350, kNI1284}));
  const auto error = ErrorOf([&] { bridge.BoardOpen_(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Number(), errObjectNotSet);
}

TEST(GpibBridge, AdaptersAreSelectedByTheirExactName) {
  clsGpibBridge bridge;
  for (const char* name : {kA82350, kNI1284, kNIUSBB}) {
    bridge.Adapter_(name);
    EXPECT_EQ(bridge.Adapter_(), name);
    EXPECT_EQ(bridge.BoardOpen_(), 0) << name;
    EXPECT_EQ(bridge.BoardAddress_(), 0) << name;
  }
  // Another letter case, a trailing blank or an empty name is refused. A valid adapter is selected
  // before each attempt to show that a refusal also drops the former selection: Adapter_ then
  // reads "" and Error_ has no adapter to ask.
  for (const char* name : {"nI 1284-CT Parallel", "ni 1284-ct parallel", "NI 1284-CT Parallel ", ""}) {
    bridge.Adapter_(kNI1284);
    const auto error = ErrorOf([&] { bridge.Adapter_(name); });
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(error->Number(), kLibError);
    EXPECT_EQ(error->Source(), "clsGpibBridge - Adapter_");
    EXPECT_EQ(error->Description(), "Unsupported adaptertype!");
    EXPECT_EQ(bridge.Adapter_(), "") << name;
    EXPECT_EQ(ErrorOf([&] { bridge.Error_(); })->Number(), errObjectNotSet) << name;
  }
}

TEST(GpibBridge, InfoFilterBySelectedAdapter) {
  SimBench bench;
  struct Case {
    const char* adapter;  // "" = none selected
    conInfo_ subject;
    bool box;
    std::optional<InfoValue> answer;  // nothing: the adapter's "Unknown subject!"
  };
  // Two checks meet here. Where box is true the facade's filter objects to the subject, yet the
  // call goes on and the adapter raises its own error. Where box is false and there is no answer,
  // as for SoftwareVersion_ on kA82350, the filter lets the subject through and the adapter
  // refuses it.
  const Case cases[] = {
      {kA82350, IBStatus_, true, std::nullopt},
      {kA82350, SoftwareVersion_, false, std::nullopt},
      {kA82350, IBErrorDescription_, false, InfoValue(std::string())},
      {kNI1284, SoftwareVersion_, false, InfoValue(int16_t{101})},
      {kNI1284, Transmission_, false, std::nullopt},
      {kNI1284, IBTaskNo_, false, InfoValue(int16_t{0})},
      {kNI1284, IBFailureReason_, false, InfoValue(std::string())},
      {kNI1284, static_cast<conInfo_>(211), true, std::nullopt},
      {kA82350, IBFailureReason_, false, InfoValue(std::string())},
      {kNIUSBB, IBFailureReason_, false, InfoValue(std::string())},
      {kNIUSBB, IBStatus_, false, std::nullopt},
      {kNIUSBB, static_cast<conInfo_>(199), true, std::nullopt},
  };
  for (const Case& c : cases) {
    clsGpibBridge bridge;
    bridge.Adapter_(c.adapter);
    bench.boxes.boxes.clear();
    std::optional<InfoValue> answer;
    const auto error = ErrorOf([&] { answer = bridge.Info_(c.subject); });
    const std::string label = std::string(c.adapter) + " " + std::to_string(c.subject);
    ASSERT_EQ(bench.boxes.boxes.size(), c.box ? 1u : 0u) << label;
    if (c.box) {
      EXPECT_EQ(bench.boxes.boxes[0].prompt, "sw-err");
      EXPECT_EQ(bench.boxes.boxes[0].title, "GpibBridge15");
    }
    if (c.answer) {
      ASSERT_FALSE(error) << label;
      // InfoValue is a variant, so equality covers the held type too: 101 held as int32_t would
      // not equal the expected int16_t 101.
      EXPECT_EQ(answer, c.answer) << label;
    } else {
      ASSERT_TRUE(error) << label;
      EXPECT_EQ(error->Number(), kLibError) << label;
      EXPECT_NE(error->Description().find("Unknown subject!"), std::string::npos) << label;
    }
  }

  clsGpibBridge none;
  bench.boxes.boxes.clear();
  // The filter runs before the call is forwarded, so its box appears first and the missing adapter
  // is raised after it.
  const auto error = ErrorOf([&] { none.Info_(SoftwareVersion_); });
  EXPECT_EQ(bench.boxes.boxes.size(), 1u);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Number(), errObjectNotSet);
}

TEST(GpibBridge, EveryForwardedMemberReachesTheSelectedAdapter) {
  struct Case {
    const char* adapter;
    int16_t available;       // IBDeviceAvailable_ of a present instrument
    int16_t absentSendError; // Error_ after sending to nobody
    const char* addressSource;
  };
  // The NI adapter marks a driver error with 0x80, so ENOL (2) is traced as 130, while the other
  // two names trace the SICL number as it is. kNIUSBB reports a refused address under the same
  // source as kA82350.
  const Case cases[] = {
      {kNI1284, 1, 0x80 | ni488::ENOL, "clsNIB1284 - BoardAddress_"},
      {kA82350, -1, sicl::kSiclNoListeners, "clsA82350 - BoardAddress_"},
      {kNIUSBB, -1, sicl::kSiclNoListeners, "clsA82350 - BoardAddress_"},
  };
  for (const Case& c : cases) {
    // A new bench for each adapter starts the counters at zero. Board 1 differs from the default
    // 0, so a board number that was not forwarded would show.
    SimBench bench;
    bench.bus.AddBoard(1);
    GpibSim::SimInstrument& dvm = bench.bus.AddInstrument(1, 6);
    dvm.statusByte = 0x10;
    dvm.responder = [](const std::string& command) { return command == "READ?" ? "3.3\n" : ""; };
    clsGpibBridge bridge;
    bridge.Adapter_(c.adapter);
    bridge.BoardAddress_(1);
    EXPECT_EQ(bridge.BoardAddress_(), 1) << c.adapter;
    bridge.BoardOpen_(5);  // any nonzero value opens
    EXPECT_EQ(bridge.BoardOpen_(), -1) << c.adapter;
    EXPECT_EQ(bench.bus.Board(1).interfaceClears, 1) << c.adapter;

    bridge.IBSend_(6, "READ?");
    EXPECT_EQ(dvm.Commands(), std::vector<std::string>{"READ?"}) << c.adapter;
    EXPECT_EQ(bridge.IBReceive_(6), "3.3\n") << c.adapter;
    EXPECT_EQ(bridge.IBDeviceStatus_(6), 0x10) << c.adapter;
    bridge.IBDeviceRemote_(6, true);
    EXPECT_TRUE(dvm.remote) << c.adapter;
    bridge.IBDeviceRemote_(6, false);
    EXPECT_FALSE(dvm.remote) << c.adapter;
    bridge.IBDeviceClear_(6);
    EXPECT_EQ(dvm.deviceClears, 1) << c.adapter;
    EXPECT_EQ(bridge.IBDeviceAvailable_(6), c.available) << c.adapter;
    EXPECT_EQ(bridge.Error_(), 0) << c.adapter;
    // Nobody listens at address 9. The send raises nothing; its error number goes to the trace,
    // which held 0 just before.
    bridge.IBSend_(9, "READ?");
    EXPECT_EQ(bridge.Error_(), c.absentSendError) << c.adapter;

    const auto refused = ErrorOf([&] { bridge.BoardAddress_(3); });
    ASSERT_TRUE(refused) << c.adapter;
    EXPECT_EQ(refused->Source(), c.addressSource);
    bridge.BoardOpen_(0);
    EXPECT_EQ(bridge.BoardOpen_(), 0) << c.adapter;
    // The number refused while the board was open is accepted after the close, although the bus
    // has no board 3.
    bridge.BoardAddress_(3);
    EXPECT_EQ(bridge.BoardAddress_(), 3) << c.adapter;
  }
}

// Without the driver library a SICL board does not open, and IBFailureReason_ names the library file. The calls that
// follow on the board that never opened, its close among them, fail for that reason and say so: the reason stays
// readable. Once a board opens, each call's own reason is told again, and one that does not fail clears it.
TEST(GpibBridge, CallsOnASiclBoardThatDidNotOpenSayWhy) {
  struct Call {
    const char* what;
    std::function<void(clsGpibBridge&)> call;
    bool traced;  // the trace records the failed call (Error_); else it keeps what it held
  };
  // The entries run in this order on one bridge, so the last one meets a board that was also
  // closed. The untraced calls must leave Error_ as it was: 0 for the first entry,
  // kSiclInvalidSession from IBDeviceRemote_ for the close.
  const Call calls[] = {
      {"IBDeviceAvailable_", [](clsGpibBridge& b) { EXPECT_EQ(b.IBDeviceAvailable_(5), 0); }, false},
      {"IBSend_", [](clsGpibBridge& b) { b.IBSend_(5, "READ?"); }, true},
      {"IBReceive_", [](clsGpibBridge& b) { EXPECT_EQ(b.IBReceive_(5), ""); }, true},
      {"IBDeviceStatus_", [](clsGpibBridge& b) { EXPECT_EQ(b.IBDeviceStatus_(5), 0); }, true},
      {"IBDeviceClear_", [](clsGpibBridge& b) { b.IBDeviceClear_(5); }, true},
      {"IBDeviceRemote_", [](clsGpibBridge& b) { b.IBDeviceRemote_(5, true); }, true},
      {"close", [](clsGpibBridge& b) { b.BoardOpen_(0); }, false},
      {"IBSend_ after the close", [](clsGpibBridge& b) { b.IBSend_(5, "READ?"); }, true},
  };
  for (const char* name : {kA82350, kNIUSBB}) {
    SCOPED_TRACE(name);
    clsGpibBridge bridge;
    bridge.Adapter_(name);
    // No bench exists yet, so the open fails without raising an Error, and the flag has to be read
    // back to notice it.
    bridge.BoardOpen_(-1);
    ASSERT_EQ(bridge.BoardOpen_(), 0);
    const std::string reason = std::get<std::string>(bridge.Info_(IBFailureReason_));
    EXPECT_EQ(reason.rfind("GPIB library not loaded: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("/no-libgpib/libgpib.so.0"), std::string::npos) << reason;
    EXPECT_EQ(bridge.Error_(), 0);  // a failed open traces nothing
    for (const Call& c : calls) {
      const int16_t tracedBefore = bridge.Error_();
      c.call(bridge);
      EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue("The GPIB board did not open: " + reason)) << c.what;
      EXPECT_EQ(bridge.Error_(), c.traced ? int16_t{sicl::kSiclInvalidSession} : tracedBefore) << c.what;
    }

    // With a bus the board opens: a call's own reason again, an empty one after a call that did not fail.
    SimBench bench;
    bench.bus.AddBoard(0);
    bench.bus.AddInstrument(0, 5);
    // The same bridge opens now: a failed open does not block a later one, and the success empties
    // the stored reason.
    bridge.BoardOpen_(-1);
    ASSERT_EQ(bridge.BoardOpen_(), -1);
    EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string()));
    bridge.IBSend_(9, "READ?");
    EXPECT_EQ(bridge.Error_(), sicl::kSiclNoListeners);
    EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string(sicl::igeterrstr(sicl::kSiclNoListeners))));
    bridge.IBDeviceClear_(5);
    EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string()));
    bridge.BoardOpen_(0);
    bridge.IBSend_(5, "READ?");  // closed after an open that succeeded: the call's own reason
    EXPECT_EQ(bridge.Info_(IBFailureReason_), InfoValue(std::string(sicl::igeterrstr(sicl::kSiclInvalidSession))));
  }
}

TEST(GpibBridge, SwitchingAdaptersLeavesTheFormerBoardOpen) {
  SimBench bench;
  bench.bus.AddBoard(0);
  clsGpibBridge bridge;
  bridge.Adapter_(kNI1284);
  bridge.BoardOpen_(-1);
  ASSERT_TRUE(bench.bus.Board(0).online);
  bridge.Adapter_(kNIUSBB);
  // The newly selected adapter has its own state and reads closed while the simulated board is
  // still online. The one recorded ibonl is the call that put it online, so the switch issued no
  // second one.
  EXPECT_EQ(bridge.BoardOpen_(), 0);
  EXPECT_TRUE(bench.bus.Board(0).online);
  EXPECT_TRUE(bench.bus.CallsOf("ibonl").size() == 1u);
}

TEST(GpibBridge, BoardNumbersBeyondTheNiAdaptersIntegerOverflow) {
  clsGpibBridge bridge;
  bridge.Adapter_(kNI1284);
  // 40000 is above 32767, the largest int16_t, so the NI adapter raises errOverflow and keeps its
  // former number 0. The SICL adapter holds wider numbers and takes it.
  EXPECT_EQ(ErrorOf([&] { bridge.BoardAddress_(40000); })->Number(), errOverflow);
  EXPECT_EQ(bridge.BoardAddress_(), 0);
  bridge.Adapter_(kA82350);
  bridge.BoardAddress_(40000);
  EXPECT_EQ(bridge.BoardAddress_(), 40000);
}

}  // namespace
}  // namespace GpibBridge15
