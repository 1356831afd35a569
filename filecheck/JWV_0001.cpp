#include "filecheck/JWV_0001.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "filecheck/detail/Library.h"
#include "filecheck/frm__Main.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__Sound.h"

namespace Chk15_01 {

namespace {

namespace hooks = Toolbox37::hooks;
namespace cp1252 = Toolbox37::cp1252;

constexpr const char* kSection = "AboutFile";
constexpr const char* kChecksumKey = "Checksum";
constexpr const char* kFormatTag = "JWV_0001";

// The keys of "[AboutFile]" by cvaa_InfoID.
constexpr std::array<const char*, 8> kKeys{"Format",     "Checksum", "Description",       "ReleaseDate",
                                           "ApprovedBy", "Comments", "CompatibleAppName", "CompatibleAppVersions"};

bool isInfoId(int32_t id) { return id >= cvaa_Format_ && id <= cvaa_CompatibleAppVersions_; }

std::string valueText(const Toolbox37::Variant& v) { return v.IsString() ? v.Get<std::string>() : v.ToString(); }

std::string templateText() {
  std::string text = std::string("[") + kSection + "]";
  for (size_t id = 0; id < kKeys.size(); ++id)
    text += std::string("\r\n") + kKeys[id] + "= " + (id == 0 ? kFormatTag : "");
  return text;
}

// Gives the owner write permission back to a read-only file.
void removeReadOnly(const std::string& file, const std::string& source) {
  const std::string native = Toolbox37::detail::NativePath(file);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || ::chmod(native.c_str(), st.st_mode | S_IWUSR) != 0)
    Toolbox37::detail::RaiseFileError(errno, file, source);
}

Toolbox37::clsUtil__Sound& snd() { return *detail::libraryUtl().Snd(); }

}  // namespace

JWV_0001::JWV_0001() : window_(std::make_unique<frm__Main>()) { detail::initializeLibraryUtl(); }

JWV_0001::~JWV_0001() = default;

Toolbox37::clsUtil_IniFile& JWV_0001::iniFile() {
  if (!ini_) {
    ini_ = std::make_unique<Toolbox37::clsUtil_IniFile>();
    // Without the value cache: the values hashed are always the ones in the content, also where the file spells
    // the section name in another case than the members write it with.
    ini_->CacheEnabled(false);
  }
  return *ini_;
}

void JWV_0001::CurShow_(const std::string& FileSpec_I, const std::string& CallerAppExeName_I,
                        const std::string& CallerAppPath_I, const std::string& CallerAppVersion_I) {
  window_->Show_(FileSpec_I, CallerAppExeName_I, detail::libraryUtl().File()->UNC2Drive(CallerAppPath_I),
                 CallerAppVersion_I);
}

uint64_t JWV_0001::StringHash(const std::string& text) {
  if (!cp1252::EqualsIgnoreCase(text, hashText_)) {
    ++hashCounter_;
    hashText_ = text;
  }
  uint64_t hash = 0;
  for (size_t i = 0; i < text.size(); ++i) hash += uint64_t{static_cast<uint8_t>(text[i])} * (i + 1) * hashCounter_;
  return hash;
}

uint32_t JWV_0001::ComputeChecksum() {
  auto& ini = iniFile();
  uint64_t sum = 0;
  hashCounter_ = 0;
  hashText_.clear();
  const Toolbox37::Collection sections = ini.GetSectionNames();
  for (int32_t s = 1; s <= sections.Count(); ++s) {
    const std::string section = valueText(sections.Item(s));
    const bool about = cp1252::EqualsIgnoreCase(section, kSection);
    uint64_t sectionHash = StringHash(section);
    const Toolbox37::Collection keys = ini.GetKeyNames(section);
    for (int32_t k = 1; k <= keys.Count(); ++k) {
      const std::string key = valueText(keys.Item(k));
      if (about && cp1252::EqualsIgnoreCase(key, kChecksumKey)) continue;
      const std::string value = valueText(ini.GetValue(section, key));
      sum = (StringHash(key + value) + sectionHash + sum) & 0xFFFF;
      sectionHash = 0;
    }
  }
  return static_cast<uint32_t>(sum);
}

std::string JWV_0001::checksumText() {
  return detail::libraryUtl().Hex()->HEX32DEC_Dec2Hex(static_cast<int32_t>(ComputeChecksum()), 4);
}

bool JWV_0001::ChecksumValidCur_() {
  const std::string computed = checksumText();
  return cp1252::EqualsIgnoreCase(computed, valueText(iniFile().GetValue(kSection, kChecksumKey)));
}

bool JWV_0001::LoadDataFile(const std::string& file, bool showMessages) {
  if (detail::libraryUtl().File()->FileExists(file)) {
    iniFile().File(file);
    iniFile().Load();
    return true;
  }
  if (showMessages) {
    snd().Play(Toolbox37::cmia_Error_);
    detail::box("File NOT found: \r\n" + file, hooks::mbOKOnly | hooks::mbExclamation, "File error");
  }
  return false;
}

bool JWV_0001::CheckAboutFileSection(bool showMessages) {
  auto& ini = iniFile();
  ini.ClearError();
  ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  struct BehaviourBack {
    Toolbox37::clsUtil_IniFile& ini;
    ~BehaviourBack() { ini.ErrorBehavior(Toolbox37::INI_UserNotificationWithChoice_); }
  } back{ini};
  auto failed = [&] { return ini.LastError().ToLong() != 0; };
  auto refuse = [&](const std::string& text, int32_t icon, const std::string& title) {
    if (showMessages) {
      snd().Play(Toolbox37::cmia_Error_);
      detail::box(text, hooks::mbOKOnly | icon, title);
    }
    return false;
  };

  const std::string format = valueText(ini.GetValue(kSection, kKeys[cvaa_Format_]));
  if (failed())
    return refuse("The selected file is invalid, \"Format\" Key is missing!!", hooks::mbCritical, "Invalid Data File");
  if (!cp1252::EqualsIgnoreCase(format, kFormatTag))
    return refuse(std::string("File Format NOT supported.\r\nSupported format is: ") + kFormatTag, hooks::mbCritical,
                  "File Format");
  for (int32_t id = cvaa_Description_; id <= cvaa_CompatibleAppVersions_; ++id) ini.GetValue(kSection, kKeys[id]);
  if (failed())
    return refuse("Data File error, [AboutFile] section is invalid!!", hooks::mbExclamation, "Invalid Data File");
  return true;
}

bool JWV_0001::OfferWriteAccess() {
  const std::string file = iniFile().File();
  if (!Toolbox37::detail::IsReadOnlyFile(file)) return true;
  snd().Bip(1);
  const int32_t answer = detail::box("The selected file is Read-Only:\r\n" + file + "\r\nRemove write protection??",
                                     hooks::mbYesNo | hooks::mbInformation, "Read-Only file");
  if (answer != hooks::mrYes) return false;
  removeReadOnly(file, "MakeValid\xA4_");
  return true;
}

bool JWV_0001::IsValidCur_(Toolbox37::AppObject* AppObj_I, const std::string& FileSpec_I, bool ViewErrorMessages_I) {
  if (FileSpec_I.empty()) detail::raiseUsage("Missing Data File.\r\nsw-err 305526.144659");
  if (!LoadDataFile(FileSpec_I, ViewErrorMessages_I)) return false;

  std::string message, title;
  if (!CheckAboutFileSection(false)) {
    message = "Invalid File Format in Data File";
    title = "Invalid file format";
  } else if (!ChecksumValidCur_()) {
    message = "Invalid checksum in Data File:";
    title = "Invalid checksum";
  } else {
    if (!AppObj_I) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, detail::libraryTitle());
    auto& ini = iniFile();
    if (!cp1252::EqualsIgnoreCase(valueText(ini.GetValue(kSection, kKeys[cvaa_CompatibleAppName_])),
                                  AppObj_I->EXEName() + ".exe")) {
      message = "Compatible Application Name invalid in file:";
      title = "Compatible Application Name";
    } else if (cp1252::FindIgnoreCase(valueText(ini.GetValue(kSection, kKeys[cvaa_CompatibleAppVersions_])),
                                      detail::libraryUtl().Appl()->AppVersion(AppObj_I)) == std::string::npos) {
      message = "Compatible Application Version invalid in file:";
      title = "Compatible Application Version";
    }
  }
  if (message.empty()) return true;
  lastError_ = message + "\r\n" + FileSpec_I;
  if (ViewErrorMessages_I) {
    snd().Bip(1);
    detail::box(lastError_, hooks::mbOKOnly | hooks::mbExclamation, title);
  }
  return false;
}

bool JWV_0001::MakeValidCur_() {
  if (!CheckAboutFileSection(true)) return false;
  auto& ini = iniFile();
  if (!OfferWriteAccess()) {
    snd().Play(Toolbox37::cmia_Attention_);
    detail::box("Changes will NOT be saved to the current file:\r\n" + ini.File(),
                hooks::mbOKOnly | hooks::mbExclamation, "Read-Only file");
    return false;
  }
  ini.PutValue(kSection, kChecksumKey, Toolbox37::Variant(checksumText()));
  ini.ClearError();
  ini.Save();
  // A save the file object reported as failed (and the user let pass) stamped nothing.
  return ini.LastError().ToLong() == 0;
}

bool JWV_0001::File_(const std::string& FileSpec_I) {
  if (!LoadDataFile(FileSpec_I, true)) return false;
  if (!CheckAboutFileSection(true)) return false;
  OfferWriteAccess();
  return true;
}

void JWV_0001::CreateTemplateFile_(const std::string& FileSpec_I) {
  if (detail::libraryUtl().File()->FileExists(FileSpec_I) && Toolbox37::detail::IsReadOnlyFile(FileSpec_I))
    removeReadOnly(FileSpec_I, "CreateTemplateFile_");
  Toolbox37::detail::SaveFileSafely(FileSpec_I, templateText(), "CreateTemplateFile_");
}

std::string JWV_0001::GetValidationData_(cvaa_InfoID ValueID_I) {
  if (!isInfoId(ValueID_I)) detail::raiseUsage("sw-err 30331.135727");
  return valueText(iniFile().GetValue(kSection, kKeys[ValueID_I]));
}

void JWV_0001::SetValidationData_(cvaa_InfoID ValueID_I, const std::string& ParamData_I) {
  if (ValueID_I == cvaa_Checksum_) detail::raiseUsage("Read ONLY parameter!!\r\nsw-err 30401.073154");
  if (!isInfoId(ValueID_I)) detail::raiseUsage("sw-err 30401.072816");
  iniFile().PutValue(kSection, kKeys[ValueID_I], Toolbox37::Variant(ParamData_I));
}

}  // namespace Chk15_01
