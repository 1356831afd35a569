// JWV_0001: the data file validator. A validated data file is an INI-format file with an "[AboutFile]" section
// (format tag, checksum, descriptive values, the compatible application name and versions); the checksum is a
// plain integrity value over the file's own text (no key): it shows whether the content changed after stamping,
// it is no protection against a deliberate change. The member names carry the currency sign of their published
// form spelled "Cur" (IsValid¤_ is IsValidCur_).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "filecheck/Export.h"

namespace Toolbox37 {
class AppObject;
class clsUtil_IniFile;
}  // namespace Toolbox37

namespace Chk15_01 {

// The keys of the "[AboutFile]" section.
enum cvaa_InfoID : int32_t {
  cvaa_Format_ = 0,
  cvaa_Checksum_ = 1,
  cvaa_Description_ = 2,
  cvaa_ReleaseDate_ = 3,
  cvaa_ApprovedBy_ = 4,
  cvaa_Comments_ = 5,
  cvaa_CompatibleAppName_ = 6,
  cvaa_CompatibleAppVersions_ = 7,
};

class frm__Main;

class CHK15_01_API JWV_0001 {
 public:
  // The largest data file that is loaded (a data file is some tens of kilobytes).
  static constexpr int64_t kMaxDataFileBytes = 1 << 20;

  // Initialises the library's Utl object for a host program with the library's global object.
  JWV_0001();
  ~JWV_0001();
  JWV_0001(const JWV_0001&) = delete;
  JWV_0001& operator=(const JWV_0001&) = delete;

  // ¤Show_: shows the validator window modally (its file work goes through the library's shared validator).
  void CurShow_(const std::string& FileSpec_I = "", const std::string& CallerAppExeName_I = "",
                const std::string& CallerAppPath_I = "", const std::string& CallerAppVersion_I = "");
  // ChecksumValid¤_: the checksum of the content loaded last equals its stored "Checksum" (case ignored).
  bool ChecksumValidCur_();
  // Writes the empty template (nine lines, CR LF between them), replacing a file there even when read-only.
  // File-system failures raise their platform file error.
  void CreateTemplateFile_(const std::string& FileSpec_I);
  // The message of the last failed IsValidCur_ check, CR LF and the file.
  std::string GetLastError_() const { return lastError_; }
  // Loads a file with messages; true when it loaded and its "[AboutFile]" section is complete and of this format.
  bool File_(const std::string& FileSpec_I);
  // The value of a key of "[AboutFile]" in the loaded content; an id outside 0..7 raises 20000.
  std::string GetValidationData_(cvaa_InfoID ValueID_I);
  // IsValid¤_: loads the file and checks format, checksum, application name and version in this order.
  // An empty file name raises 20000; a missing file, or one that does not load, gives false (last error
  // unchanged); a file that does not load leaves no content loaded (nothing of an earlier file stays). A file of
  // more than kMaxDataFileBytes is not read: false, the last error "Data file too large (...)" (every load); nor is
  // a name of a folder, FIFO or device: false, the last error "Data file is not a regular file (...)".
  bool IsValidCur_(Toolbox37::AppObject* AppObj_I, const std::string& FileSpec_I, bool ViewErrorMessages_I = false);
  // MakeValid¤_: checks the loaded content, offers to remove a read-only state, stamps the checksum and saves. A
  // stamp that would not check (the line read as the "[AboutFile]" header is not that section's header, so the
  // stamp would change the checksum; or the saved file, with the digits and CR LF line ends, would be larger than
  // kMaxDataFileBytes and no longer load) is refused with a box: false, the file and the content unchanged.
  bool MakeValidCur_();
  // Puts a value of "[AboutFile]" into the loaded content (saved by MakeValidCur_); the checksum (id 1) and
  // ids outside 0..7 raise 20000.
  void SetValidationData_(cvaa_InfoID ValueID_I, const std::string& ParamData_I);

 private:
  uint32_t ComputeChecksum();
  std::string checksumText();
  bool LoadDataFile(const std::string& file, bool showMessages);
  bool CheckAboutFileSection(bool showMessages);
  bool StampWouldCheck();
  bool OfferWriteAccess();
  Toolbox37::clsUtil_IniFile& iniFile();

  std::unique_ptr<frm__Main> window_;
  std::unique_ptr<Toolbox37::clsUtil_IniFile> ini_;
  // The checksum's running state: arithmetic in unsigned 64 bits, reduced to 16 bits where the sum is kept, so
  // long files give their value where 32-bit arithmetic would overflow (the low 16 bits are the same).
  uint64_t hashCounter_ = 0;
  std::string hashText_;
  std::string lastError_;
};

}  // namespace Chk15_01
