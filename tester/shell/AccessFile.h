// The access file: the stored verifiers of the developer password, the service password and the service gate
// ("[Access]" DeveloperPassword, ServicePassword, ServiceGate), each one yescrypt crypt(5) string as
// rz5k-access-hash writes it. Its place is fixed when the program is built: <data folder of the install prefix>/
// RZ5KTest/access.ini (AccessFilePath); nothing at run time (environment, command line, INI file, the program's own
// folder) moves it. The program never writes it and never takes these values from anywhere else.
//
// Trust: the file is used only when it is a regular file of at most 64 KiB, and it and every folder on its real
// path (symbolic links resolved, from "/" down) are owned by root and writable by neither their group nor others.
// Anything else counts as no file at all, and the guarded functions are unavailable (Unavailable says why).
//
// An entry is normalised the way the program compares it (Windows-1252, upper-cased), hashed as UTF-8 with the stored
// setting and compared in constant time; a missing key, or a verifier of any other crypt method, never matches.
// Wrong password entries are throttled without blocking: after each wrong entry, entries of that password are refused
// unchecked for longer (1 s, 2 s, 4 s ... 30 s at most, on the kit's clock) for as long as the verifier (the program
// run) lasts; a right entry ends the waiting. WaitNs tells a login how long it still refuses entries.
// Entries are never logged; the copies made here are wiped after use (none is moved or grown on the way).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace RZ5KTest {

enum class AccessKey { DeveloperPassword, ServicePassword, ServiceGate };

// The key's name in the file.
const char* AccessKeyName(AccessKey key);
// The installation's access file (fixed when the program is built).
std::string AccessFilePath();

// Who may own the access file and the folders on its path, and the folder from which the path is checked.
struct AccessFileTrust {
  uid_t owner = 0;
  std::string top = "/";
};

// The "[Access]" keys of an access file's text (section and key names compared ignoring letter case, values
// trimmed; lines of other sections, comments (";", "#") and lines without "=" are skipped; a later line wins).
std::map<AccessKey, std::string> ParseAccessText(const std::string& text);

class AccessVerifier {
 public:
  // The installation's file under the installation's trust (root, from "/"). Paths are in the system's form; the
  // messages show them as Windows-1252 text (detail::NativeNameForMessage).
  AccessVerifier();
  // A file the caller names, under the given trust.
  AccessVerifier(const std::string& filePath, const AccessFileTrust& trust);
  // Tests and tools: a file in a folder of the caller's own; the running user may own it and its folder, and the path
  // is checked from the file's folder down.
  explicit AccessVerifier(const std::string& filePath);

  // Passwords: the entry upper-cased (letter case ignored). While a wait after wrong entries runs (WaitNs) the entry
  // is refused unchecked and does not count as wrong.
  bool DeveloperPassword(const std::string& entry) const;
  bool ServicePassword(const std::string& entry) const;
  // Nanoseconds on the kit's clock for which entries of that password are still refused (0: the next one is checked).
  int64_t WaitNs(AccessKey key) const;
  // The gate for the service menu: the name trimmed of blanks and upper-cased.
  bool ServiceGateForMenu(const std::string& operatorName) const;
  // The gate for the service command: the name upper-cased, not trimmed ("XJ " does not pass).
  bool ServiceGateForCommand(const std::string& operatorName) const;

  // True when a usable verifier (a complete yescrypt string) is stored for the key.
  bool HasKey(AccessKey key) const { return stored_.count(key) != 0; }
  // Empty when the key's function can be used; otherwise why not (the file is missing, refused, or has no usable
  // verifier for the key).
  std::string Unavailable(AccessKey key) const;
  // Empty when the file was read; otherwise why it is not used.
  const std::string& Refusal() const { return refusal_; }
  const std::string& FilePath() const { return path_; }

 private:
  void Load(const AccessFileTrust& trust);
  bool Matches(AccessKey key, std::string& normalised) const;
  bool MatchesThrottled(AccessKey key, std::string& normalised) const;

  std::string path_;
  std::string refusal_;
  std::map<AccessKey, std::string> stored_;
  std::map<AccessKey, std::string> unusable_;  // keys present without a usable verifier: why not
  mutable std::array<int, 3> failures_{};      // wrong entries since the last right one, per key
  mutable std::array<int64_t, 3> refusedUntilNs_{};  // entries are refused before this time (kit's clock), per key
};

// The wait before the next check after `failures` wrong entries in a row: 0, then 1, 2, 4 ... 30 seconds.
int LoginThrottleSeconds(int failures);

// Normalisations (Windows-1252 upper-casing; the menu gate also trimmed of blanks).
std::string NormalisePassword(const std::string& entry);
std::string NormaliseGateForMenu(const std::string& entry);
std::string NormaliseGateForCommand(const std::string& entry);

// A fresh yescrypt crypt(5) string of the (already normalised, Windows-1252) value, hashed as UTF-8; raises 10000
// when the system cannot make one.
std::string HashAccessValue(const std::string& normalised);
// The value hashed as HashAccessValue does with the setting of `stored`, compared with it in constant time; false
// for a string that is not a yescrypt verifier.
bool VerifyAccessValue(const std::string& normalised, const std::string& stored);
// True for a complete yescrypt crypt(5) string: "$y$", the parameters, "$", the salt, "$" and the 43-character hash,
// all in crypt's base-64 alphabet ("$y$" or "$y$j9T$" alone are not).
bool IsYescryptVerifier(const std::string& stored);
// Overwrites the text's characters before it is released.
void WipeText(std::string& text);

}  // namespace RZ5KTest
