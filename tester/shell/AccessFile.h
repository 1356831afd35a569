// The access file: the stored verifiers of the developer password, the service password and the service gate
// ("[Access]" DeveloperPassword, ServicePassword, ServiceGate), each one yescrypt crypt(5) string. It lives at
// <executable's folder>/../share/RZ5KTest/access.ini, installed root-owned and read-only; the program never writes
// it and never takes these values from anywhere else. An entry is normalised the way the program compares it, hashed
// with the stored setting and compared in constant time; a missing or malformed key never matches (the guarded
// function is unavailable). Entries are never logged; the copies made here are wiped after use.
#pragma once

#include <map>
#include <string>

namespace RZ5KTest {

enum class AccessKey { DeveloperPassword, ServicePassword, ServiceGate };

// The key's name in the file.
const char* AccessKeyName(AccessKey key);
// <executable's folder>/../share/RZ5KTest/access.ini.
std::string AccessFilePath();

class AccessVerifier {
 public:
  // Reads the file once; an unreadable file leaves every key missing.
  explicit AccessVerifier(const std::string& filePath = AccessFilePath());

  // Passwords: the entry upper-cased (letter case ignored).
  bool DeveloperPassword(const std::string& entry) const;
  bool ServicePassword(const std::string& entry) const;
  // The gate for the service menu: the name trimmed of blanks and upper-cased.
  bool ServiceGateForMenu(const std::string& operatorName) const;
  // The gate for the service command: the name upper-cased, not trimmed ("XJ " does not pass).
  bool ServiceGateForCommand(const std::string& operatorName) const;

  bool HasKey(AccessKey key) const { return stored_.count(key) != 0; }

 private:
  bool Matches(AccessKey key, std::string normalised) const;
  std::map<AccessKey, std::string> stored_;
};

// Normalisations (Windows-1252 upper-casing; the menu gate also trimmed of blanks).
std::string NormalisePassword(const std::string& entry);
std::string NormaliseGateForMenu(const std::string& entry);
std::string NormaliseGateForCommand(const std::string& entry);

// A fresh yescrypt crypt(5) string of the (already normalised) value; raises 10000 when the system cannot make one.
std::string HashAccessValue(const std::string& normalised);
// The value hashed with the setting of `stored`, compared with it in constant time; false for a malformed string.
bool VerifyAccessValue(const std::string& normalised, const std::string& stored);
// Overwrites the text's characters before it is released.
void WipeText(std::string& text);

}  // namespace RZ5KTest
