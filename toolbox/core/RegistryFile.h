// The registry's tree and the text of its files (one file per root key). The format is INI-like: a
// "[key\path]" line, then that key's "name=type:data" lines; a line names the keys above it too, so only a key
// with values or without subkeys has a line of its own. Names, paths and texts escape bytes the format cannot hold
// as %XX; types are sz, expand, dword and hex(<type>) with the bytes in hexadecimal.
#pragma once

#include <cstddef>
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

// Keys are bounded as the registry's are: a key's own name (one part of a path) holds 1 to 255 characters, and a
// path names at most 512 levels below its root.
inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxKeyDepth = 512;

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

// The text of one root's file, and back. Parse never fails: lines it cannot read are skipped, a "[path]" line past
// the bounds (or naming a key it cannot) with the values after it.
TOOLBOX37_API std::string FormatRegistryFile(const RegKey& root);
TOOLBOX37_API std::unique_ptr<RegKey> ParseRegistryFile(std::string_view text);

}  // namespace detail

}  // namespace Toolbox37
