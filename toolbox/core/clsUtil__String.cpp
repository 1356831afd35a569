/*
 * Wraps, pads, cuts, searches and rewrites text. Wrapping is layered: MakeMultiLine2 splits at
 * line feeds and calls MakeMultiLine, which lets StringToLines fill lines with the words cut by
 * StringToWords. Widths are character counts or are measured in the font of the hidden main
 * window, which is shared state: MakeFixedWidth and TextFix leave the caller's font set there,
 * while AdjFileStr puts the earlier one back. CharFill measures through the caller's text object
 * instead.
 */
#include "toolbox/core/clsUtil__String.h"

#include <cmath>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"

namespace Toolbox37 {
namespace {

// Without the cast, characters above 127 would be negative where char is signed and would count as
// blanks.
bool isBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

bool sameChar(char a, char b) {
  return cp1252::UpperChar(static_cast<uint8_t>(a)) == cp1252::UpperChar(static_cast<uint8_t>(b));
}

// The length test comes first, so a text shorter than the prefix never matches; an empty prefix
// fits any text.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && cp1252::EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && cp1252::EqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string Spaces(int64_t n, const char* source) {
  // The sign is tested before the cast, which would turn a negative count into a huge length.
  if (n < 0) RaisePlatform(errInvalidProcedureCall, source);
  return std::string(static_cast<size_t>(n), ' ');
}

std::string Align(int32_t align, const std::string& text, int64_t pad, const char* source) {
  switch (align) {
    case cusb_Left_: return text + Spaces(pad, source);
    case cusb_Right_: return Spaces(pad, source) + text;
    // Both sides get the same whole number of spaces: a pad of 5 adds 2 and 2.
    case cusb_Center_: return Spaces(pad / 2, source) + text + Spaces(pad / 2, source);
    default: Raise(LibError, "TextFix$", "SW-Err");
  }
}

// The text-measuring surface of the library: the hidden main window's font.
hooks::FontSpec& measureFont() { return detail::LibState::Get().EnsureFrmMain().Font; }

void setMeasureFont(const hooks::FontSpec& from) {
  hooks::FontSpec& font = measureFont();
  font.Name = from.Name;
  font.Size = from.Size;
  font.Bold = from.Bold;
}

double TextWidth(std::string_view text) { return hooks::MeasureText(measureFont(), text).Width; }

// Name, size (as a whole number) and bold state of a saved font put back.
void putBack(hooks::FontSpec& font, const hooks::FontSpec& saved) {
  font.Name = saved.Name;
  // In the default rounding mode halves go to the even number: 8.5 becomes 8 and 9.5 becomes 10.
  font.Size = std::nearbyint(saved.Size);
  font.Bold = saved.Bold;
}

// The measuring font put back when the scope ends.
class FontRestorer {
 public:
  FontRestorer(hooks::FontSpec& target, const hooks::FontSpec& saved) : target_(target), saved_(saved) {}
  ~FontRestorer() { putBack(target_, saved_); }
  FontRestorer(const FontRestorer&) = delete;
  FontRestorer& operator=(const FontRestorer&) = delete;

 private:
  hooks::FontSpec& target_;
  // A copy, not a reference: AdjFileStr passes the same font as target and as saved state, and a
  // reference would follow the changes it is meant to undo.
  hooks::FontSpec saved_;
};

}  // namespace

std::string clsUtil__String::ArrayToString(const Variant& Array_I, const std::string& Delimiter_I) {
  std::string out;
  for (const Variant& item : Array_I.ToArray().Items) {
    std::string text = item.ToString();
    // The test looks at the text so far, not at the position: the elements "", "a", "", "b" give
    // "a,,b", with no delimiter for the empty first one.
    if (!out.empty()) out += Delimiter_I;
    out += text;
  }
  return out;
}

std::string clsUtil__String::MakeMultiLine(const std::string& Header_I, const std::string& Text_I,
                                           int32_t MaxWidth_I) {
  // The header takes its share of the width: with 4 header characters and a maximum of 20, lines
  // hold 16. A header as long as the maximum leaves 0, which StringToLines refuses as soon as
  // there is a word to place.
  Collection lines = StringToLines(Text_I, MaxWidth_I - static_cast<int32_t>(Header_I.size()));
  if (lines.Count() == 0) return "";
  std::string out = Header_I + lines.Item(1).ToString();
  for (int32_t i = 2; i <= lines.Count(); ++i)
    out += "\r\n" + std::string(Header_I.size(), ' ') + lines.Item(i).ToString();
  return out;
}

std::string clsUtil__String::MakeMultiLine2(const std::string& LineHeader_I, const std::string& Text_I,
                                            int32_t MaxWidth_I) {
  std::string out;
  const std::string blanks(LineHeader_I.size(), ' ');
  size_t begin = 0;
  bool first = true;
  for (;;) {
    size_t lf = Text_I.find('\n', begin);
    // The piece keeps its line feed, which counts as a blank and stays at the end of its word, so
    // the break survives wrapping: "A\nB" with the header "> " gives "> A\n" and then "  B". After
    // a final line feed the last piece is empty and adds nothing.
    size_t end = lf == std::string::npos ? Text_I.size() : lf + 1;
    out += MakeMultiLine(first ? LineHeader_I : blanks, Text_I.substr(begin, end - begin), MaxWidth_I);
    first = false;
    if (lf == std::string::npos) break;
    begin = end;
  }
  return out;
}

Collection clsUtil__String::StringToLines(const std::string& String_I, int32_t Width_I) {
  Collection words = StringToWords(String_I);
  Collection lines;
  std::string line;
  for (int32_t i = 1; i <= words.Count(); ++i) {
    std::string word = words.Item(i).ToString();
    // Trailing blanks count toward the width: at width 6, "aa bbb c" gives "aa " and "bbb c",
    // since "aa bbb " would need 7. The 64-bit cast keeps the comparison signed, so a negative
    // width never passes as a large one.
    if (!line.empty() && static_cast<int64_t>(line.size() + word.size()) <= Width_I) {
      line += word;
      continue;
    }
    if (!line.empty()) lines.Add(Variant(line));
    // A width of 0 could never take a character: refused like a negative one.
    if (Width_I <= 0) RaisePlatform(errInvalidProcedureCall, "StringToLines");
    const auto width = static_cast<size_t>(Width_I);
    // Full chunks are stored and the rest stays open for the next words: at width 4, "abcdefghij"
    // stores "abcd" and "efgh" and goes on with "ij". A word of exactly the width is not cut, so
    // the rest is never empty.
    while (word.size() > width) {
      lines.Add(Variant(word.substr(0, width)));
      word.erase(0, width);
    }
    line = word;
  }
  if (!line.empty()) lines.Add(Variant(line));
  return lines;
}

Collection clsUtil__String::StringToWords(const std::string& String_I, int32_t Flags_I) {
  Collection words;
  int depth = 0;
  bool pending = false;
  std::string word;
  for (char c : String_I) {
    if (!isBlank(c)) {
      // The three bracket kinds share one counter, so any closing bracket ends any opening one. A
      // closing bracket at depth 0 is ignored, which keeps later blanks splitting.
      if (!(Flags_I & cpra_IgnoreClauses_)) {
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
      }
      // A word is stored only when the next non-blank arrives, which is how it keeps its trailing
      // blanks: "f(a, b) c" gives "f(a, b) " and "c". Blanks at the very start become a word of
      // their own.
      if (pending) {
        words.Add(Variant(word));
        word.clear();
        pending = false;
      }
    } else if (depth == 0) {
      pending = true;
    }
    word += c;
  }
  if (!word.empty()) words.Add(Variant(word));
  return words;
}

std::string clsUtil__String::GetClause(Variant& String_IO, const std::string& BeginChar_I,
                                       const std::string& EndChar_I, bool Remove_I) {
  if (BeginChar_I.size() != 1 || EndChar_I.size() != 1) Raise(LibError, "GetClause$", "Illegal clause character!");
  const std::string text = String_IO.ToString();
  size_t begin = cp1252::FindIgnoreCase(text, BeginChar_I);
  if (begin == std::string::npos) return "";
  int depth = 0;
  for (size_t i = begin + 1; i < text.size(); ++i) {
    if (sameChar(text[i], EndChar_I[0])) {
      // The opening character is already behind the scan, so its match is the one that takes the
      // depth below 0: "a(b(c)d)e" returns "b(c)d" and, with Remove_I, leaves "ae". The end
      // character is tested first, so when both are the same the next one closes the clause.
      if (--depth < 0) {
        std::string clause = text.substr(begin + 1, i - begin - 1);
        if (Remove_I) String_IO = Variant(text.substr(0, begin) + text.substr(i + 1));
        return clause;
      }
    } else if (sameChar(text[i], BeginChar_I[0])) {
      ++depth;
    }
  }
  // Without a match the input stays unchanged, even with Remove_I; the result alone does not tell
  // this from an empty clause.
  return "";
}

std::string clsUtil__String::LFToCRLF(const std::string& String_I) {
  std::string out;
  for (char c : String_I) {
    // Dropping every carriage return first keeps an existing CR LF from being doubled; one without
    // a line feed disappears: "a\r\nb\nc\rd" becomes "a\r\nb\r\ncd".
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string clsUtil__String::MakeFixedWidth(const std::string& String_I, int32_t NewWidth_I,
                                            const FontOrTextObject& FontOrTextObject_I, int32_t AppendMethod_I) {
  if (FontOrTextObject_I.IsMissing()) {
    // A text already wide enough comes back uncut. The signed comparison also catches a negative
    // width before the cast below.
    if (static_cast<int64_t>(String_I.size()) >= NewWidth_I) return String_I;
    return String_I + std::string(static_cast<size_t>(NewWidth_I) - String_I.size(), ' ');
  }
  setMeasureFont(FontOrTextObject_I.Font());
  if (AppendMethod_I != cusa_UseSpaces && AppendMethod_I != cusa_UseTabs) Raise(LibError, "", "SW-Err");
  const char fill = AppendMethod_I == cusa_UseTabs ? '\t' : ' ';
  std::string out = String_I;
  double width = TextWidth(out);
  // The whole text is measured again after each fill character, so the result can pass the width,
  // but by less than the last character added.
  while (width < NewWidth_I) {
    out += fill;
    double wider = TextWidth(out);
    if (!(wider > width)) break;  // a fill character the font measures as empty can never reach the width
    width = wider;
  }
  return out;
}

std::string clsUtil__String::NoText(const std::string& String_I, const std::string& NoText_I) {
  // Only the space character counts as empty here: "" and "   " give the replacement, a lone tab
  // is kept.
  return String_I.find_first_not_of(' ') == std::string::npos ? NoText_I : String_I;
}

std::string clsUtil__String::RemoveLeading(const std::string& String_I, const std::string& RemoveChar_I) {
  // One occurrence is removed, not a run: "00012" without a leading "0" is "0012".
  return startsWith(String_I, RemoveChar_I) ? String_I.substr(RemoveChar_I.size()) : String_I;
}

std::string clsUtil__String::AppendLeading(const std::string& String_I, const std::string& AppendChar_I) {
  return startsWith(String_I, AppendChar_I) ? String_I : AppendChar_I + String_I;
}

std::string clsUtil__String::AppendTrailing(const std::string& String_I, const std::string& AppendChar_I) {
  // Case is ignored, so "A.TXT" does not get a second ".txt".
  return endsWith(String_I, AppendChar_I) ? String_I : String_I + AppendChar_I;
}

std::string clsUtil__String::AppendQuotes(const std::string& String_I) {
  if (String_I.empty()) RaisePlatform(errInvalidProcedureCall, "AppendQuotes");
  // A single quote mark is both first and last character and comes back as it is; RemoveQuotes
  // raises an error for it.
  if (String_I.front() == '"' && String_I.back() == '"') return String_I;
  return '"' + String_I + '"';
}

std::string clsUtil__String::RemoveQuotes(const std::string& String_I) {
  if (String_I.empty()) RaisePlatform(errInvalidProcedureCall, "RemoveQuotes");
  if (String_I.front() != '"' || String_I.back() != '"') return String_I;
  // For one character the size minus 2 below would wrap around.
  if (String_I.size() == 1) RaisePlatform(errInvalidProcedureCall, "RemoveQuotes");
  return String_I.substr(1, String_I.size() - 2);
}

std::string clsUtil__String::RemoveTrailing(const std::string& String_I, const std::string& RemoveChar_I) {
  return endsWith(String_I, RemoveChar_I) ? String_I.substr(0, String_I.size() - RemoveChar_I.size()) : String_I;
}

std::string clsUtil__String::Indent(const std::string& Indent_I, const std::string& String_I) {
  std::string out;
  bool lineStart = true;
  for (char c : String_I) {
    bool lineEnd = c == '\r' || c == '\n';
    // The indent waits for the first character that is not a line end, so empty lines get none:
    // "a\n\nb" indented by "  " is "  a\n\n  b".
    if (lineStart && !lineEnd) out += Indent_I;
    out += c;
    lineStart = lineEnd;
  }
  return out;
}

std::string clsUtil__String::StrSeparate(const Variant& Value_I, const std::string& SeparatorChar_I,
                                         int32_t Interval_I) {
  const std::string text = Value_I.ToString();
  if (text.empty()) return "";
  if (Interval_I == 0) RaisePlatform(errDivisionByZero, "StrSeparate");
  std::string out;
  const size_t n = text.size();
  for (size_t k = 1; k <= n; ++k) {
    out.insert(out.begin(), text[n - k]);
    // Built from the right: "1234567" with "," and 3 gives "1,234,567". The test k < n keeps a
    // separator from standing in front, as with "123456". A negative interval groups like its
    // positive value, since only a remainder of 0 matters.
    if (static_cast<int64_t>(k) % Interval_I == 0 && k < n) out.insert(0, SeparatorChar_I);
  }
  return out;
}

std::string clsUtil__String::AdjFileStr(int32_t Trunc_I, const std::string& FileStr_I,
                                        std::shared_ptr<TextObject> TextObject_I, const Variant& Wdt_I) {
  // A trailing separator is never a cutting point: it stands as '\' while the path is cut.
  std::string path = FileStr_I;
  const bool trailing = !path.empty() && path.back() == '/';
  if (trailing) path.back() = '\\';
  auto finish = [trailing](std::string text) {
    if (trailing && !text.empty() && text.back() == '\\') text.back() = '/';
    return text;
  };

  hooks::FontSpec& font = measureFont();
  FontRestorer restore(font, font);
  double limit;
  if (!TextObject_I) {
    font.Name = "System";
    font.Size = 8;
    font.Bold = false;
    double wdt = Wdt_I.ToDouble();  // must be given in this mode
    bool hint = wdt < 0 ? wdt < -100 : wdt < 100;
    if (hint) hooks::MsgBox("SW-error", hooks::mbOKOnly, "Function AdjFileStr$");
    // A negative width is a letter count: -20 means the width of 20 letters "A" in the font just
    // set.
    limit = wdt < 0 ? TextWidth(std::string(static_cast<size_t>(std::nearbyint(-wdt)), 'A')) : wdt;
  } else {
    setMeasureFont(TextObject_I->Font());
    limit = Wdt_I.IsMissing() ? TextObject_I->Width() : Wdt_I.ToDouble();
  }

  // A path that fits returns before Trunc_I is looked at, so an unknown mode shows its message
  // only for a path that is too wide.
  if (TextWidth(path) <= limit) return finish(path);
  switch (Trunc_I) {
    case cusc_Left_: {
      // An absolute path keeps its root in front of the dots.
      const bool rooted = path[0] == '/';
      const std::string prefix = rooted ? "/..." : "...";
      std::string result = prefix;
      // Each round drops one more leading folder: "/home/user/a.txt" is tried as
      // "/.../user/a.txt", then as "/.../a.txt". If none fits, the last and shortest try is
      // returned although it is too wide.
      for (size_t p = path.find('/', rooted ? 1 : 0); p != std::string::npos; p = path.find('/', p + 1)) {
        result = prefix + path.substr(p);
        if (TextWidth(result) <= limit) break;
      }
      return finish(result);
    }
    case cusc_Right_: {
      size_t last = path.rfind('/');
      if (last == std::string::npos) RaisePlatform(errInvalidProcedureCall, "AdjFileStr");
      const std::string tail = "..." + path.substr(last);
      size_t k = 1;
      while (k <= last && TextWidth(path.substr(0, k) + tail) <= limit) ++k;
      // The loop stops at the first head that is too long, so one character less is kept: if k
      // ends at 4, "/home/user/a.txt" gives "/ho.../a.txt". If not even one character fits, the
      // dots and the file name stand alone.
      return finish(path.substr(0, k - 1) + tail);
    }
    default:
      hooks::MsgBox("sw-err", hooks::mbOKOnly, "AdjFileStr$");
      return "";
  }
}

std::string clsUtil__String::CharFill(const Variant& Char_I, std::shared_ptr<TextObject> TextObject_I,
                                      const Variant& Wdt_I) {
  if (!TextObject_I) RaisePlatform(errObjectNotSet, "CharFill");
  const hooks::FontSpec saved = TextObject_I->Font();
  // The destructor writes the font back on every way out from here, raised errors included.
  struct WriteBack {
    TextObject& object;
    hooks::FontSpec saved;
    ~WriteBack() {
      hooks::FontSpec f = object.Font();
      putBack(f, saved);
      object.Font(f);
    }
  } writeBack{*TextObject_I, saved};
  const double limit = Wdt_I.IsMissing() ? TextObject_I->Width() : Wdt_I.ToDouble();
  const std::string unit = Char_I.ToString();
  // Any repetition of nothing is empty; a character without width would repeat without end.
  if (unit.empty()) return "";
  if (!(TextObject_I->TextWidth(unit) > 0)) RaisePlatform(errInvalidProcedureCall, "CharFill");
  // The first loop runs one unit past the limit and the second cuts back by single characters: at
  // a unit width of 50 and a limit of 170 it grows to 4 units (200) and returns 3. A unit of
  // several characters can therefore end cut in the middle.
  std::string out;
  while (TextObject_I->TextWidth(out) <= limit) out += unit;
  while (!out.empty() && TextObject_I->TextWidth(out) > limit) out.pop_back();
  return out;
}

void clsUtil__String::CharReplace(std::string& String_IO, const std::string& SeekChar, const std::string& ReplChar) {
  if (SeekChar.empty() || ReplChar.empty()) return;
  // Only the first character of each match is overwritten, with the first of ReplChar. Going on at
  // p + 1 makes the loop end even when the new character matches again, as when "a" becomes "A".
  for (size_t p = cp1252::FindIgnoreCase(String_IO, SeekChar); p != std::string::npos;
       p = cp1252::FindIgnoreCase(String_IO, SeekChar, p + 1))
    String_IO[p] = ReplChar[0];
}

std::string clsUtil__String::StrReplace(const std::string& String_I, const std::string& SeekString_I,
                                        const std::string& ReplaceString_I) {
  if (SeekString_I.empty()) return String_I;
  std::string out = String_I;
  // The search goes on behind the inserted text, so a replacement that contains the sought text is
  // not replaced again: "a" by "aa" turns "aba" into "aabaa".
  for (size_t p = cp1252::FindIgnoreCase(out, SeekString_I); p != std::string::npos;
       p = cp1252::FindIgnoreCase(out, SeekString_I, p + ReplaceString_I.size()))
    out.replace(p, SeekString_I.size(), ReplaceString_I);
  return out;
}

void clsUtil__String::TabReplace(std::string& String_IO, int32_t NofSpaces_I) {
  // Without a tab the count is not checked, so a negative one raises an error only when it would
  // be used.
  if (String_IO.find('\t') == std::string::npos) return;
  const std::string spaces = Spaces(NofSpaces_I, "TabReplace");
  std::string out;
  for (char c : String_IO) {
    if (c == '\t') out += spaces;
    else out += c;
  }
  String_IO = out;
}

std::string clsUtil__String::TextFix(int32_t Align_I, const std::string& Text_I, const int32_t& Width_I,
                                     const FontOrTextObject& FontOrTextObject_I, bool Truncate_I) {
  const int64_t width = Width_I;
  if (FontOrTextObject_I.IsMissing()) {
    const auto length = static_cast<int64_t>(Text_I.size());
    // A negative width cannot get past this test, as a length is at least 0; with Truncate_I it is
    // refused before the cast below.
    if (length <= width) return Align(Align_I, Text_I, width - length, "TextFix");
    if (!Truncate_I) return Text_I;
    if (width < 0) RaisePlatform(errInvalidProcedureCall, "TextFix");
    return Text_I.substr(0, static_cast<size_t>(width));
  }
  setMeasureFont(FontOrTextObject_I.Font());
  const double one = TextWidth(" ");
  // The second space shows what one space really adds; the rest of the first measurement is a
  // fixed extra, taken off the text once. If one space measures 70 and two 120, a space adds 50
  // and the extra is 20: a text measured at 320 counts as 300, and a width of 600 gets 6 spaces.
  const double spaceWidth = TextWidth("  ") - one;
  const double textWidth = TextWidth(Text_I) - (one - spaceWidth);
  if (textWidth > width) {
    if (!Truncate_I) return Text_I;
    std::string out = Text_I;
    while (!out.empty() && TextWidth(out) > width) out.pop_back();
    return out;
  }
  const double spaces = std::nearbyint((width - textWidth) / spaceWidth);
  // A space width of 0 makes the quotient infinite or NaN; the negated test catches both before
  // the cast to an integer.
  if (!(spaces >= -2147483648.0 && spaces <= 2147483647.0)) RaisePlatform(errOverflow, "TextFix");
  return Align(Align_I, Text_I, static_cast<int64_t>(spaces), "TextFix");
}

std::string clsUtil__String::StrField(const std::string& Str_I, int32_t FieldNo_I, const std::string& DelimCh_I) {
  // An empty text has no field at all, not even field 0.
  if (Str_I.empty() || DelimCh_I.empty()) return DelimCh_I;
  size_t begin = 0;
  // For "a;b;c" field 1 is "b" and field 3 gives ";". An empty field gives "", which keeps it
  // apart from a missing one. A negative number skips the loop and reads field 0.
  for (int32_t n = 0; n < FieldNo_I; ++n) {
    size_t p = cp1252::FindIgnoreCase(Str_I, DelimCh_I, begin);
    if (p == std::string::npos) return DelimCh_I;
    begin = p + DelimCh_I.size();
  }
  size_t end = cp1252::FindIgnoreCase(Str_I, DelimCh_I, begin);
  return Str_I.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace Toolbox37
