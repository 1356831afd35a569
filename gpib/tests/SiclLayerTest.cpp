// The SICL layer: address texts, sessions, the thread's error number and its texts, buffers left as they were.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "gpib/sicl/Sicl.h"
#include "gpib/sicl/SiclAddress.h"
#include "gpib/tests/GpibTestSupport.h"

namespace GpibBridge15::sicl {
namespace {

using testsupport::SimBench;

TEST(SiclLayer, AddressTexts) {
  // The last three fields are compared for valid texts only; device is -1 when the text names just
  // the interface.
  struct Case {
    const char* text;
    bool valid;
    const char* name;
    int board;
    int device;
  };
  // The rows sit at the limits: device 31 passes and 32 does not, a trailing blank or comma is
  // refused, and a board number too large for an int is refused rather than wrapped.
  const Case cases[] = {
      {"gpib0", true, "gpib", 0, -1},       {"gpib2,7", true, "gpib", 2, 7},
      {"hp_ib12,31", true, "hp_ib", 12, 31}, {"gpib2,32", false, "", 0, 0},
      {"gpib", false, "", 0, 0},            {"7", false, "", 0, 0},
      {"gpib-1", false, "", 0, 0},          {"gpib1,", false, "", 0, 0},
      {"gpib1,2,3", false, "", 0, 0},       {"gpib1 ", false, "", 0, 0},
      {"gpib99999999999", false, "", 0, 0}, {"", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Address> parsed = ParseAddress(c.text);
    // Has to stop the test on a mismatch, since the lines below dereference parsed.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(parsed->interfaceName, c.name) << c.text;
    EXPECT_EQ(parsed->board, c.board) << c.text;
    EXPECT_EQ(parsed->device, c.device) << c.text;
  }
}

TEST(SiclLayer, ErrorTextsAreDistinctAndFitTheAdaptersField) {
  std::set<std::string> texts;
  // Relies on the error numbers being consecutive; a new one belongs between these two ends to be
  // covered.
  for (int number = kSiclBadAddress; number <= kSiclIoError; ++number) {
    const std::string text = igeterrstr(number);
    EXPECT_FALSE(text.empty()) << number;
    EXPECT_LE(text.size(), 60u) << number;
    texts.insert(text);
  }
  // The set drops duplicates, so two numbers sharing a text would make it smaller. The count
  // equals the last number because numbering starts at 1.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kSiclIoError));
  EXPECT_EQ(std::string(igeterrstr(999)), "Unknown error");
}

// The tests run with a driver library named that does not exist.
TEST(SiclLayer, WithoutAnAttachedBusNoInterfaceOpens) {
  // A failed iopen returns 0, which is never a session; the reason is in the thread's error
  // number.
  EXPECT_EQ(iopen("gpib0"), 0);
  EXPECT_EQ(igeterrno(), kSiclNoLibrary);
  const std::string text = igeterrstr(igeterrno());
  EXPECT_EQ(text.rfind("GPIB library not loaded: ", 0), 0u) << text;
  EXPECT_NE(text.find("/no-libgpib/libgpib.so.0"), std::string::npos) << text;
  EXPECT_EQ(std::string(igeterrstr(kSiclNoInterface)), "No such interface");
  // A malformed address is reported as such even with no library loaded, so the text is checked
  // first.
  EXPECT_EQ(iopen("not an address"), 0);
  EXPECT_EQ(igeterrno(), kSiclBadAddress);
}

TEST(SiclLayer, SessionsAreSmallNumbersReusedAfterClosingAndCheckedOnEveryCall) {
  SimBench bench;
  bench.bus.AddBoard(0);
  bench.bus.AddInstrument(0, 4);
  const INST board = iopen("gpib0");
  const INST device = iopen("gpib0,3");
  ASSERT_GT(board, 0);
  ASSERT_GT(device, board);
  EXPECT_EQ(igeterrno(), kSiclNoError);
  EXPECT_EQ(iclose(board), kSiclNoError);
  // Closing freed the lower number while device keeps the higher one, and the next iopen takes the
  // free one.
  EXPECT_EQ(iopen("gpib0,4"), board);

  EXPECT_EQ(iclear(9999), kSiclInvalidSession);
  EXPECT_EQ(igeterrno(), kSiclInvalidSession);
  EXPECT_EQ(iremote(device), kSiclNoListeners);  // nobody at 3
  EXPECT_EQ(igpibrenctl(device, 0), kSiclNotSupported);
  // Starts at a value the write cannot produce, so the 1 below must come from the call.
  unsigned long actual = 7;
  EXPECT_EQ(iwrite(board, "x", 1, 1, &actual), kSiclNoError);  // board now names device 4's session
  EXPECT_EQ(actual, 1u);
  EXPECT_EQ(bench.bus.Instrument(0, 4).Commands(), std::vector<std::string>{"x"});
  EXPECT_EQ(itimeout(device, -1), kSiclBadParameter);
  EXPECT_EQ(itimeout(device, 250), kSiclNoError);
  // The refused time-out set an error, and the successful call after it cleared that again.
  EXPECT_EQ(igeterrno(), kSiclNoError);

  // The error number belongs to the calling thread.
  iclear(9999);
  // Neither -1 nor the invalid session error may remain: a new thread starts with no error.
  int otherError = -1;
  std::thread other([&] { otherError = igeterrno(); });
  other.join();
  EXPECT_EQ(otherError, kSiclNoError);
  EXPECT_EQ(igeterrno(), kSiclInvalidSession);
}

TEST(SiclLayer, ReadWritesOnlyTheBytesReceivedWithTheSessionsTimeOut) {
  SimBench bench;
  bench.bus.AddBoard(1);
  bench.bus.AddInstrument(1, 6).QueueReply("12.5\n");
  const INST device = iopen("gpib1,6");
  ASSERT_EQ(itimeout(device, 2500), kSiclNoError);
  // Filled with blanks to show what is left alone: five bytes arrive, the last three stay blank
  // and no terminating null is added.
  std::string buffer(8, ' ');
  int reason = 0;
  unsigned long actual = 0;
  ASSERT_EQ(iread(device, buffer.data(), buffer.size(), &reason, &actual), kSiclNoError);
  EXPECT_EQ(buffer, "12.5\n   ");
  EXPECT_EQ(actual, 5u);
  EXPECT_EQ(reason, kReasonEnd);

  // The only reply is used up, so this read waits out the session's whole time-out. The clock then
  // stands at exactly 2500, which also shows that the first read took no simulated time.
  EXPECT_EQ(iread(device, buffer.data(), buffer.size(), &reason, &actual), kSiclTimeout);
  EXPECT_EQ(bench.bus.VirtualMs(), 2500);
  EXPECT_EQ(bench.bus.CallsOf("iread").back().timeoutMs, 2500);
  iclose(device);
}

}  // namespace
}  // namespace GpibBridge15::sicl
