// The registry's tree and the text of its files (one file per root key). The format is INI-like: one
// "[key\path]" line per key, then "name=type:data" lines; names, paths and texts escape bytes the format
// cannot hold as %XX; types are sz, expand, dword and hex(<type>) with the bytes in hexadecimal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// Value types.
enum RegValueType : int32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

namespace detail {

// One registry value: its type and its bytes (a REG_DWORD holds 4 bytes, little-endian).
struct RegValue {
  int32_t Type = REG_SZ;
  std::string Data;
};

// One key of the registry tree; names of subkeys and values ignore case and keep it.
struct TOOLBOX37_API RegKey {
  std::string Name;
  std::vector<std::pair<std::string, RegValue>> Values;  // in the order they were created
  std::vector<std::unique_ptr<RegKey>> SubKeys;          // in alphabetical order (case ignored)

  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  // Takes the subkeys apart level by level, not by a call per level: a key path of a damaged file can be hundreds
  // of thousands of levels deep.
  ~RegKey();

  RegKey* FindSubKey(std::string_view name) const;
  RegKey& AddSubKey(std::string_view name);
  RegValue* FindValue(std::string_view name);
};

// The number a REG_DWORD value's 4 bytes hold (little-endian, signed).
TOOLBOX37_API int32_t DwordValue(const std::string& data);

// The text of one root's file, and back. Parse never fails: lines it cannot read are skipped.
TOOLBOX37_API std::string FormatRegistryFile(const RegKey& root);
TOOLBOX37_API std::unique_ptr<RegKey> ParseRegistryFile(std::string_view text);

}  // namespace detail

}  // namespace Toolbox37
