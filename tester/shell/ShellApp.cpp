#include "tester/shell/ShellApp.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tester/common/ProgramVersion.h"
#include "tester/common/TesterUtl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace RZ5KTest {
namespace {

std::string& StoredCommandLine() {
  static std::string line;
  return line;
}

ProcessEnd& InstalledEnd() {
  static ProcessEnd end;
  return end;
}

std::string ExecutableFolder() {
  if (QCoreApplication::instance()) return Toolbox37::cp1252::FromQString(QCoreApplication::applicationDirPath());
  return ".";
}

}  // namespace

std::string ShellAppObject::Path() const {
  const char* folder = std::getenv("RZ5KTEST_APP_DIR");
  if (folder && *folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  return ExecutableFolder();
}

std::string ShellAppObject::Title() const { return kAppTitle; }
int32_t ShellAppObject::Major() const { return kAppMajor; }
int32_t ShellAppObject::Minor() const { return kAppMinor; }
int32_t ShellAppObject::Revision() const { return kAppRevision; }
std::string ShellAppObject::ModuleFileName() const { return Path() + "/" + EXEName(); }

std::shared_ptr<Toolbox37::ClientGlobal> ShellGlobal() {
  static const auto global =
      std::make_shared<Toolbox37::SimpleClientGlobal>(std::make_shared<ShellAppObject>());
  return global;
}

Toolbox37::AppObject& App() { return *ShellGlobal()->App(); }

std::string CommandLineFromArgs(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i] ? argv[i] : "";
  }
  return line;
}

const std::string& CommandLine() { return StoredCommandLine(); }

void SetCommandLine(std::string commandLine) { StoredCommandLine() = std::move(commandLine); }

bool HasSwitch(const std::string& commandSwitch) {
  return Utl().Misc()->CommandArg(CommandLine(), commandSwitch);
}

ProcessEnd SetProcessEnd(ProcessEnd end) { return std::exchange(InstalledEnd(), std::move(end)); }

void EndProcess(AppExitStatus status) {
  if (InstalledEnd()) {
    InstalledEnd()(status);
    return;
  }
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(status));
}

}  // namespace RZ5KTest
