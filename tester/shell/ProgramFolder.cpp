#include "tester/shell/ProgramFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tester/common/Paths.h"
#include "tester/common/ProgramFolderWrites.h"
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
// A path (the system's form) as a message shows it (a character without a Windows-1252 form written as "<U+0142>").
std::string Shown(const fs::path& path) { return Toolbox37::detail::NativeNameForMessage(path.string()); }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The set-up folder of a per-user folder is made beside it: ".<name>.~setup-" and six letters or digits, a name
// nobody gives a folder of his own.
std::string SetUpFolderPrefix(const fs::path& folder) { return "." + folder.filename().string() + ".~setup-"; }

// The installed data folder is in the system's form.
bool IsInstalledDataFolder(const std::string& folder) {
  std::error_code error;
  return fs::is_regular_file(fs::path(folder) / kInstalledProgramFiles[0], error);
}

// The per-user program folder in the system's form.
std::string PerUserFolderNative() {
  std::string data = Toolbox37::detail::NativeDataHome();
  if (data.empty())
    data = Toolbox37::detail::NativeNameOf(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
               .value_or(std::string());
  return WithoutTrailingSlashes(data) + "/RZ5KTest";
}

}  // namespace

std::string ExecutableFolder() {
  if (!QCoreApplication::instance()) return ".";
  // The program file's own bytes (Qt's name for it is decoded, and a name that is no UTF-8 would come back another).
  std::string file(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", file.data(), file.size());
  if (length <= 0 || static_cast<size_t>(length) >= file.size())
    return Toolbox37::detail::NativeNameOf(QCoreApplication::applicationDirPath()).value_or(".");
  file.resize(static_cast<size_t>(length));
  return fs::path(file).parent_path().string();
}

std::string InstalledDataPath(const std::string& executableFolder) {
  const fs::path path = (fs::path(executableFolder) / RZ5K_INSTALLED_DATA_FROM_BIN).lexically_normal();
  return WithoutTrailingSlashes(path.string());
}

std::string PerUserProgramFolder() {
  // Empty when the data folder's name has no Windows-1252 form: the start then refuses it with the reason.
  return Toolbox37::detail::FromNativeName(PerUserFolderNative()).value_or(std::string());
}

ProgramFolderChoice ChooseProgramFolder(const std::string& appDirVariable, const std::string& executableFolder) {
  const auto asText = [](const std::string& native) {
    return Toolbox37::detail::FromNativeName(native).value_or(std::string());
  };
  if (!appDirVariable.empty()) {
    const std::string named = WithoutTrailingSlashes(appDirVariable);
    return {asText(named), "", true, named};
  }
  const std::string installed = InstalledDataPath(executableFolder);
  if (IsInstalledDataFolder(installed)) return {PerUserProgramFolder(), installed, false, PerUserFolderNative()};
  return {asText(executableFolder), "", false, executableFolder};
}

std::string NoTextFormRefusal(const std::string& nativeFolder) {
  return Shown(nativeFolder) + ": the name has characters that Windows-1252 cannot hold";
}

ProgramFolderChoice ProgramFolder() {
  const char* appDir = std::getenv("RZ5KTEST_APP_DIR");
  return ChooseProgramFolder(appDir ? appDir : "", ExecutableFolder());
}

std::string SetUpProgramFolder(const std::string& folder, const std::string& installedDataFolder) {
  if (folder.empty()) return NoTextFormRefusal(PerUserFolderNative());
  const fs::path target = Native(folder);
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error))) return "";
  fs::create_directories(target.parent_path(), error);
  if (error) return Shown(target.parent_path()) + ": " + error.message();

  std::string staging = (target.parent_path() / SetUpFolderPrefix(target)).string() + "XXXXXX";
  if (!::mkdtemp(staging.data())) return Shown(target.parent_path()) + ": " + std::strerror(errno);
  std::string failure;
  for (const char* name : kInstalledProgramFiles) {
    const fs::path from = fs::path(installedDataFolder) / name;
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

namespace {

// Why the folder cannot be the program folder ("" when it can); the folder checked, as opened, into opened.
std::string Refusal(const std::string& folder, bool perUser,
                    std::shared_ptr<const Toolbox37::detail::ConfinedFolder>& opened) {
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
  // The checks below are made on the folder as opened, the one the program then writes in.
  int err = 0;
  opened = Toolbox37::detail::ConfinedFolder::Open(folder, &err);
  if (!opened) return Shown(path) + ": " + std::strerror(err);
  if (::fstat(opened->Descriptor(), &target) != 0) return Shown(path) + ": " + std::strerror(errno);
  if (perUser) {
    if (target.st_uid != ::geteuid()) return Shown(path) + ": the folder belongs to another user";
    if ((target.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Shown(path) + ": others than its owner may write in it";
  } else {
    // A station folder is the user's own, or root's (which a group may share): never one another user could
    // change under the program, nor one everyone may write in.
    if (target.st_uid != ::geteuid() && target.st_uid != 0)
      return Shown(path) + ": the folder belongs to another user";
    if ((target.st_mode & S_IWOTH) != 0) return Shown(path) + ": everyone may write in it";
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

}  // namespace

std::string ProgramFolderRefusal(const std::string& folder, bool perUser) {
  std::shared_ptr<const Toolbox37::detail::ConfinedFolder> opened;
  return Refusal(folder, perUser, opened);
}

namespace {

// Whether name is prefix followed by the six letters or digits that mkdtemp puts in.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool IsOwnEntry(int dir, const char* name, mode_t type) {
  struct stat st {};
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == ::geteuid() &&
         (st.st_mode & S_IFMT) == type;
}

// Whether a set-up folder holds nothing but plain files of this user that a set-up copies in.
bool HoldsSetUpFilesOnly(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const bool copied = std::any_of(std::begin(kInstalledProgramFiles), std::end(kInstalledProgramFiles),
                                    [&name](const char* file) { return name == file; });
    if (!copied || !IsOwnEntry(AT_FDCWD, it->path().c_str(), S_IFREG)) return false;
  }
  return !error;
}

// Removes the set-up folders of this user beside the per-user folder, each only when it holds nothing but the files
// a set-up copies in.
void RemoveSetUpFolders(const fs::path& folder) {
  const std::string prefix = SetUpFolderPrefix(folder);
  std::error_code error;
  for (fs::directory_iterator it(folder.parent_path(), error), end; !error && it != end; it.increment(error)) {
    const fs::path entry = it->path();
    if (!IsTemporaryName(entry.filename().string(), prefix) || !IsOwnEntry(AT_FDCWD, entry.c_str(), S_IFDIR) ||
        !HoldsSetUpFilesOnly(entry))
      continue;
    for (const char* file : kInstalledProgramFiles) ::unlink((entry / file).c_str());
    ::rmdir(entry.c_str());
  }
}

// Removes the temporary files this user's killed saves of the program's files left in the program folder.
void RemoveSaveTemporaries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    bool temporary = false;
    for (const char* file : kProgramFolderFiles)
      temporary = temporary || Toolbox37::detail::ConfinedFolder::IsSaveTemporaryName(name, file);
    if (temporary && IsOwnEntry(AT_FDCWD, it->path().c_str(), S_IFREG)) ::unlink(it->path().c_str());
  }
}

}  // namespace

void RemoveLeftovers(const std::string& folder, bool perUser) {
  const fs::path path = Native(folder);
  if (perUser) RemoveSetUpFolders(path);
  RemoveSaveTemporaries(path);
}

namespace {

// Reports why the program folder cannot be used and ends the program (status 1).
bool Refuse(const ProgramFolderChoice& choice, const std::string& failure) {
  const std::string folder = choice.folder.empty() ? Shown(choice.nativeFolder) : choice.folder;
  Toolbox37::hooks::MsgBox("The program folder could not be set up!\n\n" + folder + "\n\n" + failure,
                           Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, App().Title());
  EndApp(kExitRefused);
  return false;
}

}  // namespace

bool PrepareProgramFolder(const ProgramFolderChoice& choice) {
  const bool perUser = !choice.installedDataFolder.empty();
  KeepProgramFolder(nullptr);
  // A folder the program cannot keep as text is refused, never taken as another one of a name like it.
  if (choice.folder.empty()) return Refuse(choice, NoTextFormRefusal(choice.nativeFolder));
  if (!perUser && !choice.named) {
    KeepProgramFolder(Toolbox37::detail::ConfinedFolder::Open(choice.folder));
    return true;
  }
  std::string failure;
  std::shared_ptr<const Toolbox37::detail::ConfinedFolder> opened;
  if (perUser) failure = SetUpProgramFolder(choice.folder, choice.installedDataFolder);
  if (failure.empty()) failure = Refusal(choice.folder, perUser, opened);
  if (failure.empty()) {
    // The program's files there are written from the folder checked, whatever its name leads to later.
    KeepProgramFolder(opened);
    RemoveLeftovers(choice.folder, perUser);
    return true;
  }
  return Refuse(choice, failure);
}

}  // namespace RZ5KTest
