// The validator's checksum as the INI file object's lookups define it: every listed section, its keys as listed and
// each key's value as a lookup gives it (each lookup a search from the top of the file). Slow (a search per key),
// kept as the reference the validator's one-pass computation is compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace Chk15_01::testsupport {

// The checksum of the file's content; none when the file object reported a lookup or load failure.
inline std::optional<uint32_t> ChecksumByLookups(const std::string& file) {
  Toolbox37::clsUtil_IniFile ini;
  ini.File(file);
  ini.CacheEnabled(false);
  ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  ini.Load();
  uint64_t k = 0;
  std::string last;
  const auto hash = [&](const std::string& text) {
    if (!Toolbox37::cp1252::EqualsIgnoreCase(text, last)) {
      ++k;
      last = text;
    }
    uint64_t h = 0;
    for (size_t i = 0; i < text.size(); ++i) h += uint64_t{static_cast<uint8_t>(text[i])} * (i + 1) * k;
    return h;
  };
  uint64_t sum = 0;
  const Toolbox37::Collection sections = ini.GetSectionNames();
  for (int32_t s = 1; s <= sections.Count(); ++s) {
    const std::string section = sections.Item(s).ToString();
    const bool about = Toolbox37::cp1252::EqualsIgnoreCase(section, "AboutFile");
    uint64_t sectionHash = hash(section);
    const Toolbox37::Collection keys = ini.GetKeyNames(section);
    for (int32_t i = 1; i <= keys.Count(); ++i) {
      const std::string key = keys.Item(i).ToString();
      if (about && Toolbox37::cp1252::EqualsIgnoreCase(key, "Checksum")) continue;
      sum = (hash(key + ini.GetValue(section, key).ToString()) + sectionHash + sum) & 0xFFFF;
      sectionHash = 0;
    }
  }
  if (ini.LastError().ToLong() != 0) return std::nullopt;
  return static_cast<uint32_t>(sum);
}

}  // namespace Chk15_01::testsupport
