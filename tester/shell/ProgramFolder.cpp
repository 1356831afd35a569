#include "tester/shell/ProgramFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
  if (!appDirVariable.empty()) return {WithoutTrailingSlashes(appDirVariable), "", true};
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

std::string ProgramFolderRefusal(const std::string& folder, bool perUser) {
  const fs::path path = Native(folder);
  struct stat link {}, target {};
  if (::lstat(path.c_str(), &link) != 0) return Shown(path) + ": " + std::strerror(errno);
  if (S_ISLNK(link.st_mode)) {
    if (perUser) return Shown(path) + ": a link, not a folder of its own";
    if (::stat(path.c_str(), &target) != 0) return Shown(path) + ": a link that leads nowhere";
  } else {
    target = link;
  }
  if (!S_ISDIR(target.st_mode)) return Shown(path) + ": not a folder";
  if (perUser) {
    if (target.st_uid != ::geteuid()) return Shown(path) + ": the folder belongs to another user";
    if ((target.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Shown(path) + ": others than its owner may write in it";
  } else if ((target.st_mode & S_IWOTH) != 0 && (target.st_mode & S_ISVTX) == 0) {
    return Shown(path) + ": everyone may write in it and it has no sticky bit";
  }
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
    return Shown(path) + ": the user may not read and write in it (" + std::strerror(errno) + ")";

  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return Shown(path) + ": " + std::strerror(errno);
  const std::string inside = std::string(resolved) + "/";
  std::free(resolved);
  for (const char* name : kProgramFolderFiles) {
    const fs::path file = path / name;
    if (::lstat(file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
    char* real = ::realpath(file.c_str(), nullptr);
    if (!real) return Shown(file) + ": a link that leads nowhere";
    const bool within = std::string(real).rfind(inside, 0) == 0;
    std::free(real);
    if (!within) return Shown(file) + ": a link that leads out of the program folder";
  }
  return "";
}

namespace {

// Whether name is prefix followed by the six letters or digits that mkstemp and mkdtemp put in.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the entries of folder named prefix + XXXXXX that are this user's and of the expected kind.
void RemoveTemporaries(const fs::path& folder, const std::string& prefix, bool folders) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path entry = it->path();
    if (!IsTemporaryName(entry.filename().string(), prefix)) continue;
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    std::error_code ignored;
    if (folders && S_ISDIR(st.st_mode)) fs::remove_all(entry, ignored);
    else if (!folders && S_ISREG(st.st_mode)) fs::remove(entry, ignored);
  }
}

}  // namespace

void RemoveLeftovers(const std::string& folder, bool perUser) {
  const fs::path path = Native(folder);
  if (perUser) RemoveTemporaries(path.parent_path(), path.filename().string() + ".setup-", true);
  RemoveTemporaries(path, std::string(kProgramFolderFiles[0]) + ".", false);
}

bool PrepareProgramFolder(const ProgramFolderChoice& choice) {
  const bool perUser = !choice.installedDataFolder.empty();
  if (!perUser && !choice.named) return true;
  std::string failure;
  if (perUser) failure = SetUpProgramFolder(choice.folder, choice.installedDataFolder);
  if (failure.empty()) failure = ProgramFolderRefusal(choice.folder, perUser);
  if (failure.empty()) {
    RemoveLeftovers(choice.folder, perUser);
    return true;
  }
  Toolbox37::hooks::MsgBox("The program folder could not be set up!\n\n" + choice.folder + "\n\n" + failure,
                           Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
  EndApp(kExitRefused);
  return false;
}

}  // namespace RZ5KTest
