// Numbers and dates to text, locale-free: '.' is always the decimal point.
#pragma once

#include <string>
#include <string_view>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

// Shortest text that reads back to the same value; exponent form ("1E+20", "1.5E-07") outside 1E-5..1E15.
TOOLBOX37_API std::string NumberText(double value);
TOOLBOX37_API std::string NumberText(float value);

// The platform's general number text: the value rounded to 15 significant digits (7 for a Single), no grouping,
// trailing zeros dropped, exponent form ("1E+15", "1.5E-07") when the rounded value lies outside 1E-5..1E15
// (1E-5..1E7 for a Single: more whole digits than significant ones). decimalPoint replaces '.'.
TOOLBOX37_API std::string GeneralNumberText(double value, char decimalPoint = '.');
TOOLBOX37_API std::string GeneralNumberText(float value, char decimalPoint = '.');

// The platform's Format for the patterns the kit uses:
//  numbers: sections "pos;neg;zero", digit placeholders 0 and #, '.', ',' (thousands), '%', E+ / E- exponents,
//           literal characters, quoted "text" and \x escapes; e.g. "0.000", "00", "(0)", "#,##0.00".
//  dates:   d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, AM/PM; e.g. "yyyy-mm-dd hh:nn:ss".
//  text:    '@' placeholders filled from the right, blanks in front of a shorter text, the surplus of a longer
//           one in front of the first placeholder; e.g. "@@@@-@@@@".
// Named formats: "General Number", "Fixed", "Standard", "Percent", "Short Date", "Long Time", "Short Time".
// An empty pattern gives the value's plain text. Numbers round half away from zero, as the platform's Format does.
TOOLBOX37_API std::string Format(const Variant& value, std::string_view pattern);

}  // namespace Toolbox37
