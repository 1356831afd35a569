// Fuzz harness of the first start's defaults: the input is an application INI file whose [Defaults] entries
// ("Section / Key=value") are put in their places and the file saved. Invariant: every entry with a "/" whose section,
// key and value are plain text reads back from its place with its value (the last entry for the same place wins, so
// only the last one per place is checked; places are named ignoring case, as the INI class finds them), where the
// places lie apart. By the INI header rule a section's header is the first line that contains its name in brackets,
// and its body runs to the next line that begins with "[". So the places lie apart when no entry writes into
// [Defaults] itself, [Defaults] and every section written have header lines of their own (a header line that sits
// in another section's body is overwritten or moved by a write there; two sections with one header line share their
// body), and no entry's section, key or value holds a bracket (a line written before a section's header could become
// it). Otherwise the entries are still applied (one whose line the INI file could take for a header is refused with a
// box), and only the INI class's own checks apply.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tester/shell/clsShare_FlagFile_V100.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil_FileBuff.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace {

int Finish(const char* path) {
  std::remove(path);
  return 0;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether the header lines of these sections (as the INI class finds them in the file's lines) are lines of their own:
// each one that exists begins with "[" and no two sections share one.
bool HeadersApart(const char* path, const std::set<std::string>& sections) {
  Toolbox37::clsUtil_FileBuff lines;
  lines.File(path);
  lines.Load();
  std::set<int32_t> headers;
  for (const std::string& section : sections) {
    lines.Reset();
    lines.Find("[" + section + "]");
    if (lines.LineNo() == 0) continue;  // a new section: written at the end
    const std::string header = Toolbox37::detail::TrimSpaces(lines.Line());
    if (header.empty() || header[0] != '[' || !headers.insert(lines.LineNo()).second) return false;
  }
  return true;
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
    // The last value per place, by the place's name ignoring case: its section, key and value as given.
    std::map<std::pair<std::string, std::string>, std::array<std::string, 3>> expected;
    std::set<std::string> sections{"DEFAULTS"};
    bool apart = true;
    for (int32_t i = 1; i <= before.Count(); ++i) {
      const std::string key = before.Item(i).ToString();
      const size_t slash = key.find('/');
      if (slash == std::string::npos) continue;
      const std::string section = Toolbox37::detail::TrimSpaces(key.substr(0, slash));
      const std::string name = Toolbox37::detail::TrimSpaces(key.substr(slash + 1));
      const std::string value = ini.GetValue("Defaults", key).ToString();
      const std::string upper = Toolbox37::cp1252::Upper(section);
      if (upper == "DEFAULTS") apart = false;  // a write into [Defaults] itself
      sections.insert(upper);
      if ((section + name + value).find_first_of("[]") != std::string::npos) apart = false;
      expected[{upper, Toolbox37::cp1252::Upper(name)}] = {section, name, value};
    }
    apart = apart && HeadersApart(path, sections);
    RZ5KTest::ApplyIniDefaults(ini);
    if (!apart) return Finish(path);
    // Read back where the section, the key and the value are plain text (control characters are the INI
    // class's own business).
    for (const auto& [place, entry] : expected) {
      const auto& [section, key, value] = entry;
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
