/*
 * Keeps test texts and numeric parameters in an INI file, where a stored entry overrides what the
 * program supplies. OpenSession_ comes first and takes the file; StoreAndReplace_NewParams then
 * makes an item current, and GetTestParameter reads the parameters of that item. CloseSession_
 * saves the file, while ReleaseSession_ lets go of it without saving. The blank or filled
 * "LastAccessed" entry carries the state of an item through the session.
 */
#include "tester/engine/cls_TestDataFileHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/detail/ParameterEntry.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Conv.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

constexpr char kGeneralSection[] = "General";
constexpr char kItemSectionPrefix[] = "TestID:";
// Blank means the item has not been declared yet in this session.
constexpr char kLastAccessed[] = "LastAccessed";

// The keys of an item section in the order they are created ("Created" holds the creation time).
constexpr std::array<const char*, 17> kItemKeys = {
    "Created",          "LastAccessed",        "OrigTestCaption",  "OrigTestDescription", "OrigTestDetails",
    "OrigUserResponseOptions", "OrigErrorDescription", "OrigErrorAdvice", "OrigEvalDelay", "TestIDExtension",
    "TestCaption",      "TestDescription",     "TestDetails",      "UserResponseOptions", "ErrorDescription",
    "ErrorAdvice",      "EvalDelay"};

std::string TimeText() { return Toolbox37::Format(Variant(Now()), "yyyy-mm-dd hh:nn:ss"); }

std::string NumberToText(const Variant& value) { return Utl().Conv()->NumToStr(value); }

// A number text beyond the double range (overflow) reads as none.
std::optional<Variant> ReadNumber(const std::string& text) {
  try {
    return Utl().Conv()->StrToNum(text);
  } catch (const Toolbox37::Error& e) {
    // Only an overflow counts as "no number"; other errors go on to the caller.
    if (e.Number() != Toolbox37::errOverflow) throw;
    return std::nullopt;
  }
}

// Whether the default recorded in the file is out of date: the recorded text read as a number, taken at the
// precision of the program's default (a Single as a Single), would be written differently from that default. A
// recorded default that cannot be read is out of date.
bool RecordedDefaultDiffers(const std::string& recorded, const Variant& programDefault) {
  const std::optional<Variant> number = ReadNumber(recorded);
  if (!number) return true;
  const double read = number->ToDouble();
  if (!std::isfinite(read)) return true;
  Variant typed(read);
  if (programDefault.VarType() == Toolbox37::vbSingle) {
    // Must come before the cast: converting a double beyond the float range, such as 1e39, is
    // undefined.
    if (std::fabs(read) > std::numeric_limits<float>::max()) return true;
    typed = Variant(static_cast<float>(read));
  }
  // Compares the written forms, because that text is what would go into the file.
  return NumberToText(typed) != NumberToText(programDefault);
}

// An empty entry keeps the program's text, so the file can replace a text but not blank it. A null
// target is skipped, which covers the optional error texts.
void ReplaceWhenSet(const std::string& overriding, std::string* target) {
  if (target && !overriding.empty()) *target = overriding;
}

}  // namespace

// Every access during a session goes through here, so a call before OpenSession_ or after the
// session has ended raises "object not set".
Toolbox37::clsUtil_IniFile& cls_TestDataFileHandler::SessionFile() const {
  if (!file_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_TestDataFileHandler");
  return *file_;
}

std::string cls_TestDataFileHandler::ItemSection() const { return kItemSectionPrefix + currentTestID_; }

// A value that is not a string reads as empty, the same as a blank entry.
std::string cls_TestDataFileHandler::ReadTrimmed(const std::string& section, const std::string& key) const {
  Variant value = SessionFile().GetValue(section, key);
  return value.IsString() ? Toolbox37::detail::TrimSpaces(value.Get<std::string>()) : std::string();
}

// Starts a session on the given file, which must not be null. The error behaviour and cache
// setting are put in place before the file is loaded.
void cls_TestDataFileHandler::OpenSession_(std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_I) {
  if (!TestDataFile_I) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "OpenSession_");
  file_ = std::move(TestDataFile_I);
  // Taken once, so "LastLoaded" and the "LastAccessed" stamps of the whole session carry the same
  // time.
  sessionStart_ = TimeText();
  declarationCounter_ = 0;
  file_->ClearError();
  file_->ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  file_->CacheEnabled(false);
  file_->Load();
  file_->PutValue(kGeneralSection, "LastLoaded", Variant(sessionStart_));

  // The names are copied before any item is declared, so sections added later do not count as
  // present at the start. The collection counts from 1.
  sectionsAtStart_.clear();
  Toolbox37::Collection names = file_->GetSectionNames();
  for (int32_t i = 1; i <= names.Count(); ++i) sectionsAtStart_.push_back(names.Item(i).ToString());
  // Blanking the stamps makes the first declaration of each item recognisable; those still blank
  // at the end were not declared.
  for (const std::string& name : sectionsAtStart_)
    if (Toolbox37::cp1252::FindIgnoreCase(name, kItemSectionPrefix) != std::string::npos)
      file_->PutValue(name, kLastAccessed, Variant(""));
}

void cls_TestDataFileHandler::CloseSession_() {
  Toolbox37::clsUtil_IniFile& file = SessionFile();
  // Stamped before Save so that the time is part of what is saved.
  file.PutValue(kGeneralSection, "LastSaved", Variant(TimeText()));
  file.Save();
  // Last, because file refers to the object that file_ holds. If Save raises, the session stays
  // open.
  file_.reset();
}

// Ends the session without saving and also works when none is open. The members are cleared before
// Load, so an error there still leaves the session released.
void cls_TestDataFileHandler::ReleaseSession_() {
  std::shared_ptr<Toolbox37::clsUtil_IniFile> file = std::move(file_);
  file_.reset();
  currentTestID_.clear();
  if (file) file->Load();
}

// Makes the item current, records the program's texts and then replaces them in place with the
// ones from the file. The user response option is not used.
void cls_TestDataFileHandler::StoreAndReplace_NewParams(const std::string& TestID_I, std::string& TestCaption_IO,
                                                        std::string& TestDescription_IO, std::string& TestDetails_IO,
                                                        int32_t /*UserResponseOption_IO*/,
                                                        std::string* ErrorDescription_IO,
                                                        std::string* ErrorAdvice_IO) {
  currentTestID_ = TestID_I;
  Toolbox37::clsUtil_IniFile& file = SessionFile();
  const std::string section = ItemSection();

  // The names present at session start, compared as the INI file finds sections (case ignored): a section created
  // in this session is created again when its item is declared again.
  const auto present = [&section](const std::string& name) { return Toolbox37::cp1252::EqualsIgnoreCase(name, section); };
  if (std::none_of(sectionsAtStart_.begin(), sectionsAtStart_.end(), present)) {
    // "Created" must stay first in kItemKeys: it gets the time here, and the loop starts at 1 to
    // blank the others.
    file.PutValue(section, kItemKeys[0], Variant(TimeText()));
    for (size_t i = 1; i < kItemKeys.size(); ++i) file.PutValue(section, kItemKeys[i], Variant(""));
  }
  // Counts every declaration, repeats included. For two items present at the start and declared as
  // A, A, B, the stamps end in "#001" for A and "#003" for B.
  ++declarationCounter_;

  // The originals must be stored before the replacement below, or the file's own texts would be
  // recorded as the program's.
  if (ReadTrimmed(section, kLastAccessed).empty()) {
    file.PutValue(section, kLastAccessed,
                  Variant(sessionStart_ + " #" + Toolbox37::Format(Variant(declarationCounter_), "000")));
    file.PutValue(section, "OrigTestCaption", Variant(TestCaption_IO));
    file.PutValue(section, "OrigTestDescription", Variant(TestDescription_IO));
    file.PutValue(section, "OrigTestDetails", Variant(TestDetails_IO));
    file.PutValue(section, "OrigErrorDescription", Variant(ErrorDescription_IO ? *ErrorDescription_IO : ""));
    file.PutValue(section, "OrigErrorAdvice", Variant(ErrorAdvice_IO ? *ErrorAdvice_IO : ""));
  }

  ReplaceWhenSet(ReadTrimmed(section, "TestCaption"), &TestCaption_IO);
  ReplaceWhenSet(ReadTrimmed(section, "TestDescription"), &TestDescription_IO);
  ReplaceWhenSet(ReadTrimmed(section, "TestDetails"), &TestDetails_IO);
  ReplaceWhenSet(ReadTrimmed(section, "ErrorDescription"), ErrorDescription_IO);
  ReplaceWhenSet(ReadTrimmed(section, "ErrorAdvice"), ErrorAdvice_IO);
}

// Reports bad data through the event, for example "Illegal data retrieved for the key [TestID:X1]
// Delay". A handler must set confirmed; then the caller carries on, otherwise an error ends the
// call.
void cls_TestDataFileHandler::Signal(const std::string& text, const std::string& key) {
  const std::string message = text + "[TestID:" + currentTestID_ + "] " + key;
  bool confirmed = false;
  SignalSystemError.Raise(message, confirmed);
  if (!confirmed) Toolbox37::Raise(kTesterError, "GetTestParameter", "'SignalSystemError' event not confirmed!");
}

// Returns the file's value if there is one, else the default, and keeps the default recorded in
// braces beside it. With "5 {3}" in the file and a program default of 4, the entry becomes "5 {4}"
// and the result is 5.
Variant cls_TestDataFileHandler::GetTestParameter(const std::string& KeyName_I, const Variant& DefaultValue_I) {
  if (Toolbox37::detail::TrimSpaces(currentTestID_).empty())
    Toolbox37::Raise(kTesterError, "GetTestParameter", "Fatal error: Test-ID missing!");
  Toolbox37::clsUtil_IniFile& file = SessionFile();
  const std::string section = ItemSection();
  const std::string text = ReadTrimmed(section, KeyName_I);

  std::string valuePart;
  if (!text.empty()) {
    const detail::ParameterEntry entry = detail::ParseParameterEntry(text);
    // Once this is confirmed, whatever value the parser found is still used.
    if (entry.Illegal) Signal("Illegal data retrieved for the key ", KeyName_I);
    valuePart = entry.Value;
    if (!DefaultValue_I.IsEmpty() && RecordedDefaultDiffers(entry.DefaultText, DefaultValue_I))
      file.PutValue(section, KeyName_I, Variant(valuePart + " {" + NumberToText(DefaultValue_I) + "}"));
  } else if (!DefaultValue_I.IsEmpty()) {
    // A blank or absent entry gets the default only, as in "{4}", which leaves the value part free
    // to be filled in.
    file.PutValue(section, KeyName_I, Variant("{" + NumberToText(DefaultValue_I) + "}"));
  }

  Variant result = DefaultValue_I;
  if (!valuePart.empty()) {
    // A value beyond the number range cannot be read: it is bad data, and the default counts.
    if (const std::optional<Variant> number = ReadNumber(valuePart))
      result = *number;
    else
      Signal("Illegal data retrieved for the key ", KeyName_I);
  }
  // Both checks only signal: after confirmation the result is returned as it is.
  if (!result.IsNumeric()) Signal("Illegal value (non-numeric) retrieved for the key ", KeyName_I);
  if (!DefaultValue_I.IsNumeric()) Signal("Illegal default-value (non-numeric) for the key ", KeyName_I);
  return result;
}

}  // namespace RZ5KTest
