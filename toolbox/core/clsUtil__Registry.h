// clsUtil__Registry (Utl.Rgst): a registry of keys and typed values, and file associations kept in it.
// This system has no registry of its own: the library keeps one per user, one INI-style file per root key in
// the user's configuration folder ($XDG_CONFIG_HOME/toolbox37/registry). Key names ignore case and keep it;
// keys are data, never folders, bounded as the registry's (RegistryFile.h: names of 255 characters, 512 levels).
// Result codes are the registry's: 0 done, 2 no such key or value, 5 a key that still has subkeys (or a root)
// cannot be deleted, 6 an unknown root, 87 a key path past the bounds or a value of a type not read, 234 a name or
// data longer than the buffers, and the negated number of any error raised inside a member (-7 out of memory).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/RegistryFile.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

// Root keys.
inline constexpr int32_t HKEY_CLASSES_ROOT = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t HKEY_USERS = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t HKEY_CURRENT_CONFIG = static_cast<int32_t>(0x80000005u);


class TOOLBOX37_API clsUtil__Registry {
 public:
  explicit clsUtil__Registry(HelperKey) {}

  // Deletes the key "." & extension of the classes root.
  int32_t DeleteAssociation(const std::string& Extention_I);
  // Sets the default value of the key "." & extension to "".
  int32_t RemoveAssociation(const std::string& Extention_I);
  // The extension key names the program key, the program key holds the description, its
  // "\shell\open\command" the program followed by " "%1"". A taken program key is used again unless
  // NewAppKeyName_O is given: then name.1, name.2, ... are tried and the name used is returned there.
  int32_t MakeAssociation(const std::string& Extention_I, const std::string& AppKeyName_I,
                          const std::string& AppDescript_I, const std::string& AppExeFile_I,
                          Variant* NewAppKeyName_O = nullptr);
  // The three texts of an association; all three "" when any read fails.
  int32_t GetAssociation(const std::string& Extention_I, std::string& AppKeyName_O, std::string& AppDescript_0,
                         std::string& AppExeFile_O);
  // Creates the key and the missing keys above it (an existing key is simply opened).
  int32_t WinRegCreateNewKey(int32_t lPredefinedKey_I, const std::string& sNewKeyName_I);
  int32_t WinRegDeleteKey(int32_t lPredefinedKey_I, const std::string& sKeyName_I);
  // Empties the collection and adds the names of the key's subkeys (case ignored, alphabetical), each cut at its
  // first zero byte.
  int32_t WinRegEnumKeys(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                         std::shared_ptr<Collection>& SubKeyNames_O);
  // Appends the names of the key's values and their data read as text (cut at the first zero byte; a 32-bit
  // value gives its raw bytes) to the two collections, which are not emptied first.
  int32_t WinRegEnumValuesStr(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                              std::shared_ptr<Collection>& SubKeyNames_O, std::shared_ptr<Collection>& SubKeyValues_O);
  // A text value as text (environment references "%NAME%" expanded for REG_EXPAND_SZ), a 32-bit value as a Long;
  // other types give 87 and leave vValue_O as it was.
  int32_t WinRegQueryValue(int32_t lPredefinedKey_I, const std::string& sKeyName_I, const std::string& sValueName_I,
                           Variant& vValue_O);
  // A string variant is stored as text, anything else as a 32-bit number (-13 / -6 when it does not convert).
  int32_t WinRegSetKeyValue(int32_t lPredefinedKey_I, const std::string& sKeyName_I, const std::string& sValueName_I,
                            const Variant& vValueSetting_I);
};

namespace detail {

// The folder that holds the registry files; tests point it elsewhere ("" restores the user's folder).
TOOLBOX37_API std::string RegistryFolder();
TOOLBOX37_API void SetRegistryFolder(const std::string& folder);

// The tree of a root key as its file holds it now (an empty tree when there is none or the root is unknown).
TOOLBOX37_API std::unique_ptr<RegKey> LoadRegistryRoot(int32_t rootKey);
// The key at a path ("\"-separated, empty parts ignored) below a root, nullptr when missing or past the bounds.
TOOLBOX37_API RegKey* FindRegKey(RegKey& root, std::string_view keyPath);

}  // namespace detail

}  // namespace Toolbox37
