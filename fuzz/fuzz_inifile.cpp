// The INI file reader on arbitrary file contents: load, then look up sections and keys named by the input, with
// and without the cache and the value checks, and write a key named by the input (its value "v", or named by the
// input too): a name the file takes must be found again by a lookup of the same name (a name it refuses is reported
// and writes nothing); no line written could be taken for a section's header but the header of a new section whose
// name holds no bracket (a key line holding "[" with "]" after it, or a new section name holding a bracket, is
// refused by raising 10000, the lines and the cached value unchanged). Failures are reported through the file's own
// error path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_IniFile.h"

using namespace Toolbox37;

namespace {

const std::string& iniPath() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz-ini-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  fuzzsupport::Input in(data, size);
  const uint8_t mode = in.Byte();
  const std::string section = in.Text(16);
  const std::string key = in.Text(16);
  const std::string value = mode & 64 ? in.Text(32) : "v";
  const std::string contents = in.Rest();
  if (std::FILE* f = std::fopen(iniPath().c_str(), "wb")) {
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  try {
    clsUtil_IniFile ini;
    ini.ErrorBehavior(INI_NoUserNotificationButContinue_);
    ini.File(iniPath());
    ini.CacheEnabled(mode & 1);
    ini.Load();
    ini.GetSectionNames();
    ini.GetKeyNames(section);
    ini.GetSection(section);
    ini.GetValue(section, key, Variant("default"), mode >> 1 & 3, Variant(0), Variant(100));
    ini.GetValue(section, key, Variant::Missing(), INI_IsInList_, Variant::FromStrings({"a", "B", "10"}));
    if (mode & 32) {
      const Variant held = ini.GetValue(section, key);
      const std::vector<std::string> before = detail::IniFileLines(ini);
      ini.ClearError();
      bool raised = false;
      try {
        ini.PutValue(section, key, Variant(value));
      } catch (const Error& e) {
        if (e.Number() != LibError) std::abort();
        raised = true;
      }
      const std::vector<std::string> after = detail::IniFileLines(ini);
      if (raised) {
        // Refused before anything changed.
        if (after != before || !(ini.GetValue(section, key) == held)) std::abort();
      } else if (ini.LastError().ToLong() != 0) {
        if (after != before) std::abort();  // a refused name wrote something
      } else {
        // A line added that a lookup could take for a header is the new section's own, its name free of brackets.
        std::vector<std::string> old = before;
        for (const std::string& line : after) {
          if (auto at = std::find(old.begin(), old.end(), line); at != old.end()) {
            old.erase(at);
            continue;
          }
          if (!detail::CouldHoldSectionHeader(line)) continue;
          if (line.front() != '[' || line.back() != ']' ||
              line.substr(1, line.size() - 2).find_first_of("[]") != std::string::npos)
            std::abort();
        }
        ini.Save();
        ini.Load();
        // Written, so found again (unless the file could not be saved or loaded back); a value read never holds a
        // CR, so the default below is no value.
        if (ini.LastError().ToLong() == 0) {
          const std::string read = ini.GetValue(section, key, Variant("\rmissing")).ToString();
          if (mode & 64 ? read == "\rmissing" : read != "v") std::abort();
        }
      }
    }
    if (mode & 8) ini.DeleteKey(section, key);
    if (mode & 16) ini.DeleteSection(section);
  } catch (const Error&) {
  }
  return 0;
}
