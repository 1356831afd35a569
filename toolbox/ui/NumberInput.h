// The checks of operator input into number boxes, free of any widget: the key rules of the number types and
// the input templates ("+##.#", "h####"), used by TextBox_CheckKey / TextBox_CheckValue and the paste guard.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

enum ccsb_NumberTypes : int32_t {
  ccsb_IntegerSigned_ = 0,
  ccsb_IntegerUnsigned_ = 1,
  ccsb_DecimalSigned_ = 2,
  ccsb_DecimalUnsigned_ = 3,
  ccsb_Hexadecimal_ = 4,
};

namespace detail {

// Whether a key (a character code) passes a box of number type 0 .. 4 (signed / unsigned integer, signed /
// unsigned decimal, hexadecimal) holding `text` with the cursor at `selStart`; the editing keys 8, 3, 22, 24
// and 26 always pass, other number types take every key.
TOOLBOX37_API bool NumberKeyPasses(int32_t numberType, int16_t keyAscii, const std::string& text, int32_t selStart);
// Whether a whole text could have been typed under those rules (a paste is checked with it).
TOOLBOX37_API bool TextFitsNumberType(int32_t numberType, const std::string& text);
// Whether a text fits an input template: "h" makes it hexadecimal (length - position of "h" digits); else
// "+" forbids a minus sign and the positions of "+" and "." give the integer and fraction digits.
TOOLBOX37_API bool TextFitsTemplate(const std::string& inputTemplate, const std::string& text);

}  // namespace detail
}  // namespace Toolbox37
