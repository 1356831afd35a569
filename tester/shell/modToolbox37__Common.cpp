#include "tester/shell/modToolbox37__Common.h"

#include <QApplication>
#include <QLockFile>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tester/common/Paths.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ShellPrompts.h"
#include "toolbox/core/Cp1252.h"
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

std::unique_ptr<QLockFile>& InstanceLock() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

bool IsProgramWindow(const QWidget* w) {
  if (!w->isWindow() || !w->isVisible()) return false;
  if (qobject_cast<const QMenu*>(w)) return false;
  const Qt::WindowType type = w->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip) return false;
  return !w->objectName().startsWith("qt_");
}

// 0 when the file opens for reading, else the system's error number.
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
  const int readError = exists ? ReadError(path) : 0;
  if (exists && readError == 0) return path;

  utl.Snd()->Bip(3);
  const Toolbox37::hooks::MsgDlgRequest request = SupportFileErrorRequest(path, exists, readError, AllowContinue_I);
  const int32_t pressed = ShowMessageDlg(request);
  if (AllowContinue_I && pressed != 2) return path;
  EndApp(kExitRefused);
  return path;
}

std::string InstanceLockFolder(std::string* why) {
  // Qt's runtime folder is the user's own (XDG_RUNTIME_DIR, else one it makes in the temporary folder), or none.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && UsersOwnFolder(runtime.toStdString()).empty())
    return Toolbox37::cp1252::FromQString(runtime);
  // Without one: a folder of the user's own in the user's cache folder, never a place other users share.
  const std::string cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
  if (cache.empty()) {
    if (why) *why = "The user has no runtime folder and no cache folder.";
    return "";
  }
  const std::string folder = cache + "/RZ5KTest";
  std::error_code ignored;
  std::filesystem::create_directories(cache, ignored);
  ::mkdir(folder.c_str(), 0700);
  const std::string refusal = UsersOwnFolder(folder);
  if (refusal.empty()) return Toolbox37::cp1252::FromQString(QString::fromStdString(folder));
  if (why) *why = Toolbox37::cp1252::ForMessage(QString::fromStdString(folder)) + ": " + refusal;
  return "";
}

std::string InstanceLockPath() {
  const std::string folder = InstanceLockFolder(nullptr);
  return folder.empty() ? "" : folder + "/RZ5KTest.lock";
}

void CheckPrevInstance(const std::string& AppTitle_I) {
  if (InstanceLock()) return;  // this process holds it
  std::string why;
  const std::string folder = InstanceLockFolder(&why);
  if (folder.empty()) {
    Toolbox37::hooks::MsgBox("The instance lock could not be set up!\n\n" + why,
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, AppTitle_I);
    EndApp(kExitRefused);
    return;
  }
  auto lock = std::make_unique<QLockFile>(Toolbox37::cp1252::ToQString(folder + "/RZ5KTest.lock"));
  lock->setStaleLockTime(0);  // a lock whose process is gone is taken over
  if (lock->tryLock(0)) {
    InstanceLock() = std::move(lock);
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

void ReleaseInstanceLock() { InstanceLock().reset(); }

}  // namespace RZ5KTest
