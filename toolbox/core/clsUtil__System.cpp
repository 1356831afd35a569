/*
 * Reports on the machine and acts on it through Linux and Qt: version, memory, disk, clock,
 * session, child programs, program lookup, system colours and form hooks. Much of what reaches
 * outside passes through one process-wide backend record, whose filled members take the place of
 * the direct system call. Two more process-wide slots override the version report and the
 * design-mode answer. Program lookups ask the registry first and fall back to the desktop or the
 * search path. Each object keeps only its saved colours and its single hook, so a restore or an
 * unhook must be made on the object that made the change.
 */
#include "toolbox/core/clsUtil__System.h"

#include <alsa/asoundlib.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <QEvent>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <unistd.h>

#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"

namespace Toolbox37 {

bool clsUtil__System::PerformanceCounterAvailable() {
  int64_t count = 0, freq = 0;
  bool okCount = Clock().PerfCounter(count);
  bool okFreq = Clock().PerfFrequency(freq);
  // A counter that reads 0 counts as unavailable even when both calls succeed.
  return okCount && okFreq && count != 0;
}

namespace {
// Empty means that no override is set, which differs from an override of false. Being a local
// static, it is built on first use and does not depend on the initialisation order of other
// globals.
std::optional<bool>& DesignModeAnswer() {
  static std::optional<bool> answer;
  return answer;
}
}  // namespace

// The development environment of this system is a build made for development: the answer is fixed when the library
// is built (DESIGN_BUILD), never taken from the environment, the command line or a file.
bool clsUtil__System::DesignBuild() {
#ifdef TOOLBOX37_DESIGN_BUILD
  return true;
#else
  return false;
#endif
}

// Handing back the old value lets overrides nest: ScopedDesignMode stores it and puts it back in
// its destructor.
std::optional<bool> clsUtil__System::SetDesignModeAnswer(std::optional<bool> answer) {
  return std::exchange(DesignModeAnswer(), answer);
}

bool clsUtil__System::DesignMode(AppObject* AppObject_I) {
  // The object is only checked for null; the answer itself does not depend on it.
  if (!AppObject_I) RaisePlatform(errObjectNotSet, "DesignMode");
  return DesignModeAnswer().value_or(DesignBuild());
}

// Platform 1 is the 9x family and 2 the NT family. For NT 3 and 4 the minor number is ignored,
// while 5 needs it: 2/5/1 gives XP, but 2/5/2 and 2/6/0 fall through to unknown.
conWinVersions clsUtil__System::MapWindowsVersion(const OsVersionInfo& v) {
  if (v.Platform == 1 && v.Major == 4) {
    if (v.Minor == 0) return ucVersWin95_;
    if (v.Minor == 10) return ucVersWin98_;
    if (v.Minor == 90) return ucVersWinMe_;
  }
  if (v.Platform == 2) {
    if (v.Major == 3) return ucVersWinNT351_;
    if (v.Major == 4) return ucVersWinNT400_;
    if (v.Major == 5 && v.Minor == 0) return ucVersWin2000_;
    if (v.Major == 5 && v.Minor == 1) return ucVersWinXP_;
  }
  return ucVersUnknown_;
}

OsVersionInfo clsUtil__System::QueryOsVersion() {
  OsVersionInfo v;
  v.Platform = ucPlatformWinNT_;
  v.Major = 5;
  v.Minor = 1;
  utsname u{};
  std::string release;
  if (uname(&u) == 0) {
    release = u.release;
    int kmaj = 0, kmin = 0;
    // Numbers that cannot be read stay 0, as initialised.
    std::sscanf(u.release, "%d.%d", &kmaj, &kmin);
    // Packs the kernel's major number into the high 16 bits and the minor into the low ones: 5.15
    // gives 5 * 65536 + 15 = 327695, which WindowsVersion splits back into 5 and 15.
    v.Build = static_cast<int32_t>((static_cast<uint32_t>(kmaj & 0xFFFF) << 16) | static_cast<uint32_t>(kmin & 0xFFFF));
  }
  std::string pretty = "Linux";
  std::ifstream os("/etc/os-release");
  std::string line;
  while (std::getline(os, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      // 12 is the length of "PRETTY_NAME=". The size test below keeps a lone quote from being
      // taken as both the opening and the closing one.
      pretty = line.substr(12);
      if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"') pretty = pretty.substr(1, pretty.size() - 2);
      break;
    }
  }
  // When uname failed, release is empty and the kernel part is left out.
  v.ServicePack = detail::NativeNameForMessage(pretty + (release.empty() ? "" : " (kernel " + release + ")"));
  return v;
}

namespace {
std::function<OsVersionInfo()>& OsVersionQuery() {
  static std::function<OsVersionInfo()> q;
  return q;
}
}  // namespace

std::function<OsVersionInfo()> clsUtil__System::SetOsVersionQuery(std::function<OsVersionInfo()> query) {
  // A moved-from std::function has an unspecified content, so the slot must be assigned again
  // before anyone tests it.
  auto old = std::move(OsVersionQuery());
  OsVersionQuery() = std::move(query);
  return old;
}

conWinVersions clsUtil__System::WindowsVersion(int32_t* Platform_O, int32_t* Major_O, int32_t* Minor_O,
                                               int32_t* BuildLo_O, int32_t* BuildHi_O, std::string* OSInfo_O) {
  OsVersionInfo v = OsVersionQuery() ? OsVersionQuery()() : QueryOsVersion();
  if (Platform_O) *Platform_O = v.Platform;
  if (Major_O) *Major_O = v.Major;
  if (Minor_O) *Minor_O = v.Minor;
  // The unsigned cast makes the shift bring in zeros, so the high part stays within 0 to 65535
  // even for a negative Build.
  if (BuildHi_O) *BuildHi_O = static_cast<int32_t>(static_cast<uint32_t>(v.Build) >> 16);
  if (BuildLo_O) *BuildLo_O = v.Build & 0xFFFF;
  if (OSInfo_O) *OSInfo_O = v.ServicePack;
  return MapWindowsVersion(v);
}

// Trailing slashes are cut because LocateExe appends "/" and a file name; a lone "/" is kept.
std::string clsUtil__System::GetWinDir() {
  // The folder converted exactly; one without a Windows-1252 form gives nothing, as a failed call would.
  std::string dir =
      detail::FromQtName(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).value_or(std::string());
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string clsUtil__System::GetWinSysDir() { return "/usr/lib"; }

}  // namespace Toolbox37

// ---- system services ------------------------------------------------------------------------------------

namespace Toolbox37 {

namespace {

constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr int32_t kSaturated = INT32_MAX;
// RunProgram applies this limit to the start and to the finish separately, so one call may wait
// about 60 seconds before it gives up.
constexpr int kProcessTimeoutMs = 30000;
// The longest pause between two rounds of message handling in AwaitProcessEnd.
constexpr int kPumpIntervalMs = 10;
// The largest value in bytes that RegGetKeyValue accepts: 1024 still passes, 1025 is treated as
// missing.
constexpr size_t kRegValueBuffer = 1024;

// Starts as a copy of the standard table, so without a colour backend the first call of
// SetStandardSystemColors finds nothing to change and returns false.
SystemColors& ProgramColors() {
  static SystemColors colors = StandardSystemColors();
  return colors;
}

// Members start out empty, and calling an empty std::function throws, so each user tests its
// member first.
detail::SystemBackend& Backend() {
  static detail::SystemBackend b;
  return b;
}

// Returns -1 for a program that did not start, ran too long or crashed. The arguments travel as a
// list, so blanks in them need no quoting. Output is left untouched when the start or the wait
// fails.
int32_t RunProgram(const std::string& program, const std::vector<std::string>& args, std::string* output) {
  if (Backend().Run) return Backend().Run(program, args, output);
  QProcess p;
  QStringList list;
  for (const auto& a : args) list << cp1252::ToQString(a);
  p.start(cp1252::ToQString(program), list);
  if (!p.waitForStarted(kProcessTimeoutMs)) return -1;
  if (!p.waitForFinished(kProcessTimeoutMs)) {
    // The killed child is waited for so that p is not destroyed while its process is still
    // running.
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (output) *output = p.readAllStandardOutput().toStdString();  // the program's bytes
  // The exit code has a meaning only after a normal exit.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

bool detail::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (Backend().StartDetached) return Backend().StartDetached(program, args);
  QStringList list;
  for (const auto& a : args) list << cp1252::ToQString(a);
  return QProcess::startDetached(cp1252::ToQString(program), list);
}

namespace {

// The first argument of a command line: up to the closing quote, or to the first blank.
std::string FirstToken(const std::string& command) {
  std::string c = detail::TrimSpaces(command);
  if (c.empty()) return "";
  if (c.front() == '"') {
    size_t close = c.find('"', 1);
    // The text starts at index 1, so its length is close - 1: in "a b" %1 the closing quote is at
    // 4 and three characters are taken. Without a closing quote the rest of the line is the token.
    return c.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return c.substr(0, c.find(' '));
}

// The comparison is made in 64 bits before narrowing: 3 GiB (3221225472) becomes 2147483647
// instead of a negative number.
int32_t Saturate(unsigned long long bytes) {
  return bytes > static_cast<unsigned long long>(kSaturated) ? kSaturated : static_cast<int32_t>(bytes);
}

// MemAvailable of /proc/meminfo in bytes (the memory a program can still get), else free RAM.
unsigned long long AvailableMemory(const struct sysinfo& si) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  std::string unit;
  // Reads triples of key, number and unit; "MemAvailable: 2048 kB" gives 2097152. The loop stops
  // at the first triple that does not parse, and free RAM is used instead.
  while (in >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb * 1024ull;
  return static_cast<unsigned long long>(si.freeram) * si.mem_unit;
}

// The descriptor stays bound to this very process even if its number is reused later, and it
// becomes readable when the process ends. On failure the result is -1 with errno set.
int PidFdOpen(int32_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Closes its descriptor on every way out, including the raised errors. A negative value is
// accepted and not closed, so the result of PidFdOpen can be wrapped before it is checked. Copying
// is barred because two owners would close the same number twice.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The exit code of an ended child of this program (without collecting it); 0 for another process's.
int32_t ExitCodeOf(int32_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child collectable by its real owner. With WNOHANG a child that is still
  // running yields success with si_pid 0, hence the second test; for a process that is not a child
  // the call fails.
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid) return 0;
  // A child ended by a signal is reported the way shells do it: signal 9 gives 137.
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// The error number is passed in because building the message may itself change errno.
[[noreturn]] void RaiseNotWatched(int32_t pid, int err) {
  Raise(LibError, "AwaitProcessEnd",
        "Process " + std::to_string(pid) + " could not be watched: " + detail::NativeNameForMessage(std::strerror(err)));
}

// The filter that puts a window procedure in front of a form's own event handling.
class HookFilter : public QObject {
 public:
  explicit HookFilter(WindowProc proc) : proc_(std::move(proc)) {}
  // What the procedure raises is reported here, before Qt's frames; the event goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override {
    try {
      // An empty procedure lets the event through to the form.
      return proc_ && proc_(watched, event);
    } catch (...) {
      hooks::ReportHandlerError(std::current_exception());
      return true;
    }
  }

 private:
  WindowProc proc_;
};

int32_t NextHookToken() {
  // Incremented before use, so the first token is one above this value. WinHook returns 0 for "no
  // hook", so a token must differ from 0.
  static int32_t token = 0x00C00000;
  return ++token;
}

}  // namespace

// The hook counts as live only while form is set: QPointer turns null when the form is destroyed,
// which frees the place for another hook. The filter has no Qt parent, so this record is its sole
// owner.
struct clsUtil__System::Hook {
  QPointer<QObject> form;
  int32_t handle = 0;
  int32_t previousProc = 0;
  std::unique_ptr<HookFilter> filter;
};

clsUtil__System::clsUtil__System(HelperKey) {}

clsUtil__System::~clsUtil__System() {
  // The filter dies with this object, so it is first detached from a form that still lives.
  if (hook_ && hook_->form && hook_->filter) hook_->form->removeEventFilter(hook_->filter.get());
}

const SystemColors& StandardSystemColors() {
  static const SystemColors colors = {0xC0C0C0, 0x808080, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000,
                                      0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000,
                                      0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF};
  return colors;
}

namespace detail {

// The whole record is replaced, not merged: members left empty in the new one fall back to the
// system's own calls.
SystemBackend SetSystemBackend(SystemBackend backend) { return std::exchange(Backend(), std::move(backend)); }

std::string DesktopEntryProgram(std::string_view text) {
  // Other sections of a desktop entry, such as its actions, may have Exec lines of their own; only
  // those of the main section count, and the first of them decides.
  bool inEntry = false;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = TrimSpaces(raw);
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.rfind("Exec", 0) != 0) continue;
    size_t eq = line.find('=');
    // Only blanks may stand between "Exec" and "=", so "Exec = run" matches and "ExecOther=run"
    // does not.
    if (eq == std::string::npos || TrimSpaces(line.substr(4, eq - 4)) != "") continue;
    std::string value = TrimSpaces(line.substr(eq + 1));
    if (value.empty()) return "";
    // An unquoted program ends at the first blank: "run %U" gives "run".
    if (value.front() != '"') return value.substr(0, value.find(' '));
    std::string program;
    for (size_t i = 1; i < value.size(); ++i) {
      // A backslash takes the next character literally and the index skips it, so an escaped quote
      // does not end the program name.
      if (value[i] == '\\' && i + 1 < value.size()) {
        program += value[++i];
      } else if (value[i] == '"') {
        return program;
      } else {
        program += value[i];
      }
    }
    return "";  // no closing quote
  }
  return "";
}

}  // namespace detail

void clsUtil__System::BlockAltTab_Win9x(bool& /*Value_I*/) {}

double clsUtil__System::FreeDiskSpace(std::string& DriveLetter_I) {
  // An empty argument becomes 0 and fails the range check below, so it raises the same error as a
  // wrong letter.
  uint8_t letter = DriveLetter_I.empty() ? 0 : cp1252::UpperChar(static_cast<uint8_t>(DriveLetter_I.front()));
  if (letter < 'A' || letter > 'Z') Raise(LibError, "FreeDiskSpace", "Illegal driveletter!");
  if (letter != 'C') return 0;
  QStorageInfo root(QStringLiteral("/"));
  // A double holds byte counts far beyond the 32-bit range.
  return root.isValid() ? static_cast<double>(root.bytesAvailable()) : 0;
}

std::string clsUtil__System::LocateAssociatedExe(std::string& FileSpecOrExtension_I) {
  std::string ext = detail::Internal<clsUtil__File>().GetFileExtension(FileSpecOrExtension_I);
  if (ext.empty()) ext = FileSpecOrExtension_I;
  if (ext.empty()) return "";
  // An association kept in the registry.
  auto& reg = detail::Internal<clsUtil__Registry>();
  Variant progKey, command;
  // Two steps: the default value of ".txt" names a class, and that class's open command holds the
  // command line. A result of 0 means success. An empty class name is refused, since the second
  // path would then start with a backslash.
  if (reg.WinRegQueryValue(HKEY_CLASSES_ROOT, "." + ext, "", progKey) == 0 && !progKey.ToString().empty() &&
      reg.WinRegQueryValue(HKEY_CLASSES_ROOT, progKey.ToString() + "\\shell\\open\\command", "", command) == 0) {
    // Only the program is wanted, without its arguments. An empty token falls through to the
    // desktop's answer.
    std::string program = FirstToken(command.ToString());
    if (!program.empty()) return program;
  }
  // The desktop's default application for the extension's MIME type.
  if (ext.find('/') != std::string::npos) return "";
  // MatchExtension judges by the name alone, so the made-up file "x.txt" need not exist.
  QMimeType type = QMimeDatabase().mimeTypeForFile("x." + cp1252::ToQString(ext), QMimeDatabase::MatchExtension);
  // The default type is what Qt gives for an unknown extension, so it names no association.
  if (!type.isValid() || type.isDefault()) return "";
  std::string desktopId;
  if (RunProgram("xdg-mime", {"query", "default", cp1252::FromQString(type.name())}, &desktopId) != 0) return "";
  // The desktop entry's name and its program are the system's bytes: each is taken exactly, or not at all.
  const std::optional<std::string> id =
      detail::FromNativeName(detail::TrimSpaces(desktopId.substr(0, desktopId.find_first_of("\r\n"))));
  // The ID must be a plain file name to be looked up in the applications folders.
  if (!id || id->empty() || id->find('/') != std::string::npos) return "";
  const std::optional<std::string> file =
      detail::NativeNameOf(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, cp1252::ToQString(*id)));
  if (!file || file->empty()) return "";
  std::optional<std::string> program;
  // An entry that cannot be read counts as no association; the error does not reach the caller.
  try {
    program = detail::FromNativeName(detail::DesktopEntryProgram(detail::ReadNativeFileBytes(*file, "LocateAssociatedExe")));
  } catch (const Error&) {
    return "";
  }
  if (!program || program->empty()) return "";
  // An absolute path only has to exist; a bare name is resolved through the search path.
  if (program->front() == '/') return detail::Internal<clsUtil__File>().FileExists(*program) ? *program : "";
  return detail::FromQtName(QStandardPaths::findExecutable(cp1252::ToQString(*program))).value_or(std::string());
}

bool clsUtil__System::LogOffUserNT(bool /*ForceAppTermination_I*/) {
  const char* session = std::getenv("XDG_SESSION_ID");
  // Without a session ID there is nothing to hand to loginctl, which is reported as an error.
  if (!session || !*session) return true;
  return RunProgram("loginctl", {"terminate-session", session}, nullptr) != 0;
}

bool clsUtil__System::ExitWindows(bool Reboot_I, bool ForceAppTermination_I) {
  std::vector<std::string> args{Reboot_I ? "reboot" : "poweroff"};
  if (ForceAppTermination_I) args.emplace_back("-i");
  return RunProgram("systemctl", args, nullptr) != 0;
}

bool clsUtil__System::PrinterAvailable(bool /*ErrorNotification_I*/) {
  // Asked anew at each use, so a printer set up while the message box is open is found by the last
  // line. Without a printer query the name is empty and the result is false.
  auto defaultPrinter = [] { return Backend().DefaultPrinter ? Backend().DefaultPrinter() : std::string(); };
  if (!defaultPrinter().empty()) return true;
  hooks::MsgBox(
      "No default printer installed!\n\nTo install and select a default printer, select the Setting / Printers "
      "command in the Start menu, and then double-click on the Add Printer icon.",
      hooks::mbOKOnly | hooks::mbExclamation, "Printer Error");
  return !defaultPrinter().empty();
}

std::string clsUtil__System::LocateExe(const std::string& ExeFileName_I) {
  auto& file = detail::Internal<clsUtil__File>();
  std::string name = file.GetFileName(ExeFileName_I);
  // "calc" becomes "calc.exe", the form in which registry keys and the two folders are searched.
  if (file.GetFileExtension(name).empty()) name = detail::Internal<clsUtil__String>().AppendTrailing(name, ".") + "exe";
  // The registered application paths.
  auto& reg = detail::Internal<clsUtil__Registry>();
  auto keys = std::make_shared<Collection>();
  if (reg.WinRegEnumKeys(HKEY_LOCAL_MACHINE, kAppPaths, keys) == 0) {
    // Collection items are numbered from 1.
    for (int32_t i = 1; i <= keys->Count(); ++i) {
      std::string key = keys->Item(i).ToString();
      if (!cp1252::EqualsIgnoreCase(key, name)) continue;
      Variant path;
      if (reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "\\" + key, "", path) == 0)
        return path.ToString();
      // The matching key had no readable value: no further keys are tried, and the search goes on
      // with the folders.
      break;
    }
  }
  for (const std::string& folder : {GetWinDir(), GetWinSysDir()})
    if (file.FileExists(folder + "/" + name)) return folder + "/" + name;
  // The search path: programs here have no ".exe"; the standard text viewer is the desktop opener.
  std::string base = name;
  if (cp1252::EqualsIgnoreCase(base, "notepad.exe"))
    base = "xdg-open";
  else if (base.size() > 4 && cp1252::EqualsIgnoreCase(std::string_view(base).substr(base.size() - 4), ".exe"))
    base.resize(base.size() - 4);
  // A bare ".exe" is not shortened above, so base is empty only if name was. A slash would make it
  // a path rather than a name to search for.
  if (base.empty() || base.find('/') != std::string::npos) return "";
  // The given spelling goes first, then lower case: "Calc.exe" tries "Calc" and then "calc".
  for (const std::string& candidate : {base, cp1252::Lower(base)}) {
    // A program found under a name without a Windows-1252 form is none the caller could be given.
    const std::optional<std::string> found =
        detail::FromQtName(QStandardPaths::findExecutable(cp1252::ToQString(candidate)));
    if (found && !found->empty()) return *found;
  }
  return "";
}

// Works as a pair: the first plain call saves the current colours, and a restore writes them back
// and clears the flag, after which a new save is possible. A restore without a save does nothing,
// and restoring returns false in either case.
bool clsUtil__System::SetStandardSystemColors(bool Restore_I) {
  auto read = [] { return Backend().ReadSystemColors ? Backend().ReadSystemColors() : ProgramColors(); };
  auto write = [](const SystemColors& c) {
    if (Backend().WriteSystemColors)
      Backend().WriteSystemColors(c);
    else
      ProgramColors() = c;
  };
  if (Restore_I) {
    if (colorsSaved_) {
      write(savedColors_);
      colorsSaved_ = false;
    }
    return false;
  }
  // A repeated call must not save again, or the standard colours would overwrite the user's saved
  // ones.
  if (colorsSaved_) return false;
  savedColors_ = read();
  colorsSaved_ = true;
  // The flag is already set here, so a later restore also works when nothing had to be changed.
  if (savedColors_ == StandardSystemColors()) return false;
  write(StandardSystemColors());
  return true;
}

bool clsUtil__System::SetSystemDateTime(int32_t& Year_I, int32_t& Month_I, int32_t& DayOfWeek_I, int32_t& Day_I,
                                        int32_t& Hour_I, int32_t& Minute_I, int32_t& Second_I,
                                        int32_t& MilliSeconds_I) {
  // This check comes before the field check and includes the day of the week: a month of 40000
  // raises overflow, while a month of 13 returns true.
  for (int32_t v : {Year_I, Month_I, DayOfWeek_I, Day_I, Hour_I, Minute_I, Second_I, MilliSeconds_I})
    if (v < INT16_MIN || v > INT16_MAX) RaisePlatform(errOverflow, "SetSystemDateTime");
  // The fields must name a real moment (the day of the week is not looked at).
  if (Year_I < 1601 || Month_I < 1 || Month_I > 12 || Day_I < 1 || Hour_I < 0 || Hour_I > 23 || Minute_I < 0 ||
      Minute_I > 59 || Second_I < 0 || Second_I > 59 || MilliSeconds_I < 0 || MilliSeconds_I > 999)
    return true;
  std::tm t{};
  // tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  t.tm_year = Year_I - 1900;
  t.tm_mon = Month_I - 1;
  t.tm_mday = Day_I;
  t.tm_hour = Hour_I;
  t.tm_min = Minute_I;
  t.tm_sec = Second_I;
  // timegm reads the fields as UTC and normalises them in place: 31 April comes back as 1 May. The
  // comparison below relies on that, and it also catches days above 31, which have no check of
  // their own.
  const time_t seconds = timegm(&t);
  if (t.tm_mday != Day_I || t.tm_mon != Month_I - 1) return true;  // no such day in that month
  if (Backend().SetClock) return Backend().SetClock(seconds, MilliSeconds_I) != 0;
  // Milliseconds become nanoseconds: 250 gives 250000000, and the largest allowed 999 stays below
  // one second.
  timespec ts{seconds, static_cast<long>(MilliSeconds_I) * 1000000L};
  return clock_settime(CLOCK_REALTIME, &ts) != 0;
}

bool clsUtil__System::WaveAudioAvailable() {
  // Starting from -1 asks ALSA for the first card; card stays -1 when there is none.
  int card = -1;
  return snd_card_next(&card) == 0 && card >= 0;
}

int32_t clsUtil__System::WinHook(AppObject* AppObject_I, QObject* Form_I, WindowProc WinProcAddr_I,
                                 bool AllowHookingInIDEMode) {
  auto handleOf = [](QObject* o) { return Backend().FormHandle ? Backend().FormHandle(o) : 0; };
  // Without a FormHandle backend every object has handle 0, so any non-null form raises the type
  // mismatch.
  if (Form_I && handleOf(Form_I) == 0) RaisePlatform(errTypeMismatch, "WinHook");
  // A hook whose form has been destroyed does not count and is replaced below.
  const bool hooked = hook_ && hook_->form;
  if (WinProcAddr_I) {
    if (hooked) {
      detail::Internal<clsUtil__Sound>().Bip(3);
      hooks::MsgBox("Warning: Only one hook allowed!", hooks::mbOKOnly | hooks::mbCritical, "SW-err - WinHook");
      return 0;
    }
    if (DesignMode(AppObject_I)) {
      // A refusal in design mode is silent: 0 is returned and nothing is installed.
      if (!AllowHookingInIDEMode) return 0;
      hooks::MsgBox("Hvis programmet stopper uautoriseret - dvs. der ikke\n"
                    "foretages unhook - vil udviklingsmilj\xF8" "et g\xE5 ned!",
                    hooks::mbOKOnly | hooks::mbCritical, "ADVARSEL - WinHook");
    }
    if (!Form_I) RaisePlatform(errObjectNotSet, "WinHook");
    hook_ = std::make_unique<Hook>();
    hook_->form = Form_I;
    hook_->handle = handleOf(Form_I);
    hook_->previousProc = NextHookToken();
    hook_->filter = std::make_unique<HookFilter>(std::move(WinProcAddr_I));
    // Qt calls the filter installed last first, so the procedure runs ahead of filters the form
    // already has.
    Form_I->installEventFilter(hook_->filter.get());
    return hook_->previousProc;
  }
  if (hooked) {
    // The form is copied before the member is cleared, because it is still needed to detach the
    // filter. The copy is a QPointer since handling messages may destroy the form. During the
    // first round the filter is still installed and sees the pending events; it is detached before
    // the reset deletes it.
    QPointer<QObject> form = hook_->form;
    hook_->form = nullptr;
    hooks::PumpMessages();
    if (form) form->removeEventFilter(hook_->filter.get());
    hooks::PumpMessages();
  }
  hook_.reset();
  return 0;
}

Variant clsUtil__System::SysInfo(int32_t InfoItem_I) {
  if (InfoItem_I == ucSysCpuType_) {
    utsname u{};
    if (uname(&u) != 0) return Variant(int32_t{0});
    std::string machine = u.machine;
    if (machine == "x86_64") return Variant(int32_t{8664});
    // Matches i386 to i686 by the first character and the last two; other machines, such as
    // aarch64, give 0.
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return Variant(int32_t{586});
    return Variant(int32_t{0});
  }
  // Relies on the memory items being numbered consecutively from 2 to 5, which also leaves only
  // item 5 for the default branch below.
  if (InfoItem_I < ucSysMemPhysTot_ || InfoItem_I > ucSysMemVirtAvail_) {
    hooks::MsgBox("sw-err", hooks::mbOKOnly, "SysInfo");
    return Variant::Empty();
  }
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return Variant(int32_t{0});
  // The kernel counts in units of mem_unit bytes, so each amount is multiplied in 64 bits and cut
  // down only by Saturate.
  const unsigned long long unit = si.mem_unit, ram = si.totalram * unit, swap = si.totalswap * unit,
                           freeSwap = si.freeswap * unit, avail = AvailableMemory(si);
  switch (InfoItem_I) {
    case ucSysMemPhysTot_: return Variant(Saturate(ram));
    case ucSysMemPhysAvail_: return Variant(Saturate(avail));
    case ucSysMemVirtTot_: return Variant(Saturate(ram + swap));
    default: return Variant(Saturate(avail + freeSwap));
  }
}

void clsUtil__System::ShowSysInfo() {
  // Every error is trapped: whatever fails, the user is told that the program is unavailable.
  bool started = false;
  try {
    int32_t root = HKEY_LOCAL_MACHINE;
    std::string path;
    auto& file = detail::Internal<clsUtil__File>();
    // The first place names the program itself, the second only its folder. The second is read
    // only when the first is missing or empty.
    if (RegGetKeyValue(root, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path) && !path.empty()) {
      started = detail::StartProgram(path, {});
    } else if (RegGetKeyValue(root, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path) &&
               file.FileExists(path + "/MSINFO32.EXE")) {
      started = detail::StartProgram(path + "/MSINFO32.EXE", {});
    }
  } catch (...) {
    started = false;
  }
  if (started) return;
  try {
    hooks::MsgBox("System Information Is Unavailable At This Time", hooks::mbOKOnly, detail::OwnFileStem());
  } catch (...) {
    // Not even the box could be shown: nothing more to tell.
  }
}

void clsUtil__System::Interrupt_Win9x(int16_t /*Fctn_I*/, int16_t /*Mask_I*/) {}

int32_t clsUtil__System::ProcessEnd(int32_t ProcessID_I) {
  if (ProcessID_I <= 0) return -1;  // no process has such an ID: it cannot be opened, so it counts as ended
  FdGuard fd(PidFdOpen(ProcessID_I));
  if (fd.get() < 0) {
    // No such process means it has ended; with any other error its state is unknown, so that is
    // raised.
    if (errno == ESRCH) return -1;
    RaisePlatform(errInvalidProcedureCall, "ProcessEnd");
  }
  pollfd p{fd.get(), POLLIN, 0};
  // A timeout of 0 asks without waiting. A child that has ended but was not yet collected already
  // counts as ended.
  return poll(&p, 1, 0) > 0 ? -1 : 0;
}

int32_t clsUtil__System::AwaitProcessEnd(int32_t ProcessID_I, bool WaitExclusive_I) {
  if (ProcessID_I <= 0) RaiseNotWatched(ProcessID_I, EINVAL);
  FdGuard fd(PidFdOpen(ProcessID_I));
  if (fd.get() < 0) RaiseNotWatched(ProcessID_I, errno);
  pollfd p{fd.get(), POLLIN, 0};
  // Exclusive waiting blocks in poll without a limit; otherwise messages are handled and poll
  // waits at most 10 ms per round. A wait interrupted by a signal (EINTR) is simply repeated.
  for (;;) {
    if (!WaitExclusive_I) hooks::PumpMessages();
    int r = poll(&p, 1, WaitExclusive_I ? -1 : kPumpIntervalMs);
    if (r > 0) break;
    if (r < 0 && errno != EINTR) RaiseNotWatched(ProcessID_I, errno);
  }
  return ExitCodeOf(ProcessID_I);
}

bool clsUtil__System::RegGetKeyValue(int32_t& RootKey_I, const std::string& KeyPath_I, const std::string& ValueName_I,
                                     std::string& Value_O) {
  std::unique_ptr<detail::RegKey> root;
  try {
    root = detail::LoadRegistryRoot(RootKey_I);
  } catch (const Error&) {
    // A registry file that cannot be read holds no value for this reader.
    Value_O.clear();
    return false;
  }
  // key and value point into the tree owned by root, so root must live until the data has been
  // copied.
  detail::RegKey* key = detail::FindRegKey(*root, KeyPath_I);
  detail::RegValue* value = key ? key->FindValue(ValueName_I) : nullptr;
  if (!value || value->Data.size() > kRegValueBuffer) {
    Value_O.clear();
    return false;
  }
  if (value->Type == REG_SZ || value->Type == REG_EXPAND_SZ) {
    Value_O = value->Data;
    // Stored text may carry its terminating zero; one is removed.
    if (!Value_O.empty() && Value_O.back() == '\0') Value_O.pop_back();
  } else if (value->Type == REG_DWORD && value->Data.size() == 4) {
    // A DWORD whose data is not 4 bytes long is treated like the other types: true is returned
    // with Value_O as it was.
    Value_O = std::to_string(detail::DwordValue(value->Data));
  }
  return true;
}

}  // namespace Toolbox37
