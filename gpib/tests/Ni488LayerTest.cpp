// The NI-488.2 layer: per-thread status, buffers left as they were beyond the bytes received, address lists, and
// the default backend without an interface.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "gpib/ni488/Ni488.h"
#include "gpib/tests/GpibTestSupport.h"

namespace GpibBridge15::ni488 {
namespace {

using testsupport::SimBench;

// The tests run with a driver library named that does not exist: a system error (EDVR) that names the file, not
// a missing board.
TEST(Ni488Layer, WithoutTheDriverLibraryEveryCallFailsNamingIt) {
  EXPECT_EQ(ibonl(0, 1), ERR);
  EXPECT_EQ(ThreadIberr(), EDVR);
  const std::string text = ThreadErrorText();
  EXPECT_EQ(text.rfind("GPIB library not loaded: ", 0), 0u) << text;
  EXPECT_NE(text.find("/no-libgpib/libgpib.so.0"), std::string::npos) << text;
  int16_t listen = 5;
  ibln(0, 3, NO_SAD, &listen);
  EXPECT_EQ(listen, 0);
  EXPECT_EQ(ThreadIbsta() & ERR, ERR);
  EXPECT_EQ(RegisterGpibGlobalsForThread(), kRegistered);
}

TEST(Ni488Layer, StatusErrorAndCountBelongToTheCallingThread) {
  SimBench bench;
  bench.bus.AddBoard(0);
  ibonl(0, 1);
  bench.bus.AddInstrument(0, 4).QueueReply("1.5\n");
  char buffer[16];
  Receive(0, 4, buffer, sizeof buffer, STOPend);
  ASSERT_EQ(ThreadIbsta() & (ERR | END), END);
  ASSERT_EQ(ThreadIbcntl(), 4);

  int otherStatus = -1;
  long otherCount = -1;
  std::thread other([&] {
    Receive(0, 9, buffer, sizeof buffer, STOPend);  // nobody at 9: a time-out on that thread only
    otherStatus = ThreadIbsta();
    otherCount = ThreadIbcntl();
  });
  other.join();
  EXPECT_EQ(otherStatus & (ERR | TIMO), ERR | TIMO);
  EXPECT_EQ(otherCount, 0);
  EXPECT_EQ(ThreadIbsta() & ERR, 0);
  EXPECT_EQ(ThreadIbcntl(), 4);
}

TEST(Ni488Layer, ReceiveWritesOnlyTheBytesReceivedAndNeverEndsTheBuffer) {
  SimBench bench;
  bench.bus.AddBoard(0);
  ibonl(0, 1);
  bench.bus.AddInstrument(0, 4).QueueReply("ABC\n");
  std::string buffer(10, 'x');
  Receive(0, 4, buffer.data(), static_cast<long>(buffer.size()), STOPend);
  EXPECT_EQ(buffer, std::string("ABC\nxxxxxx"));

  // A reply longer than the buffer is cut; the rest comes with the next read.
  bench.bus.Instrument(0, 4).QueueReply("0123456789AB");
  Receive(0, 4, buffer.data(), 10, STOPend);
  EXPECT_EQ(buffer, "0123456789");
  EXPECT_EQ(ThreadIbsta() & END, 0);
  Receive(0, 4, buffer.data(), 10, STOPend);
  EXPECT_EQ(buffer.substr(0, 2), "AB");
  EXPECT_EQ(ThreadIbsta() & END, END);
}

TEST(Ni488Layer, FindLstnReportsMoreListenersThanTheLimitAsTableError) {
  SimBench bench;
  bench.bus.AddBoard(0);
  ibonl(0, 1);
  bench.bus.AddInstrument(0, 3);
  bench.bus.AddInstrument(0, 5);
  const Addr4882_t pads[] = {3, 4, 5, NOADDR};
  Addr4882_t results[2] = {};
  FindLstn(0, pads, results, 2);
  EXPECT_EQ(ThreadIbsta() & ERR, 0);
  EXPECT_EQ(ThreadIbcntl(), 2);
  EXPECT_EQ(results[0], 3);
  EXPECT_EQ(results[1], 5);

  FindLstn(0, pads, results, 1);
  EXPECT_EQ(ThreadIbsta() & ERR, ERR);
  EXPECT_EQ(ThreadIberr(), ETAB);
  EXPECT_EQ(ThreadIbcntl(), 1);
}

TEST(Ni488Layer, BadArgumentsFailWithoutReachingTheBus) {
  SimBench bench;
  bench.bus.AddBoard(0);
  ibonl(0, 1);
  bench.bus.ClearCalls();
  std::vector<Addr4882_t> unterminated(2000, 3);
  SetRWLS(0, unterminated.data());
  EXPECT_EQ(ThreadIberr(), EARG);
  EnableLocal(0, nullptr);
  EXPECT_EQ(ThreadIberr(), EARG);
  Send(0, 3, nullptr, 4, NLend);
  EXPECT_EQ(ThreadIberr(), EARG);
  ReadStatusByte(0, 3, nullptr);
  EXPECT_EQ(ThreadIbsta() & ERR, ERR);
  EXPECT_EQ(ThreadIberr(), EARG);
  EXPECT_TRUE(bench.bus.Calls().empty());
}

}  // namespace
}  // namespace GpibBridge15::ni488
