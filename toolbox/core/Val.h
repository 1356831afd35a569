// The leading-number parse of the library (the platform's Val), independent of the user's locale.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// The number at the start of a text. Blanks, tabs and line feeds are skipped anywhere; then an optional sign,
// digits with at most one '.' and an optional exponent (E or D, optional sign, digits) are read, or after "&H" /
// "&O" hexadecimal / octal digits (read as a non-negative value). Reading stops at the first other character;
// no number at the start gives 0. A value beyond the double range raises the overflow error (6); one too small to
// represent gives 0.
TOOLBOX37_API double Val(std::string_view text);

namespace detail {

// The scanning shared by Val and the strict whole-text parse of Variant (ParseNumber).
// Length of the decimal number at the start of text: an optional sign, digits with at most one '.' (one digit
// at least), then an exponent (E or D, optional sign) when digits follow its mark; 0 when no number starts it.
size_t ScanDecimal(std::string_view text);
// Reads a number that ScanDecimal measured, with '.' as decimal point whatever the user's locale. A value too
// small to represent reads as 0; result_out_of_range means too large.
std::errc ReadDecimal(std::string_view number, double& out);
// The value of a digit in base 8 or 16 (letters in either case); -1 for anything else.
int DigitValue(char c, int base);

}  // namespace detail

}  // namespace Toolbox37
