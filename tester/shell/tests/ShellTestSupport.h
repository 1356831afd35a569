// What the shell's tests share: the process end recorded as an exception (a test never exits), and a guard that
// gives each test its own program folder, runtime folder (instance lock) and command line and puts the shell's
// program-wide state back at its end.
#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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

// An application INI file with the libraries' settings and one test parameter.
inline constexpr char kSupportIni[] =
    "[KelbusDriver]\r\nUseUartBuffer=0\r\nCheckCRC=-1\r\nTanswerMaxCommand=20\r\nTanswerMaxToken=20\r\n"
    "TacknowledgeMax=5\r\nTmessageMax=5\r\nTslaveSyncMax=5\r\nTbusFreeMax=5\r\nTbyteMax=2\r\nTstartSyncMin=1\r\n"
    "TdelayMin=1\r\nTstartMin=1\r\nTfreeMin=1\r\nMasterAddress=1\r\nStopbits=1\r\nStopbitProlongationDelay=0\r\n"
    "CRCScheme=0\r\n[MessageHandler]\r\nErrorRetryMaxCount=0\r\nCommandRejectRetryMaxCount=3\r\n"
    "CommandNoResponseRetryMaxCount=0\r\nTokenRejectRetryMaxCount=3\r\nTokenNoResponseRetryMaxCount=0\r\n"
    "PreTokens=1\r\nPostTokens=1\r\nErrorTokens=1\r\n[Tests_Controller]\r\nDelay=25\r\n";

// A file's whole contents (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

// Sets an environment variable for the scope (unset with nullopt) and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

  // The program's support files (kSupportIni and three small data files) in the program folder or a subfolder.
  void WriteSupportFiles(const std::string& subFolder = "", bool withIni = true) const {
    const std::string folder = AppDir() + subFolder;
    std::filesystem::create_directories(folder);
    if (withIni) std::ofstream(folder + "/RZ5KTest.ini", std::ios::binary) << kSupportIni;
    for (const char* name : {"IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat"})
      std::ofstream(folder + "/" + name, std::ios::binary) << "[About]\r\nFile=" << name << "\r\n";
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
