// Windows-1252 texts: conversion at the edges and case folding.
#include <gtest/gtest.h>

#include <string>

#include <optional>

#include "toolbox/core/Cp1252.h"

using namespace Toolbox37;

namespace {

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

}  // namespace

TEST(Cp1252, EveryByteSurvivesUtf8AndQString) {
  const std::string all = AllBytes();
  const std::string utf8 = cp1252::ToUtf8(all);
  EXPECT_EQ(cp1252::FromUtf8(utf8), all);
  const QString q = cp1252::ToQString(all);
  EXPECT_EQ(q.size(), 256);
  EXPECT_EQ(cp1252::FromQString(q), all);
  // Qt's own UTF-8 reading of our UTF-8 gives the same characters.
  EXPECT_EQ(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), q);
}

TEST(Cp1252, CharactersOfTheUpperHalf) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {
      {0x80, 0x20AC},  // euro sign
      {0x8A, 0x0160},  // S caron
      {0x9A, 0x0161},  // s caron
      {0x9F, 0x0178},  // Y diaeresis
      {0x81, 0x0081},  // unassigned: kept as the control character
      {0xA0, 0x00A0}, {0xB5, 0x00B5}, {0xC5, 0x00C5}, {0xE6, 0x00E6}, {0xF8, 0x00F8}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252::ToUnicode(c.byte), c.cp) << int(c.byte);
    bool ok = false;
    EXPECT_EQ(cp1252::FromUnicode(c.cp, &ok), c.byte);
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  EXPECT_EQ(cp1252::FromUnicode(0x2192, &ok), '?');  // an arrow has no Windows-1252 byte
  EXPECT_FALSE(ok);
  EXPECT_EQ(cp1252::FromUtf8("a\xE2\x86\x92z"), "a?z");
  EXPECT_EQ(cp1252::FromUtf8("a\xFFz"), "a?z");     // not UTF-8 at all
  EXPECT_EQ(cp1252::FromUtf8("a\xC3"), "a?");       // cut sequence
  EXPECT_EQ(cp1252::FromUtf8("\xF0\x9F\x98\x80"), "?");
  EXPECT_EQ(cp1252::FromQString(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x?y");  // surrogate pair = one character
  EXPECT_EQ(cp1252::ToUtf8("\x80"), "\xE2\x82\xAC");
}

// Only well-formed UTF-8 is decoded: an overlong form, a surrogate, a code point past U+10FFFF or a cut sequence is
// ill-formed, and each of its bytes that starts no well-formed sequence gives one '?' (never a character such as
// "/" that the bytes did not spell).
TEST(Cp1252, OnlyWellFormedUtf8IsDecoded) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string text;
    bool wellFormed = false;
  } cases[] = {
      {"overlong slash, 2 bytes", "a\xC0\xAFz", "a??z"},
      {"overlong slash, 3 bytes", "a\xE0\x80\xAFz", "a???z"},
      {"overlong slash, 4 bytes", "a\xF0\x80\x80\xAFz", "a????z"},
      {"overlong NUL", std::string("\xC0\x80", 2), "??"},
      {"overlong e acute", "\xC1\xA9", "??"},
      {"overlong euro sign", "\xF0\x82\x82\xAC", "????"},
      {"first surrogate", "\xED\xA0\x80", "???"},
      {"last surrogate", "\xED\xBF\xBF", "???"},
      {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", "??????"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"lead F5", "\xF5\x80\x80\x80", "????"},
      {"lead FF", "\xFF", "?"},
      {"cut before a letter", "\xE2\x82z", "??z"},
      {"cut at the end", "z\xE2\x82", "z??"},
      {"lone continuation", "\x80z", "?z"},
      // Well-formed, at the edges of the ranges above.
      {"U+0080", "\xC2\x80", "?", true},
      {"U+0081", "\xC2\x81", "\x81", true},  // unassigned in Windows-1252: kept as the control character
      {"U+00FF", "\xC3\xBF", "\xFF", true},
      {"U+0800", "\xE0\xA0\x80", "?", true},
      {"U+D7FF", "\xED\x9F\xBF", "?", true},
      {"U+E000", "\xEE\x80\x80", "?", true},
      {"euro sign", "\xE2\x82\xAC", "\x80", true},
      {"U+10000", "\xF0\x90\x80\x80", "?", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "?", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp1252::FromUtf8(c.utf8), c.text) << c.name;
    EXPECT_EQ(cp1252::IsUtf8(c.utf8), c.wellFormed) << c.name;
    // The strict form agrees: an ill-formed text, or one with a character Windows-1252 cannot hold, has none.
    const bool held = c.wellFormed && c.text != "?";
    EXPECT_EQ(cp1252::FromUtf8Exactly(c.utf8), held ? std::optional<std::string>(c.text) : std::nullopt) << c.name;
  }
}

TEST(Cp1252, ANameFromTheSystemHasAWindows1252FormOrNone) {
  EXPECT_EQ(cp1252::FromUtf8Exactly("M\xC3\xBCller \xE2\x82\xAC"), std::optional<std::string>("M\xFCller \x80"));
  EXPECT_EQ(cp1252::FromUtf8Exactly(""), std::optional<std::string>(""));
  for (const char* none : {"rep_\xC5\x82.txt", "a\xFFz", "a\xC3", "\xF0\x9F\x98\x80", "\xED\xA0\x80"})
    EXPECT_EQ(cp1252::FromUtf8Exactly(none), std::nullopt) << none;
  EXPECT_TRUE(cp1252::CanHold(QString::fromUtf8("K\xC3\xA4lte \xE2\x82\xAC")));
  EXPECT_FALSE(cp1252::CanHold(QString::fromUtf8("rep_\xC5\x82")));
  EXPECT_FALSE(cp1252::CanHold(QString::fromUtf8("x\xF0\x9F\x98\x80")));
  EXPECT_EQ(cp1252::ForMessage(QString::fromUtf8("rep_\xC5\x82 \xC3\xA4 \xF0\x9F\x98\x80")),
            "rep_<U+0142> \xE4 <U+1F600>");
}

TEST(Cp1252, UpperAndLowerCase) {
  struct Pair {
    uint8_t lower, upper;
  } pairs[] = {
      {'a', 'A'}, {'z', 'Z'}, {0x9A, 0x8A} /* š Š */, {0x9C, 0x8C} /* œ Œ */, {0x9E, 0x8E} /* ž Ž */,
      {0xFF, 0x9F} /* ÿ Ÿ */, {0xE6, 0xC6} /* æ Æ */, {0xF8, 0xD8} /* ø Ø */, {0xE5, 0xC5} /* å Å */,
      {0xE0, 0xC0} /* à À */, {0xFE, 0xDE} /* þ Þ */, {0xE9, 0xC9} /* é É */,
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(cp1252::UpperChar(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(cp1252::LowerChar(p.upper), p.lower) << int(p.upper);
    EXPECT_EQ(cp1252::UpperChar(p.upper), p.upper);
    EXPECT_EQ(cp1252::LowerChar(p.lower), p.lower);
    EXPECT_TRUE(cp1252::IsLetter(p.lower));
    EXPECT_TRUE(cp1252::IsLetter(p.upper));
  }
  // Signs that sit between the letters keep their case: multiplication, division, sharp s, micro, digits.
  for (uint8_t c : {uint8_t{0xD7}, uint8_t{0xF7}, uint8_t{0xDF}, uint8_t{0xB5}, uint8_t{'5'}, uint8_t{'@'},
                    uint8_t{'['}, uint8_t{0x80}}) {
    EXPECT_EQ(cp1252::UpperChar(c), c) << int(c);
    EXPECT_EQ(cp1252::LowerChar(c), c) << int(c);
  }
  EXPECT_FALSE(cp1252::IsLetter(0xD7));
  EXPECT_FALSE(cp1252::IsLetter('5'));
  EXPECT_EQ(cp1252::Upper(cp1252::FromUtf8("Søndag æøå šÿ")), cp1252::FromUtf8("SØNDAG ÆØÅ ŠŸ"));
  EXPECT_EQ(cp1252::Lower(cp1252::FromUtf8("SØNDAG ÆØÅ ŠŸ")), cp1252::FromUtf8("søndag æøå šÿ"));
}

TEST(Cp1252, ComparisonIgnoringCase) {
  auto u = [](const char* s) { return cp1252::FromUtf8(s); };
  EXPECT_EQ(cp1252::CompareIgnoreCase(u("Grøn"), u("GRØN")), 0);
  EXPECT_TRUE(cp1252::EqualsIgnoreCase(u("ŠKODA"), u("škoda")));
  EXPECT_FALSE(cp1252::EqualsIgnoreCase("abc", "abcd"));
  EXPECT_EQ(cp1252::CompareIgnoreCase("abc", "ABD"), -1);
  EXPECT_EQ(cp1252::CompareIgnoreCase("b", "A"), 1);
  EXPECT_EQ(cp1252::CompareIgnoreCase("ab", "AB "), -1);
  EXPECT_EQ(cp1252::CompareIgnoreCase("", ""), 0);
}

TEST(Cp1252, FindIgnoringCase) {
  constexpr size_t npos = std::string_view::npos;
  struct Row {
    std::string hay, needle;
    size_t from, found;
  } rows[] = {
      {cp1252::FromUtf8("Blå Kasse"), cp1252::FromUtf8("KASSE"), 0, 4},
      {cp1252::FromUtf8("Blå Kasse"), cp1252::FromUtf8("BLÅ"), 0, 0},
      {"abcabc", "BC", 2, 4},
      {"abc", "x", 0, npos},
      {"abc", "", 0, 0},
      {"ab", "abc", 0, npos},
      // A first byte that matches where the rest does not, the last place, a start past the end.
      {"aAb", "AB", 0, 1},
      {cp1252::FromUtf8("[a] [Å]"), cp1252::FromUtf8("[å]"), 0, 4},
      {"xyz", "Z", 0, 2},
      {"abc", "c", 5, npos},
      {"abcdef", "EF", 4, 4},
      {"abcdef", "EF", 5, npos},
      {"abcdef", "", 6, 6},
      {"abcdef", "", 7, npos},
      // Starts near the top of size_t: past the end, however close the start plus the needle's length comes to
      // wrapping round.
      {"abcdef", "cd", npos, npos},
      {"abcdef", "cd", npos - 1, npos},
      {"abcdef", "cd", npos - 2, npos},
      {"abcdef", "cd", npos - 3, npos},
      {"abcdef", "c", npos, npos},
      {"abcdef", "abcdef", npos - 5, npos},
      {"abcdef", "abcdef", npos - 6, npos},
      {"abcdef", "", npos, npos},
  };
  for (const Row& row : rows) {
    // The text lies between bytes that would match the needle: a read outside it would find them.
    const std::string framed = row.needle + row.hay + row.needle;
    const std::string_view hay = std::string_view(framed).substr(row.needle.size(), row.hay.size());
    EXPECT_EQ(cp1252::FindIgnoreCase(hay, row.needle, row.from), row.found)
        << '"' << row.hay << "\" \"" << row.needle << "\" from " << row.from;
  }
}
