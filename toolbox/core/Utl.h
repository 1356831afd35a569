// Utl: the top object through which a client reaches the 25 helper objects of the library.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

class clsUtil__Array;
class clsUtil__Appl;
class clsUtil__Comm;
class clsUtil__Controls;
class clsUtil__CtrlSpecFunc;
class clsUtil__Conv;
class clsUtil__CtrlPosAndFmt;
class clsUtil__DateAndTime;
class clsUtil__File;
class clsUtil__Font;
class clsUtil__Form;
class clsUtil__Hex;
class clsUtil__LPT;
class clsUtil__Math;
class clsUtil__MarineSpecFunc;
class clsUtil__Misc;
class clsUtil__Registry;
class clsUtil__Screen;
class clsUtil__Sound;
class clsUtil__String;
class clsUtil__System;
class clsUtil__SystemNT;
class clsUtil__Timer;
class clsUtil__Void;
class clsUtil__WinApi;

// Identifiers of the top objects (documentation: the public headers are the type library).
inline constexpr const char* CLSID_Utl = "{4F8344B5-D210-427C-8E63-119D359B07C4}";
inline constexpr const char* IID__Utl = "{82239583-5F56-4A5E-9367-9DACD52BB0AA}";
inline constexpr const char* CLSID_GUI = "{6C44536F-E91E-418E-800C-C37C25E85AF1}";
inline constexpr const char* IID__GUI = "{112FA51F-A656-4059-9AFA-C78A13EFF4D7}";
inline constexpr const char* CLSID_Pub = "{BBB44269-FE10-44B7-AA75-9881F4C41E46}";
inline constexpr const char* IID__Pub = "{C6FF557B-283D-4734-9266-BDD04AFDED2C}";

// Declared by the library, taken or returned by no member.
enum ctl_AutoSizeFunction : int32_t { ctl_WidthToCaption_ = 0, ctl_HeightToCaption_ = 1 };
enum cprb_Flags : int32_t { cprb_IgnoreCrLf_ = 1 };
enum cmic_TimerFunctionStd : int32_t { cmic_Start_ = 0, cmic_Read_ = 1 };
enum cmid_TimerFunctionExt : int32_t { cmid_Start_ = 0, cmid_Stop_ = 1 };
enum cprc_PlayWavFlags : int32_t {
  cprc_Sync_ = 0,
  cprc_Async_ = 1,
  cprc_NoDefault_ = 2,
  cprc_Memory_ = 4,
  cprc_Loop_ = 8,
  cprc_NoStop_ = 16,
  cprc_NoWait_ = 8192,
  cprc_Alias_ = 65536,
  cprc_FileName_ = 131072,
  cprc_Resource_ = 262148,
  cprc_AliasID_ = 1114112,
};

// The library's standard colours (0x00BBGGRR).
enum conStdColors : int32_t {
  White_ = 0xFFFFFF,
  VeryLightGray_ = 0xF0F0F0,
  LightGray_ = 0xE0E0E0,
  Gray_ = 0xC0C0C0,
  DarkGray_ = 0x808080,
  VeryDarkGray_ = 0x404040,
  Black_ = 0x000000,
  VeryLightRed_ = 0xC0C0FF,
  LightRed_ = 0x8080FF,
  Red_ = 0x0000FF,
  DarkRed_ = 0x0000C0,
  VeryDarkRed_ = 0x000080,
  VeryLightOrange_ = 0xC0E0FF,
  LightOrange_ = 0x80C0FF,
  Orange_ = 0x0080FF,
  DarkOrange_ = 0x0040C0,
  VeryDarkOrange_ = 0x004080,
  VeryLightYellow_ = 0xC0FFFF,
  LightYellow_ = 0x80FFFF,
  Yellow_ = 0x00FFFF,
  DarkYellow_ = 0x00C0C0,
  VeryDarkYellow_ = 0x008080,
  VeryLightGreen_ = 0xC0FFC0,
  LightGreen_ = 0x80FF80,
  Green_ = 0x00FF00,
  DarkGreen_ = 0x00C000,
  VeryDarkGreen_ = 0x008000,
  VeryLightCyan_ = 0xFFFFC0,
  LightCyan_ = 0xFFFF80,
  Cyan_ = 0xFFFF00,
  DarkCyan_ = 0xC0C000,
  VeryDarkCyan_ = 0x808000,
  VeryLightBlue_ = 0xFFC0C0,
  LightBlue_ = 0xFF8080,
  Blue_ = 0xFF0000,
  DarkBlue_ = 0xC00000,
  VeryDarkBlue_ = 0x800000,
  VeryLightMagenta_ = 0xFFC0FF,
  LightMagenta_ = 0xFF80FF,
  Magenta_ = 0xFF00FF,
  DarkMagenta_ = 0xC000C0,
  VeryDarkMagenta_ = 0x800080,
  ToolTipTextColor_ = 0xDBFCFD,
};

#define TOOLBOX37_UTL_PROPERTY(Name, Class)                \
 public:                                                   \
  std::shared_ptr<Class> Name() const { return Name##_; } \
  void Name(std::shared_ptr<Class> value) { Name##_ = std::move(value); } \
                                                           \
 private:                                                  \
  std::shared_ptr<Class> Name##_;

class TOOLBOX37_API Utl {
 public:
  // Creates the hidden main window if needed, runs the build-version check and the construction checks
  // (operating-system check when requested earlier: may fail with error 10000 "Abnormal termination!";
  // the performance-counter flag).
  Utl();
  ~Utl();
  Utl(const Utl&) = delete;
  Utl& operator=(const Utl&) = delete;

  TOOLBOX37_UTL_PROPERTY(Arr, clsUtil__Array)
  TOOLBOX37_UTL_PROPERTY(Appl, clsUtil__Appl)
  TOOLBOX37_UTL_PROPERTY(Comm, clsUtil__Comm)
  TOOLBOX37_UTL_PROPERTY(Ctls, clsUtil__Controls)
  TOOLBOX37_UTL_PROPERTY(CSpc, clsUtil__CtrlSpecFunc)
  TOOLBOX37_UTL_PROPERTY(Conv, clsUtil__Conv)
  TOOLBOX37_UTL_PROPERTY(CPos, clsUtil__CtrlPosAndFmt)
  TOOLBOX37_UTL_PROPERTY(DaTi, clsUtil__DateAndTime)
  TOOLBOX37_UTL_PROPERTY(File, clsUtil__File)
  TOOLBOX37_UTL_PROPERTY(Font, clsUtil__Font)
  TOOLBOX37_UTL_PROPERTY(Form, clsUtil__Form)
  TOOLBOX37_UTL_PROPERTY(Hex, clsUtil__Hex)
  TOOLBOX37_UTL_PROPERTY(LPT, clsUtil__LPT)
  TOOLBOX37_UTL_PROPERTY(Math, clsUtil__Math)
  TOOLBOX37_UTL_PROPERTY(Mar, clsUtil__MarineSpecFunc)
  TOOLBOX37_UTL_PROPERTY(Misc, clsUtil__Misc)
  TOOLBOX37_UTL_PROPERTY(Rgst, clsUtil__Registry)
  TOOLBOX37_UTL_PROPERTY(Scrn, clsUtil__Screen)
  TOOLBOX37_UTL_PROPERTY(Snd, clsUtil__Sound)
  TOOLBOX37_UTL_PROPERTY(Strn, clsUtil__String)
  TOOLBOX37_UTL_PROPERTY(Syst, clsUtil__System)
  TOOLBOX37_UTL_PROPERTY(SystNT, clsUtil__SystemNT)
  TOOLBOX37_UTL_PROPERTY(Tmr, clsUtil__Timer)
  TOOLBOX37_UTL_PROPERTY(Void, clsUtil__Void)
  TOOLBOX37_UTL_PROPERTY(WAPI, clsUtil__WinApi)

 public:
  // Shows the library's own about box through the handler the user-interface part installs; until the about
  // box exists nothing is shown.
  void About();
  // Beeps once; on the Windows-9x family only informs, otherwise removes the port-I/O driver (on this system
  // the removal finds no driver service: see detail::SetPortIODriverActions).
  void xRemovePortIOSysDriver();
  // Installs or starts the port-I/O driver from the folder given (used unchanged), unless on the Windows-9x
  // family.
  void xInstallPortIODriver(std::string& PortIODriverFolder_I);

  void Initialize_ComLibrary(const std::string& PortIODriverFolder_I = "", bool DiscardPortIODriverSetup_I = true,
                             bool DiscardPrecisionTimerUnavailableNotification_I = true,
                             bool DoOperatingSystemCheck_I = false);
  // Stores the client global object library-wide (type mismatch, nothing stored, when it gives no application
  // object), then runs the common initialisation with an empty folder.
  void Initialize_HostProgram(std::shared_ptr<ClientGlobal> ClientGlobalObject_I,
                              bool DiscardPortIODriverSetup_I = false,
                              bool DiscardPrecisionTimerUnavailableNotification_I = false,
                              bool DoOperatingSystemCheck_I = false);
  void Initialize_OtherClient(const std::string& PortIODriverFolder_I = "", bool DiscardPortIODriverSetup_I = false,
                              bool DiscardPrecisionTimerUnavailableNotification_I = false,
                              bool DoOperatingSystemCheck_I = false);
  // "3.70.263"
  std::string Version() const;
  // The version text for any major/minor/revision (minor always two digits).
  static std::string VersionText(int major, int minor, int revision);

 private:
  void InitializeCommon(std::string folder, bool discardDriver, bool discardPerfNotice, bool osCheck);
};

#undef TOOLBOX37_UTL_PROPERTY

// Pub has no members: creating it runs the build-version check.
class TOOLBOX37_API Pub {
 public:
  Pub();
};

namespace detail {
// The start-up checks that run at every construction of Utl.
TOOLBOX37_API void ConstructionChecks();
// The operating-system check (Windows-9x flag; Yes/No box on an unsupported system; No fails with 10000).
TOOLBOX37_API void OperatingSystemCheck();
// The installation and removal of the port-I/O kernel driver. This system has no such driver: port registers
// are reached through the port-I/O layer (PortIo.h). Installing only tells, once, when direct port access was
// asked for and the system refuses it (portio::NoticeRawAccessRefused); removing runs the
// removal dialogue on the service layer of clsUtil__SystemNT, which finds nothing installed. Tests put
// recorders in their place to see which folder the start-up steps ask for; returns the previous pair.
struct PortIODriverActions {
  std::function<void(const std::string& folder)> Install;
  std::function<void()> Remove;
};
TOOLBOX37_API PortIODriverActions SetPortIODriverActions(PortIODriverActions actions);
TOOLBOX37_API void InstallPortIODriver(const std::string& folder);
TOOLBOX37_API void RemovePortIODriver();
// Shows the library's about box (installed by the user-interface part).
TOOLBOX37_API void SetAboutHandler(std::function<void()> handler);
}  // namespace detail

}  // namespace Toolbox37
