// rz5k-access-hash KEY: reads a value (UTF-8) without echo, normalises it as the program compares it (Windows-1252,
// upper-cased) and prints the line for the "[Access]" section of access.ini. KEY is DeveloperPassword,
// ServicePassword or ServiceGate.
// rz5k-access-hash --check: names the installation's access file and tells whether the program can use it, and
// which of its functions are available (status 0 when all three are).
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "tester/shell/AccessFile.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace {

int Usage() {
  std::cerr << "usage: rz5k-access-hash DeveloperPassword|ServicePassword|ServiceGate\n"
               "       rz5k-access-hash --check\n"
               "Reads the value from standard input (without echo on a terminal) and prints the line to paste\n"
               "into the [Access] section of access.ini; --check tells whether the program can use its access file.\n";
  return 2;
}

std::string ReadValue() {
  const bool terminal = isatty(STDIN_FILENO) != 0;
  termios old{};
  if (terminal) {
    std::cerr << "Value: " << std::flush;
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string value;
  std::getline(std::cin, value);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::cerr << "\n";
  }
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

int Check() {
  using namespace RZ5KTest;
  const AccessVerifier access;
  std::cout << "access file: " << access.FilePath() << "\n";
  int status = 0;
  for (AccessKey key : {AccessKey::DeveloperPassword, AccessKey::ServicePassword, AccessKey::ServiceGate}) {
    const std::string why = access.Unavailable(key);
    std::cout << AccessKeyName(key) << ": " << (why.empty() ? std::string("available") : why) << "\n";
    if (!why.empty()) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace RZ5KTest;
  if (argc != 2) return Usage();
  const std::string keyName = argv[1];
  if (keyName == "--check") return Check();
  AccessKey key;
  if (keyName == AccessKeyName(AccessKey::DeveloperPassword)) key = AccessKey::DeveloperPassword;
  else if (keyName == AccessKeyName(AccessKey::ServicePassword)) key = AccessKey::ServicePassword;
  else if (keyName == AccessKeyName(AccessKey::ServiceGate)) key = AccessKey::ServiceGate;
  else return Usage();

  std::string utf8 = ReadValue();
  // The program's texts are Windows-1252: the value is hashed as the program will see it.
  std::optional<std::string> exact = Toolbox37::cp1252::FromUtf8Exactly(utf8);
  WipeText(utf8);
  if (!exact) {
    std::cerr << "rz5k-access-hash: the value has characters the program cannot take (Windows-1252 only).\n";
    return 1;
  }
  std::string value = *exact;
  WipeText(*exact);
  if (value.empty()) {
    std::cerr << "rz5k-access-hash: an empty value is refused.\n";
    return 1;
  }
  if (key == AccessKey::ServiceGate && (value.front() == ' ' || value.back() == ' ')) {
    WipeText(value);
    std::cerr << "rz5k-access-hash: a gate with blanks around it is refused (the menu trims them).\n";
    return 1;
  }
  std::string normalised = key == AccessKey::ServiceGate ? NormaliseGateForCommand(value) : NormalisePassword(value);
  WipeText(value);
  try {
    const std::string line = std::string(keyName) + "=" + HashAccessValue(normalised);
    WipeText(normalised);
    std::cout << line << "\n";
  } catch (const Toolbox37::Error& e) {
    WipeText(normalised);
    std::cerr << "rz5k-access-hash: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
