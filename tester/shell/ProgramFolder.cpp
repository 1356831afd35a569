#include "tester/shell/ProgramFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tester/common/Paths.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/modToolbox37__Common.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"

#ifndef RZ5K_INSTALLED_DATA_FROM_BIN
#define RZ5K_INSTALLED_DATA_FROM_BIN "../share/RZ5KTest"
#endif

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;

fs::path Native(const std::string& path) { return fs::path(Toolbox37::detail::NativePath(path)); }
// A path as a message shows it (a character without a Windows-1252 form written as "<U+0142>").
std::string Shown(const fs::path& path) { return Toolbox37::cp1252::ForMessage(QString::fromStdString(path.string())); }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsInstalledDataFolder(const std::string& folder) {
  std::error_code error;
  return fs::is_regular_file(Native(JoinPath(folder, kInstalledProgramFiles[0])), error);
}

}  // namespace

std::string ExecutableFolder() {
  if (QCoreApplication::instance()) return Toolbox37::cp1252::FromQString(QCoreApplication::applicationDirPath());
  return ".";
}

std::string InstalledDataPath(const std::string& executableFolder) {
  const fs::path path = (Native(executableFolder) / RZ5K_INSTALLED_DATA_FROM_BIN).lexically_normal();
  // A folder whose name the program cannot keep unchanged is no installed data folder it can use.
  return WithoutTrailingSlashes(Toolbox37::detail::FromNativeName(path.string()).value_or(std::string()));
}

std::string PerUserProgramFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Empty when the data folder's name has no Windows-1252 form: the set-up then refuses it with the reason.
  const std::optional<std::string> folder = Toolbox37::cp1252::FromUtf8Exactly(data.toStdString());
  return folder ? JoinPath(WithoutTrailingSlashes(*folder), "RZ5KTest") : std::string();
}

ProgramFolderChoice ChooseProgramFolder(const std::string& appDirVariable, const std::string& executableFolder) {
  if (!appDirVariable.empty()) return {WithoutTrailingSlashes(appDirVariable), ""};
  const std::string installed = InstalledDataPath(executableFolder);
  if (IsInstalledDataFolder(installed)) return {PerUserProgramFolder(), installed};
  return {executableFolder, ""};
}

ProgramFolderChoice ProgramFolder() {
  const char* appDir = std::getenv("RZ5KTEST_APP_DIR");
  return ChooseProgramFolder(appDir ? appDir : "", ExecutableFolder());
}

std::string SetUpProgramFolder(const std::string& folder, const std::string& installedDataFolder) {
  if (folder.empty())
    return Shown(fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString())) +
           ": the name has characters that Windows-1252 cannot hold";
  const fs::path target = Native(folder);
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error))) return "";
  fs::create_directories(target.parent_path(), error);
  if (error) return Shown(target.parent_path()) + ": " + error.message();

  std::string staging = target.string() + ".setup-XXXXXX";
  if (!::mkdtemp(staging.data())) return Shown(target.parent_path()) + ": " + std::strerror(errno);
  std::string failure;
  for (const char* name : kInstalledProgramFiles) {
    const fs::path from = Native(installedDataFolder) / name;
    const fs::path to = fs::path(staging) / name;
    if (!fs::copy_file(from, to, error)) {
      failure = Shown(from) + ": " + error.message();
      break;
    }
    // The installed files are read-only; the operator's copies are his to change.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    if (error) {
      failure = Shown(to) + ": " + error.message();
      break;
    }
  }
  if (failure.empty()) {
    fs::rename(staging, target, error);
    if (!error) return "";
    if (!fs::is_directory(target)) failure = Shown(target) + ": " + error.message();
  }
  std::error_code ignored;
  fs::remove_all(staging, ignored);
  return failure;
}

bool PrepareProgramFolder(const ProgramFolderChoice& choice) {
  if (choice.installedDataFolder.empty()) return true;
  const std::string failure = SetUpProgramFolder(choice.folder, choice.installedDataFolder);
  if (failure.empty()) return true;
  Toolbox37::hooks::MsgBox("The program folder could not be set up!\n\n" + choice.folder + "\n\n" + failure,
                           Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
  EndApp(kExitRefused);
  return false;
}

}  // namespace RZ5KTest
