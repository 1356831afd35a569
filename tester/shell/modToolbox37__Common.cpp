#include "tester/shell/modToolbox37__Common.h"

#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "tester/common/Paths.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ShellPrompts.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__System.h"

namespace RZ5KTest {
namespace {

constexpr int kOrdinaryPasses = 10;

bool& ShutdownGuard() {
  static bool guard = false;
  return guard;
}

// The open lock file whose kernel lock this process holds (-1: none).
int& InstanceLock() {
  static int lock = -1;
  return lock;
}

bool IsProgramWindow(const QWidget* w) {
  if (!w->isWindow() || !w->isVisible()) return false;
  if (qobject_cast<const QMenu*>(w)) return false;
  const Qt::WindowType type = w->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip) return false;
  return !w->objectName().startsWith("qt_");
}

// 0 when the file (in the system's form) opens for reading, else the system's error number.
int ReadError(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// "" when the folder is a real folder (no link) of this user that no one else may write in; else why not.
std::string UsersOwnFolder(const std::string& nativeFolder) {
  struct stat st {};
  if (::lstat(nativeFolder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::geteuid()) return "the folder belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others than its owner may write in it";
  return "";
}

void UnloadAll() {
  for (QWidget* w : LoadedWindows()) w->close();
}

}  // namespace

std::vector<QWidget*> LoadedWindows() {
  std::vector<QWidget*> windows;
  if (!qApp) return windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsProgramWindow(w)) windows.push_back(w);
  return windows;
}

bool EndAppStarted() { return ShutdownGuard(); }
void ResetEndAppGuardForTest() { ShutdownGuard() = false; }

void EndApp(AppExitStatus status) {
  if (ShutdownGuard()) return;
  ShutdownGuard() = true;

  for (int pass = 1;; ++pass) {
    UnloadAll();
    if (pass > kOrdinaryPasses) {
      std::string names;
      for (QWidget* w : LoadedWindows()) names += "\n" + Toolbox37::cp1252::FromQString(w->objectName());
      Toolbox37::hooks::MsgBox(
          "One or more windows could not be unloaded!\n\n"
          "This may take up some system-resources and reduce\n"
          "the available amount of memory to other applications.\n\n\n"
          "The following form(s) are still loaded:\n" + names,
          Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, "Warning - EndApp");
      Toolbox37::hooks::PumpMessages();
      ReleaseInstanceLock();
      EndProcess(status);
      return;
    }
    if (LoadedWindows().size() <= 1) break;
  }
  UnloadAll();
  ReleaseInstanceLock();
  EndProcess(status);
}

std::string SupportFolderFor(bool designMode, bool remoteDrive, bool useAppFolder, const std::string& programFolder,
                             const std::string& supportFolder, const std::string& configFolder) {
  if (designMode) return supportFolder;
  if (remoteDrive && !useAppFolder) return configFolder;
  return programFolder;
}

Toolbox37::hooks::MsgDlgRequest SupportFileErrorRequest(const std::string& path, bool exists, int readError,
                                                        bool allowContinue) {
  Toolbox37::hooks::MsgDlgRequest request;
  request.Caption = "Support-file Error";
  request.Icon = 16;  // critical
  request.Message = exists ? "Unable to access support-file!" : "Support-file not found!";
  if (!allowContinue) request.Message += "\n\nCorrect the error and restart application.";
  request.Details = exists ? "Internal error-description:\n  " + std::string(std::strerror(readError))
                           : "Expected path and filename:\n  " + path;
  request.Buttons = allowContinue ? std::vector<std::string>{"Continue", "End"} : std::vector<std::string>{"OK"};
  return request;
}

std::string GetSupportFilePath(const std::string& FileName_I, bool UseAppFolder_I, bool AllowContinue_I) {
  Toolbox37::Utl& utl = Utl();
  Toolbox37::AppObject& app = App();
  const std::string programFolder = app.Path();
  const bool design = utl.Syst()->DesignMode(&app);
  const bool remote = !design && utl.File()->GetDriveType(programFolder) == Toolbox37::cfib_DriveRemote_;
  const std::string folder =
      SupportFolderFor(design, remote, UseAppFolder_I, programFolder,
                       design ? utl.Appl()->SupportFilePath(&app) : std::string(),
                       remote ? utl.Syst()->GetWinDir() : std::string());
  const std::string path = JoinPath(folder, FileName_I);

  const bool exists = utl.File()->FileExists(path);
  const int readError = exists ? ReadError(Toolbox37::detail::NativePath(path)) : 0;
  if (exists && readError == 0) return path;

  utl.Snd()->Bip(3);
  const Toolbox37::hooks::MsgDlgRequest request = SupportFileErrorRequest(path, exists, readError, AllowContinue_I);
  const int32_t pressed = ShowMessageDlg(request);
  if (AllowContinue_I && pressed != 2) return path;
  EndApp(kExitRefused);
  return path;
}

std::string InstanceLockFolder(std::string* why) {
  // The lock folder is only handed back to the system: it stays in the system's form, whatever letters it has.
  // Qt's runtime folder is the user's own (XDG_RUNTIME_DIR, else one it makes in the temporary folder), or none.
  const std::string runtime =
      Toolbox37::detail::NativeNameOf(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
          .value_or(std::string());
  if (!runtime.empty() && UsersOwnFolder(runtime).empty()) return runtime;
  // Without one: a folder of the user's own in the user's cache folder, never a place other users share.
  const std::string cache =
      Toolbox37::detail::NativeNameOf(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
          .value_or(std::string());
  if (cache.empty()) {
    if (why) *why = "The user has no runtime folder and no cache folder.";
    return "";
  }
  const std::string folder = cache + "/RZ5KTest";
  std::error_code ignored;
  std::filesystem::create_directories(cache, ignored);
  ::mkdir(folder.c_str(), 0700);
  const std::string refusal = UsersOwnFolder(folder);
  if (refusal.empty()) return folder;
  if (why) *why = Toolbox37::detail::NativeNameForMessage(folder) + ": " + refusal;
  return "";
}

std::string InstanceLockPath() {
  const std::string folder = InstanceLockFolder(nullptr);
  return folder.empty() ? "" : folder + "/RZ5KTest.lock";
}

namespace {

// The instance lock: the lock file, made for the user alone where it is missing (a link is never followed, a FIFO
// never waited on), and the kernel's exclusive lock on it. The kernel lets go of the lock when its process ends,
// however it ends, so what is in the file and how old it is count for nothing: a file that a tester killed or a
// power cut left does not keep a start from taking the lock. The file stays (removing it would let a start lock a
// file that the next start no longer finds); its holder's pid is its first line while the lock is held, for tools
// that look for a running tester. The descriptor, or -1 and why, "" when another process holds the lock.
int LockInstance(const std::string& path, std::string& why) {
  const std::string shown = Toolbox37::detail::NativeNameForMessage(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = shown + ": " + (errno == ELOOP ? "a link, not a file of its own" : std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = shown + ": not a regular file";
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "" : shown + ": " + std::strerror(errno);
  } else {
    const std::string holder = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, holder.data(), holder.size(), 0);
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

void CheckPrevInstance(const std::string& AppTitle_I) {
  if (InstanceLock() >= 0) return;  // this process holds it
  std::string why;
  const std::string folder = InstanceLockFolder(&why);
  if (!folder.empty()) InstanceLock() = LockInstance(folder + "/RZ5KTest.lock", why);
  if (InstanceLock() >= 0) return;
  if (!why.empty()) {
    Toolbox37::hooks::MsgBox("The instance lock could not be set up!\n\n" + why,
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, AppTitle_I);
    EndApp(kExitRefused);
    return;
  }
  Utl().Snd()->Bip(2);
  Toolbox37::hooks::MsgBox(
      "      Program already running!      \n\n"
      "      Use ALT+TAB to activate      \n"
      "      program in background.      ",
      Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbInformation, AppTitle_I);
  EndApp(kExitRefused);
}

void ReleaseInstanceLock() {
  const int fd = std::exchange(InstanceLock(), -1);
  if (fd < 0) return;
  (void)!::ftruncate(fd, 0);  // no holder named any more
  ::close(fd);
}

}  // namespace RZ5KTest
