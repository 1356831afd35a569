#include "toolbox/core/clsUtil_IniFile.h"

#include <optional>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace Toolbox37 {

namespace {

constexpr int32_t kIconCritical = 16;  // ucIconCritical_ of the message dialog
constexpr int32_t kSecondButton = 2;   // button numbers of the message dialog count from 1

// Trimmed means leading and trailing space characters removed (tabs are no blanks).
std::string trim(const std::string& s) { return detail::TrimSpaces(s); }

bool isHeaderText(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '['; }

// The key of a trimmed key line: the text before the first "=", trailing blanks removed.
std::string keyOf(const std::string& trimmed, size_t eq) { return trim(trimmed.substr(0, eq)); }

bool isLineOfKey(const std::string& trimmed, const std::string& key) {
  size_t eq = trimmed.find('=');
  return eq != std::string::npos && cp1252::EqualsIgnoreCase(keyOf(trimmed, eq), key);
}

// The text form of a value as written to the file and shown in reports (Null joins as nothing).
std::string valueText(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// A text as one line: every line break in it (CR LF, a lone CR, a lone LF) becomes one blank, so that a written
// value, key or section name never spans lines (a stray line could read as a key or a header). Names are taken in
// this form by every member, so writing and reading with the same name reach the same line.
std::string oneLineText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Why a key name (in its one-line form) cannot be written as a line that a lookup by the same name finds again, ""
// when it can: the key of a line is its text before the first "=", blanks around it removed, and a line whose
// trimmed text begins with "[" is a section header.
std::string unwritableKeyReason(const std::string& key) {
  if (key.find('=') != std::string::npos) return "A key name cannot hold \"=\"";
  if (!key.empty() && (key.front() == ' ' || key.back() == ' ')) return "A key name cannot begin or end with a blank";
  if (!key.empty() && key.front() == '[') return "A key name cannot begin with \"[\"";
  return "";
}

bool isEmptyValue(const Variant& v) { return v.IsEmpty() || (v.IsString() && v.Get<std::string>().empty()); }

// The cache's marker for "read before and found empty": an error value, never returned to a caller.
Variant notFoundMarker() { return Variant::ErrorValue(static_cast<int32_t>(0x800A0000u | 1u)); }

std::string numericSubError(const Variant& min, const Variant& max) {
  bool hasMin = !min.IsMissing(), hasMax = !max.IsMissing();
  if (hasMin && hasMax) return "Expected numeric value in the range " + valueText(min) + " to " + valueText(max);
  if (hasMin) return "Expected numeric value greather than or equal " + valueText(min);
  if (hasMax) return "Expected numeric value less than or equal " + valueText(max);
  return "Expected numeric value.";
}

std::string stringSubError(const Variant& min, const Variant& max) {
  bool hasMin = !min.IsMissing(), hasMax = !max.IsMissing();
  if (hasMin && hasMax)
    return "Expected string with min-length = " + valueText(min) + " and max-length = " + valueText(max);
  if (hasMin) return "Expected string with min-length = " + valueText(min);
  if (hasMax) return "Expected string with max-length = " + valueText(max);
  return "Expected non-empty string";
}

// The list check: string elements match ignoring case; other elements match a numeric value of equal number,
// which then becomes the result (a double).
bool inCheckList(const std::string& value, const VariantArray& list, Variant& result) {
  double number = 0;
  bool numeric = ParseNumber(value, number);
  for (const auto& item : list.Items) {
    if (item.IsString()) {
      if (cp1252::EqualsIgnoreCase(item.Get<std::string>(), value)) return true;
    } else if (numeric && !item.IsNull() && item.ToDouble() == number) {
      result = Variant(number);
      return true;
    }
  }
  return false;
}

std::string listSubError(const VariantArray& list) {
  std::string s = "Expected value in list: ";
  for (const auto& item : list.Items) s += valueText(item) + " | ";
  s.resize(s.size() - 3);
  return s;
}

}  // namespace

clsUtil_IniFile::clsUtil_IniFile()
    : buffer_(std::make_shared<clsUtil_FileBuff>()), list_(buffer_->xGetLListObjectRef()) {}

void clsUtil_IniFile::ErrorBehavior(int32_t value) {
  if (value < INI_NoUserNotificationButTerminate_ || value > INI_UserNotificationWithChoice_)
    Raise(LibError, "ErrorBehavior_", "Illegal error-behavior parameter.");
  errorBehavior_ = static_cast<conIniFileErrorBehaviors>(value);
}

void clsUtil_IniFile::ClearError() {
  lastNumber_ = 0;
  lastSource_.clear();
  lastDescription_.clear();
  lastDetails_.clear();
}

void clsUtil_IniFile::CacheEnabled(bool value) {
  cacheEnabled_ = value;
  if (!value) cache_.clear();
}

Variant clsUtil_IniFile::LastError(int32_t ErrParameter_I) const {
  switch (ErrParameter_I) {
    case ucErrNumber_: return Variant(lastNumber_);
    case ucErrSource_: return Variant(lastSource_);
    case ucErrDescription_: return Variant(lastDescription_);
    case ucErrDetails_: return Variant(lastDetails_);
    default: Raise(LibError, "LastError", "Illegal parameter-value");
  }
}

void clsUtil_IniFile::File(const std::string& value) {
  buffer_->File(value);
  file_ = value;
  fileType_ = cp1252::Upper(detail::Internal<clsUtil__File>().GetFileExtension(value));
}

bool clsUtil_IniFile::FindSection(const std::string& section) {
  list_->Reset();
  list_->Find("[" + section + "]");
  return list_->LineNo() != 0;
}

bool clsUtil_IniFile::NextBodyLine(std::string& trimmed) {
  if (list_->LineNo() >= list_->Count()) return false;
  trimmed = trim(list_->GetNext());
  return !isHeaderText(trimmed);
}

void clsUtil_IniFile::RemoveCacheEntries(const std::string& containing) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (cp1252::FindIgnoreCase(it->first, containing) != std::string::npos) it = cache_.erase(it);
    else ++it;
  }
}

Collection clsUtil_IniFile::GetKeyNames(const std::string& Section_I) {
  Collection names;
  if (!FindSection(oneLineText(Section_I))) return names;
  for (std::string t; NextBodyLine(t);) {
    if (!t.empty() && (t[0] == '\'' || t[0] == ';')) continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    names.Add(Variant(keyOf(t, eq)));
  }
  return names;
}

Collection clsUtil_IniFile::GetSectionNames() {
  Collection names;
  list_->Reset();
  while (list_->LineNo() < list_->Count()) {
    std::string t = trim(list_->GetNext());
    if (!isHeaderText(t)) continue;
    size_t close = t.find(']');
    if (close == std::string::npos || close < 2) continue;
    names.Add(Variant(t.substr(1, close - 1)));
  }
  return names;
}

void clsUtil_IniFile::DeleteSection(const std::string& Section_I) {
  const std::string section = oneLineText(Section_I);
  if (FindSection(section)) {
    int32_t header = list_->LineNo();
    list_->Delete();
    // The body ends at a line whose trimmed text begins with "[", as for every key operation, so an indented
    // header of the next section is never taken for a body line.
    while (list_->LineNo() == header && !isHeaderText(trim(list_->Line()))) list_->Delete();
  }
  if (cacheEnabled_) RemoveCacheEntries("[" + section + "]");
}

void clsUtil_IniFile::DeleteKey(const std::string& Section_I, const std::string& Key_I) {
  const std::string section = oneLineText(Section_I), key = oneLineText(Key_I);
  if (FindSection(section)) {
    for (std::string t; NextBodyLine(t);) {
      if (isLineOfKey(t, key)) {
        list_->Delete();
        break;
      }
    }
  }
  if (cacheEnabled_) RemoveCacheEntries(CacheKey(section, key));
}

Variant clsUtil_IniFile::GetValue(const std::string& Section_I, const std::string& Key_I, const Variant& DefaultValue_I,
                                  int32_t ParameterCheck_I, const Variant& MinValueOrList_I,
                                  const Variant& MaxValue_I) {
  const std::string section = oneLineText(Section_I), key = oneLineText(Key_I);
  const std::string cacheKey = CacheKey(section, key);
  if (cacheEnabled_) {
    auto it = cache_.find(cacheKey);
    if (it != cache_.end()) return it->second.IsError() ? Variant() : it->second;
  }
  const bool defaultPassed = !DefaultValue_I.IsMissing();
  const std::string defaultLine = defaultPassed ? "Default value:  " + valueText(DefaultValue_I) + "\n" : "";

  std::optional<std::string> found;
  if (FindSection(section)) {
    for (std::string t; NextBodyLine(t);) {
      if (isLineOfKey(t, key)) {
        found = trim(t.substr(t.find('=') + 1));
        break;
      }
    }
  }

  Variant result;
  if (found) {
    result = Variant(*found);
    auto& misc = detail::Internal<clsUtil__Misc>();
    bool ok = true;
    std::string subError;
    switch (ParameterCheck_I) {
      case INI_NoParameterCheck_:
        break;
      case INI_IsNumeric_:
        ok = misc.NumOK(result, MinValueOrList_I, MaxValue_I);
        if (!ok) subError = numericSubError(MinValueOrList_I, MaxValue_I);
        break;
      case INI_IsString_:
        ok = misc.StrOK(result, MinValueOrList_I, MaxValue_I);
        if (!ok) subError = stringSubError(MinValueOrList_I, MaxValue_I);
        break;
      case INI_IsInList_: {
        const VariantArray& list = MinValueOrList_I.ToArray();  // no array: type mismatch
        ok = inCheckList(*found, list, result);
        if (!ok) subError = listSubError(list);
        break;
      }
      default:
        Raise(LibError, "clsUtility_IniFile - GetValue_", "sw-err");
    }
    if (!ok) {
      std::string shown = found->empty() ? "<missing>" : *found;
      ReportIniError(LibError, "GetValue_", "Parameter value check failed!",
                     "Sub-error:  " + subError + "\nActual value:  " + shown + "\n" + defaultLine + "Section:  [" +
                         section + "]\nKey:  " + key + "\nFile:  " + file_,
                     "", defaultPassed);
      if (defaultPassed) result = DefaultValue_I;
    }
  } else {
    ReportIniError(LibError, "GetValue", "Unable to get value!",
                   "Sub-error:  Section or key not found\nSection:  [" + section + "]\nKey:  " + key + "\n" +
                       defaultLine + "File:  " + file_,
                   "", defaultPassed);
    if (defaultPassed) result = DefaultValue_I;
  }
  if (cacheEnabled_) cache_[cacheKey] = isEmptyValue(result) ? notFoundMarker() : result;
  return result;
}

Variant clsUtil_IniFile::GetSection(const std::string& Section_I, Variant* Values_O) {
  const std::string section = oneLineText(Section_I);
  if (!FindSection(section)) {
    ReportIniError(LibError, "GetSection_", "Unable to get section!",
                   "Sub-error:  Section not found\nSection:  [" + section + "]\nFile:  " + file_, "", false);
    return Variant();
  }
  std::vector<std::string> lines;
  for (std::string t; NextBodyLine(t);) lines.push_back(t);
  if (Values_O && Values_O->IsArray() && Values_O->ToArray().ElementType == vbString) {
    VariantArray& arr = Values_O->ToArray();
    int16_t stored = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      int64_t at = static_cast<int64_t>(i) - arr.LowerBound;
      if (at < 0 || at >= static_cast<int64_t>(arr.Items.size())) RaisePlatform(errSubscriptOutOfRange, "GetSection");
      if (stored == INT16_MAX) RaisePlatform(errOverflow, "GetSection");
      arr.Items[static_cast<size_t>(at)] = Variant(lines[i]);
      ++stored;
    }
    return Variant(stored);
  }
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  if (Values_O) {
    *Values_O = Variant(text);
    return Variant();
  }
  return Variant(text);
}

void clsUtil_IniFile::PutSection(const std::string& Section_I, const Variant& Values_I, const Variant& NofLines_I) {
  if (cacheEnabled_) Raise(LibError, "clsUtil_IniFile - PutSection", "Method not allowed when cache is enabled!");
  std::vector<std::string> lines;
  if (!NofLines_I.IsMissing()) {
    const VariantArray& values = Values_I.ToArray();
    int32_t n = NofLines_I.ToLong();
    for (int32_t i = 0; i < n; ++i) {
      int64_t at = static_cast<int64_t>(i) - values.LowerBound;
      if (at < 0 || at >= static_cast<int64_t>(values.Items.size()))
        RaisePlatform(errSubscriptOutOfRange, "PutSection");
      lines.push_back(valueText(values.Items[static_cast<size_t>(at)]));
    }
  } else {
    lines.push_back(valueText(Values_I));
  }

  const std::string section = oneLineText(Section_I);
  if (FindSection(section)) {
    int32_t header = list_->LineNo();
    if (header < list_->Count()) {
      list_->Next_();
      for (;;) {
        // As for DeleteSection: the next header is found by its trimmed text.
        if (isHeaderText(trim(list_->Line()))) {
          list_->Previous();
          break;
        }
        list_->Delete();
        if (list_->LineNo() == header) break;  // the last line went: the cursor fell back onto the header
      }
    }
  } else {
    list_->FindEnd();
    list_->Insert("[" + section + "]");
  }
  for (const auto& l : lines) list_->Insert(l);
}

void clsUtil_IniFile::PutValue(const std::string& Section_I, const std::string& Key_I, const Variant& Value_I) {
  static const char* const kSource = "clsUtil_IniFile - PutValue_";
  if (cacheEnabled_ && Value_I.IsError()) Raise(LibError, kSource, "Errorvalue-type not allowed!");
  const std::string section = oneLineText(Section_I), key = oneLineText(Key_I);
  // A key that would be written as a line never found again (which then multiplies at every save, or, as a
  // header, hides a real section) is refused: reported, nothing written.
  if (const std::string why = unwritableKeyReason(key); !why.empty()) {
    ReportIniError(LibError, "PutValue_", "Unable to put value, invalid key name \"" + key + "\"!",
                   "Sub-error:  " + why + "\nSection:  [" + section + "]\nKey:  " + key + "\nFile:  " + file_, "",
                   false);
    return;
  }
  const std::string text = valueText(Value_I);
  const std::string written = oneLineText(text);
  const std::string keyLine = key + "= " + written;
  // A line a lookup could take for a section's header (before the real one, it would hide that section) is never
  // written: refused before anything changes.
  if (detail::CouldHoldSectionHeader(keyLine))
    Raise(LibError, kSource, "Key line with \"[\" before \"]\" not allowed!");
  const bool found = FindSection(section);
  if (!found && section.find_first_of("[]") != std::string::npos)
    Raise(LibError, kSource, "New section name with \"[\" or \"]\" not allowed!");
  if (cacheEnabled_)
    cache_[CacheKey(section, key)] =
        isEmptyValue(Value_I) ? notFoundMarker() : (written == text ? Value_I : Variant(written));

  if (!found) {
    list_->FindEnd();
    list_->Insert("[" + section + "]");
    list_->Insert(keyLine);
    return;
  }
  std::string t;
  while (NextBodyLine(t)) {
    if (isLineOfKey(t, key)) {
      list_->Line(keyLine);
      return;
    }
  }
  // At the next header: the key line goes directly before it; at the end of the lines: after the last.
  if (isHeaderText(t)) list_->Previous();
  list_->Insert(keyLine);
}

void clsUtil_IniFile::Load() {
  cache_.clear();
  try {
    buffer_->Load();
  } catch (const Toolbox37::Error& e) {
    ReportIniError(LibError, "Load_", "Unable to load data from " + fileType_ + "-file!",
                   "Sub-error:  " + e.Description() + "\nExpected path and filename:  " + file_, "", false);
  }
}

void clsUtil_IniFile::Save() {
  try {
    buffer_->Save();
  } catch (const Toolbox37::Error& e) {
    ReportIniError(LibError, "Save_", "Unable to save data to " + fileType_ + "-file!",
                   "Sub-error:  " + e.Description() + "\nFile:  " + file_, "", false);
  }
}

void clsUtil_IniFile::ReportIniError(int32_t number, const std::string& source, const std::string& description,
                                     const std::string& details, const std::string& caption, bool defaultAvailable) {
  const std::string shownCaption = caption.empty() ? "Error - " + fileType_ + "-file" : caption;
  lastNumber_ = number;
  lastSource_ = "clsUtil_IniFile." + source;
  lastDescription_ = description;
  lastDetails_ = "Procedure:  " + lastSource_ + "\n" + details;

  {  // the handlers get copies: what they write has no effect
    int32_t n = number;
    std::string s = source, d = description, det = details;
    Error.Raise(n, s, d, det);
  }

  bool terminate = false;
  if (errorBehavior_ == INI_NoUserNotificationButTerminate_) {
    terminate = true;
  } else if (errorBehavior_ != INI_NoUserNotificationButContinue_) {
    detail::RequestBip(3, 0);
    hooks::MsgDlgRequest dlg;
    dlg.Caption = shownCaption;
    dlg.Icon = kIconCritical;
    dlg.Details = lastDetails_;
    if (errorBehavior_ == INI_UserNotificationWithTerminate_) {
      dlg.Buttons = {"OK"};
      dlg.Message = description + "\n\nCorrect the error and restart application.";
      hooks::ShowMsgDlg(dlg);
      terminate = true;
    } else if (errorBehavior_ == INI_UserNotificationWithContinue_) {
      dlg.Buttons = {"OK"};
      dlg.Message = description + "\n\nPress 'OK' to continue.";
      hooks::ShowMsgDlg(dlg);
    } else {
      dlg.Buttons = {"Yes", "No"};
      dlg.Message = description + "\n\n" + (defaultAvailable ? "Continue with default?" : "Continue?");
      terminate = hooks::ShowMsgDlg(dlg) == kSecondButton;
    }
  }
  if (terminate) {
    TerminateApp.Raise();
    RaiseAbnormalTermination();
  }
}

std::vector<std::string> detail::IniFileLines(clsUtil_IniFile& ini) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(ini.list_->Count()));
  ini.list_->Reset();
  while (ini.list_->LineNo() < ini.list_->Count()) lines.push_back(ini.list_->GetNext());
  return lines;
}

void detail::SetIniFileLines(clsUtil_IniFile& ini, const std::vector<std::string>& lines) {
  ini.cache_.clear();
  ini.list_->Clear();
  for (const std::string& line : lines) ini.list_->Insert(line);
}

bool detail::CouldHoldSectionHeader(std::string_view text) {
  const size_t open = text.find('[');
  return open != std::string_view::npos && text.find(']', open + 1) != std::string_view::npos;
}

void detail::SaveWithin(clsUtil_IniFile& file, std::shared_ptr<const ConfinedFolder> folder) {
  SaveWithin(*file.buffer_, std::move(folder));
}

void clsUtil_IniFile::RaiseAbnormalTermination() { Raise(LibError, "", "Abnormal termination!"); }

}  // namespace Toolbox37
