// The leading-number parse of the library (the platform's Val), independent of the user's locale.
#pragma once

#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// The number at the start of a text. Blanks, tabs and line feeds are skipped anywhere; then an optional sign,
// digits with at most one '.' and an optional exponent (E or D, optional sign, digits) are read, or after "&H" /
// "&O" hexadecimal / octal digits (read as a non-negative value). Reading stops at the first other character;
// no number at the start gives 0. A value beyond the double range raises the overflow error (6).
TOOLBOX37_API double Val(std::string_view text);

}  // namespace Toolbox37
