// clsShare_FlagFile_V100: a flag file that marks an event (the first start after an installation). Detected_
// checks for it and remembers its path; Acknowledge_ renames it by copying it to its base name followed by the
// identifier ("FirstRun.Flg" -> "FirstRun~.Flg", an existing copy overwritten) and deleting the original.
#pragma once

#include <string>

namespace Toolbox37 {
class clsUtil_IniFile;
}

namespace RZ5KTest {

class ISettings;

class clsShare_FlagFile_V100 {
 public:
  // A flag file that no longer exists: error 20000 "Can't acknowledge flagfile as it is not existing!"; a copy or
  // delete that fails: the file system's error.
  void Acknowledge_(const std::string& AckIdentifier_I);
  // Whether the file exists; remembers its path (an empty path when it does not).
  bool Detected_(const std::string& FlagFileSpec_I);

 private:
  std::string flagFile_;
};

// The [Defaults] entries of the application INI file ("Section / Key" = value) put in their places, then the
// file saved. An entry without "/" is reported ("Error - Initializing INI-File") and skipped.
void ApplyIniDefaults(Toolbox37::clsUtil_IniFile& iniFile);

// The first start after an installation ("FirstRun.Flg" in the support-file folder, or the "/FirstRun" switch):
// defaults applied, the welcome sound and dialog ("Configure &Now" opens the settings on their report page), the
// flag file acknowledged. A flag file that cannot be acknowledged is reported and stays for the next start.
void HandleFirstRun(Toolbox37::clsUtil_IniFile& iniFile, clsShare_FlagFile_V100& firstRun, ISettings& settings);

}  // namespace RZ5KTest
