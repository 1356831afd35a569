// Checksums and logarithms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__Math.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::ErrorNumberOf;
using testsupport::Raises;

namespace {

// Converting char to uint8_t works modulo 256, so "\xE6" gives 0xE6 even where char is signed. A
// literal ends at its first NUL on the way into std::string, which is why the tables write zero
// bytes as brace lists instead.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Puts each byte into a wider element and adds an offset. With a multiple of 256 as offset the low
// 8 bits stay the same: 0xE6 with -256 becomes -26, whose low byte is still 0xE6. For int16_t the
// largest sum, 0x7F00 + 0xFF = 0x7FFF, still fits.
template <class T>
std::vector<T> Widen(const std::vector<uint8_t>& b, int32_t add = 0) {
  std::vector<T> out;
  for (uint8_t x : b) out.push_back(static_cast<T>(x + add));
  return out;
}

// The logarithm tests run on this fixture too, because they need the same object. GoogleTest
// builds a new fixture for each test, so no test sees an m that another one has used.
class Checksums : public ::testing::Test {
 protected:
  clsUtil__Math m{detail::InternalAccess::Key()};

  // Feeds the bytes one at a time through CRC16Single, which updates reg in place and returns an
  // Empty Variant. The register after one byte is the start value for the next, so the order
  // matters; with no bytes reg comes back as given.
  int32_t ChainedSingle(const std::vector<uint8_t>& b, int32_t reg = 0) {
    for (uint8_t x : b) {
      Variant r = m.CRC16Single(x, reg);
      EXPECT_TRUE(r.IsEmpty());
    }
    return reg;
  }

  // Every CRC16 routine over the same byte values must give the same register.
  void ExpectAllCrc16(const std::vector<uint8_t>& b, int32_t expected) {
    auto n = static_cast<int32_t>(b.size());
    EXPECT_EQ(m.CRC16(b, n), expected);
    EXPECT_EQ(m.CRC16Fast(b, n), expected);
    EXPECT_EQ(m.CRC16UnicodeFast(std::string(b.begin(), b.end()), n), expected);
    EXPECT_EQ(ChainedSingle(b), expected);
    // The element-typed variants count the low 8 bits of each element.
    for (int32_t add : {0, 256, -256, 0x7F00}) {
      EXPECT_EQ(m.CRC16IntegerByteFast(Widen<int16_t>(b, add), n), expected) << add;
      EXPECT_EQ(m.CRC16LongByteFast(Widen<int32_t>(b, add), n), expected) << add;
    }
    // This offset needs 32-bit elements, so only the Long variant gets it. ExpectAllCrc8 has no
    // such line because CRC8LongByte raises errOverflow for elements above 4194303.
    EXPECT_EQ(m.CRC16LongByteFast(Widen<int32_t>(b, 0x12345600), n), expected);
  }

  // CRC8_RZX is left out here: it follows another scheme and may give a different value as soon as
  // there is more than one byte.
  void ExpectAllCrc8(const std::vector<uint8_t>& b, int32_t expected) {
    auto n = static_cast<int32_t>(b.size());
    EXPECT_EQ(m.CRC8(b, n), expected);
    for (int32_t add : {0, 256, -256, 0x7F00}) {
      EXPECT_EQ(m.CRC8IntegerByte(Widen<int16_t>(b, add), n), expected) << add;
      EXPECT_EQ(m.CRC8LongByte(Widen<int32_t>(b, add), n), expected) << add;
    }
  }
};

TEST_F(Checksums, Crc8ReferenceValues) {
  struct Row {
    std::vector<uint8_t> bytes;
    int crc8;
    // Kept apart from crc8 because the two can differ: "123456789" gives 0x66 in one scheme and
    // 0x6B in the other.
    int rzx;
  };
  const Row rows[] = {
      {Bytes("abc"), 0x92, 0x92},
      {Bytes("123456789"), 0x66, 0x6B},
      {{0x01}, 0xD9, 0xD9},
      {{0xFF}, 0x94, 0x94},
      {{0x15}, 0xEB, 0xEB},
      {{0x03, 0x14}, 0x2F, 0x2F},  // call block of a 10-byte command to slave 1
      {{0x02, 0x00}, 0x21, 0xA1},  // the schemes part where the low byte is not 0
      {{0x00}, 0x00, 0x00},
  };
  for (const Row& r : rows) {
    // The checks sit in a shared helper, so without the trace a failure would not tell which row
    // caused it.
    SCOPED_TRACE(::testing::PrintToString(r.bytes));
    ExpectAllCrc8(r.bytes, r.crc8);
    EXPECT_EQ(m.CRC8_RZX(r.bytes, static_cast<int32_t>(r.bytes.size())), r.rzx);
  }
  // 0x1FF has the low byte 0xFF, so both calls must give 0x94.
  EXPECT_EQ(m.CRC8IntegerByte({0x1FF}, 1), m.CRC8({0xFF}, 1));
}

TEST_F(Checksums, Crc16ReferenceValues) {
  struct Row {
    std::vector<uint8_t> bytes;
    int32_t crc;
  };
  const Row rows[] = {
      {Bytes("123456789"), 0x31C3},  // the CRC-16/XMODEM check value
      {Bytes("abc"), 0x9DD6},
      {{0x01}, 0x1021},  // single bytes give table entries
      {{0x80}, 0x9188},
      {{0xFF}, 0x1EF0},
      {{0x00, 0x00}, 0x0000},
      {Bytes("\xE6\xF8\xE5"), 0x2572},  // Windows-1252 letters above 127
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.bytes));
    ExpectAllCrc16(r.bytes, r.crc);
  }
}

TEST_F(Checksums, Crc16SingleContinuesAnyRegister) {
  // Started at 0xFFFF the same steps give the CRC-16 with that initial value (check value 0x29B1).
  EXPECT_EQ(ChainedSingle(Bytes("123456789"), 0xFFFF), 0x29B1);
  // Only the register's low 16 bits count.
  EXPECT_EQ(ChainedSingle(Bytes("123456789"), -1), 0x29B1);
  // The low 16 bits of 0x3FFF0000 are zero, so the result equals a run started at 0. The next
  // start value, -1073741824, is 0xC0000000 and also the lowest register that is accepted.
  EXPECT_EQ(ChainedSingle(Bytes("123456789"), 0x3FFF0000), 0x31C3);
  EXPECT_EQ(ChainedSingle(Bytes("123456789"), -1073741824), 0x31C3);
}

TEST_F(Checksums, AllRoutinesAgreeOnRandomBuffers) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    // At least one byte is needed, because the one-byte comparison at the end of the round would
    // raise errSubscriptOutOfRange on an empty buffer.
    std::vector<uint8_t> b(std::uniform_int_distribution<size_t>(1, 400)(rng));
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    auto n = static_cast<int32_t>(b.size());
    SCOPED_TRACE(round);
    // The expected value comes from the routine under test, so this proves agreement only. The
    // correct values are pinned by the reference tables above.
    ExpectAllCrc16(b, m.CRC16(b, n));
    ExpectAllCrc8(b, m.CRC8(b, n));
    // The two CRC8 schemes agree on one byte.
    EXPECT_EQ(m.CRC8_RZX(b, 1), m.CRC8(b, 1));
  }
}

TEST_F(Checksums, OnlyTheFirstNofBytesCount) {
  // Twelve characters with a count of 9: the results must be the check values of "123456789", so
  // "xyz" must not enter the sum.
  const auto digits = Bytes("123456789xyz");
  EXPECT_EQ(m.CRC16Fast(digits, 9), 0x31C3);
  EXPECT_EQ(m.CRC16(digits, 9), 0x31C3);
  EXPECT_EQ(m.CRC16UnicodeFast("123456789xyz", 9), 0x31C3);
  EXPECT_EQ(m.CRC8(digits, 9), 0x66);
  EXPECT_EQ(m.CRC8_RZX(digits, 9), 0x6B);

  // No bytes give 0, also with nothing to read.
  for (int32_t n : {0, -1, INT32_MIN}) {
    EXPECT_EQ(m.CRC8_RZX({}, n), 0);
    EXPECT_EQ(m.CRC16Fast({}, n), 0);
    EXPECT_EQ(m.CRC16IntegerByteFast({}, n), 0);
    EXPECT_EQ(m.CRC16LongByteFast({}, n), 0);
    EXPECT_EQ(m.CRC16UnicodeFast("", n), 0);
    EXPECT_EQ(m.CRC8({}, n), 0);
    EXPECT_EQ(m.CRC8IntegerByte({}, n), 0);
    EXPECT_EQ(m.CRC8LongByte({}, n), 0);
    EXPECT_EQ(m.CRC16({}, n), 0);
  }
}

TEST_F(Checksums, Failures) {
  const std::vector<uint8_t> b3{1, 2, 3};
  const std::vector<int16_t> i3{1, 2, 3};
  const std::vector<int32_t> l3{1, 2, 3};
  struct Row {
    const char* name;
    std::function<void()> call;
    int32_t error;
  };
  // Expected error 0 means that the call raises nothing. CRC8LongByte accepts elements from
  // -4194304 to 4194303: the top value ends in 0xFF and so gives 0x94 like the single byte 0xFF,
  // the bottom value ends in 0x00 and gives 0. The text routine reports a count that is too large
  // with another error than the array routines.
  const Row rows[] = {
      {"CRC8_RZX short", [&] { m.CRC8_RZX(b3, 4); }, errSubscriptOutOfRange},
      {"CRC16Fast short", [&] { m.CRC16Fast(b3, 4); }, errSubscriptOutOfRange},
      {"CRC16IntegerByteFast short", [&] { m.CRC16IntegerByteFast(i3, 4); }, errSubscriptOutOfRange},
      {"CRC16LongByteFast short", [&] { m.CRC16LongByteFast(l3, 4); }, errSubscriptOutOfRange},
      {"CRC8 short", [&] { m.CRC8(b3, 4); }, errSubscriptOutOfRange},
      {"CRC8IntegerByte short", [&] { m.CRC8IntegerByte(i3, 4); }, errSubscriptOutOfRange},
      {"CRC8LongByte short", [&] { m.CRC8LongByte(l3, 4); }, errSubscriptOutOfRange},
      {"CRC16 short", [&] { m.CRC16(b3, 4); }, errSubscriptOutOfRange},
      {"CRC16 empty", [&] { m.CRC16({}, 1); }, errSubscriptOutOfRange},
      {"CRC16UnicodeFast beyond text", [&] { m.CRC16UnicodeFast("abc", 4); }, errInvalidProcedureCall},
      {"CRC8LongByte above", [&] { m.CRC8LongByte({1, 4194304}, 2); }, errOverflow},
      {"CRC8LongByte below", [&] { m.CRC8LongByte({-4194305}, 1); }, errOverflow},
      // The elements are taken in turn: a bad element fails before the missing one is reached.
      {"CRC8LongByte bad then short", [&] { m.CRC8LongByte({INT32_MAX}, 2); }, errOverflow},
      {"CRC8LongByte top of range", [&] { EXPECT_EQ(m.CRC8LongByte({4194303}, 1), 0x94); }, 0},
      {"CRC8LongByte bottom of range", [&] { EXPECT_EQ(m.CRC8LongByte({-4194304}, 1), 0); }, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(ErrorNumberOf(r.call), r.error) << r.name;
}

TEST_F(Checksums, Crc16SingleRegisterOutOfRangeOverflowsAndStays) {
  // The first two values lie one step outside the accepted range of -2^30 to 2^30 - 1, the others
  // are the extremes of the type. io must keep its value after the error, so a caller's register
  // is not half updated.
  for (int32_t reg : {1073741824, -1073741825, INT32_MAX, INT32_MIN}) {
    int32_t io = reg;
    EXPECT_EQ(ErrorNumberOf([&] { m.CRC16Single(0x31, io); }), errOverflow) << reg;
    EXPECT_EQ(io, reg);
  }
  for (int32_t reg : {1073741823, -1073741824}) {
    int32_t io = reg;
    EXPECT_EQ(ErrorNumberOf([&] { m.CRC16Single(0x31, io); }), 0) << reg;
    // The accepted limits are far wider than 16 bits, yet the register that comes back is already
    // cut down to 0..0xFFFF.
    EXPECT_GE(io, 0);
    EXPECT_LE(io, 0xFFFF);
  }
}

// ---- Logarithms ----------------------------------------------------------------------------------

TEST_F(Checksums, Log10) {
  struct Row {
    Variant in;
    double out;
  };
  const Row rows[] = {
      {Variant(1000.0), 3.0},
      {Variant(int16_t{100}), 2.0},
      {Variant(1.0f), 0.0},
      {Variant("0.001"), -3.0},
      {Variant(Currency::FromRaw(100)), -2.0},  // 0.01
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    Variant v = m.Log_10(rows[i].in);
    // The result is a Double whatever the type of the argument, be it Integer, Single, text or
    // Currency.
    EXPECT_EQ(v.VarType(), vbDouble) << i;
    EXPECT_NEAR(v.ToDouble(), rows[i].out, 1e-15) << i;
  }

  struct Bad {
    Variant in;
    int32_t error;
  };
  // Two kinds of failure: a value that converts to a number but is zero or negative has no
  // logarithm, while one that does not convert is a type mismatch.
  const Bad bad[] = {
      {Variant(0.0), errInvalidProcedureCall}, {Variant(int32_t{-5}), errInvalidProcedureCall},
      {Variant(true), errInvalidProcedureCall},   // True is -1
      {Variant(), errInvalidProcedureCall},       // Empty is 0
      {Variant("ten"), errTypeMismatch},        {Variant::Null(), errTypeMismatch},
      {Variant::Missing(), errTypeMismatch},
  };
  for (const Bad& b : bad) EXPECT_EQ(ErrorNumberOf([&] { m.Log_10(b.in); }), b.error) << b.in.TypeName();
}

TEST_F(Checksums, PlotFrequency) {
  struct Row {
    float start, stop;
    int32_t total, current;
    float expected;
  };
  // The points are evenly spaced on a logarithmic scale: start * (stop / start) ^ ((current - 1) /
  // (total - 1)). For 20 to 20000 in 4 points, point 2 is 20 * 1000 ^ (1/3) = 200. Point 0 of 10
  // to 1000 in 3 points is 10 * 100 ^ (-1/2) = 1.
  const Row rows[] = {
      {10, 1000, 3, 2, 100},  {10, 1000, 3, 1, 10},     {10, 1000, 3, 3, 1000},
      {10, 1000, 3, 0, 1},    // below point 1: below the start, not refused
      {20, 20000, 4, 2, 200}, {1, 1e6f, 7, 4, 1000},    {0.5f, 2, 3, 2, 1},
  };
  for (const Row& r : rows) {
    float f = m.PlotFrequency(r.start, r.stop, r.total, r.current);
    // The tolerance is relative, because a float holds only about seven significant digits
    // whatever its size.
    EXPECT_NEAR(f, r.expected, r.expected * 1e-6) << r.start << ".." << r.stop << " " << r.current << "/" << r.total;
  }

  // The last 0 merely fills the expected field; these rows are checked for the error alone.
  const Row invalid[] = {
      {10, 1000, 1, 1, 0},   // fewer than 2 points
      {1000, 10, 3, 2, 0},   // falling sweep
      {100, 100, 3, 2, 0},   // no sweep
      {10, 1000, 3, 4, 0},   // beyond the last point
  };
  for (const Row& r : invalid)
    EXPECT_TRUE(Raises([&] { m.PlotFrequency(r.start, r.stop, r.total, r.current); }, LibError, "PlotFrequency!",
                       "Invalid value!"))
        << r.start << ".." << r.stop << " " << r.current << "/" << r.total;

  // A frequency that is not positive fails in the logarithm, before the sweep is checked.
  EXPECT_EQ(ErrorNumberOf([&] { m.PlotFrequency(0, 1000, 1, 1); }), errInvalidProcedureCall);
  // A stop of -1000 would also count as a falling sweep, so getting the logarithm's error instead
  // of LibError shows which check comes first.
  EXPECT_EQ(ErrorNumberOf([&] { m.PlotFrequency(10, -1000, 3, 2); }), errInvalidProcedureCall);
}

}  // namespace
