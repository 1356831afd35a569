/*
 * Checks typed passwords and operator names against yescrypt hashes kept in a sectioned key=value
 * text file. Each constructor reads the file once: ReadTrusted returns the text or a reason,
 * ParseAccessText splits it, and Load sorts the values into usable hashes and per-key reasons,
 * which Unavailable reports. A check normalises the entry, then compares through Matches; the two
 * passwords pass MatchesThrottled first, which keeps a failure count and a waiting time per key. A
 * hash fits only if its value was normalised the same way before HashAccessValue.
 */
#include "tester/shell/AccessFile.h"

#include <crypt.h>
#include <fcntl.h>
#include <string.h>  // explicit_bzero
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/TimeSource.h"

#ifndef RZ5K_ACCESS_FILE
#error "RZ5K_ACCESS_FILE (the installation's access file) is set by the build"
#endif

namespace RZ5KTest {
namespace {

// KeyFromName searches only this list, so a key that is missing here is ignored in the file even
// if AccessKeyName knows it.
constexpr std::array<AccessKey, 3> kKeys{AccessKey::DeveloperPassword, AccessKey::ServicePassword,
                                         AccessKey::ServiceGate};
constexpr off_t kMaxFileBytes = 64 * 1024;
constexpr int kMaxThrottleSeconds = 30;

// Equal byte strings, in a time that depends on the lengths only.
bool EqualConstantTime(const std::string& a, const std::string& b) {
  // The loop only ORs into diff, so the 1 set for unequal lengths, or any differing byte, stays to
  // the end. volatile keeps the compiler from turning the loop into one that stops early.
  volatile unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff = diff | static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

// realpath allocates its result when given no buffer, hence the free in the deleter. An empty
// return means failure, with errno kept in `error`.
std::string RealPath(const std::string& path, int& error) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  error = real ? 0 : errno;
  return real ? std::string(real.get()) : std::string();
}

std::string OwnerText(const AccessFileTrust& trust) {
  return trust.owner == 0 ? "root" : "root or user " + std::to_string(trust.owner);
}

// Empty when the file system object (named `what` in the reason) may be trusted, else why not.
std::string Untrusted(const std::string& what, const struct stat& st, const AccessFileTrust& trust) {
  if (st.st_uid != 0 && st.st_uid != trust.owner) return what + " is not owned by " + OwnerText(trust);
  // Only write bits count: mode 0644 passes, 0664 is refused.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return what + " can be written by its group or by others";
  return {};
}

// A path (the system's form) as the messages show it.
std::string Shown(const std::string& path) { return Toolbox37::detail::NativeNameForMessage(path); }

// Reads the file if it and the folders on its path may be trusted; otherwise the reason, and `text` stays empty.
std::string ReadTrusted(const std::string& path, const AccessFileTrust& trust, std::string& text) {
  const std::string notUsed = "The access file " + Shown(path) + " is not used: ";
  int error = 0;
  // Links are resolved before anything is checked, so the checks below look at the real folders
  // and not at those the given path spells.
  const std::string real = RealPath(path, error);
  if (real.empty()) {
    if (error == ENOENT || error == ENOTDIR) return "The access file " + Shown(path) + " does not exist.";
    return "The access file " + Shown(path) + " cannot be read: " + std::strerror(error) + ".";
  }
  const std::string top = RealPath(trust.top, error);
  if (top.empty()) return notUsed + "its trusted folder " + Shown(trust.top) + " cannot be found.";
  const std::filesystem::path realPath(real);
  const std::filesystem::path topPath(top);
  // Compared by path component, not by text: with top /etc/app, the file /etc/app/x/f leaves
  // realAt at x, while /etc/application/f is outside. realAt at the end means the path is the top
  // folder itself.
  auto [topEnd, realAt] = std::mismatch(topPath.begin(), topPath.end(), realPath.begin(), realPath.end());
  if (topEnd != topPath.end() || realAt == realPath.end()) return notUsed + "it lies outside " + Shown(top) + ".";

  // The folders from the top down to the file's own.
  std::filesystem::path folder = topPath;
  // For top /a and file /a/b/f this checks /a, then /a/b, and stops because f is the last
  // component. The folders matter as much as the file: whoever can write to one can replace what
  // lies in it.
  for (auto it = realAt;; ++it) {
    struct stat st {};
    // lstat does not follow links, so a folder swapped for a link since RealPath fails the folder
    // test.
    if (::lstat(folder.c_str(), &st) != 0) return notUsed + Shown(folder.string()) + ": " + std::strerror(errno) + ".";
    if (!S_ISDIR(st.st_mode)) return notUsed + Shown(folder.string()) + " is not a folder.";
    if (std::string why = Untrusted("the folder " + Shown(folder.string()), st, trust); !why.empty())
      return notUsed + why + ".";
    if (std::next(it) == realPath.end()) break;
    folder /= *it;
  }

  // O_NONBLOCK keeps the open from hanging on a pipe, which the regular-file test then refuses;
  // O_NOFOLLOW fails if the last component has become a link.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "The access file " + Shown(path) + " cannot be read: " + std::strerror(errno) + ".";
  std::string why;
  struct stat st {};
  // The checks use the open descriptor, so they apply to the very file that is read below,
  // whatever the path names by then.
  if (::fstat(fd, &st) != 0) why = "The access file " + Shown(path) + " cannot be read: " + std::strerror(errno) + ".";
  else if (!S_ISREG(st.st_mode)) why = notUsed + Shown(real) + " is not a regular file.";
  else if (std::string untrusted = Untrusted(real == path ? "it" : Shown(real), st, trust); !untrusted.empty())
    why = notUsed + untrusted + ".";
  else if (st.st_size > kMaxFileBytes) why = notUsed + Shown(real) + " is larger than 64 KiB.";
  char buffer[4096];
  while (why.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = "The access file " + Shown(path) + " cannot be read: " + std::strerror(errno) + ".";
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Tested again while reading, because the file can grow after fstat. Exactly 65536 bytes are
    // still accepted.
    if (static_cast<off_t>(text.size()) > kMaxFileBytes) why = notUsed + Shown(real) + " is larger than 64 KiB.";
  }
  ::close(fd);
  // A read that fails midway must not hand over half a file.
  if (!why.empty()) text.clear();
  return why;
}

// `key` is set only when true is returned.
bool KeyFromName(std::string_view name, AccessKey& key) {
  for (AccessKey k : kKeys) {
    if (Toolbox37::cp1252::EqualsIgnoreCase(name, AccessKeyName(k))) {
      key = k;
      return true;
    }
  }
  return false;
}

}  // namespace

// These names are both the keys looked for in the file and the words in the messages, so changing
// one changes the file format.
const char* AccessKeyName(AccessKey key) {
  switch (key) {
    case AccessKey::DeveloperPassword: return "DeveloperPassword";
    case AccessKey::ServicePassword: return "ServicePassword";
    case AccessKey::ServiceGate: return "ServiceGate";
  }
  return "";
}

std::string AccessFilePath() { return RZ5K_ACCESS_FILE; }

// Only lines under [Access] count, and key names ignore case. When a key is repeated the last line
// wins, even if its value is empty.
std::map<AccessKey, std::string> ParseAccessText(const std::string& text) {
  constexpr std::string_view kBlanks = " \t";
  std::map<AccessKey, std::string> keys;
  bool inAccess = false;
  for (const std::string& raw : Toolbox37::detail::SplitLines(text)) {
    const std::string line = Toolbox37::detail::TrimSpaces(raw, kBlanks);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // "[ access ] x" opens the section, as blanks inside the brackets and text after them are
      // ignored. A header without "]" ends the section.
      inAccess = close != std::string::npos &&
                 Toolbox37::cp1252::EqualsIgnoreCase(Toolbox37::detail::TrimSpaces(line.substr(1, close - 1), kBlanks),
                                                     "Access");
      continue;
    }
    const size_t equals = line.find('=');
    AccessKey key;
    if (!inAccess || equals == std::string::npos ||
        !KeyFromName(Toolbox37::detail::TrimSpaces(line.substr(0, equals), kBlanks), key))
      continue;
    // The split is at the first "=", so further ones stay in the value.
    keys[key] = Toolbox37::detail::TrimSpaces(line.substr(equals + 1), kBlanks);
  }
  return keys;
}

// Doubles per failure: 1, 2, 4, 8 and 16 seconds for one to five failures, then 30. The early
// return also keeps the shift small for huge counts.
int LoginThrottleSeconds(int failures) {
  if (failures <= 0) return 0;
  if (failures > 5) return kMaxThrottleSeconds;
  return std::min(1 << (failures - 1), kMaxThrottleSeconds);
}

// clear() alone would leave the characters in the buffer, and a plain memset before it could be
// optimised away.
void WipeText(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

// Passwords ignore case, but blanks around them count.
std::string NormalisePassword(const std::string& entry) { return Toolbox37::cp1252::Upper(entry); }

// Trims as well, so " abc " and "ABC" are the same here, while NormaliseGateForCommand keeps the
// blanks.
std::string NormaliseGateForMenu(const std::string& entry) {
  std::string trimmed = Toolbox37::detail::TrimSpaces(entry);
  std::string upper = Toolbox37::cp1252::Upper(trimmed);
  WipeText(trimmed);
  return upper;
}

std::string NormaliseGateForCommand(const std::string& entry) { return Toolbox37::cp1252::Upper(entry); }

bool IsYescryptVerifier(const std::string& stored) {
  // "$y$" parameters "$" salt "$" hash: the parts after "$y$" split at "$".
  constexpr std::string_view kPrefix = "$y$";
  constexpr size_t kHashChars = 43;  // 256 bits in crypt's base-64
  if (stored.rfind(kPrefix, 0) != 0) return false;
  const std::string_view rest = std::string_view(stored).substr(kPrefix.size());
  // `salt` and `hash` are the positions of the "$" before each part: in "ab$cd$..." they are 2 and
  // 5, so the salt has 5 - 2 - 1 = 2 characters.
  const size_t salt = rest.find('$');
  const size_t hash = salt == std::string_view::npos ? salt : rest.find('$', salt + 1);
  if (hash == std::string_view::npos) return false;
  // "$" is not in this alphabet, so a further separator inside the hash is refused, as is an empty
  // part.
  auto base64 = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
  };
  return base64(rest.substr(0, salt)) && base64(rest.substr(salt + 1, hash - salt - 1)) &&
         rest.size() - hash - 1 == kHashChars && base64(rest.substr(hash + 1));
}

// Expects a value that is already normalised. With no random bytes passed, the library draws the
// salt itself, so hashing the same value twice gives different texts.
std::string HashAccessValue(const std::string& normalised) {
  std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting.data(), static_cast<int>(setting.size())))
    Toolbox37::Raise(Toolbox37::LibError, "HashAccessValue", "No yescrypt setting could be made.");
  // VerifyAccessValue converts to UTF-8 too; if only one side did, values with non-ASCII
  // characters would never match.
  std::string utf8 = Toolbox37::cp1252::ToUtf8(normalised);
  crypt_data data{};
  const char* hashed = crypt_rn(utf8.c_str(), setting.data(), &data, sizeof data);
  WipeText(utf8);
  // crypt reports failure by null or by a text starting with "*". The work area is wiped before
  // raising, since it can hold traces of the value.
  if (!hashed || hashed[0] == '*') {
    explicit_bzero(&data, sizeof data);
    Toolbox37::Raise(Toolbox37::LibError, "HashAccessValue", "The value could not be hashed.");
  }
  // `hashed` points into `data`, so it must be copied before the wipe.
  std::string result = hashed;
  explicit_bzero(&data, sizeof data);
  return result;
}

bool VerifyAccessValue(const std::string& normalised, const std::string& stored) {
  // crypt also knows other hash methods; this test limits stored values to complete yescrypt ones.
  if (!IsYescryptVerifier(stored)) return false;
  std::string utf8 = Toolbox37::cp1252::ToUtf8(normalised);
  crypt_data data{};
  // The stored hash serves as the setting: crypt takes the parameters and salt from its front, so
  // an equal value yields the same text again.
  const char* hashed = crypt_rn(utf8.c_str(), stored.c_str(), &data, sizeof data);
  WipeText(utf8);
  bool ok = hashed && hashed[0] != '*' && EqualConstantTime(hashed, stored);
  explicit_bzero(&data, sizeof data);
  return ok;
}

AccessVerifier::AccessVerifier() : path_(AccessFilePath()) { Load(AccessFileTrust{}); }

AccessVerifier::AccessVerifier(const std::string& filePath, const AccessFileTrust& trust) : path_(filePath) {
  Load(trust);
}

// Trusts the process's effective user and takes the file's own folder as top, so no folder above
// it is checked. A bare file name has no parent, hence ".".
AccessVerifier::AccessVerifier(const std::string& filePath) : path_(filePath) {
  const std::string folder = std::filesystem::path(filePath).parent_path().string();
  Load(AccessFileTrust{::geteuid(), folder.empty() ? "." : folder});
}

void AccessVerifier::Load(const AccessFileTrust& trust) {
  std::string text;
  // On refusal `text` is empty, so no key is stored and refusal_ becomes the answer for every key.
  refusal_ = ReadTrusted(path_, trust, text);
  for (auto& [key, value] : ParseAccessText(text)) {
    // An empty value is treated like a missing key.
    if (value.empty()) continue;
    const std::string what = std::string("The ") + AccessKeyName(key) + " of the access file " + Shown(path_);
    if (IsYescryptVerifier(value)) stored_[key] = value;
    else if (value.rfind("$y$", 0) == 0)
      unusable_[key] = what + " is not a complete yescrypt hash (make one with rz5k-access-hash).";
    else unusable_[key] = what + " is not a yescrypt hash (make one with rz5k-access-hash).";
  }
  WipeText(text);
}

// Empty when the key can be checked. A refused file comes first, as it explains all keys at once.
std::string AccessVerifier::Unavailable(AccessKey key) const {
  if (!refusal_.empty()) return refusal_;
  if (stored_.count(key)) return {};
  if (const auto it = unusable_.find(key); it != unusable_.end()) return it->second;
  return "The access file " + Shown(path_) + " holds no " + AccessKeyName(key) + ".";
}

// `normalised` is the caller's copy: it is wiped here, in place (never moved: a moved short string leaves its
// characters behind).
bool AccessVerifier::Matches(AccessKey key, std::string& normalised) const {
  const auto it = stored_.find(key);
  const bool ok = it != stored_.end() && VerifyAccessValue(normalised, it->second);
  WipeText(normalised);
  return ok;
}

// The enum value is the index into both arrays, so a new key needs room there.
int64_t AccessVerifier::WaitNs(AccessKey key) const {
  const size_t k = static_cast<size_t>(key);
  if (failures_[k] == 0) return 0;
  return std::max<int64_t>(0, refusedUntilNs_[k] - Toolbox37::Clock().NowNs());
}

// An entry refused during the wait neither counts as a failure nor prolongs the wait.
bool AccessVerifier::MatchesThrottled(AccessKey key, std::string& normalised) const {
  if (WaitNs(key) > 0) {  // refused unchecked: the login says how long to wait
    WipeText(normalised);
    return false;
  }
  const bool ok = Matches(key, normalised);
  const size_t k = static_cast<size_t>(key);
  // The cap keeps the next + 1 from overflowing; a success resets the count.
  failures_[k] = ok ? 0 : std::min(failures_[k] + 1, INT_MAX - 1);
  // The wait starts after the hashing, so a third miss blocks for a full 4 seconds from here. The
  // factor is widened first because 30 seconds in nanoseconds exceed 32 bits.
  refusedUntilNs_[k] = ok ? 0 : Toolbox37::Clock().NowNs() + int64_t{LoginThrottleSeconds(failures_[k])} * 1'000'000'000;
  return ok;
}

// The normalised copy is wiped further down on every return path; the caller's `entry` is left as
// it is.
bool AccessVerifier::DeveloperPassword(const std::string& entry) const {
  std::string normalised = NormalisePassword(entry);
  return MatchesThrottled(AccessKey::DeveloperPassword, normalised);
}

bool AccessVerifier::ServicePassword(const std::string& entry) const {
  std::string normalised = NormalisePassword(entry);
  return MatchesThrottled(AccessKey::ServicePassword, normalised);
}

// Goes straight to Matches, so a wrong operator name neither counts as a failure nor starts a
// wait.
bool AccessVerifier::ServiceGateForMenu(const std::string& operatorName) const {
  std::string normalised = NormaliseGateForMenu(operatorName);
  return Matches(AccessKey::ServiceGate, normalised);
}

bool AccessVerifier::ServiceGateForCommand(const std::string& operatorName) const {
  std::string normalised = NormaliseGateForCommand(operatorName);
  return Matches(AccessKey::ServiceGate, normalised);
}

}  // namespace RZ5KTest
