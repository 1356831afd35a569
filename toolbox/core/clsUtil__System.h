#pragma once

#include <QtCore/qglobal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/DesktopEntry.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QObject;
class QEvent;
QT_END_NAMESPACE

namespace Toolbox37 {

enum conWinVersions : int32_t {
  ucVersUnknown_ = 0,
  ucVersWin95_ = 1,
  ucVersWin98_ = 2,
  ucVersWinMe_ = 3,
  ucVersWinNT351_ = 4,
  ucVersWinNT400_ = 5,
  ucVersWin2000_ = 6,
  ucVersWinXP_ = 7,
};

enum conWinPlatforms : int32_t { ucPlatformUnknown_ = 0, ucPlatformWin9X_ = 1, ucPlatformWinNT_ = 2 };

enum conSysInfoItems : int32_t {
  ucSysCpuType_ = 1,
  ucSysMemPhysTot_ = 2,
  ucSysMemPhysAvail_ = 3,
  ucSysMemVirtTot_ = 4,
  ucSysMemVirtAvail_ = 5,
};
enum conInterruptFunctions : int16_t { StoreMask_ = 0, RestoreMask_ = 1, EnableInt_ = 2, DisableInt_ = 3 };
enum conInterruptMaskValues : int16_t {
  IntTimer_ = 1,
  IntKeyb_ = 2,
  IntSlave_ = 4,
  IntCom2_ = 8,
  IntCom1_ = 16,
  IntLpt2_ = 32,
  IntFloppy_ = 64,
  IntLpt1_ = 128,
};

// The number of system colours SetStandardSystemColors handles (indices 0 to 20) and their standard values.
inline constexpr size_t kSystemColorCount = 21;
using SystemColors = std::array<int32_t, kSystemColorCount>;
TOOLBOX37_API const SystemColors& StandardSystemColors();

// A form's window procedure: sees every event of the form first; true = handled (the form does not see it).
using WindowProc = std::function<bool(QObject* form, QEvent* event)>;

// What the operating system reports of itself (the version query), separated from the mapping.
struct OsVersionInfo {
  int32_t Platform = 0;
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Build = 0;
  std::string ServicePack;
};

class TOOLBOX37_API clsUtil__System {
 public:
  explicit clsUtil__System(HelperKey);
  ~clsUtil__System();
  clsUtil__System(const clsUtil__System&) = delete;
  clsUtil__System& operator=(const clsUtil__System&) = delete;

  bool PerformanceCounterAvailable();
  // True when the program runs as a development build (DesignBuild); 91 without an application object.
  bool DesignMode(AppObject* AppObject_I);
  conWinVersions WindowsVersion(int32_t* Platform_O = nullptr, int32_t* Major_O = nullptr, int32_t* Minor_O = nullptr,
                                int32_t* BuildLo_O = nullptr, int32_t* BuildHi_O = nullptr,
                                std::string* OSInfo_O = nullptr);
  std::string GetWinDir();
  std::string GetWinSysDir();

  // Windows-9x task switching: there is none to block on this system; nothing is done.
  void BlockAltTab_Win9x(bool& Value_I);
  // Bytes free to the caller on the drive of the first character (A..Z, case ignored; else error 10000
  // "Illegal driveletter!", source "FreeDiskSpace"). Drive C is the root file system; other letters have no
  // drive here and give 0.
  double FreeDiskSpace(std::string& DriveLetter_I);
  // The program that opens files of the extension (of the argument, or the whole argument when it has none):
  // an association kept in the registry, else the desktop's default application for the extension's MIME type.
  // "" when none. No file is created.
  std::string LocateAssociatedExe(std::string& FileSpecOrExtension_I);
  // Ends the user's login session (loginctl); error flag. The session manager always ends the programs.
  bool LogOffUserNT(bool ForceAppTermination_I = false);
  // Shuts the system down or restarts it (systemctl; forced: inhibitors ignored); error flag.
  bool ExitWindows(bool Reboot_I, bool ForceAppTermination_I = false);
  // True when a default printer exists; otherwise shows "Printer Error" (whatever ErrorNotification_I says)
  // and asks once more.
  bool PrinterAvailable(bool ErrorNotification_I = false);
  // The full path of a program (".exe" appended without an extension): the registered application paths, the
  // two system folders, then the search path (name without ".exe"; the standard text viewer "notepad.exe" is
  // the desktop opener, xdg-open). "" when not found.
  std::string LocateExe(const std::string& ExeFileName_I);
  // Sets the 21 system colours of this program to the standard table (True when any differed); Restore_I puts
  // the colours saved by the first call back.
  bool SetStandardSystemColors(bool Restore_I = false);
  // Sets the system clock (UTC); each argument must fit in 16 bits (else overflow). Returns True when the
  // clock was not set (invalid fields, or no right to set the clock).
  bool SetSystemDateTime(int32_t& Year_I, int32_t& Month_I, int32_t& DayOfWeek_I, int32_t& Day_I, int32_t& Hour_I,
                         int32_t& Minute_I, int32_t& Second_I, int32_t& MilliSeconds_I);
  // True when a sound card exists.
  bool WaveAudioAvailable();
  // Puts WinProcAddr_I in front of the form's own event handling (an empty procedure removes the hook); one
  // form per object. Returns a non-zero token for the previous procedure, else 0. Not a form: type mismatch.
  int32_t WinHook(AppObject* AppObject_I, QObject* Form_I, WindowProc WinProcAddr_I,
                  bool AllowHookingInIDEMode = false);
  // Processor type (8664, 586 or 0) or memory amounts in bytes, saturated at 2147483647; another item shows
  // "sw-err" and gives Empty.
  Variant SysInfo(int32_t InfoItem_I);
  // Starts the registered system-information program, else tells that none is available; every error (an
  // unreadable registry file, a failed start) is trapped and ends in that box.
  void ShowSysInfo();
  // The Windows-9x interrupt controller cannot be reached from a program here: nothing is done.
  void Interrupt_Win9x(int16_t Fctn_I, int16_t Mask_I);
  // -1 when the process has ended (or does not exist, IDs <= 0 included), 0 while it runs.
  int32_t ProcessEnd(int32_t ProcessID_I);
  // Waits for the process to end and returns its exit code (known for this program's own child processes;
  // 0 for others). WaitExclusive_I: blocks without handling messages; otherwise handles window messages
  // while it waits. A process that cannot be watched raises 10000 (source "AwaitProcessEnd").
  int32_t AwaitProcessEnd(int32_t ProcessID_I, bool WaitExclusive_I = false);

  // Library-internal: reads a registry value (text unchanged, a 32-bit value as decimal text; other types
  // leave Value_O as it was). False (Value_O empty) when the key or value is missing or the registry file cannot be
  // read.
  bool RegGetKeyValue(int32_t& RootKey_I, const std::string& KeyPath_I, const std::string& ValueName_I,
                      std::string& Value_O);

  // The mapping of a reported version to conWinVersions, and the outputs derived from it.
  static conWinVersions MapWindowsVersion(const OsVersionInfo& info);
  // The version this system reports: the NT family at the newest version the enumeration names (5.1),
  // the kernel release as build number, the distribution's name as service-pack text.
  static OsVersionInfo QueryOsVersion();
  // Tests: replaces the version report that WindowsVersion reads (nullptr restores QueryOsVersion);
  // returns the previous replacement.
  static std::function<OsVersionInfo()> SetOsVersionQuery(std::function<OsVersionInfo()> query);
  // True in a build made for development (the build option DESIGN_BUILD); nothing at run time changes it.
  static bool DesignBuild();
  // Tests: replaces the answer of DesignMode (std::nullopt restores the build's); returns the previous one.
  static std::optional<bool> SetDesignModeAnswer(std::optional<bool> answer);

 private:
  SystemColors savedColors_{};
  bool colorsSaved_ = false;
  struct Hook;
  std::unique_ptr<Hook> hook_;  // the hooked form, its handle and the procedure in front of it
};

namespace detail {

// What clsUtil__System reaches of the system, replaceable for tests (an empty member means the system's own).
struct SystemBackend {
  // Runs a program with its arguments (never through a shell), waits for it and returns its exit code, -1 when
  // it could not be run; Output_O receives its standard output.
  std::function<int32_t(const std::string& program, const std::vector<std::string>& args, std::string* output)> Run;
  // Starts a program without waiting; false when it could not be started.
  std::function<bool(const std::string& program, const std::vector<std::string>& args)> StartDetached;
  // The default printer's name, "" when there is none (the user-interface part installs the printer query).
  std::function<std::string()> DefaultPrinter;
  // The program's system colours (the user-interface part maps them onto the application palette).
  std::function<SystemColors()> ReadSystemColors;
  std::function<void(const SystemColors&)> WriteSystemColors;
  // Sets the real-time clock; 0 or the errno of the refusal.
  std::function<int(int64_t secondsUtc, int32_t milliseconds)> SetClock;
  // The window handle of a form (a top-level window), 0 when the object is not one.
  std::function<int32_t(QObject*)> FormHandle;
};
// Installs a backend (empty members use the system's); returns the previous one.
TOOLBOX37_API SystemBackend SetSystemBackend(SystemBackend backend);

// Starts a program with its arguments (never through a shell) without waiting, through the backend; false
// when it could not be started.
TOOLBOX37_API bool StartProgram(const std::string& program, const std::vector<std::string>& args);


}  // namespace detail

// Tests: the answer of DesignMode for the lifetime of the guard.
class ScopedDesignMode {
 public:
  explicit ScopedDesignMode(bool answer) : old_(clsUtil__System::SetDesignModeAnswer(answer)) {}
  ~ScopedDesignMode() { clsUtil__System::SetDesignModeAnswer(old_); }
  ScopedDesignMode(const ScopedDesignMode&) = delete;
  ScopedDesignMode& operator=(const ScopedDesignMode&) = delete;

 private:
  std::optional<bool> old_;
};

}  // namespace Toolbox37
