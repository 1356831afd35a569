// Texts of the kit are 8-bit Windows-1252: one byte is one character. Conversion at the edges
// (UTF-8, QString) and case folding for every comparison that ignores case.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37::cp1252 {

// Unicode code point of a Windows-1252 byte (the five unassigned bytes map to U+0081 etc.).
TOOLBOX37_API char32_t ToUnicode(uint8_t c);
// Windows-1252 byte of a code point; '?' when the code point has none.
TOOLBOX37_API uint8_t FromUnicode(char32_t cp, bool* ok = nullptr);

TOOLBOX37_API std::string ToUtf8(std::string_view text);
// Only well-formed UTF-8 is decoded: each byte that starts no well-formed sequence (an overlong form, a surrogate, a
// code point past U+10FFFF, a cut sequence, a stray byte) gives one '?', as does a character without a byte.
TOOLBOX37_API std::string FromUtf8(std::string_view utf8);
// True when the text is well-formed UTF-8 (as FromUtf8 reads it).
TOOLBOX37_API bool IsUtf8(std::string_view text);
TOOLBOX37_API QString ToQString(std::string_view text);
TOOLBOX37_API std::string FromQString(const QString& text);

TOOLBOX37_API uint8_t UpperChar(uint8_t c);
TOOLBOX37_API uint8_t LowerChar(uint8_t c);
TOOLBOX37_API std::string Upper(std::string_view text);
TOOLBOX37_API std::string Lower(std::string_view text);
TOOLBOX37_API bool IsLetter(uint8_t c);

// Comparison that ignores case (both sides folded to upper case, then compared bytewise).
TOOLBOX37_API int CompareIgnoreCase(std::string_view a, std::string_view b);
TOOLBOX37_API bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Position (0-based) of needle in hay ignoring case, or npos.
TOOLBOX37_API size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from = 0);

// Conversions that never put '?' in place of a character, for the places that must not change a text (a name
// read from the system, a typed or pasted text).
// The Windows-1252 form of a UTF-8 text; nothing when the text is no valid UTF-8 or holds a character that
// Windows-1252 cannot hold (the lossy FromUtf8 would put '?' there).
TOOLBOX37_API std::optional<std::string> FromUtf8Exactly(std::string_view utf8);
// True when every character of the text has a Windows-1252 form.
TOOLBOX37_API bool CanHold(const QString& text);
// The text for a message: a character without a Windows-1252 form written as "<U+0142>".
TOOLBOX37_API std::string ForMessage(const QString& text);

}  // namespace Toolbox37::cp1252
