/*
 * Keeps a registry of keys and typed values in text files, one .ini file per root key, and builds
 * file type associations on top of it. A member normally loads the whole root into a tree of
 * RegKey nodes, looks up or changes a key there, and writes the tree back if it changed something.
 * No tree is kept between calls, so each call sees what the previous one saved. Results are
 * numeric codes: 0 for success, positive codes for expected failures, and negated error numbers
 * for errors caught on the way. Paths are split at backslashes, and key and value names are
 * matched without regard to case.
 */
#include "toolbox/core/clsUtil__Registry.h"

#include <QDir>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"

namespace Toolbox37 {

namespace {

// These codes are what callers receive. MakeAssociation also steers by kNotFound, so returning
// another code for a missing key or value would change its search for a free name.
constexpr int32_t kOk = 0;
constexpr int32_t kNotFound = 2;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kInvalidHandle = 6;
constexpr int32_t kInvalidParameter = 87;
constexpr int32_t kMoreData = 234;
constexpr size_t kBufferChars = 254;  // buffers of names and data, terminating zero included
constexpr const char* kCommandKey = "\\shell\\open\\command";

// An empty string means that no override is set and RegistryFolder derives the folder itself.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

// The cast lets the case labels match, because root keys from 0x80000000 up are negative as
// int32_t. A null result marks an unknown root.
const char* RootName(int32_t root) {
  switch (static_cast<uint32_t>(root)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// The root must be known: RootName gives null otherwise, which cannot be joined to a string.
// Callers therefore check the root first.
std::string RootFile(int32_t root) { return detail::RegistryFolder() + "/" + RootName(root) + ".ini"; }

// Empty parts are dropped, so "\A\\B\" gives A and B, and an empty path gives no parts, which the
// lookups take as the root itself.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    // At the end of the path this becomes size + 1 and ends the loop.
    start = end + 1;
  }
  return parts;
}

// Bytes the file format cannot hold as they are become %XX.
std::string Escape(std::string_view s, std::string_view special) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    // The percent sign is escaped too, so that Unescape can restore the text exactly: "50%"
    // becomes "50%25". Control characters must go because a line break inside a value would split
    // its line.
    if (u < 0x20 || u == 0x7F || c == '%' || special.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A percent sign without two hex digits after it is kept as an ordinary character, so
    // hand-edited text still loads.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Lowest byte first, whatever the machine's byte order: 513 becomes the bytes 1, 2, 0, 0.
// DwordValue is the inverse.
std::string DwordBytes(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}


// Without a zero byte find returns npos, and substr then gives the whole text.
std::string CutAtZero(const std::string& s) { return s.substr(0, s.find('\0')); }

// The "[path]" line and the values of one key.
void FormatKeyLines(const detail::RegKey& key, const std::string& path, std::string& out) {
  out += "[" + path + "]\r\n";
  for (const auto& [name, value] : key.Values) {
    // An equals sign in the name would end it too early on reading, and a leading "[" or ";" would
    // turn the line into a key header or a comment. The key's default value has an empty name, so
    // its line starts with "=".
    out += Escape(name, "=[;") + "=";
    switch (value.Type) {
      case REG_SZ: out += "sz:" + Escape(value.Data, ""); break;
      case REG_EXPAND_SZ: out += "expand:" + Escape(value.Data, ""); break;
      case REG_DWORD:
        // Data of any other length falls through to the hex form, which keeps both the type number
        // and the exact bytes.
        if (value.Data.size() == 4) {
          out += "dword:" + std::to_string(detail::DwordValue(value.Data));
          break;
        }
        [[fallthrough]];
      default: {
        static const char* kHex = "0123456789abcdef";
        out += "hex(" + std::to_string(value.Type) + "):";
        for (char c : value.Data) {
          auto u = static_cast<unsigned char>(c);
          out += kHex[u >> 4];
          out += kHex[u & 15];
        }
      }
    }
    out += "\r\n";
  }
}

// Every key of the tree, each before its subkeys, the subkeys in their order; walked with a list of the keys still
// to write, not by a call per level (a damaged file can hold a very deep path).
void FormatTree(const detail::RegKey& root, std::string& out) {
  std::vector<std::pair<const detail::RegKey*, std::string>> pending{{&root, ""}};
  while (!pending.empty()) {
    auto [key, path] = std::move(pending.back());
    pending.pop_back();
    FormatKeyLines(*key, path, out);
    // The subkeys are pushed in reverse because the list is taken from its end, so the first
    // subkey is written first. The names are escaped one by one before joining, which keeps the
    // separating backslashes distinct from those inside a name.
    for (auto sub = key->SubKeys.rbegin(); sub != key->SubKeys.rend(); ++sub)
      pending.emplace_back(sub->get(), (path.empty() ? "" : path + "\\") + Escape((*sub)->Name, "[]\\"));
  }
}

// Reads what FormatKeyLines writes after the equals sign. On false, value has not been assigned
// and the caller skips the line.
bool ParseValue(std::string_view spec, detail::RegValue& value) {
  auto take = [&](std::string_view prefix) {
    if (spec.substr(0, prefix.size()) != prefix) return false;
    spec.remove_prefix(prefix.size());
    return true;
  };
  if (take("sz:")) {
    value = {REG_SZ, Unescape(spec)};
    return true;
  }
  if (take("expand:")) {
    value = {REG_EXPAND_SZ, Unescape(spec)};
    return true;
  }
  if (take("dword:")) {
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(spec.data(), spec.data() + spec.size(), v);
    // The number must fill the rest of the line; "12x" is refused rather than read as 12.
    if (ec != std::errc() || ptr != spec.data() + spec.size()) return false;
    value = {REG_DWORD, DwordBytes(v)};
    return true;
  }
  if (take("hex(")) {
    // take has already removed "hex(", so the characters before close are exactly the type number.
    // For "3):0aff" the type is 3 and the data is the bytes 0x0A and 0xFF.
    size_t close = spec.find("):");
    if (close == std::string_view::npos) return false;
    int32_t type = 0;
    auto [ptr, ec] = std::from_chars(spec.data(), spec.data() + close, type);
    if (ec != std::errc() || ptr != spec.data() + close) return false;
    spec.remove_prefix(close + 2);
    // Each byte needs two digits; this check also keeps spec[i + 1] within range below.
    if (spec.size() % 2) return false;
    std::string bytes;
    for (size_t i = 0; i < spec.size(); i += 2) {
      int hi = HexDigit(spec[i]), lo = HexDigit(spec[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes += static_cast<char>(hi * 16 + lo);
    }
    value = {type, bytes};
    return true;
  }
  return false;
}

// The registry tree of one root, loaded at the start of a member and saved when it changed something.
class RootTree {
 public:
  explicit RootTree(int32_t root) : root_(root) {}
  bool Valid() const { return RootName(root_) != nullptr; }
  detail::RegKey& Tree() {
    // Loading waits until the tree is first needed, so a member can test Valid and return without
    // reading a file. Later calls give the same tree, which keeps pointers into it usable for the
    // member's whole run.
    if (!tree_) tree_ = detail::LoadRegistryRoot(root_);
    return *tree_;
  }
  detail::RegKey* Find(std::string_view path) { return detail::FindRegKey(Tree(), path); }
  // Valid must hold, since the file name comes from the root's name. The folder is created first
  // because it may not exist before the first save.
  void Save() {
    const std::string file = RootFile(root_);
    QDir().mkpath(cp1252::ToQString(detail::RegistryFolder()));
    detail::SaveFileSafely(file, detail::FormatRegistryFile(Tree()), "clsUtil__Registry");
  }

 private:
  int32_t root_;
  std::unique_ptr<detail::RegKey> tree_;
};

// Runs a member's body; an error raised inside ends it with the error's number negated.
template <class F>
int32_t Caught(F&& body) {
  // Only the library's Error becomes a code; other exceptions pass on to the caller.
  try {
    return body();
  } catch (const Error& e) {
    return -e.Number();
  }
}

// Expands "%NAME%" references from the environment; unknown names stay as written. False when the result does
// not fit the buffer or a value has no Windows-1252 form.
bool ExpandEnvironment(const std::string& text, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('%', i);
    if (open == std::string::npos) {
      out += text.substr(i);
      break;
    }
    size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    std::string name = text.substr(open + 1, close - open - 1);
    // The empty name in "%%" is never looked up, so it is treated like an unknown one.
    const char* value = name.empty() ? nullptr : std::getenv(detail::NativePath(name).c_str());
    if (value) {
      // A value the text cannot hold exactly fails the expansion, never a look-alike in its place.
      const std::optional<std::string> text = detail::FromNativeName(value);
      if (!text) return false;
      out += *text;
      i = close + 1;
    } else {
      out += text.substr(open, close - open);
      // The closing percent sign is not consumed, as it may open the next reference. In "%X%HOME%"
      // with X unknown, "%X" is copied and "%HOME%" is then expanded.
      i = close;
    }
  }
  // One place is reserved for the terminating zero, so at most 253 characters fit.
  return out.size() < kBufferChars;
}

// A missing value or an unsupported type leaves out unchanged, while a failed expansion or a
// number of the wrong length sets it to Empty.
int32_t QueryRegValue(detail::RegKey& key, const std::string& valueName, Variant& out) {
  detail::RegValue* v = key.FindValue(valueName);
  if (!v) return kNotFound;
  switch (v->Type) {
    case REG_SZ: out = Variant(CutAtZero(v->Data)); return kOk;
    case REG_EXPAND_SZ: {
      std::string expanded;
      if (!ExpandEnvironment(CutAtZero(v->Data), expanded)) {
        out = Variant::Empty();
        return -1;
      }
      out = Variant(CutAtZero(expanded));
      return kOk;
    }
    case REG_DWORD:
      if (v->Data.size() != 4) {
        out = Variant::Empty();
        return kMoreData;
      }
      out = Variant(detail::DwordValue(v->Data));
      return kOk;
    default: return kInvalidParameter;
  }
}

// A string is stored as REG_SZ up to its first zero, anything else as a 32-bit number. The
// conversion comes first, so if ToLong raises, the key is unchanged. Overwriting replaces the type
// as well but keeps the name's existing spelling.
void SetRegValue(detail::RegKey& key, const std::string& valueName, const Variant& value) {
  detail::RegValue stored = value.IsString() ? detail::RegValue{REG_SZ, CutAtZero(value.ToString())}
                                             : detail::RegValue{REG_DWORD, DwordBytes(value.ToLong())};
  if (detail::RegValue* v = key.FindValue(valueName))
    *v = stored;
  else
    key.Values.emplace_back(valueName, stored);
}

// Turns a null collection pointer into an "object not set" error naming the calling member.
Collection& Usable(std::shared_ptr<Collection>& c, const char* source) {
  if (!c) RaisePlatform(errObjectNotSet, source);
  return *c;
}

}  // namespace

namespace detail {

// Missing bytes count as zero and bytes after the fourth are ignored. Callers that need an exact
// number check for a size of 4 first.
int32_t DwordValue(const std::string& data) {
  uint32_t u = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i)
    u |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return static_cast<int32_t>(u);
}

// Takes the tree apart with a list instead of nested destructor calls, so that a very deep path
// cannot exhaust the stack. Each key is emptied of its subkeys before it is destroyed, so its own
// destructor finds nothing to do.
RegKey::~RegKey() {
  std::vector<std::unique_ptr<RegKey>> pending = std::move(SubKeys);
  while (!pending.empty()) {
    std::unique_ptr<RegKey> key = std::move(pending.back());
    pending.pop_back();
    for (auto& sub : key->SubKeys) pending.push_back(std::move(sub));
    key->SubKeys.clear();
  }
}

RegKey* RegKey::FindSubKey(std::string_view name) const {
  for (const auto& k : SubKeys)
    if (cp1252::EqualsIgnoreCase(k->Name, name)) return k.get();
  return nullptr;
}

// Gives the existing key if the name is already there, whatever its case, so sibling names stay
// unique.
RegKey& RegKey::AddSubKey(std::string_view name) {
  if (RegKey* k = FindSubKey(name)) return *k;
  auto key = std::make_unique<RegKey>();
  key->Name = std::string(name);
  // Inserting before the first greater name keeps the subkeys sorted, which fixes the order in the
  // file and in WinRegEnumKeys.
  auto at = std::find_if(SubKeys.begin(), SubKeys.end(),
                         [&](const auto& k) { return cp1252::CompareIgnoreCase(k->Name, name) > 0; });
  return **SubKeys.insert(at, std::move(key));
}

RegValue* RegKey::FindValue(std::string_view name) {
  for (auto& [n, v] : Values)
    if (cp1252::EqualsIgnoreCase(n, name)) return &v;
  return nullptr;
}

std::string FormatRegistryFile(const RegKey& root) {
  std::string out = "; Toolbox37 registry\r\n";
  FormatTree(root, out);
  return out;
}

// Rebuilds the tree line by line, with current as the key that receives the values. Lines it
// cannot read are skipped so that the rest still loads; values before the first header belong to
// the root.
std::unique_ptr<RegKey> ParseRegistryFile(std::string_view text) {
  auto root = std::make_unique<RegKey>();
  RegKey* current = root.get();
  for (const std::string& raw : detail::SplitLines(text)) {
    std::string_view line(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Cleared first so that values under a damaged header are dropped instead of landing in the
      // previous key.
      current = nullptr;
      if (line.back() != ']') continue;
      current = root.get();
      for (const std::string& part : SplitPath(line.substr(1, line.size() - 2))) {
        std::string name = Unescape(part);
        // An escaped backslash (%5C) would create a key that no path could reach, because lookups
        // split at every backslash.
        if (name.empty() || name.find('\\') != std::string::npos) {
          current = nullptr;
          break;
        }
        current = &current->AddSubKey(name);
      }
      continue;
    }
    size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    RegValue value;
    if (!ParseValue(line.substr(eq + 1), value)) continue;
    std::string name = Unescape(line.substr(0, eq));
    // If a name occurs twice in a key, the later line wins.
    if (RegValue* v = current->FindValue(name))
      *v = value;
    else
      current->Values.emplace_back(name, value);
  }
  return root;
}

std::string RegistryFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  // The configuration folder converted exactly; one without a Windows-1252 form holds no registry (refused as a
  // path not found, naming it).
  const std::string config = NativeConfigHome();
  const std::optional<std::string> folder = FromNativeName(config);
  if (config.empty()) Raise(errPathNotFound, "clsUtil__Registry", "The user has no home folder");
  if (!folder)
    Raise(errPathNotFound, "clsUtil__Registry",
          "The configuration folder " + NativeNameForMessage(config) + " has no Windows-1252 form");
  return *folder + "/toolbox37/registry";
}

// An empty folder removes the override. The files already in the old folder are not moved.
void SetRegistryFolder(const std::string& folder) { FolderOverride() = folder; }

std::unique_ptr<RegKey> LoadRegistryRoot(int32_t rootKey) {
  if (!RootName(rootKey)) return std::make_unique<RegKey>();
  std::string text;
  try {
    text = detail::ReadFileBytes(RootFile(rootKey), "clsUtil__Registry");
  } catch (const Error& e) {
    // A missing file or folder means an empty registry. Other read errors must go on to the
    // caller, or a later save would replace an unreadable file with a nearly empty one.
    if (e.Number() != errFileNotFound && e.Number() != errPathNotFound) throw;
  }
  return ParseRegistryFile(text);
}

// Stops at the first missing part. The result points into root's tree and is valid only while that
// tree lives.
RegKey* FindRegKey(RegKey& root, std::string_view keyPath) {
  RegKey* key = &root;
  for (const std::string& part : SplitPath(keyPath)) {
    key = key->FindSubKey(part);
    if (!key) return nullptr;
  }
  return key;
}

}  // namespace detail

// Creates every missing key along the path, so creating "A\B\C" when only A exists adds B and C.
// An existing path is a success too, and then nothing is written.
int32_t clsUtil__Registry::WinRegCreateNewKey(int32_t lPredefinedKey_I, const std::string& sNewKeyName_I) {
  return Caught([&] {
    RootTree tree(lPredefinedKey_I);
    if (!tree.Valid()) return kInvalidHandle;
    detail::RegKey* key = &tree.Tree();
    bool created = false;
    for (const std::string& part : SplitPath(sNewKeyName_I)) {
      if (detail::RegKey* sub = key->FindSubKey(part)) {
        key = sub;
      } else {
        key = &key->AddSubKey(part);
        created = true;
      }
    }
    if (created) tree.Save();
    return kOk;
  });
}

int32_t clsUtil__Registry::WinRegDeleteKey(int32_t lPredefinedKey_I, const std::string& sKeyName_I) {
  return Caught([&] {
    RootTree tree(lPredefinedKey_I);
    if (!tree.Valid()) return kInvalidHandle;
    std::vector<std::string> parts = SplitPath(sKeyName_I);
    detail::RegKey* key = tree.Find(sKeyName_I);
    if (!key) return kNotFound;
    // A root cannot be deleted, nor a key that still has subkeys.
    if (parts.empty() || !key->SubKeys.empty()) return kAccessDenied;
    parts.pop_back();
    detail::RegKey* parent = &tree.Tree();
    // No null check is needed here, because Find has already walked this same path to the end.
    for (const std::string& p : parts) parent = parent->FindSubKey(p);
    // Compared by address, which works because key and parent come from the same loaded tree.
    // After this line key is dangling.
    std::erase_if(parent->SubKeys, [&](const auto& k) { return k.get() == key; });
    tree.Save();
    return kOk;
  });
}

int32_t clsUtil__Registry::WinRegEnumKeys(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                                          std::shared_ptr<Collection>& SubKeyNames_O) {
  // This check stands outside Caught, so a null collection raises to the caller instead of giving
  // a code. The collection is cleared before the lookup and is therefore empty when the key is not
  // found.
  Collection& names = Usable(SubKeyNames_O, "WinRegEnumKeys");
  names.Clear();
  RootTree tree(lPredefinedKey_I);
  if (!tree.Valid()) return kInvalidHandle;
  detail::RegKey* key = nullptr;
  if (int32_t r = Caught([&] { return (key = tree.Find(sKeyName_I)) ? kOk : kNotFound; }); r != kOk) return r;
  // A name longer than the buffer is added as far as the buffer holds it and the walk goes on.
  for (const auto& sub : key->SubKeys) names.Add(Variant(sub->Name.substr(0, kBufferChars - 1)));
  return kOk;
}

// Adds to whatever the two collections already hold, a name and its data at the same position in
// each. Data is passed on as raw text, so a REG_DWORD does not arrive as a number.
int32_t clsUtil__Registry::WinRegEnumValuesStr(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                                               std::shared_ptr<Collection>& SubKeyNames_O,
                                               std::shared_ptr<Collection>& SubKeyValues_O) {
  RootTree tree(lPredefinedKey_I);
  if (!tree.Valid()) return kInvalidHandle;
  detail::RegKey* key = nullptr;
  if (int32_t r = Caught([&] { return (key = tree.Find(sKeyName_I)) ? kOk : kNotFound; }); r != kOk) return r;
  for (const auto& [name, value] : key->Values) {
    // The walk ends here, and the pairs added so far stay in the collections.
    if (name.size() >= kBufferChars || value.Data.size() > kBufferChars) return kMoreData;
    Usable(SubKeyNames_O, "WinRegEnumValuesStr").Add(Variant(CutAtZero(name)));
    Usable(SubKeyValues_O, "WinRegEnumValuesStr").Add(Variant(CutAtZero(value.Data)));
  }
  return kOk;
}

int32_t clsUtil__Registry::WinRegQueryValue(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                                            const std::string& sValueName_I, Variant& vValue_O) {
  return Caught([&] {
    RootTree tree(lPredefinedKey_I);
    if (!tree.Valid()) return kInvalidHandle;
    detail::RegKey* key = tree.Find(sKeyName_I);
    if (!key) return kNotFound;
    return QueryRegValue(*key, sValueName_I, vValue_O);
  });
}

// The key must exist already; only the value is created when it is missing. Callers such as
// MakeAssociation therefore call WinRegCreateNewKey first.
int32_t clsUtil__Registry::WinRegSetKeyValue(int32_t lPredefinedKey_I, const std::string& sKeyName_I,
                                             const std::string& sValueName_I, const Variant& vValueSetting_I) {
  return Caught([&] {
    RootTree tree(lPredefinedKey_I);
    if (!tree.Valid()) return kInvalidHandle;
    detail::RegKey* key = tree.Find(sKeyName_I);
    if (!key) return kNotFound;
    SetRegValue(*key, sValueName_I, vValueSetting_I);
    tree.Save();
    return kOk;
  });
}

// Removes just the extension's key, not the application key it names. It gives the access denied
// code if the extension's key has subkeys.
int32_t clsUtil__Registry::DeleteAssociation(const std::string& Extention_I) {
  return WinRegDeleteKey(HKEY_CLASSES_ROOT, "." + Extention_I);
}

// Keeps the extension's key and only blanks its default value, which held the application key's
// name.
int32_t clsUtil__Registry::RemoveAssociation(const std::string& Extention_I) {
  return WinRegSetKeyValue(HKEY_CLASSES_ROOT, "." + Extention_I, "", Variant(std::string()));
}

int32_t clsUtil__Registry::MakeAssociation(const std::string& Extention_I, const std::string& AppKeyName_I,
                                           const std::string& AppDescript_I, const std::string& AppExeFile_I,
                                           Variant* NewAppKeyName_O) {
  std::string appKey = AppKeyName_I;
  // Looks for an application key without a default value. With "App" taken, it tries "App.1", then
  // "App.2", and so on, reporting each new name through NewAppKeyName_O. Without that pointer the
  // given key is reused and its description and command are overwritten.
  for (int32_t counter = 1;; ++counter) {
    Variant current;
    int32_t r = WinRegQueryValue(HKEY_CLASSES_ROOT, appKey, "", current);
    if (r == kNotFound) break;
    if (r != kOk) return r;
    if (!NewAppKeyName_O) break;
    appKey = AppKeyName_I + "." + std::to_string(counter);
    *NewAppKeyName_O = Variant(appKey);
  }
  // Each step saves on its own, and the first failure stops the chain with its code, leaving the
  // earlier steps in the file. Keys are created before their values because WinRegSetKeyValue does
  // not create them.
  int32_t r = WinRegCreateNewKey(HKEY_CLASSES_ROOT, appKey);
  if (r == kOk) r = WinRegSetKeyValue(HKEY_CLASSES_ROOT, appKey, "", Variant(AppDescript_I));
  if (r == kOk) r = WinRegCreateNewKey(HKEY_CLASSES_ROOT, "." + Extention_I);
  if (r == kOk) r = WinRegSetKeyValue(HKEY_CLASSES_ROOT, "." + Extention_I, "", Variant(appKey));
  if (r == kOk) r = WinRegCreateNewKey(HKEY_CLASSES_ROOT, appKey + kCommandKey);
  if (r == kOk) r = WinRegSetKeyValue(HKEY_CLASSES_ROOT, appKey + kCommandKey, "", Variant(AppExeFile_I + " \"%1\""));
  return r;
}

// Follows the chain in reverse: the extension's default value names the application key, whose
// default value is the description and whose command subkey holds the program line.
int32_t clsUtil__Registry::GetAssociation(const std::string& Extention_I, std::string& AppKeyName_O,
                                          std::string& AppDescript_0, std::string& AppExeFile_O) {
  Variant appKey, descript, command;
  int32_t r = WinRegQueryValue(HKEY_CLASSES_ROOT, "." + Extention_I, "", appKey);
  if (r == kOk) r = WinRegQueryValue(HKEY_CLASSES_ROOT, appKey.ToString(), "", descript);
  if (r == kOk) r = WinRegQueryValue(HKEY_CLASSES_ROOT, appKey.ToString() + kCommandKey, "", command);
  // The results are collected in local Variants first, so the caller gets either all three texts
  // or three empty ones, never a mixture.
  if (r == kOk) {
    AppKeyName_O = appKey.ToString();
    AppDescript_0 = descript.ToString();
    AppExeFile_O = command.ToString();
  } else {
    AppKeyName_O.clear();
    AppDescript_0.clear();
    AppExeFile_O.clear();
  }
  return r;
}

}  // namespace Toolbox37
