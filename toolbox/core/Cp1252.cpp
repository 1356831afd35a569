#include "toolbox/core/Cp1252.h"


#include <QByteArray>
#include <QList>

#include <array>
#include <cstdio>

namespace Toolbox37::cp1252 {
namespace {

constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at the front of s, or 0 when there is none: overlong forms, the
// surrogates (U+D800..U+DFFF), code points past U+10FFFF and sequences cut short are ill-formed like any other.
size_t WellFormedLength(std::string_view s) {
  auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t len = 4;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead == 0xF0) {
    low = 0x90;  // below: overlong
  } else if (lead == 0xF4) {
    high = 0x8F;  // above: past U+10FFFF
  } else if (lead < 0xF1 || lead > 0xF3) {
    return 0;  // a continuation byte, C0 and C1 (overlong only) or F5..FF
  }
  if (s.size() < len || byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < len; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

char32_t ToUnicode(uint8_t c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

uint8_t FromUnicode(char32_t cp, bool* ok) {
  if (ok) *ok = true;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<uint8_t>(0x80 + i);
  if (ok) *ok = false;
  return '?';
}

std::string ToUtf8(std::string_view text) {
  // Sized exactly beforehand: the text is never moved while it grows (no copy is left behind in released memory).
  size_t bytes = 0;
  for (unsigned char c : text) {
    const char32_t cp = ToUnicode(c);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
  }
  std::string out;
  out.reserve(bytes);
  for (unsigned char c : text) appendUtf8(out, ToUnicode(c));
  return out;
}

std::string FromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t len = WellFormedLength(s.substr(i));
    if (len == 0) {  // one '?' for the byte, and the next byte is read afresh
      out += '?';
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += static_cast<char>(FromUnicode(cp));
    i += len;
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t len = WellFormedLength(text.substr(i));
    if (len == 0) return false;
    i += len;
  }
  return true;
}

QString ToQString(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char c : text) out.append(QChar(static_cast<char16_t>(ToUnicode(c))));
  return out;
}

std::string FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (auto it = text.cbegin(); it != text.cend(); ++it) {
    char32_t cp = it->unicode();
    if (it->isHighSurrogate() && (it + 1) != text.cend() && (it + 1)->isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(*it, *(it + 1));
      ++it;
    }
    out += static_cast<char>(FromUnicode(cp));
  }
  return out;
}

std::optional<std::string> FromUtf8Exactly(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Invalid UTF-8 does not survive the round trip (Qt puts U+FFFD there).
  if (!CanHold(text) || text.toUtf8() != QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())))
    return std::nullopt;
  return FromQString(text);
}

bool CanHold(const QString& text) {
  for (char32_t cp : text.toUcs4()) {
    bool ok = false;
    FromUnicode(cp, &ok);
    if (!ok) return false;
  }
  return true;
}

std::string ForMessage(const QString& text) {
  std::string out;
  for (char32_t cp : text.toUcs4()) {
    bool ok = false;
    const uint8_t c = FromUnicode(cp, &ok);
    if (ok) {
      out += static_cast<char>(c);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(cp));
      out += code;
    }
  }
  return out;
}

namespace {

constexpr uint8_t upperOf(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

// The comparisons that ignore case run in every look-up of a data file's keys: one table read per byte.
struct UpperTable {
  uint8_t of[256];
  constexpr UpperTable() : of() {
    for (int c = 0; c < 256; ++c) of[c] = upperOf(static_cast<uint8_t>(c));
  }
};
constexpr UpperTable kUpper;

inline uint8_t up(char c) { return kUpper.of[static_cast<uint8_t>(c)]; }

inline bool sameIgnoringCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

}  // namespace

uint8_t UpperChar(uint8_t c) { return kUpper.of[c]; }

uint8_t LowerChar(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<uint8_t>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

bool IsLetter(uint8_t c) { return UpperChar(c) != LowerChar(c) || c == 0xDF || c == 0xB5 || c == 0x83; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (auto& ch : out) ch = static_cast<char>(UpperChar(static_cast<uint8_t>(ch)));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (auto& ch : out) ch = static_cast<char>(LowerChar(static_cast<uint8_t>(ch)));
  return out;
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = up(a[i]), y = up(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sameIgnoringCase(a.data(), b.data(), a.size());
}

size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  // No place for the needle from the start on (a start past the end too): nothing is read. The last place is
  // worked out without adding to the start, which could wrap past the top of size_t.
  if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
  const uint8_t first = up(needle[0]);
  const size_t last = hay.size() - needle.size();
  for (size_t i = from; i <= last; ++i) {
    if (up(hay[i]) == first && sameIgnoringCase(hay.data() + i + 1, needle.data() + 1, needle.size() - 1)) return i;
  }
  return std::string_view::npos;
}

}  // namespace Toolbox37::cp1252
