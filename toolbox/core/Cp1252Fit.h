// Whether a text from outside (a name read from the system, a typed or pasted text) fits Windows-1252: the
// conversions of Cp1252.h that never put '?' in place of a character, for the places that must not change a text.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37::cp1252 {

// The Windows-1252 form of a UTF-8 text; nothing when the text is no valid UTF-8 or holds a character that
// Windows-1252 cannot hold (the lossy FromUtf8 would put '?' there).
TOOLBOX37_API std::optional<std::string> FromUtf8Exactly(std::string_view utf8);
// True when every character of the text has a Windows-1252 form.
TOOLBOX37_API bool CanHold(const QString& text);
// The text for a message: a character without a Windows-1252 form written as "<U+0142>".
TOOLBOX37_API std::string ForMessage(const QString& text);

}  // namespace Toolbox37::cp1252
