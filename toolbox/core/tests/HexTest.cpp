// Bytes and words, hexadecimal and base-2 texts, 16-bit register arithmetic, bit masks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::BoxRecorder;
using testsupport::Raises;

namespace {

// The tests create no helper object of their own; each call goes through the reference that
// detail::Internal hands out.
clsUtil__Hex& Hex() { return detail::Internal<clsUtil__Hex>(); }

}  // namespace

TEST(Hex, BytesAndWords) {
  // -1 has all 32 bits set, so the byte taken from it is 255: results come back unsigned, not
  // sign-extended to -1.
  EXPECT_EQ(Hex().HiByte(-1), 255);
  EXPECT_EQ(Hex().HiByte(0x1234), 0x12);
  // Only bits 8 to 15 count: of 0x123456 the upper 0x12 is dropped and 0x34 remains.
  EXPECT_EQ(Hex().HiByte(0x123456), 0x34);
  EXPECT_EQ(Hex().LoByte(-1), 255);
  EXPECT_EQ(Hex().LoByte(0x1234), 0x34);
  EXPECT_EQ(Hex().HiWord(-1), 65535);
  EXPECT_EQ(Hex().HiWord(0x12345678), 0x1234);
  EXPECT_EQ(Hex().HiWord(INT32_MIN), 0x8000);
  EXPECT_EQ(Hex().LoWord(-1), 65535);
  EXPECT_EQ(Hex().LoWord(0x12345678), 0x5678);
  // The low half is cut to 16 bits, so -1 contributes FFFF and does not spill its sign into the
  // high half.
  EXPECT_EQ(Hex().MakeDWord(0x1234, -1), 0x1234FFFF);
  EXPECT_EQ(Hex().MakeDWord(-1, 0), -65536);
  EXPECT_EQ(Hex().MakeDWord(-32768, 0), INT32_MIN);
  // The high half must fit a signed 16-bit number, -32768 to 32767; one step beyond either end
  // overflows.
  for (int32_t hi : {32768, -32769}) EXPECT_TRUE(Raises([hi] { Hex().MakeDWord(hi, 0); }, errOverflow)) << hi;
}

TEST(Hex, SplitAndJoinRoundTrip) {
  for (int32_t v : {0, -1, 0x12345678, INT32_MIN, INT32_MAX, -123456789}) {
    int32_t hi = Hex().HiWord(v);
    // HiWord answers 0 to 65535 but MakeDWord takes a signed high half, so values above 32767 are
    // folded first. For v = -1, HiWord gives 65535 and 65535 - 65536 = -1.
    int32_t signedHi = hi > 32767 ? hi - 65536 : hi;
    EXPECT_EQ(Hex().MakeDWord(signedHi, Hex().LoWord(v)), v) << v;
  }
}

TEST(Hex, BaseTwoText) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"", 0}, {"101", 5}, {"1 0 1", 5}, {"0b1x1", 3}, {"1000000000000000000000000000000", 1 << 30}};
  // Characters other than 0 and 1 are skipped, not refused: "0b1x1" is read as 011, which is 3.
  for (const auto& c : cases) EXPECT_EQ(Hex().BinStr2Dec(c.text), c.value) << c.text;
  // A one followed by 31 zeros would be 2^31, which does not fit int32_t; it is an error and does
  // not turn into the sign bit.
  EXPECT_TRUE(Raises([] { Hex().BinStr2Dec("10000000000000000000000000000000"); }, errOverflow));
  EXPECT_EQ(Hex().BinStr2Dec("00000000000000000000000000000000101"), 5);  // zeros beyond bit 30 are harmless
}

TEST(Hex, HexTexts) {
  EXPECT_TRUE(Hex().IsHex("00Ff"));
  EXPECT_TRUE(Hex().IsHex("0123456789abcdef"));
  // A prefix, a blank or a byte outside ASCII makes the whole text fail, and an empty text is not
  // hexadecimal either.
  for (const char* t : {"", "0x1F", "1G", " 1", "\xC1"}) EXPECT_FALSE(Hex().IsHex(t)) << t;
  EXPECT_EQ(Hex().FormatHex("1F", 4), "001F");
  // The width is a minimum: longer text is returned whole, never cut.
  EXPECT_EQ(Hex().FormatHex("12345", 4), "12345");
  EXPECT_EQ(Hex().Int2Hex(10), "000A");
  EXPECT_EQ(Hex().Int2Hex(0x12345), "12345");
  EXPECT_EQ(Hex().Int2Hex(-1), "FFFFFFFF");
  EXPECT_EQ(Hex().Byte2Hex(10), "0A");
  EXPECT_EQ(Hex().Byte2Hex(300), "12C");
  // A negative argument gives four digits here, while Int2Hex(-1) gives eight.
  EXPECT_EQ(Hex().Byte2Hex(-1), "FFFF");
  EXPECT_EQ(Hex().HEX32DEC_Dec2Hex(255, 6), "0000FF");
  EXPECT_EQ(Hex().HEX32DEC_Dec2Hex(-2, 4), "FFFFFFFE");
  EXPECT_EQ(Hex().HEX8DEC_Dec2Hex(10, 2), "0A");
  EXPECT_EQ(Hex().HEX8DEC_Dec2Hex(255, 1), "FF");
}

TEST(Hex, SixteenBitArithmetic) {
  EXPECT_EQ(Hex().HEX16DEC_Add(65535, 1), 0);
  EXPECT_EQ(Hex().HEX16DEC_Add(1000, 2000), 3000);
  EXPECT_EQ(Hex().HEX16DEC_Sub(0, 1), 65535);
  EXPECT_EQ(Hex().HEX16DEC_Sub(5, 3), 2);
  EXPECT_EQ(Hex().HEX16DEC_Mpy(256, 256), 0);
  // 300 * 300 = 90000, and 90000 - 65536 leaves 24464.
  EXPECT_EQ(Hex().HEX16DEC_Mpy(300, 300), 90000 % 65536);
  // Legal operands whose product passes 2^31 fail with the overflow error.
  EXPECT_TRUE(Raises([] { Hex().HEX16DEC_Mpy(65535, 65535); }, errOverflow));
}

TEST(Hex, HexToNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases16[] = {{"FFFF", 65535}, {"12G4", 0x12}, {"a", 10}, {"G", 0}, {"0", 0}};
  // Reading stops at the first character that is no hex digit: "12G4" gives 0x12, and "G" stops at
  // once with 0.
  for (const auto& c : cases16) EXPECT_EQ(Hex().HEX16DEC_Hex2Dec(c.text), c.value) << c.text;
  struct Case31 {
    const char* text;
    int32_t value;
  } cases31[] = {{"7FFFFFFF", INT32_MAX}, {"1F", 31}, {"12345", 0x12345}, {"FFFF", 65535}, {"10000", 65536}};
  for (const auto& c : cases31) EXPECT_EQ(Hex().HEX31DEC_Hex2Dec(c.text), c.value) << c.text;
  // Eight digits pass the length check, but 0x80000000 is one more than INT32_MAX.
  EXPECT_TRUE(Raises([] { Hex().HEX31DEC_Hex2Dec("80000000"); }, errOverflow));
}

TEST(Hex, HexToNumberRoundTrip) {
  // Width 1 adds no padding, so the texts read back have between one and eight digits.
  for (int32_t v : {0, 1, 255, 0xABCD, 0x10000, 0x7FFFFFFF, 0x12345678})
    EXPECT_EQ(Hex().HEX31DEC_Hex2Dec(Hex().HEX32DEC_Dec2Hex(v, 1)), v) << v;
}

TEST(Hex, OperandErrorsShowABoxThenRaise) {
  // The member name serves twice: as the source of the raised error and inside the title of the
  // box.
  struct Case {
    const char* member;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"HEX16DEC_Add", [] { Hex().HEX16DEC_Add(65536, 0); }, "Overflow!"},
      {"HEX16DEC_Add", [] { Hex().HEX16DEC_Add(0, -1); }, "Overflow!"},
      {"HEX16DEC_Sub", [] { Hex().HEX16DEC_Sub(-1, 0); }, "Overflow!"},
      {"HEX16DEC_Mpy", [] { Hex().HEX16DEC_Mpy(1, 70000); }, "Overflow!"},
      {"HEX16DEC_Hex2Dec", [] { Hex().HEX16DEC_Hex2Dec(""); }, "Overflow!"},
      {"HEX16DEC_Hex2Dec", [] { Hex().HEX16DEC_Hex2Dec("12345"); }, "Overflow!"},
      {"HEX31DEC_Hex2Dec", [] { Hex().HEX31DEC_Hex2Dec(""); }, "Empty hex-value!"},
      {"HEX31DEC_Hex2Dec", [] { Hex().HEX31DEC_Hex2Dec("123456789"); }, "Hex-value too large!"},
      {"HEX8DEC_Dec2Hex", [] { Hex().HEX8DEC_Dec2Hex(256, 2); }, "Value too large!"},
      {"HEX8DEC_Dec2Hex", [] { Hex().HEX8DEC_Dec2Hex(-1, 2); }, "Value too large!"},
  };
  for (const auto& c : cases) {
    BoxRecorder rec;
    // Each beep request with the number of boxes shown before it.
    std::vector<std::tuple<int16_t, int32_t, size_t>> beeps;
    // The lambda refers to locals of this loop pass, so the former observer must be put back
    // before beeps and rec are destroyed.
    auto oldBip = detail::SetBipObserver([&](int16_t n, int32_t d) { beeps.emplace_back(n, d, rec.boxes.size()); });
    EXPECT_TRUE(Raises(c.call, 10000, c.member, c.message)) << c.member;
    detail::SetBipObserver(oldBip);
    // One beep of the stored tone, before the box.
    EXPECT_EQ(beeps, (std::vector<std::tuple<int16_t, int32_t, size_t>>{{1, 0, 0}})) << c.member;
    ASSERT_EQ(rec.boxes.size(), 1u) << c.member;
    EXPECT_EQ(rec.boxes[0].Title, std::string("Error in \"") + c.member + "\"");
    EXPECT_EQ(rec.boxes[0].Text, c.message);
    EXPECT_EQ(rec.boxes[0].Style, hooks::mbCritical | hooks::mbOKOnly);
  }
}

TEST(Hex, BitMasks) {
  int32_t reg = 0;
  Hex().SetBitHigh(reg, 0x5);
  EXPECT_EQ(reg, 5);
  // INT32_MIN is bit 31 alone; the sign bit is set and cleared like the other bits.
  Hex().SetBitHigh(reg, INT32_MIN);
  EXPECT_EQ(reg, INT32_MIN | 5);
  Hex().SetBitLow(reg, 0x4);
  EXPECT_EQ(reg, INT32_MIN | 1);
  Hex().SetBitLow(reg, INT32_MIN);
  EXPECT_EQ(reg, 1);
  EXPECT_TRUE(Hex().BitIsHigh(0x7, 0x5));
  EXPECT_FALSE(Hex().BitIsHigh(0x4, 0x5));  // every bit of the mask must be set
  EXPECT_TRUE(Hex().BitIsLow(0x2, 0x5));
  // Bit 2 is set and bit 0 is not, so mask 0x5 is neither high nor low for the value 0x4.
  EXPECT_FALSE(Hex().BitIsLow(0x4, 0x5));
  EXPECT_TRUE(Hex().BitIsHigh(0, 0));  // an empty mask is both
  EXPECT_TRUE(Hex().BitIsLow(-1, 0));
  EXPECT_EQ(Hex().BitCount(-1), 32);
  EXPECT_EQ(Hex().BitCount(0), 0);
  // The three bits counted are 31, 8 and 0.
  EXPECT_EQ(Hex().BitCount(INT32_MIN | 0x101), 3);
}
