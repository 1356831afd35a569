// The INI file reader on arbitrary file contents: load, then look up sections and keys named by the input, with
// and without the cache and the value checks, and write a key named by the input: a name the file takes must be
// found again by a lookup of the same name (a name it refuses is reported and writes nothing). Failures are
// reported through the file's own error path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
      const std::vector<std::string> before = detail::IniFileLines(ini);
      ini.ClearError();
      ini.PutValue(section, key, Variant("v"));
      if (ini.LastError().ToLong() != 0) {
        if (detail::IniFileLines(ini) != before) std::abort();  // a refused name wrote something
      } else {
        ini.Save();
        ini.Load();
        // Written, so found again (unless the file could not be saved or loaded back).
        if (ini.LastError().ToLong() == 0 && ini.GetValue(section, key).ToString() != "v") std::abort();
      }
    }
    if (mode & 8) ini.DeleteKey(section, key);
    if (mode & 16) ini.DeleteSection(section);
  } catch (const Error&) {
  }
  return 0;
}
