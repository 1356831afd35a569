// Fuzz harness of the first start's defaults: the input is an application INI file whose [Defaults] entries
// ("Section / Key=value") are put in their places and the file saved. Invariant (unless an entry writes into
// [Defaults] itself): every entry with a "/" whose section, key and value are plain text reads back from its place
// with its value (the last entry for the same place wins, so only the last one per place is checked).
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "tester/shell/clsShare_FlagFile_V100.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace {

int Finish(const char* path) {
  std::remove(path);
  return 0;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    Toolbox37::hooks::SetMsgBoxHandler([](const Toolbox37::hooks::MsgBoxRequest&) { return 1; });
    return true;
  }();
  (void)quiet;
  char path[] = "/tmp/ini_defaults_fuzz_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  close(fd);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    Toolbox37::clsUtil_IniFile ini;
    ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
    ini.File(path);
    ini.Load();
    ini.CacheEnabled(false);
    const Toolbox37::Collection before = ini.GetKeyNames("Defaults");
    std::map<std::pair<std::string, std::string>, std::string> expected;
    bool intoDefaults = false;  // an entry that writes into [Defaults] itself may change what the others read
    for (int32_t i = 1; i <= before.Count(); ++i) {
      const std::string key = before.Item(i).ToString();
      const size_t slash = key.find('/');
      if (slash == std::string::npos) continue;
      const std::string section = Toolbox37::detail::TrimSpaces(key.substr(0, slash));
      std::string upper = section;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper == "DEFAULTS") {
        intoDefaults = true;
        continue;
      }
      expected[{section, Toolbox37::detail::TrimSpaces(key.substr(slash + 1))}] =
          ini.GetValue("Defaults", key).ToString();
    }
    RZ5KTest::ApplyIniDefaults(ini);
    if (intoDefaults) return Finish(path);
    // Read back where the section, the key and the value are plain text (control characters are the INI
    // class's own business).
    for (const auto& [place, value] : expected) {
      const auto& [section, key] = place;
      auto plain = [](const std::string& text, const char* special) {
        for (unsigned char c : text)
          if (c < 0x20 || std::string(special).find(static_cast<char>(c)) != std::string::npos) return false;
        return true;
      };
      if (section.empty() || !plain(section, "[]=") || key.empty() || !plain(key, "[]=;") || !plain(value, "")) continue;
      Check(ini.GetValue(section, key).ToString() == value);
    }
  } catch (const Toolbox37::Error&) {
    // Load, lookup and save failures are the INI class's own reports.
  }
  return Finish(path);
}
