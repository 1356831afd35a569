#include "tester/shell/AccessFile.h"

#include <crypt.h>

#include <QSettings>
#include <array>
#include <cstring>
#include <filesystem>
#include <string.h>  // explicit_bzero

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

constexpr std::array<AccessKey, 3> kKeys{AccessKey::DeveloperPassword, AccessKey::ServicePassword,
                                         AccessKey::ServiceGate};

// Equal byte strings, in a time that depends on the lengths only.
bool EqualConstantTime(const std::string& a, const std::string& b) {
  volatile unsigned char diff = a.size() == b.size() ? 0 : 1;
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff = diff | static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

}  // namespace

const char* AccessKeyName(AccessKey key) {
  switch (key) {
    case AccessKey::DeveloperPassword: return "DeveloperPassword";
    case AccessKey::ServicePassword: return "ServicePassword";
    case AccessKey::ServiceGate: return "ServiceGate";
  }
  return "";
}

std::string AccessFilePath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(".") : exe.parent_path();
  return (folder / ".." / "share" / "RZ5KTest" / "access.ini").lexically_normal().string();
}

void WipeText(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

std::string NormalisePassword(const std::string& entry) { return Toolbox37::cp1252::Upper(entry); }

std::string NormaliseGateForMenu(const std::string& entry) {
  std::string trimmed = Toolbox37::detail::TrimSpaces(entry);
  std::string upper = Toolbox37::cp1252::Upper(trimmed);
  WipeText(trimmed);
  return upper;
}

std::string NormaliseGateForCommand(const std::string& entry) { return Toolbox37::cp1252::Upper(entry); }

std::string HashAccessValue(const std::string& normalised) {
  std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting.data(), static_cast<int>(setting.size())))
    Toolbox37::Raise(Toolbox37::LibError, "HashAccessValue", "No yescrypt setting could be made.");
  crypt_data data{};
  const char* hashed = crypt_rn(normalised.c_str(), setting.data(), &data, sizeof data);
  if (!hashed || hashed[0] == '*') {
    explicit_bzero(&data, sizeof data);
    Toolbox37::Raise(Toolbox37::LibError, "HashAccessValue", "The value could not be hashed.");
  }
  std::string result = hashed;
  explicit_bzero(&data, sizeof data);
  return result;
}

bool VerifyAccessValue(const std::string& normalised, const std::string& stored) {
  if (stored.size() < 4 || stored[0] != '$') return false;
  crypt_data data{};
  const char* hashed = crypt_rn(normalised.c_str(), stored.c_str(), &data, sizeof data);
  bool ok = hashed && hashed[0] != '*' && EqualConstantTime(hashed, stored);
  explicit_bzero(&data, sizeof data);
  return ok;
}

AccessVerifier::AccessVerifier(const std::string& filePath) {
  if (!std::filesystem::is_regular_file(filePath)) return;
  QSettings file(QString::fromStdString(filePath), QSettings::IniFormat);
  file.beginGroup("Access");
  for (AccessKey key : kKeys) {
    const QString value = file.value(AccessKeyName(key)).toString().trimmed();
    if (!value.isEmpty()) stored_[key] = value.toStdString();
  }
}

bool AccessVerifier::Matches(AccessKey key, std::string normalised) const {
  const auto it = stored_.find(key);
  const bool ok = it != stored_.end() && VerifyAccessValue(normalised, it->second);
  WipeText(normalised);
  return ok;
}

bool AccessVerifier::DeveloperPassword(const std::string& entry) const {
  return Matches(AccessKey::DeveloperPassword, NormalisePassword(entry));
}

bool AccessVerifier::ServicePassword(const std::string& entry) const {
  return Matches(AccessKey::ServicePassword, NormalisePassword(entry));
}

bool AccessVerifier::ServiceGateForMenu(const std::string& operatorName) const {
  return Matches(AccessKey::ServiceGate, NormaliseGateForMenu(operatorName));
}

bool AccessVerifier::ServiceGateForCommand(const std::string& operatorName) const {
  return Matches(AccessKey::ServiceGate, NormaliseGateForCommand(operatorName));
}

}  // namespace RZ5KTest
