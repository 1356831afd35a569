/*
 * Splits and joins words, converts between numbers and hexadecimal or base-2 text, does 16-bit
 * arithmetic and tests bit masks. Calls keep no state, and only the two bit setters change their
 * argument. Number-to-text members pass through hexDigits and then padLeft. Bad operands of HEX
 * members go through operandError, while results that do not fit raise the platform's overflow
 * error directly, without beep or box.
 */
#include "toolbox/core/clsUtil__Hex.h"

#include <bit>
#include <cstdio>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Val.h"

namespace Toolbox37 {
namespace {

// An operand error of a HEX member: beep, critical box, then the library error to the caller (a library
// must not end its host on a bad argument).
[[noreturn]] void operandError(const char* member, const char* message) {
  detail::RequestBip(1, 0);
  hooks::MsgBox(message, hooks::mbCritical, std::string("Error in \"") + member + "\"");
  Raise(LibError, member, message);
}

void checkOperand(int32_t v, const char* member) {
  if (v < 0 || v > 65535) operandError(member, "Overflow!");
}

// Width is a minimum: longer text comes back uncut, and a zero or negative width changes nothing.
std::string padLeft(std::string text, int32_t width, char fill) {
  if (static_cast<int32_t>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), fill);
  return text;
}

// Upper-case hexadecimal digits (callers pass a negative number as the unsigned value of its own width).
std::string hexDigits(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
  return buf;
}

}  // namespace

int32_t clsUtil__Hex::HiByte(int32_t Value16_I) { return (Value16_I >> 8) & 0xFF; }
// The unsigned shift keeps the sign bit from spreading, so -1 gives 65535 and not -1.
int32_t clsUtil__Hex::HiWord(int32_t Value32_I) { return static_cast<int32_t>(static_cast<uint32_t>(Value32_I) >> 16); }
int32_t clsUtil__Hex::LoByte(int32_t Value16_I) { return Value16_I & 0xFF; }
int32_t clsUtil__Hex::LoWord(int32_t Value32_I) { return Value32_I & 0xFFFF; }

// The high word must be a signed 16-bit number, so a HiWord result of 32768 or more is refused
// here. The low word is masked so that its sign cannot reach the high half: 1 and -1 give
// 0x0001FFFF.
int32_t clsUtil__Hex::MakeDWord(int32_t HiValue16_I, int32_t LoValue16_I) {
  if (HiValue16_I < -32768 || HiValue16_I > 32767) RaisePlatform(errOverflow, "MakeDWord");
  return HiValue16_I * 65536 | (LoValue16_I & 0xFFFF);
}

int32_t clsUtil__Hex::BinStr2Dec(const std::string& BinStr_I) {
  int32_t result = 0;
  int position = 0;
  for (size_t i = BinStr_I.size(); i-- > 0;) {
    char c = BinStr_I[i];
    if (c != '0' && c != '1') continue;
    if (c == '1') {
      // Bit 31 would be the sign, so a "1" there or further left overflows. Leading zeros of any
      // number pass, because only a "1" is tested.
      if (position >= 31) RaisePlatform(errOverflow, "BinStr2Dec");
      result |= int32_t{1} << position;
    }
    // Only accepted digits advance the position, so "1 01" gives 5; text without digits gives 0.
    ++position;
  }
  return result;
}

bool clsUtil__Hex::IsHex(const std::string& Hex_I) {
  if (Hex_I.empty()) return false;
  for (unsigned char c : cp1252::Upper(Hex_I))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string clsUtil__Hex::FormatHex(const std::string& HexStr_I, int16_t NofChars) {
  return padLeft(HexStr_I, NofChars, '0');
}

int32_t clsUtil__Hex::HEX16DEC_Add(int32_t Num1, int32_t Num2) {
  checkOperand(Num1, "HEX16DEC_Add");
  checkOperand(Num2, "HEX16DEC_Add");
  return (Num1 + Num2) % 65536;
}

int32_t clsUtil__Hex::HEX16DEC_Hex2Dec(const std::string& Hex4char) {
  // Only the length is checked here, not whether the characters are hexadecimal digits; IsHex does
  // that.
  if (Hex4char.empty() || Hex4char.size() > 4) operandError("HEX16DEC_Hex2Dec", "Overflow!");
  return static_cast<int32_t>(Val("&H" + Hex4char)) % 65536;
}

int32_t clsUtil__Hex::HEX16DEC_Mpy(int32_t Num1, int32_t Num2) {
  checkOperand(Num1, "HEX16DEC_Mpy");
  checkOperand(Num2, "HEX16DEC_Mpy");
  // Computed as double because 65535 x 65535 is beyond int32_t. Products above 2147483647 raise;
  // smaller ones wrap, so 256 x 256 gives 0.
  double product = static_cast<double>(Num1) * Num2;
  if (product > 2147483647.0) RaisePlatform(errOverflow, "HEX16DEC_Mpy");
  return static_cast<int32_t>(product) % 65536;
}

int32_t clsUtil__Hex::HEX16DEC_Sub(int32_t Num1, int32_t Num2) {
  checkOperand(Num1, "HEX16DEC_Sub");
  checkOperand(Num2, "HEX16DEC_Sub");
  // Adding 65536 first keeps the dividend positive: 0 - 1 gives 65535.
  return (Num1 - Num2 + 65536) % 65536;
}

int32_t clsUtil__Hex::HEX31DEC_Hex2Dec(const std::string& Hex8char) {
  if (Hex8char.empty()) operandError("HEX31DEC_Hex2Dec", "Empty hex-value!");
  if (Hex8char.size() > 8) operandError("HEX31DEC_Hex2Dec", "Hex-value too large!");
  if (Hex8char.size() <= 4) return HEX16DEC_Hex2Dec(Hex8char);
  // The last four digits form the low word and the rest the high word: "12345" splits into "1" and
  // "2345", giving 65536 + 9029 = 74565.
  int32_t high = HEX16DEC_Hex2Dec(Hex8char.substr(0, Hex8char.size() - 4));
  int32_t low = HEX16DEC_Hex2Dec(Hex8char.substr(Hex8char.size() - 4));
  if (high >= 0x8000) RaisePlatform(errOverflow, "HEX31DEC_Hex2Dec");
  return high * 65536 + low;
}

std::string clsUtil__Hex::HEX32DEC_Dec2Hex(int32_t Num, int16_t HexDigitNumber) {
  return padLeft(hexDigits(static_cast<uint32_t>(Num)), HexDigitNumber, '0');
}

std::string clsUtil__Hex::HEX8DEC_Dec2Hex(int16_t Num, int16_t HexDigitNumber) {
  if (Num < 0 || Num > 255) operandError("HEX8DEC_Dec2Hex", "Value too large!");
  return padLeft(hexDigits(static_cast<uint16_t>(Num)), HexDigitNumber, '0');
}

// At least four digits, but a negative number shows its full 32 bits: -1 gives "FFFFFFFF".
std::string clsUtil__Hex::Int2Hex(int32_t IntVal_I) {
  return padLeft(hexDigits(static_cast<uint32_t>(IntVal_I)), 4, '0');
}

// No range check, unlike HEX8DEC_Dec2Hex: 10 gives "0A", -1 gives "FFFF".
std::string clsUtil__Hex::Byte2Hex(int16_t ByteVal_I) {
  return padLeft(hexDigits(static_cast<uint16_t>(ByteVal_I)), 2, '0');
}

void clsUtil__Hex::SetBitHigh(int32_t& Register_IO, int32_t Bit_I) { Register_IO |= Bit_I; }
bool clsUtil__Hex::BitIsLow(int32_t Register_I, int32_t Bit_I) { return (Register_I & Bit_I) == 0; }
int32_t clsUtil__Hex::BitCount(int32_t Register_I) { return std::popcount(static_cast<uint32_t>(Register_I)); }
// Bit_I is a mask, not a bit number. With several bits, high means all set and BitIsLow means all
// clear, so a mixed register is neither.
bool clsUtil__Hex::BitIsHigh(int32_t Register_I, int32_t Bit_I) { return (Register_I & Bit_I) == Bit_I; }
void clsUtil__Hex::SetBitLow(int32_t& Register_IO, int32_t Bit_I) { Register_IO &= ~Bit_I; }

}  // namespace Toolbox37
