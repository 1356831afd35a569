// The text toolbox: word wrapping with line headers, words and lines, bracketed clauses, fixed widths in
// characters or measured twips, path shortening for display, leading and trailing characters, quotes,
// replacing, indenting, digit grouping and fields. Every search and comparison ignores case; a blank is a
// character of code 32 or less; widths in characters count every character (a tab too) as one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/TextObject.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum cusa_AppendMethod : int32_t { cusa_UseSpaces = 0, cusa_UseTabs = 1 };
enum cusb_TextAlignment : int32_t { cusb_Left_ = 0, cusb_Right_ = 1, cusb_Center_ = 2 };
enum cusc_TruncateEnd : int32_t { cusc_Left_ = 0, cusc_Right_ = 1 };
enum cpra_Flags : int32_t { cpra_IgnoreClauses_ = 1 };

class TOOLBOX37_API clsUtil__String {
 public:
  explicit clsUtil__String(HelperKey) {}

  // The elements' texts joined; the delimiter goes only behind a non-empty beginning.
  std::string ArrayToString(const Variant& Array_I, const std::string& Delimiter_I = ",");
  // Text wrapped to MaxWidth_I characters, the header in front of the first line, blanks in front of the others.
  std::string MakeMultiLine(const std::string& Header_I, const std::string& Text_I, int32_t MaxWidth_I);
  // As MakeMultiLine for each line-feed-ended piece of the text (line breaks kept as they are).
  std::string MakeMultiLine2(const std::string& LineHeader_I, const std::string& Text_I, int32_t MaxWidth_I);
  // Greedy fill of words into lines of at most Width_I characters (longer words cut hard).
  Collection StringToLines(const std::string& String_I, int32_t Width_I);
  // Words with their trailing blanks; blanks inside brackets do not split (unless cpra_IgnoreClauses_).
  Collection StringToWords(const std::string& String_I, int32_t Flags_I = 0);
  // The text between the first BeginChar_I and its matching EndChar_I; Remove_I cuts clause and brackets out.
  std::string GetClause(Variant& String_IO, const std::string& BeginChar_I, const std::string& EndChar_I,
                        bool Remove_I = false);
  std::string LFToCRLF(const std::string& String_I);
  // Padded with spaces to NewWidth_I characters, or (with a font or text object) with spaces or tabs until the
  // measured width reaches NewWidth_I twips.
  std::string MakeFixedWidth(const std::string& String_I, int32_t NewWidth_I,
                             const FontOrTextObject& FontOrTextObject_I = {},
                             int32_t AppendMethod_I = cusa_UseSpaces);
  std::string NoText(const std::string& String_I, const std::string& NoText_I = "- - -");
  std::string RemoveLeading(const std::string& String_I, const std::string& RemoveChar_I);
  std::string AppendLeading(const std::string& String_I, const std::string& AppendChar_I);
  std::string AppendTrailing(const std::string& String_I, const std::string& AppendChar_I);
  std::string AppendQuotes(const std::string& String_I);
  std::string RemoveQuotes(const std::string& String_I);
  std::string RemoveTrailing(const std::string& String_I, const std::string& RemoveChar_I);
  std::string Indent(const std::string& Indent_I, const std::string& String_I);
  // The value's text with SeparatorChar_I after every Interval_I characters counted from the right.
  std::string StrSeparate(const Variant& Value_I, const std::string& SeparatorChar_I, int32_t Interval_I);
  // A path shortened with "..." to fit a width: keeping its end (cusc_Left_) or its file name (cusc_Right_).
  // Wdt_I: twips, or (negative) the width of that many letters "A"; with a text object its Width when missing.
  std::string AdjFileStr(int32_t Trunc_I, const std::string& FileStr_I,
                         std::shared_ptr<TextObject> TextObject_I = nullptr, const Variant& Wdt_I = Variant::Missing());
  // The longest repetition of Char_I that fits the width (the object's Width when Wdt_I is missing).
  std::string CharFill(const Variant& Char_I, std::shared_ptr<TextObject> TextObject_I,
                       const Variant& Wdt_I = Variant::Missing());
  void CharReplace(std::string& String_IO, const std::string& SeekChar, const std::string& ReplChar);
  std::string StrReplace(const std::string& String_I, const std::string& SeekString_I,
                         const std::string& ReplaceString_I);
  void TabReplace(std::string& String_IO, int32_t NofSpaces_I);
  // Aligned in Width_I characters, or (with a font or text object) in Width_I twips; Truncate_I cuts a longer text.
  std::string TextFix(int32_t Align_I, const std::string& Text_I, const int32_t& Width_I,
                      const FontOrTextObject& FontOrTextObject_I = {}, bool Truncate_I = false);
  // Field FieldNo_I (from 0) of a delimited text; the delimiter itself when there is no such field.
  std::string StrField(const std::string& Str_I, int32_t FieldNo_I, const std::string& DelimCh_I);
};

}  // namespace Toolbox37
