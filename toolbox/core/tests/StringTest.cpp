// The text toolbox: words and lines, wrapping, clauses, fixed widths, paths, quotes, replacing, fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::BoxRecorder;
using testsupport::Raises;

namespace {

clsUtil__String& Strn() { return detail::Internal<clsUtil__String>(); }

// Copies the Collection into a vector so that a whole result can be compared in one step.
// Collection positions run from 1 to Count() inclusive, so a loop from 0 would not fit here. An
// empty Collection gives an empty vector, which is what the cases with empty text expect.
std::vector<std::string> Items(const Collection& c) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= c.Count(); ++i) out.push_back(c.Item(i).ToString());
  return out;
}

using Texts = std::vector<std::string>;

// A measuring surface with a side bearing: 10 twips plus Size x 10 twips per character (tabs measure
// `tabWidth`); it records the font of the last measurement.
struct FakeMeasurer {
  hooks::FontSpec lastFont;
  double tabWidth = -1;  // < 0: like any other character
  // The handler that was in place before this one; the destructor puts it back so that a later
  // test does not measure with a dead object.
  hooks::TextMeasureHandler old;
  FakeMeasurer() {
    // The lambda holds `this`, so the object has to stay where it was built for as long as the
    // handler is installed; a copy would also restore the old handler a second time.
    old = hooks::SetTextMeasureHandler([this](const hooks::FontSpec& f, std::string_view t) {
      lastFont = f;
      double w = 10;
      // The fixed 10 twips are counted once per measurement, not per character. At Size 10, "abc"
      // measures 10 + 3 x 100 = 310. Code that wants the pure text width has to subtract two
      // measurements to get rid of the bearing.
      for (char c : t) w += (c == '\t' && tabWidth >= 0) ? tabWidth : f.Size * 10;
      return hooks::TextExtent{w, f.Size * 20};
    });
  }
  ~FakeMeasurer() { hooks::SetTextMeasureHandler(old); }
};

// A text object whose own measuring differs from the FakeMeasurer surface on purpose: TextWidth
// has no side bearing and ignores the font. The expected results therefore show which of the two a
// member measured with.
struct FakeText : TextObject {
  hooks::FontSpec font;
  double width = 0;
  double perChar = 100;
  hooks::FontSpec Font() const override { return font; }
  void Font(const hooks::FontSpec& value) override { font = value; }
  double Width() const override { return width; }
  double TextWidth(std::string_view text) const override { return static_cast<double>(text.size()) * perChar; }
};

hooks::FontSpec FontOf(const char* name, double size, bool bold = false) {
  hooks::FontSpec f;
  f.Name = name;
  f.Size = size;
  f.Bold = bold;
  return f;
}

}  // namespace

// A word is closed after the blanks that follow it, and a CR LF pair counts among those blanks.
// Leading blanks have no word to join and become an entry of their own. Inside brackets blanks do
// not split unless cpra_IgnoreClauses_ is given. A closing bracket without an opening one changes
// nothing, while an unclosed "(" holds the rest of the text together.
TEST(StringWords, BlanksStayWithTheirWordAndBracketsHoldTogether) {
  struct Case {
    const char* text;
    int32_t flags;
    Texts words;
  } cases[] = {
      {"f(a b) c", 0, {"f(a b) ", "c"}},
      {"f(a b) c", cpra_IgnoreClauses_, {"f(a ", "b) ", "c"}},
      {"  lead x", 0, {"  ", "lead ", "x"}},
      {"a\tb\r\nc", 0, {"a\t", "b\r\n", "c"}},
      {"x[a {b c}] y", 0, {"x[a {b c}] ", "y"}},
      {"a) b", 0, {"a) ", "b"}},
      {"(a b", 0, {"(a b"}},
      {"", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Items(Strn().StringToWords(c.text, c.flags)), c.words) << c.text;
}

// The trailing blank of a word counts toward the width: "abc def " has exactly 8 characters and
// fills a line of 8. A word longer than the width starts on a new line and is then cut, so "ab
// abcdefghij" at 4 leaves "ab " alone instead of filling its last column. At width 1 even the
// blank gets a line of its own.
TEST(StringWords, LinesFillGreedilyAndCutLongWords) {
  struct Case {
    const char* text;
    int32_t width;
    Texts lines;
  } cases[] = {
      {"abc def ghi", 8, {"abc def ", "ghi"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 4, {"ab ", "abcd", "efgh", "ij"}},
      {"a b c", 1, {"a", " ", "b", " ", "c"}},
      {"", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Items(Strn().StringToLines(c.text, c.width)), c.lines) << c.text;
  // A width below 1 could not take a single character, so it is refused with an error.
  for (int32_t w : {0, -1}) EXPECT_TRUE(Raises([w] { Strn().StringToLines("a", w); }, errInvalidProcedureCall));
}

// The width covers the header too: 14 less the 6 characters of "Head: " leaves 8 for the text, and
// later lines are indented by 6 blanks.
TEST(StringWrap, HeaderThenIndentedLines) {
  EXPECT_EQ(Strn().MakeMultiLine("Head: ", "abc def ghi", 14), "Head: abc def \r\n      ghi");
  // Empty text yields an empty result, without the header.
  EXPECT_EQ(Strn().MakeMultiLine("Head: ", "", 14), "");
  EXPECT_EQ(Strn().MakeMultiLine2("Head: ", "abc def ghi", 14), "Head: abc def \r\n      ghi");
  EXPECT_EQ(Strn().MakeMultiLine2("Head: ", "", 14), "");
  // Line ends already in the text keep their form, here a bare LF, while breaks added by wrapping
  // are CR LF. The mixed case two lines further down shows both in one result.
  EXPECT_EQ(Strn().MakeMultiLine2("Head: ", "a\nb", 14), "Head: a\n      b");
  // An empty line inside the text still receives the indent.
  EXPECT_EQ(Strn().MakeMultiLine2("Head: ", "x\r\n\r\ny", 14), "Head: x\r\n      \r\n      y");
  EXPECT_EQ(Strn().MakeMultiLine2("Head: ", "abc def ghi\nxy", 14), "Head: abc def \r\n      ghi\n      xy");
  EXPECT_EQ(Strn().MakeMultiLine2("H ", "abcdef", 5), "H abc\r\n  def");
  // The header of 6 characters is wider than the whole width of 4, which leaves no room for text
  // and raises the error.
  EXPECT_TRUE(Raises([] { Strn().MakeMultiLine2("Header", "x", 4); }, errInvalidProcedureCall));
}

// The clause runs from the first opening character to the closing one at the same depth: in
// "a(b(c)d)e" the inner pair is skipped, giving "b(c)d". The Variant is changed only when the last
// argument is true, and then both brackets go with the clause, leaving "ae".
TEST(StringClause, NestingAwareAndRemovable) {
  Variant v("a(b(c)d)e");
  EXPECT_EQ(Strn().GetClause(v, "(", ")"), "b(c)d");
  EXPECT_EQ(v, Variant("a(b(c)d)e"));
  EXPECT_EQ(Strn().GetClause(v, "(", ")", true), "b(c)d");
  EXPECT_EQ(v, Variant("ae"));
  // With equal begin and end characters there is no nesting, so the second quote closes the first.
  // Letters are matched without regard to case: in "zAbcaY" both "A" and "a" open a level, the
  // single "Y" closes just one, and the result is empty. In "[][x]" the first pair is the clause,
  // and it is empty.
  struct Case {
    const char* text;
    const char* begin;
    const char* end;
    const char* clause;
  } cases[] = {{"say \"hi\" there \"x\"", "\"", "\"", "hi"},
               {"no brackets", "(", ")", ""},
               {"a(b", "(", ")", ""},
               {"zAbcy", "a", "Y", "bc"},
               {"zAbcaY", "a", "Y", ""},
               {"[][x]", "[", "]", ""}};
  for (const auto& c : cases) {
    Variant t(c.text);
    EXPECT_EQ(Strn().GetClause(t, c.begin, c.end, true), c.clause) << c.text;
  }
  // Asking for removal must not touch the text when no complete clause is found.
  Variant unchanged("a(b");
  Strn().GetClause(unchanged, "(", ")", true);
  EXPECT_EQ(unchanged, Variant("a(b"));
  // Begin and end must be exactly one character long; two characters and an empty string both
  // raise the error.
  for (auto chars : {std::pair<const char*, const char*>{"((", ")"}, {"(", ""}}) {
    Variant t("a(b)");
    EXPECT_TRUE(Raises([&] { Strn().GetClause(t, chars.first, chars.second); }, 10000, "GetClause$",
                       "Illegal clause character!"));
  }
}

TEST(StringSimple, LineEndsBlanksAndQuotes) {
  // A CR LF pair is not doubled, a lone LF gains a CR, and a lone CR is dropped, which joins "c"
  // and "d".
  EXPECT_EQ(Strn().LFToCRLF("a\nb\r\nc\rd"), "a\r\nb\r\ncd");
  EXPECT_EQ(Strn().NoText("   "), "- - -");
  EXPECT_EQ(Strn().NoText("", "n/a"), "n/a");
  EXPECT_EQ(Strn().NoText(" x "), " x ");
  EXPECT_EQ(Strn().NoText("\t"), "\t");  // only spaces count as no text
  EXPECT_EQ(Strn().AppendQuotes("a"), "\"a\"");
  EXPECT_EQ(Strn().AppendQuotes("\"a\""), "\"a\"");
  // A single quote character is both the first and the last character, so it passes as already
  // quoted. RemoveQuotes refuses the same text below.
  EXPECT_EQ(Strn().AppendQuotes("\""), "\"");
  // A quote at one end is not enough to count as quoted: both quotes are added and the existing
  // one stays.
  EXPECT_EQ(Strn().AppendQuotes("\"a"), "\"\"a\"");
  EXPECT_EQ(Strn().RemoveQuotes("\"a\""), "a");
  EXPECT_EQ(Strn().RemoveQuotes("\"\""), "");
  // Quotes are removed as a pair; with one missing, the text comes back unchanged.
  EXPECT_EQ(Strn().RemoveQuotes("a\""), "a\"");
  EXPECT_TRUE(Raises([] { Strn().AppendQuotes(""); }, errInvalidProcedureCall));
  EXPECT_TRUE(Raises([] { Strn().RemoveQuotes(""); }, errInvalidProcedureCall));
  EXPECT_TRUE(Raises([] { Strn().RemoveQuotes("\""); }, errInvalidProcedureCall));
}

TEST(StringSimple, LeadingAndTrailingIgnoreCase) {
  // The text starts with two backslashes and keeps one: a single occurrence is removed, not the
  // whole run.
  EXPECT_EQ(Strn().RemoveLeading("\\\\server", "\\"), "\\server");
  EXPECT_EQ(Strn().RemoveLeading("Abc", "a"), "bc");
  EXPECT_EQ(Strn().RemoveLeading("abc", "x"), "abc");
  EXPECT_EQ(Strn().RemoveTrailing("05280001*", "*"), "05280001");
  EXPECT_EQ(Strn().RemoveTrailing("", "*"), "");
  EXPECT_EQ(Strn().RemoveTrailing("file.TXT", ".txt"), "file");
  EXPECT_EQ(Strn().AppendTrailing("dir", "/"), "dir/");
  EXPECT_EQ(Strn().AppendTrailing("dir/", "/"), "dir/");
  // Empty text does not end with the suffix, so it becomes the suffix itself, whereas an empty
  // suffix leaves the text alone.
  EXPECT_EQ(Strn().AppendTrailing("", "/"), "/");
  EXPECT_EQ(Strn().AppendTrailing("x", ""), "x");
  EXPECT_EQ(Strn().AppendLeading("txt", "."), ".txt");
  // The comparison ignores case, so "ABC" already starts with "a" and nothing is added.
  EXPECT_EQ(Strn().AppendLeading("ABC", "a"), "ABC");
}

TEST(StringSimple, IndentSeparateFields) {
  // The prefix goes on lines that have content; the empty line between "b" and "c" stays empty,
  // and the different line ends are kept.
  EXPECT_EQ(Strn().Indent("> ", "a\r\nb\n\nc"), "> a\r\n> b\n\n> c");
  EXPECT_EQ(Strn().Indent("> ", ""), "");
  // Groups are counted from the right end, so the leftmost may be shorter: 1234567 gives 1, 234
  // and 567.
  EXPECT_EQ(Strn().StrSeparate(Variant(1234567), ",", 3), "1,234,567");
  EXPECT_EQ(Strn().StrSeparate(Variant("123456"), "'", 3), "123'456");
  EXPECT_EQ(Strn().StrSeparate(Variant(-1234.5), ",", 3), "-,123,4.5");  // every character takes part
  // Empty text returns before the group size matters; with text present, a size of 0 raises
  // division by zero.
  EXPECT_EQ(Strn().StrSeparate(Variant(""), ",", 0), "");
  EXPECT_TRUE(Raises([] { Strn().StrSeparate(Variant(12), ",", 0); }, errDivisionByZero));
  struct Case {
    const char* text;
    int32_t field;
    const char* delim;
    const char* result;
  } fields[] = {{"a;b;c", 0, ";", "a"}, {"a;b;c", 1, ";", "b"}, {"a;b;c", 2, ";", "c"}, {"a;b;c", 3, ";", ";"},
                {"", 0, ";", ";"},      {"a;;c", 1, ";", ""},   {"aXbxc", 2, "x", "c"}, {"abc", 0, ";", "abc"}};
  // Fields are numbered from 0 and the delimiter is matched without regard to case. A field past
  // the end gives the delimiter itself, which a caller can tell from a field that exists but is
  // empty: "a;;c" gives "" for field 1, and "a;b;c" gives ";" for field 3. Empty text has no field
  // at all, not even number 0.
  for (const auto& f : fields) EXPECT_EQ(Strn().StrField(f.text, f.field, f.delim), f.result) << f.text << f.field;
}

TEST(StringSimple, ArrayToString) {
  // Empty items before the first text leave no separator behind, but an empty item after it does:
  // the result is "a,,b", not ",,a,,b".
  EXPECT_EQ(Strn().ArrayToString(Variant::FromStrings({"", "", "a", "", "b"})), "a,,b");
  EXPECT_EQ(Strn().ArrayToString(Variant::FromStrings({"x", "y"}, 1), "; "), "x; y");
  VariantArray numbers;
  numbers.Items = {Variant(1), Variant(2.5)};
  EXPECT_EQ(Strn().ArrayToString(Variant(numbers)), "1,2.5");
  EXPECT_TRUE(Raises([] { Strn().ArrayToString(Variant("abc")); }, errTypeMismatch));
}

TEST(StringReplace, CharactersStringsAndTabs) {
  std::string s = "a.b.C.c";
  // The text is changed in place, ignoring case, and just the first character of the replacement
  // is used: "x", not "xy".
  Strn().CharReplace(s, "c", "xy");
  EXPECT_EQ(s, "a.b.x.x");
  s = "abab";
  // The search string is likewise cut to its first character: "AB" finds "a" and leaves each "b"
  // standing.
  Strn().CharReplace(s, "AB", "X");
  EXPECT_EQ(s, "XbXb");
  // An empty replacement or an empty search character leaves the text as it was, so nothing is
  // deleted here.
  Strn().CharReplace(s, "b", "");
  Strn().CharReplace(s, "", "z");
  EXPECT_EQ(s, "XbXb");
  EXPECT_EQ(Strn().StrReplace("aXbxc", "x", "--"), "a--b--c");
  EXPECT_EQ(Strn().StrReplace("aaa", "a", "aa"), "aaaaaa");  // inserted text is not searched again
  EXPECT_EQ(Strn().StrReplace("abc", "b", ""), "ac");
  EXPECT_EQ(Strn().StrReplace("abc", "", "x"), "abc");
  s = "a\tb\t";
  // Each tab becomes the given number of blanks regardless of its column, so there are no tab
  // stops. Zero deletes the tabs and a negative count is an error.
  Strn().TabReplace(s, 2);
  EXPECT_EQ(s, "a  b  ");
  s = "a\tb";
  Strn().TabReplace(s, 0);
  EXPECT_EQ(s, "ab");
  s = "a\tb";
  EXPECT_TRUE(Raises([&] { Strn().TabReplace(s, -1); }, errInvalidProcedureCall));
}

TEST(StringFixed, CharacterWidths) {
  EXPECT_EQ(Strn().MakeFixedWidth("abc", 6), "abc   ");
  EXPECT_EQ(Strn().MakeFixedWidth("abcdef", 3), "abcdef");
  EXPECT_EQ(Strn().MakeFixedWidth("a\tb", 4), "a\tb ");  // a tab counts as one character
  struct Case {
    int32_t align;
    const char* text;
    int32_t width;
    bool truncate;
    const char* result;
  } cases[] = {{cusb_Left_, "ab", 5, false, "ab   "},    {cusb_Right_, "ab", 5, false, "   ab"},
               {cusb_Center_, "ab", 7, false, "  ab  "}, {cusb_Center_, "ab", 6, false, "  ab  "},
               {cusb_Left_, "abcdef", 3, false, "abcdef"}, {cusb_Left_, "abcdef", 3, true, "abc"},
               {7, "abcdef", 3, false, "abcdef"}};
  // Centering puts half of the spare width, rounded down, on both sides: "ab" in 7 has 5 spare and
  // gets 2 and 2, so the result has 6 characters. Text that is too long is returned before the
  // alignment is looked at, which is why alignment 7 passes with "abcdef" and raises an error with
  // "ab" below.
  for (const auto& c : cases) EXPECT_EQ(Strn().TextFix(c.align, c.text, c.width, {}, c.truncate), c.result);
  EXPECT_TRUE(Raises([] { Strn().TextFix(7, "ab", 5); }, 10000, "TextFix$", "SW-Err"));
}

TEST(StringFixed, MeasuredWidths) {
  FakeMeasurer m;
  const hooks::FontSpec font = FontOf("Arial", 10, true);  // 10 + 100 twips per character
  EXPECT_EQ(Strn().MakeFixedWidth("abc", 650, font), "abc    ");  // 610 is below 650: one more, 710
  EXPECT_EQ(m.lastFont.Name, "Arial");
  EXPECT_TRUE(m.lastFont.Bold);
  // 310 is exactly the measured width of "abc", so no blank is added.
  EXPECT_EQ(Strn().MakeFixedWidth("abc", 310, font), "abc");
  // Tabs measure 100 here, like other characters: 310, 410, 510, and the padding ends once 450 is
  // reached.
  EXPECT_EQ(Strn().MakeFixedWidth("abc", 450, font, cusa_UseTabs), "abc\t\t");
  EXPECT_TRUE(Raises([&] { Strn().MakeFixedWidth("abc", 450, font, 2); }, 10000, "", "SW-Err"));
  auto object = std::make_shared<FakeText>();
  object->font = FontOf("Courier", 5);
  // "ab" measures 110 on the surface and passes 200 with two blanks, at 210. The object's own
  // TextWidth would already give 200 and add none.
  EXPECT_EQ(Strn().MakeFixedWidth("ab", 200, object), "ab  ");  // 10 + 50 twips per character on the surface
  m.tabWidth = 0;  // a fill character without width cannot reach the width: the padding stops
  EXPECT_EQ(Strn().MakeFixedWidth("abc", 650, font, cusa_UseTabs), "abc\t");
  EXPECT_TRUE(Raises([] { Strn().MakeFixedWidth("a", 9, std::shared_ptr<TextObject>()); }, errObjectNotSet));

  // Space width = w("  ") - w(" ") = 100; text width = w(text) - 10; n rounds half to even.
  struct Case {
    int32_t align;
    int32_t width;
    const char* result;
  } cases[] = {{cusb_Left_, 500, "ab   "},   {cusb_Right_, 500, "   ab"}, {cusb_Center_, 500, " ab "},
               {cusb_Left_, 550, "ab    "},  {cusb_Left_, 450, "ab  "},  {cusb_Left_, 200, "ab"}};
  // The text itself is 200 wide. At 550 the spare 350 makes 3.5 blanks, rounded to 4; at 450 it
  // makes 2.5, rounded to 2. Centering in 500 has three blanks to share and places one on each
  // side.
  for (const auto& c : cases) EXPECT_EQ(Strn().TextFix(c.align, "ab", c.width, font), c.result) << c.width;
  EXPECT_EQ(Strn().TextFix(cusb_Left_, "abcdef", 350, font), "abcdef");
  // Truncation keeps the longest start that fits 350: three characters do, four do not.
  EXPECT_EQ(Strn().TextFix(cusb_Left_, "abcdef", 350, font, true), "abc");
  EXPECT_TRUE(Raises([&] { Strn().TextFix(9, "ab", 500, font); }, 10000, "TextFix$", "SW-Err"));
}

TEST(StringPath, ShortenedToFit) {
  FakeMeasurer m;  // "System" 8: 10 + 80 twips per character, so -n allows n characters
  struct Case {
    int32_t trunc;
    const char* path;
    int32_t wdt;
    const char* result;
  } cases[] = {
      {cusc_Left_, "/a/b.txt", 10000, "/a/b.txt"},
      {cusc_Left_, "/home/user/data/file.txt", -16, "/.../file.txt"},
      {cusc_Left_, "/home/user/data/file.txt", -18, "/.../data/file.txt"},
      {cusc_Left_, "data/sub/file.txt", -12, ".../file.txt"},
      {cusc_Left_, "/aaaa/bbbbbbbbbbbbbbbbbbbbbbbb", -5, "/.../bbbbbbbbbbbbbbbbbbbbbbbb"},
      {cusc_Left_, "abcdefghijklmnop", -5, "..."},
      {cusc_Left_, "/home/user/dir/", -10, "/.../dir/"},  // a trailing separator is no cutting point
      {cusc_Right_, "/home/user/file.txt", -15, "/ho.../file.txt"},
      {cusc_Right_, "/home/user/file.txt", -12, ".../file.txt"},
  };
  // In left mode whole leading folders give way to "..." until the rest fits: "/.../data/file.txt"
  // has exactly 18 characters. The last name is not cut, even if it is far wider than the limit,
  // and a path without a separator shrinks to "...". In right mode the start is kept as far as
  // room allows: "/ho" + "..." + "/file.txt" makes 15.
  for (const auto& c : cases) {
    EXPECT_EQ(Strn().AdjFileStr(c.trunc, c.path, nullptr, Variant(c.wdt)), c.result) << c.path << " " << c.wdt;
    EXPECT_EQ(m.lastFont.Name, "System");
    EXPECT_EQ(m.lastFont.Size, 8);
  }
  EXPECT_TRUE(Raises([] { Strn().AdjFileStr(cusc_Right_, "abcdefghijklmnop", nullptr, Variant(-5)); },
                     errInvalidProcedureCall));
  EXPECT_TRUE(Raises([] { Strn().AdjFileStr(cusc_Left_, "/a/b"); }, errTypeMismatch));  // width required
}

TEST(StringPath, HintBoxesFontRestoreAndTextObject) {
  FakeMeasurer m;
  // This is a reference to the font of the shared main form, on which measuring is done, so the
  // checks at the end see what AdjFileStr left there.
  hooks::FontSpec& surface = detail::LibState::Get().EnsureFrmMain().Font;
  surface = FontOf("Arial", 9.75, true);
  {
    BoxRecorder rec;
    EXPECT_EQ(Strn().AdjFileStr(5, "/a/bbbbbbbb", nullptr, Variant(-3)), "");
    // Together with the refused mode above, these four widths leave three boxes in all, so some of
    // them pass without a message.
    for (int32_t wdt : {50, -150, -50, 100}) Strn().AdjFileStr(cusc_Left_, "/a/b", nullptr, Variant(wdt));
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[0].Text, "sw-err");
    EXPECT_EQ(rec.boxes[0].Title, "AdjFileStr$");
    for (size_t i : {1u, 2u}) {
      EXPECT_EQ(rec.boxes[i].Text, "SW-error");
      EXPECT_EQ(rec.boxes[i].Title, "Function AdjFileStr$");
      EXPECT_EQ(rec.boxes[i].Style, hooks::mbOKOnly);
    }
  }
  // Name, size as a whole number and bold state come back.
  EXPECT_EQ(surface.Name, "Arial");
  // 9.75 comes back as 10 because the size is restored as a whole number.
  EXPECT_EQ(surface.Size, 10);
  EXPECT_TRUE(surface.Bold);

  auto object = std::make_shared<FakeText>();
  object->font = FontOf("Courier", 5);  // 10 + 50 twips per character on the surface
  object->width = 610;                  // 12 characters
  // The result has 13 characters and measures 660, more than the 610 available: the last name
  // stays whole, so this is the shortest form. Without a width argument the object's Width
  // applies; the call below overrides it with 5000.
  EXPECT_EQ(Strn().AdjFileStr(cusc_Left_, "/home/user/file.txt", object), "/.../file.txt");
  EXPECT_EQ(m.lastFont.Name, "Courier");
  EXPECT_EQ(Strn().AdjFileStr(cusc_Left_, "/home/user/file.txt", object, Variant(5000)), "/home/user/file.txt");
}

TEST(StringFill, LongestRepetitionThatFits) {
  auto object = std::make_shared<FakeText>();
  object->font = FontOf("Arial", 8.25, true);
  object->width = 750;
  // Here the object's own TextWidth decides: seven characters take 700 of 750, and an eighth would
  // pass it.
  EXPECT_EQ(Strn().CharFill(Variant("*"), object), "*******");
  EXPECT_EQ(Strn().CharFill(Variant("*"), object, Variant(250)), "**");
  // The pattern may be cut in the middle: three characters fit into 350, so "ab" ends as "aba".
  EXPECT_EQ(Strn().CharFill(Variant("ab"), object, Variant(350)), "aba");
  EXPECT_EQ(Strn().CharFill(Variant("*"), object, Variant(50)), "");
  EXPECT_EQ(object->font.Name, "Arial");
  EXPECT_EQ(object->font.Size, 8);  // written back as a whole number
  EXPECT_TRUE(object->font.Bold);
  EXPECT_TRUE(Raises([] { Strn().CharFill(Variant("*"), nullptr); }, errObjectNotSet));
  // Nothing to repeat gives an empty text; a character without width cannot be repeated to a width.
  object->font = FontOf("Arial", 8.25, true);
  EXPECT_EQ(Strn().CharFill(Variant(""), object), "");
  EXPECT_EQ(object->font.Size, 8);  // the font is written back here too
  object->perChar = 0;
  // With a character width of 0 no length would ever reach the limit, so an error is raised
  // instead.
  EXPECT_TRUE(Raises([&] { Strn().CharFill(Variant("*"), object); }, errInvalidProcedureCall));
}
