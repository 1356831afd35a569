// One INI-format text file held in memory with typed access: values read with an optional default and check,
// written key by key or section by section, listed and deleted; loaded and saved as a whole.
// Failures of lookups, checks, loads and saves go through one reporter (Error event, then the error behaviour:
// silent, or beeps and the message dialog, possibly ending with TerminateApp and "Abnormal termination!").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil_FileBuff.h"
#include "toolbox/core/clsUtil_LinkedList.h"

namespace Toolbox37 {

class clsUtil_IniFile;

namespace detail {
// The lines the object holds, in file order (what Save writes): for the kit's readers that take the whole content
// in one pass instead of a lookup per key.
TOOLBOX37_API std::vector<std::string> IniFileLines(clsUtil_IniFile& ini);
// Puts back lines taken with IniFileLines (the value cache emptied): for a reader that takes back a change it tried.
TOOLBOX37_API void SetIniFileLines(clsUtil_IniFile& ini, const std::vector<std::string>& lines);
class ConfinedFolder;
// From now on Save writes through folder->SaveFile (ConfinedFolder.h; File must lie inside the folder), nothing
// written through a link that leads out of it; without a folder, through SaveFileSafely again.
TOOLBOX37_API void SaveWithin(clsUtil_IniFile& file, std::shared_ptr<const ConfinedFolder> folder);
// Whether a text holds a "[" with a "]" anywhere after it: a line holding it could be taken for a section's header
// (the header of section S is the first line that holds "[S]"), so PutValue writes no key line that does. For a
// caller that refuses such a text before it comes to PutValue.
TOOLBOX37_API bool CouldHoldSectionHeader(std::string_view text);
}  // namespace detail

enum conIniFileErrorBehaviors : int32_t {
  INI_NoUserNotificationButTerminate_ = 1,
  INI_NoUserNotificationButContinue_ = 2,
  INI_UserNotificationWithTerminate_ = 3,
  INI_UserNotificationWithContinue_ = 4,
  INI_UserNotificationWithChoice_ = 5,
};

enum conIniFileParameterCheckTypes : int32_t {
  INI_NoParameterCheck_ = 0,
  INI_IsNumeric_ = 1,
  INI_IsString_ = 2,
  INI_IsInList_ = 3,
};

enum conErrParameters : int32_t {
  ucErrNumber_ = 1,
  ucErrSource_ = 2,
  ucErrDescription_ = 3,
  ucErrDetails_ = 4,
};

class TOOLBOX37_API clsUtil_IniFile {
 public:
  clsUtil_IniFile();

  // Keys of a section in file order (duplicates included; comments and lines without "=" skipped).
  Collection GetKeyNames(const std::string& Section_I);
  // Names of every header line ("[" first when trimmed, first "]" at the third character or later).
  Collection GetSectionNames();
  conIniFileErrorBehaviors ErrorBehavior() const { return errorBehavior_; }
  // Outside 1..5: error 10000 "Illegal error-behavior parameter.".
  void ErrorBehavior(int32_t value);
  void ClearError();
  bool CacheEnabled() const { return cacheEnabled_; }
  // False also clears the cache.
  void CacheEnabled(bool value);
  // Deletes the header and the body up to the next header (a line whose trimmed text begins with "[").
  void DeleteSection(const std::string& Section_I);
  void DeleteKey(const std::string& Section_I, const std::string& Key_I);
  // The number (Long), source, description or details of the last report.
  Variant LastError(int32_t ErrParameter_I = ucErrNumber_) const;
  std::string File() const { return file_; }
  // Names the file only: nothing is read until Load(). Until then every lookup finds nothing, also in a file that
  // exists (GetValue reports "Unable to get value!"): set File, then call Load().
  void File(const std::string& value);
  Variant GetValue(const std::string& Section_I, const std::string& Key_I,
                   const Variant& DefaultValue_I = Variant::Missing(), int32_t ParameterCheck_I = INI_NoParameterCheck_,
                   const Variant& MinValueOrList_I = Variant::Missing(), const Variant& MaxValue_I = Variant::Missing());
  // Values_O: a string array receives the lines (result: their number, 16-bit); any other variant receives the
  // lines as one CR LF text (result Empty); nullptr (omitted): the result is that text.
  Variant GetSection(const std::string& Section_I, Variant* Values_O = nullptr);
  // Replaces the body of a section (refused while the cache is on). With NofLines_I, elements 0..N-1 of the
  // array Values_I become the lines; without, Values_I is one line.
  void PutSection(const std::string& Section_I, const Variant& Values_I,
                  const Variant& NofLines_I = Variant::Missing());
  // Writes the key line; a value never spans lines: each line break in its text (CR LF, a lone CR, a lone LF)
  // is written as one blank (and cached so). Section and key names follow the same rule in every member that
  // takes them (lookups, writes, deletes, the cache and the reports), so a name holding line breaks can add no line
  // to the file, and writing and reading with the same name reach the same line. A key name that no lookup would
  // find again in the written line (holding "=", a blank at either end, or "[" first) is refused: reported (10000,
  // "PutValue_", the description naming the key) under the error behaviour, nothing written or cached. A key line
  // that would hold a "[" with a "]" after it (CouldHoldSectionHeader), or a new section whose name holds "[" or
  // "]", could be taken for a section's header: refused by raising 10000 ("clsUtil_IniFile - PutValue_"), the
  // lines and the cache unchanged. Lines already in the file are read as they are.
  void PutValue(const std::string& Section_I, const std::string& Key_I, const Variant& Value_I);
  // Writes the lines to File through a temporary file: a failed save leaves the old file whole.
  void Save();
  // Reads File into memory (replacing what the object held): the lookups answer from then on.
  void Load();

  // Raised by every report, before the error behaviour applies; what a handler writes has no effect.
  Event<int32_t&, std::string&, std::string&, std::string&> Error;
  // Raised when a report ends in termination, just before the "Abnormal termination!" error.
  Event<> TerminateApp;

 private:
  friend std::vector<std::string> detail::IniFileLines(clsUtil_IniFile& ini);
  friend void detail::SetIniFileLines(clsUtil_IniFile& ini, const std::vector<std::string>& lines);
  friend void detail::SaveWithin(clsUtil_IniFile& file, std::shared_ptr<const detail::ConfinedFolder> folder);
  std::string CacheKey(const std::string& s, const std::string& k) const { return "[" + s + "]" + k; }
  // Section lookup: true with the cursor on the header line.
  bool FindSection(const std::string& section);
  // One step of a walk through a section body: the next line, trimmed, into `trimmed`; false at the end of the
  // lines or on a line whose trimmed text begins with "[" (the next header, which `trimmed` then holds).
  bool NextBodyLine(std::string& trimmed);
  void RemoveCacheEntries(const std::string& containing);
  void ReportIniError(int32_t number, const std::string& source, const std::string& description,
                      const std::string& details, const std::string& caption, bool defaultAvailable);
  [[noreturn]] void RaiseAbnormalTermination();

  std::shared_ptr<clsUtil_FileBuff> buffer_;
  std::shared_ptr<clsUtil_LinkedList> list_;
  std::map<std::string, Variant> cache_;  // keys compared exactly
  std::string file_;
  std::string fileType_;
  bool cacheEnabled_ = true;
  conIniFileErrorBehaviors errorBehavior_ = INI_UserNotificationWithChoice_;
  int32_t lastNumber_ = 0;
  std::string lastSource_, lastDescription_, lastDetails_;
};

}  // namespace Toolbox37
