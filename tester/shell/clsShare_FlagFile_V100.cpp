#include "tester/shell/clsShare_FlagFile_V100.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tester/common/ShellInterfaces.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellPrompts.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__System.h"

namespace RZ5KTest {
namespace {

constexpr char kFlagClass[] = "clsShare_FlagFile_V100";

[[noreturn]] void RaiseFileError(const std::error_code& error, const std::string& what) {
  Toolbox37::Raise(Toolbox37::errPathFileAccess, kFlagClass, what + ": " + error.message());
}

}  // namespace

bool clsShare_FlagFile_V100::Detected_(const std::string& FlagFileSpec_I) {
  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(Toolbox37::detail::NativePath(FlagFileSpec_I), error);
  flagFile_ = exists ? FlagFileSpec_I : std::string();
  return exists;
}

void clsShare_FlagFile_V100::Acknowledge_(const std::string& AckIdentifier_I) {
  if (!Detected_(flagFile_))
    Toolbox37::Raise(Toolbox37::UsageError, kFlagClass, "Can't acknowledge flagfile as it is not existing!");
  const std::filesystem::path flag(Toolbox37::detail::NativePath(flagFile_));
  std::string extension = flag.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  const std::string name = flag.stem().string() + Toolbox37::detail::NativePath(AckIdentifier_I) +
                           (extension.empty() ? "" : "." + extension);
  const std::filesystem::path acknowledged = flag.parent_path() / name;
  std::error_code error;
  // The earlier acknowledgement goes first and the copy is a new file: a link put in its place is never followed.
  if (::unlink(acknowledged.c_str()) != 0 && errno != ENOENT) error = std::error_code(errno, std::generic_category());
  if (!error) std::filesystem::copy_file(flag, acknowledged, std::filesystem::copy_options::none, error);
  if (error) RaiseFileError(error, "Copying " + flagFile_);
  // Read-only is no obstacle: removing a name needs no write permission on the file, so nothing is changed on it
  // (a link swapped in under its name would have its target changed).
  if (!std::filesystem::remove(flag, error) || error) RaiseFileError(error, "Deleting " + flagFile_);
}

void ApplyIniDefaults(Toolbox37::clsUtil_IniFile& iniFile) {
  const Toolbox37::Collection keys = iniFile.GetKeyNames("Defaults");
  for (int32_t i = 1; i <= keys.Count(); ++i) {
    const std::string key = keys.Item(i).ToString();
    const size_t slash = key.find('/');
    const std::string value = slash == std::string::npos ? "" : iniFile.GetValue("Defaults", key).ToString();
    const std::string section = Toolbox37::detail::TrimSpaces(key.substr(0, slash));
    const std::string name = slash == std::string::npos ? "" : Toolbox37::detail::TrimSpaces(key.substr(slash + 1));
    // An entry without a place, or one whose line (or new header) the INI file could take for another section's
    // header, cannot be put in its place.
    if (slash == std::string::npos || Toolbox37::detail::CouldHoldSectionHeader(name + "= " + value) ||
        section.find_first_of("[]") != std::string::npos) {
      Toolbox37::hooks::MsgBox("An error was encountered in the INI-file!",
                               Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical,
                               "Error - Initializing INI-File");
      continue;
    }
    iniFile.PutValue(section, name, value);
  }
  iniFile.Save();
}

void HandleFirstRun(Toolbox37::clsUtil_IniFile& iniFile, clsShare_FlagFile_V100& firstRun, ISettings& settings) {
  const bool forced = HasSwitch("/FirstRun");
  std::string folder = Utl().Appl()->SupportFilePath(&App());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  bool found = firstRun.Detected_(folder + "/FirstRun.Flg");
  if (Utl().Syst()->DesignMode(&App())) found = false;
  if (!found && !forced) return;

  ApplyIniDefaults(iniFile);
  try {
    Utl().Snd()->PlayWaveRes("wave", Toolbox37::Variant("sound25"), Toolbox37::cprd_Async_);
  } catch (const Toolbox37::Error&) {
    // The welcome goes on without its sound.
  }
  char minor[8];
  std::snprintf(minor, sizeof minor, "%02d", static_cast<int>(App().Minor()));
  Toolbox37::hooks::MsgDlgRequest welcome;
  welcome.Caption = "Welcome To " + App().Title() + "  V" + std::to_string(App().Major()) + "." + minor + "  rev." +
                    std::to_string(App().Revision());
  welcome.Message =
      "This is the first time you run this application after it was installed.\n\n"
      "It is recommended that you configure settings now.";
  welcome.Buttons = {"Configure &Now", "Configure &Later"};
  if (ShowMessageDlg(welcome) == 1) settings.Show_(1);

  if (!found) return;
  try {
    firstRun.Acknowledge_("~");
  } catch (const Toolbox37::Error& failure) {
    // The start goes on; the flag file stays and the next start greets again.
    Toolbox37::hooks::MsgBox("The first-run flag file could not be acknowledged.\n\n" +
                                 std::to_string(failure.Number()) + ": " + failure.Description(),
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, App().Title());
  }
}

}  // namespace RZ5KTest
