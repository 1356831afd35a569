// What the shell's tests share: the process end recorded as an exception (a test never exits), and a guard that
// gives each test its own program folder, runtime folder (instance lock) and command line and puts the shell's
// program-wide state back at its end.
#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tester/common/AppContext.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "tester/shell/mod__Main.h"

namespace RZ5KTest::testsupport {

// Thrown by the recorded process end.
struct ProcessEnded {
  AppExitStatus status;
};

// The exit status with which the call ended the process; nothing when it returned.
template <class Call>
std::optional<AppExitStatus> EndStatusOf(Call&& call) {
  try {
    call();
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
  return std::nullopt;
}

class ShellTestGuard {
 public:
  explicit ShellTestGuard(const std::string& commandLine = "") {
    Remember("RZ5KTEST_APP_DIR", oldAppDir_);
    Remember("XDG_RUNTIME_DIR", oldRuntime_);
    setenv("RZ5KTEST_APP_DIR", appDir_.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir_.path().toLocal8Bit().constData(), 1);
    SetCommandLine(commandLine);
    oldEnd_ = SetProcessEnd([this](AppExitStatus status) {
      ++ends;
      throw ProcessEnded{status};
    });
    ResetEndAppGuardForTest();
  }
  ~ShellTestGuard() {
    ResetStartUpSplashForTest();
    ResetShellMainAppForTest();
    ReleaseInstanceLock();
    ResetEndAppGuardForTest();
    SetProcessEnd(oldEnd_);
    SetCommandLine("");
    Restore("RZ5KTEST_APP_DIR", oldAppDir_);
    Restore("XDG_RUNTIME_DIR", oldRuntime_);
  }
  ShellTestGuard(const ShellTestGuard&) = delete;
  ShellTestGuard& operator=(const ShellTestGuard&) = delete;

  std::string AppDir() const { return appDir_.path().toStdString(); }
  std::string RuntimeDir() const { return runtimeDir_.path().toStdString(); }
  // Writes a file of the program folder.
  void WriteAppFile(const std::string& name, const std::string& text) const {
    std::ofstream(AppDir() + "/" + name, std::ios::binary) << text;
  }

  int ends = 0;

 private:
  static void Remember(const char* name, std::optional<std::string>& slot) {
    if (const char* value = std::getenv(name)) slot = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) setenv(name, slot->c_str(), 1);
    else unsetenv(name);
  }

  QTemporaryDir appDir_;
  QTemporaryDir runtimeDir_;
  std::optional<std::string> oldAppDir_, oldRuntime_;
  ProcessEnd oldEnd_;
};

}  // namespace RZ5KTest::testsupport
