// Fuzz harness of the tester's command line: arguments (the input split at NUL bytes, the first one standing for
// the program path) joined and searched for every switch. Invariants: the program path never reaches the line,
// the line is the other arguments with one blank between them, and a switch is found exactly when its text
// occurs in the line, letter case ignored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tester/shell/ShellApp.h"
#include "toolbox/core/Cp1252.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const std::string line = RZ5KTest::CommandLineFromArgs(static_cast<int>(argv.size()), argv.data());

  std::string expected;
  for (size_t i = 1; i < args.size(); ++i) expected += (i > 1 ? " " : "") + args[i];
  Check(line == expected);

  RZ5KTest::SetCommandLine(line);
  for (const char* sw : {"/H", "/?", "/NoSplash", "/UseAppFolderIni", "/RunAsExe", "/FirstRun",
                         "/DevelopmentModeEnabled"}) {
    const bool found = RZ5KTest::HasSwitch(sw);
    Check(found == (Toolbox37::cp1252::FindIgnoreCase(line, sw) != std::string::npos));
  }
  return 0;
}
