// Bytes and words, hexadecimal and base-2 text, 16-bit register arithmetic and bit masks.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

// Hexadecimal texts are upper case without prefix; a negative value gives its two's complement of the
// argument's width. The HEX16DEC_ members take operands 0..65535 and give results modulo 65536. An operand
// error of the HEX members beeps, shows a critical message box titled: Error in "<member>", and then raises
// the library error 10000 with the box's text to the caller.
class TOOLBOX37_API clsUtil__Hex {
 public:
  explicit clsUtil__Hex(HelperKey) {}

  int32_t HiByte(int32_t Value16_I);
  int32_t HiWord(int32_t Value32_I);
  int32_t LoByte(int32_t Value16_I);
  int32_t LoWord(int32_t Value32_I);
  int32_t MakeDWord(int32_t HiValue16_I, int32_t LoValue16_I);
  // Base-2 text read from the right; characters other than "0" and "1" are skipped.
  int32_t BinStr2Dec(const std::string& BinStr_I);
  bool IsHex(const std::string& Hex_I);
  std::string FormatHex(const std::string& HexStr_I, int16_t NofChars);
  int32_t HEX16DEC_Add(int32_t Num1, int32_t Num2);
  int32_t HEX16DEC_Hex2Dec(const std::string& Hex4char);
  int32_t HEX16DEC_Mpy(int32_t Num1, int32_t Num2);
  int32_t HEX16DEC_Sub(int32_t Num1, int32_t Num2);
  int32_t HEX31DEC_Hex2Dec(const std::string& Hex8char);
  std::string HEX32DEC_Dec2Hex(int32_t Num, int16_t HexDigitNumber);
  std::string HEX8DEC_Dec2Hex(int16_t Num, int16_t HexDigitNumber);
  std::string Int2Hex(int32_t IntVal_I);
  std::string Byte2Hex(int16_t ByteVal_I);
  void SetBitHigh(int32_t& Register_IO, int32_t Bit_I);
  bool BitIsLow(int32_t Register_I, int32_t Bit_I);
  int32_t BitCount(int32_t Register_I);
  bool BitIsHigh(int32_t Register_I, int32_t Bit_I);
  void SetBitLow(int32_t& Register_IO, int32_t Bit_I);
};

}  // namespace Toolbox37
