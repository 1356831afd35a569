// The two SICL adapters (one design, different session width and device range) against the simulated bus.
#include <gtest/gtest.h>

#include "gpib/SiclAdapter.h"
#include "gpib/sicl/Sicl.h"
#include "gpib/tests/GpibTestSupport.h"

namespace GpibBridge15 {
namespace {

using testsupport::ErrorOf;
using testsupport::OwnerRecorder;
using testsupport::SimBench;

// Each test body below is compiled and run once for each adapter type. The bodies become classes
// derived from this template, so they reach its members through this->; a bare name would not be
// looked up in the dependent base.
template <typename Adapter>
struct SiclAdapterTest : ::testing::Test {
  // Highest device address that gets a session: 0 to 31 on one adapter, 0 to 30 on the other.
  // Tests branch on this value where the two differ.
  static constexpr int kLastDevice = std::is_same_v<Adapter, clsA82350> ? 31 : 30;

  // Board `board` present in the simulation and opened by the adapter.
  void open(int32_t board = 0) {
    // The board number has to be set before opening, because an open adapter refuses to change it.
    // The ASSERT below leaves only this helper when it fails, not the calling test.
    bench.bus.AddBoard(board);
    adapter.BoardAddress_(board);
    adapter.BoardOpen_(true);
    ASSERT_TRUE(adapter.BoardOpen_());
  }

  // Declared before the adapter, so it is destroyed after it and the adapter never outlives the
  // simulated bus.
  SimBench bench;
  Adapter adapter;
  // Hears nothing until a test hands it to EventOwner_; tests that skip this check failures
  // through Trace() and Error_() alone.
  std::shared_ptr<OwnerRecorder> owner = std::make_shared<OwnerRecorder>();
};

using SiclAdapters = ::testing::Types<clsA82350, clsNIUSBB>;
TYPED_TEST_SUITE(SiclAdapterTest, SiclAdapters);

// decltype does not evaluate its operand, so no adapter is built here; a changed session width
// stops the compilation.
static_assert(std::is_same_v<decltype(clsA82350().zGetDeviceSessionNo(0)), int32_t>);
static_assert(std::is_same_v<decltype(clsNIUSBB().zGetDeviceSessionNo(0)), int16_t>);

TYPED_TEST(SiclAdapterTest, OpeningBoardTwoOpensItsInterfaceAndEveryDeviceOfTheRange) {
  EXPECT_EQ(this->adapter.IFSICLName(), "gpib");
  this->open(2);
  std::vector<std::string> expected{"gpib2"};
  // The order counts as well: the interface comes first, then the devices upwards. A last device
  // of 30 makes 32 addresses, 31 makes 33.
  for (int n = 0; n <= this->kLastDevice; ++n) expected.push_back("gpib2," + std::to_string(n));
  EXPECT_EQ(this->bench.bus.OpenedAddresses(), expected);
  EXPECT_EQ(this->bench.bus.Board(2).interfaceClears, 1);
  for (int16_t n = 0; n <= this->kLastDevice; ++n) EXPECT_NE(this->adapter.zGetDeviceSessionNo(n), 0) << n;
  // Compares two truths: address 31 has session number 0 exactly on the adapter whose range ends
  // at 30.
  EXPECT_EQ(this->adapter.zGetDeviceSessionNo(31) == 0, this->kLastDevice == 30);

  // Every device session runs with 10000 ms.
  this->bench.bus.AddInstrument(2, 0);
  // Both instruments join after the open, since a device session opens without anything at its
  // address. Address 30 is the last one that both ranges share.
  this->bench.bus.AddInstrument(2, 30);
  this->adapter.IBDeviceStatus_(0);
  this->adapter.IBDeviceStatus_(30);
  for (const GpibSim::SimCall& call : this->bench.bus.CallsOf("ireadstb")) EXPECT_EQ(call.timeoutMs, 10000);

  // Closing turns the remote enable line off and closes every session.
  this->bench.bus.Board(2).ren = true;
  // The line was raised by hand just before, so finding it low afterwards shows that closing
  // lowered it.
  this->adapter.BoardOpen_(false);
  EXPECT_FALSE(this->adapter.BoardOpen_());
  EXPECT_FALSE(this->bench.bus.Board(2).ren);
  EXPECT_EQ(this->bench.bus.Board(2).openSessions, 0);
  EXPECT_EQ(this->adapter.zGetDeviceSessionNo(0), 0);
}

TYPED_TEST(SiclAdapterTest, AFailedOpenEndsClosedUntracedAndLeavesTheOpenedSessions) {
  this->adapter.EventOwner_(this->owner);
  // Five sessions are used up by the interface and devices 0 to 3, so the open breaks off at
  // device 4. The failure is not thrown: callers learn of it by reading BoardOpen_() back.
  this->bench.bus.AddBoard(0).maxSessions = 5;
  this->adapter.BoardOpen_(true);
  EXPECT_FALSE(this->adapter.BoardOpen_());
  EXPECT_EQ(this->bench.bus.Board(0).openSessions, 5);
  EXPECT_TRUE(this->owner->errors.empty());
  EXPECT_EQ(this->adapter.Trace().taskNo, 0);

  // This attempt already fails at the interface, where the first one failed at a device.
  this->adapter.IFSICLName("hpib");  // an interface name the bus does not know
  this->adapter.BoardOpen_(true);
  EXPECT_FALSE(this->adapter.BoardOpen_());
  EXPECT_TRUE(this->owner->errors.empty());
}

TYPED_TEST(SiclAdapterTest, SendWritesTheMessageAndALinefeedWithEnd) {
  this->open();
  this->adapter.EventOwner_(this->owner);
  GpibSim::SimInstrument& psu = this->bench.bus.AddInstrument(0, 7);
  this->adapter.IBSend_(7, "OUT1");
  ASSERT_EQ(psu.written.size(), 1u);
  EXPECT_EQ(psu.written[0].bytes, "OUT1\n");
  EXPECT_TRUE(psu.written[0].end);
  EXPECT_TRUE(this->owner->errors.empty());  // a full write is not traced

  // A short write is not a SICL error, so the owner is called with number 0. The traced message is
  // the caller's text, without the linefeed that was added for the bus.
  psu.shortWrite = true;
  this->adapter.IBSend_(7, "OUT0");
  EXPECT_EQ(this->adapter.Trace().function, "iwrite");
  EXPECT_EQ(this->adapter.Trace().message, "OUT0");
  EXPECT_EQ(this->adapter.Trace().address, 7);
  EXPECT_EQ(this->owner->errors, std::vector<int16_t>{0});

  this->adapter.IBSend_(8, "OUT0");  // nobody at 8
  EXPECT_EQ(this->adapter.Trace().function, "iwrite");
  EXPECT_EQ(this->adapter.Error_(), sicl::kSiclNoListeners);
  // The recorder still holds the 0 of the short write, so only the last entry belongs to this
  // call.
  EXPECT_EQ(this->owner->errors.back(), sicl::kSiclNoListeners);
}

TYPED_TEST(SiclAdapterTest, ReceiveTrimsTrailingBlanksReadsAtMost512AndAlwaysTraces) {
  this->open();
  GpibSim::SimInstrument& dvm = this->bench.bus.AddInstrument(0, 22);
  // Only blanks are trimmed: the expected replies keep their linefeed.
  dvm.trailingBlanks = 3;
  dvm.responder = [](const std::string& command) { return command == "MEAS?" ? "+1.250E-3\n" : ""; };
  this->adapter.IBSend_(22, "MEAS?");
  EXPECT_EQ(this->adapter.IBReceive_(22), "+1.250E-3\n");
  EXPECT_EQ(this->adapter.IBReceive_(22), "");  // nothing more to say: a time-out
  dvm.QueueReply("42\n");
  EXPECT_EQ(this->adapter.IBReceive_(22), "42\n");
  EXPECT_EQ(this->adapter.Trace().function, "iread");
  EXPECT_EQ(this->adapter.Trace().message, "42\n");
  // A successful read is traced too, with error 0, unlike a full write.
  EXPECT_EQ(this->adapter.Error_(), 0);

  dvm.QueueReply(std::string(600, 'z'));
  EXPECT_EQ(this->adapter.IBReceive_(22), std::string(512, 'z'));

  // The read took 512 of the 600 bytes. The other 88 are dropped here, or the next read would
  // return them instead of timing out.
  dvm.output.clear();
  EXPECT_EQ(this->adapter.IBReceive_(22), "");
  EXPECT_EQ(this->adapter.Trace().function, "iread");
  EXPECT_EQ(this->adapter.Trace().message, "");
  EXPECT_EQ(this->adapter.Error_(), sicl::kSiclTimeout);
}

TYPED_TEST(SiclAdapterTest, PresenceTestUses100MsAndRestores10000) {
  this->open();
  this->adapter.EventOwner_(this->owner);
  this->bench.bus.AddInstrument(0, 4).silent = true;
  this->bench.bus.AddInstrument(0, 5);
  // The bus counts simulated milliseconds, so the cost of a time-out can be compared exactly and
  // the test need not wait for it.
  const long long before = this->bench.bus.VirtualMs();
  EXPECT_FALSE(this->adapter.IBDeviceAvailable_(4));
  EXPECT_EQ(this->bench.bus.VirtualMs() - before, 100);
  EXPECT_TRUE(this->adapter.IBDeviceAvailable_(5));
  // Each status read shows the time-out its own session was left with: 4 after a presence test
  // that failed, 5 after one that succeeded.
  this->adapter.IBDeviceStatus_(4);
  this->adapter.IBDeviceStatus_(5);
  std::vector<long> timeouts;
  for (const GpibSim::SimCall& call : this->bench.bus.CallsOf("ireadstb")) timeouts.push_back(call.timeoutMs);
  EXPECT_EQ(timeouts, (std::vector<long>{100, 100, 10000, 10000}));
  EXPECT_EQ(this->owner->errors, std::vector<int16_t>{sicl::kSiclTimeout});  // only the status read traced
}

TYPED_TEST(SiclAdapterTest, FailingMembersTraceTheirCallAndReturnTheirDefault) {
  this->open();
  GpibSim::SimInstrument& dvm = this->bench.bus.AddInstrument(0, 9);
  dvm.statusByte = 0x41;
  EXPECT_EQ(this->adapter.IBDeviceStatus_(9), 0x41);
  this->adapter.IBDeviceRemote_(9, true);
  EXPECT_TRUE(dvm.remote);
  this->adapter.IBDeviceRemote_(9, false);
  EXPECT_FALSE(dvm.remote);
  this->adapter.IBDeviceClear_(9);
  EXPECT_EQ(dvm.deviceClears, 1);
  EXPECT_EQ(this->adapter.Trace().taskNo, 0);  // nothing failed, nothing traced

  // One failing call with the function name and message that its trace must hold.
  struct Case {
    const char* name;
    std::function<void(TypeParam&)> call;
    const char* function;
    const char* message;
  };
  // Both directions of IBDeviceRemote_ expect the same message, so only the function name tells
  // them apart.
  const Case cases[] = {
      {"status", [](TypeParam& a) { EXPECT_EQ(a.IBDeviceStatus_(12), 0); }, "ReadStatusByte", "h0"},
      {"remote", [](TypeParam& a) { a.IBDeviceRemote_(12, true); }, "iremote", "\"True\""},
      {"local", [](TypeParam& a) { a.IBDeviceRemote_(12, false); }, "ilocal", "\"True\""},
      {"clear", [](TypeParam& a) { a.IBDeviceClear_(12); }, "iclear", ""},
  };
  for (const Case& c : cases) {
    // The task number rises by one with each trace. Comparing it with the value just before the
    // call keeps a row independent of the rows ahead of it.
    const int16_t taskBefore = this->adapter.Trace().taskNo;
    c.call(this->adapter);  // nobody at 12
    EXPECT_EQ(this->adapter.Trace().taskNo, taskBefore + 1) << c.name;
    EXPECT_EQ(this->adapter.Trace().function, c.function) << c.name;
    EXPECT_EQ(this->adapter.Trace().message, c.message) << c.name;
    EXPECT_EQ(this->adapter.Trace().address, 12) << c.name;
    EXPECT_NE(this->adapter.Error_(), 0) << c.name;
  }
}

TYPED_TEST(SiclAdapterTest, ErrorTextIsCurrentOnlyWhileTheFailureIsHandled) {
  this->open();
  std::vector<std::string> seen;
  // Runs inside the owner's error callback, the one moment when the description is filled; after
  // IBReceive_ returns it is empty again.
  this->owner->during = [&] { seen.push_back(std::get<std::string>(this->adapter.Info_(IBErrorDescription_))); };
  this->adapter.EventOwner_(this->owner);
  this->adapter.IBReceive_(3);  // nobody at 3: a time-out
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].size(), 60u);
  // The text is padded to a fixed width: 16 characters and 44 blanks make 60.
  EXPECT_EQ(seen[0], std::string("Timeout occurred").append(44, ' '));
  EXPECT_EQ(std::get<std::string>(this->adapter.Info_(IBErrorDescription_)), "");

  // Unknown subjects are thrown to the caller instead of traced. Both adapters give the same
  // description, so no branch on the type is needed.
  for (const int16_t subject : {0, 200, 205, 209}) {
    const auto error = ErrorOf([&] { this->adapter.Info_(subject); });
    ASSERT_TRUE(error) << subject;
    EXPECT_EQ(error->Number(), kLibError);
    EXPECT_EQ(error->Source(), "GpibBridge15");
    EXPECT_EQ(error->Description(), "clsA82350H - Info_\n\nUnknown subject!");
  }
}

TYPED_TEST(SiclAdapterTest, BoardNumberChangesOnlyWhileClosed) {
  this->open();
  const auto refused = ErrorOf([&] { this->adapter.BoardAddress_(3); });
  // Stops here if nothing was thrown, because the lines below dereference the result.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Number(), kLibError);
  EXPECT_EQ(refused->Source(), "clsA82350 - BoardAddress_");
  EXPECT_EQ(refused->Description(), "Can't change address when GPIB-board is active");
  EXPECT_EQ(this->adapter.BoardAddress_(), 0);
  this->adapter.BoardOpen_(false);
  this->adapter.BoardAddress_(3);
  EXPECT_EQ(this->adapter.BoardAddress_(), 3);
}

TYPED_TEST(SiclAdapterTest, AddressesOutsideTheTableFailBeforeAnyCall) {
  this->open();
  // Opening the board makes bus calls of its own; without this the check for an empty call list
  // would fail.
  this->bench.bus.ClearCalls();
  const std::function<void(TypeParam&, int16_t)> members[] = {
      [](TypeParam& a, int16_t n) { a.IBSend_(n, "X"); },
      [](TypeParam& a, int16_t n) { a.IBReceive_(n); },
      [](TypeParam& a, int16_t n) { a.IBDeviceStatus_(n); },
      [](TypeParam& a, int16_t n) { a.IBDeviceClear_(n); },
      [](TypeParam& a, int16_t n) { a.IBDeviceRemote_(n, true); },
      [](TypeParam& a, int16_t n) { a.IBDeviceAvailable_(n); },
  };
  for (const auto& member : members) {
    // The nearest addresses outside 0 to 31 on either side. Both adapters accept 31 as an index,
    // even the one without a session there.
    for (const int16_t address : {int16_t{-1}, int16_t{32}}) {
      const auto error = ErrorOf([&] { member(this->adapter, address); });
      ASSERT_TRUE(error) << address;
      EXPECT_EQ(error->Number(), errSubscriptOutOfRange);
    }
  }
  EXPECT_TRUE(this->bench.bus.Calls().empty());
  EXPECT_EQ(this->adapter.Trace().taskNo, 0);

  // Address 31: a session without an instrument on one, no session at all on the other; both fail as SICL calls.
  this->adapter.IBSend_(31, "X");
  // The shorter range leaves entry 31 at 0, a number no open session has, so the SICL call itself
  // refuses it.
  EXPECT_EQ(this->adapter.Error_(), this->kLastDevice == 31 ? sicl::kSiclNoListeners : sicl::kSiclInvalidSession);
}

}  // namespace
}  // namespace GpibBridge15
