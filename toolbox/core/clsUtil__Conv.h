// Number conversions: PT100 curve, Mod32a and base-36 codes, signed/unsigned views, bytes to integers,
// locale-neutral number text, engineering notation, pixels to twips, NUL-terminated text, packed BCD,
// the packed 32-bit date-time and character-code texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Date.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Conv {
 public:
  // Reads the screen's logical pixels per inch (96 x 96 without a screen).
  explicit clsUtil__Conv(HelperKey);

  // Temperature of a PT100 resistance by 32 steps of interval halving (no range check).
  double PT100OhmToCelsius(double Ohm_I);
  // Resistance of a PT100 at -200..850 degrees; error 20000 outside.
  double PT100CelsiusToOhm(double Celsius_I);
  // Base-32 code ("0".."9", "A".."Z" without I, L, O, W), at most 10 digits, at least FixedDigits_I.
  std::string NumToMod32a(const Variant& Number_I, int32_t FixedDigits_I = 1);
  // Value of a Mod32a code as a Double variant (Empty for an empty text); letters in either case.
  Variant Mod32aToNum(const std::string& Mod32a_I);
  double LongToUnsigned(int32_t Value_I);
  // Locale-neutral number text ("." as decimal point, "1"/"0" for Booleans).
  std::string NumToStr(const Variant& Value_I);
  // Leading number of a text with "," read as "."; a Double variant.
  Variant StrToNum(const std::string& Value_I);
  // 0..4294967295 to the signed 32-bit value with the same bits (a fraction rounds half to even).
  int32_t UnsignedToLong(double Value_I);
  int32_t IntegerToUnsigned(int16_t Value_I);
  int16_t UnsignedToInteger(int32_t Value_I);
  int32_t Bytes2ToLong(const Variant& MSB_I, const Variant& LSB_I);
  int32_t Bytes3ToLong(const Variant& MLSB_I, const Variant& LMSB_I, const Variant& LLSB_I);
  int32_t Bytes4ToLong(const Variant& MMSB_I, const Variant& MLSB_I, const Variant& LMSB_I, const Variant& LLSB_I);
  // Packed date-time: year-1980 (6 bits), month (4), day (5), hour (5), minute (6), second (6), from bit 31 down.
  int32_t DateToBCDT(Date DateTime_I);
  Date BCDTToDate(int32_t BCDT_I);
  // Whole minutes / hours since 1899-12-30 00:00.
  int32_t Minutes(Date DateTimeSerial_I);
  int32_t Hours(Date DateTimeSerial_I);
  // Engineering notation with a unit prefix (G M K m u n p) in the user's locale; Unit_O receives the prefix.
  Variant Num2ElecEng(const Variant& Number_I, Variant* Unit_O = nullptr);
  // Each character code read as a packed BCD byte, written in decimal with at least two digits.
  std::string AscValStr2FmtAscBCDStr(const std::string& String_I);
  // Base-36 code in lower case, at most 10 digits, at least FixedDigits_I.
  std::string NumToMod36(double Number_I, int32_t FixedDigits_I = 1);
  double Mod36ToNum(const std::string& Modulus36_I);
  float PixelsToTwipsX(int32_t Value_I);
  Variant PixelsToTwipsY(int32_t Value_I);
  // Character codes as three-digit decimal numbers separated by ",".
  std::string Str2Asc(const std::string& String_I);
  // Character codes as two-digit upper-case hexadecimal numbers.
  std::string Str2Hex(const std::string& String_I);
  uint8_t Dec2BCDByte(int16_t Dec_I);
  // Most significant byte first, the 16-bit signed value of two bytes.
  int16_t Bytes2Int(int16_t MS_I, int16_t LS_I);
  // Decimal value of packed BCD bytes at the indices StartByteNo_I.. (digits 10..15 count as such).
  int32_t BCD2Long(const std::vector<uint8_t>& DataBytes_I, int16_t StartByteNo_I, int16_t NofBytes_I);
  // "0d" below 10, else upper-case hexadecimal.
  std::string BCD2Char(int16_t BCD_I);
  // BCD2Char of the elements at the array's own indices StartByteNo_I.., joined.
  std::string BCD2Str(const Variant& DataByteArray_I, int32_t StartByteNo_I, int32_t NofBytes_I);
  std::string BCDArrayToString(const Variant& DataByteArray_I);
  // Engineering and resistor-code notation (4k7, 4.7K, 4R7, 100n); Unit_O receives "R", "F" or the unit letter.
  float ElecEng2Num(const std::string& ElecEng_I, std::string* Unit_O = nullptr);
  // The number at the end of a text (or from its first digit); a Double variant, Integer 0 without digits.
  Variant ValRev(const std::string& String_I, bool FirstOccurrence_I = false, bool ErrorIfAllNonNumeric_I = false);
  // The text before the first NUL character.
  std::string StrZToStr(const std::string& String_I);

 private:
  float sng_TwipsPerPixelX = 0;
  float sng_TwipsPerPixelY = 0;
};

}  // namespace Toolbox37
