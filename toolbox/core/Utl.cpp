/*
 * Brings the library's top object into service in two stages: construction runs the start-up
 * checks, then one of the Initialize_ methods fills the helper slots, which are null until then.
 * Both stages share LibState: construction sets the Win9x and PerfCounter flags, and
 * InitializeCommon reads them to decide on driver set-up and the performance-counter warning. An
 * operating-system check asked for at initialisation is only recorded there, so it takes effect
 * when the next Utl is constructed. The about box and the driver steps go through replaceable
 * process-wide handlers, with fallbacks for an empty driver handler.
 */
#include "toolbox/core/Utl.h"

#include <utility>

#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Version.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Array.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__DateAndTime.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__LPT.h"
#include "toolbox/core/clsUtil__MarineSpecFunc.h"
#include "toolbox/core/clsUtil__Math.h"
#include "toolbox/core/clsUtil__Misc.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/clsUtil__SystemNT.h"
#include "toolbox/core/clsUtil__Timer.h"
#include "toolbox/core/clsUtil__Void.h"
#include "toolbox/core/clsUtil__WinApi.h"
#include "toolbox/core/detail/UiHelperFactory.h"

namespace Toolbox37 {

namespace {
// A function-local static exists from its first use, so a handler can be registered even while
// other static objects are still being initialised.
std::function<void()>& AboutHandler() {
  static std::function<void()> h;
  return h;
}

// One pair for the whole process; both functions start empty, which selects the fallbacks in
// InstallPortIODriver and RemovePortIODriver.
detail::PortIODriverActions& driverActions() {
  static detail::PortIODriverActions a;
  return a;
}
}  // namespace

namespace detail {

void SetAboutHandler(std::function<void()> handler) { AboutHandler() = std::move(handler); }

void OperatingSystemCheck() {
  auto& st = LibState::Get();
  // The listed versions settle the flag without a question; any other value falls out of the
  // switch to the Yes/No box.
  conWinVersions v = Internal<clsUtil__System>().WindowsVersion();
  switch (v) {
    case ucVersWin95_:
    case ucVersWin98_:
    case ucVersWinMe_:
      st.Win9x = true;
      return;
    case ucVersWinNT400_:
    case ucVersWin2000_:
    case ucVersWinXP_:
      st.Win9x = false;
      return;
    default:
      break;
  }
  int32_t answer = hooks::MsgBox(
      "Warning: Unsupported operating system!" + std::string(22, ' ') +
          "\n\nThis application is designed to run with the\nfollowing Microsoft operating systems: \n"
          "Windows 95, 98, Me, NT4, 2000 & XP.\nYou are allowed to continue but the application\n"
          "may crash or expose unexpexted behavior.\n\nPress 'Yes' to continue or 'No' to terminate.",
      hooks::mbYesNo | hooks::mbCritical | hooks::mbDefaultButton2, "Operating System Error");
  // Only No stops here, and the error then leaves the constructor of Utl. Win9x keeps its former
  // value in that case.
  if (answer == hooks::mrNo) Raise(LibError, "Vrk_Toolbox37", "Abnormal termination!");
  // An unlisted system the user accepts counts as the NT family, so the driver steps that Win9x
  // would skip stay enabled.
  st.Win9x = false;
}

// The request flag comes from an earlier initialisation. The counter flag is refreshed at each
// construction and must be set before InitializeCommon reads it.
void ConstructionChecks() {
  auto& st = LibState::Get();
  if (st.OsCheckRequested) OperatingSystemCheck();
  st.PerfCounter = Internal<clsUtil__System>().PerformanceCounterAvailable();
}

// The whole pair is swapped, so a caller that replaces just one action clears the other. Passing
// the returned pair back restores the former state.
PortIODriverActions SetPortIODriverActions(PortIODriverActions actions) {
  return std::exchange(driverActions(), std::move(actions));
}

void InstallPortIODriver(const std::string& folder) {
  if (driverActions().Install)
    driverActions().Install(folder);
  else
    portio::NoticeRawAccessRefused();  // the one thing to tell where a driver would be installed
}

void RemovePortIODriver() {
  if (driverActions().Remove)
    driverActions().Remove();
  else
    RemovePortIODriverService();
}

}  // namespace detail

Utl::Utl() {
  auto& st = detail::LibState::Get();
  detail::CheckCaptionVersion(&st.EnsureFrmMain());
  detail::ConstructionChecks();
}

Utl::~Utl() = default;

void Utl::About() {
  // The first call fetches the stored function, the second pair of parentheses runs it.
  if (AboutHandler()) AboutHandler()();
}

void Utl::xRemovePortIOSysDriver() {
  auto& st = detail::LibState::Get();
  // The beep comes before the system test, so it sounds even when the command then has no effect.
  detail::Internal<clsUtil__Sound>().Bip(1);
  if (st.Win9x) {
    hooks::MsgBox("This command does not have any effect with this operating system.",
                  hooks::mbOKOnly | hooks::mbInformation, "Notice - Removing Port I/O SYS Driver");
    return;
  }
  detail::RemovePortIODriver();
}

void Utl::xInstallPortIODriver(std::string& PortIODriverFolder_I) {
  if (!detail::LibState::Get().Win9x) detail::InstallPortIODriver(PortIODriverFolder_I);
}

// No client object is stored or cleared on this path. One stored by an earlier
// Initialize_HostProgram stays in LibState and serves as the source of the folder when the folder
// is empty.
void Utl::Initialize_ComLibrary(const std::string& PortIODriverFolder_I, bool DiscardPortIODriverSetup_I,
                                bool DiscardPrecisionTimerUnavailableNotification_I, bool DoOperatingSystemCheck_I) {
  InitializeCommon(PortIODriverFolder_I, DiscardPortIODriverSetup_I, DiscardPrecisionTimerUnavailableNotification_I,
                   DoOperatingSystemCheck_I);
}

void Utl::Initialize_HostProgram(std::shared_ptr<ClientGlobal> ClientGlobalObject_I, bool DiscardPortIODriverSetup_I,
                                 bool DiscardPrecisionTimerUnavailableNotification_I, bool DoOperatingSystemCheck_I) {
  // Both the pointer and its application object are tested before anything is stored, so a refused
  // call leaves the former client in place.
  if (!ClientGlobalObject_I || !ClientGlobalObject_I->App()) RaisePlatform(errTypeMismatch, "Initialize_HostProgram");
  // This must precede InitializeCommon: the folder passed on is empty, and the driver set-up then
  // finds its folder through st.ClientApp().
  detail::LibState::Get().ClientGlobalObject = std::move(ClientGlobalObject_I);
  InitializeCommon("", DiscardPortIODriverSetup_I, DiscardPrecisionTimerUnavailableNotification_I,
                   DoOperatingSystemCheck_I);
}

void Utl::Initialize_OtherClient(const std::string& PortIODriverFolder_I, bool DiscardPortIODriverSetup_I,
                                 bool DiscardPrecisionTimerUnavailableNotification_I, bool DoOperatingSystemCheck_I) {
  InitializeCommon(PortIODriverFolder_I, DiscardPortIODriverSetup_I, DiscardPrecisionTimerUnavailableNotification_I,
                   DoOperatingSystemCheck_I);
}

// All entry points end here. Each call builds a fresh set of helpers and replaces the old one; a
// former helper lives on as long as a client still holds its shared_ptr.
void Utl::InitializeCommon(std::string folder, bool discardDriver, bool discardPerfNotice, bool osCheck) {
  HelperKey key;
  // The user-interface helpers come ready-made from the factory as one set, the others are
  // constructed directly; all of them are given the same key.
  detail::UiHelpers ui = detail::MakeUiHelpers(key);
  Arr(std::make_shared<clsUtil__Array>(key));
  Appl(std::make_shared<clsUtil__Appl>(key));
  Comm(std::make_shared<clsUtil__Comm>(key));
  Ctls(ui.controls);
  CSpc(ui.ctrlSpecFunc);
  Conv(std::make_shared<clsUtil__Conv>(key));
  CPos(ui.ctrlPosAndFmt);
  DaTi(std::make_shared<clsUtil__DateAndTime>(key));
  File(std::make_shared<clsUtil__File>(key));
  Font(ui.font);
  Form(ui.form);
  Hex(std::make_shared<clsUtil__Hex>(key));
  LPT(std::make_shared<clsUtil__LPT>(key));
  Math(std::make_shared<clsUtil__Math>(key));
  Mar(std::make_shared<clsUtil__MarineSpecFunc>(key));
  Misc(std::make_shared<clsUtil__Misc>(key));
  Rgst(std::make_shared<clsUtil__Registry>(key));
  Scrn(ui.screen);
  Snd(std::make_shared<clsUtil__Sound>(key));
  Strn(std::make_shared<clsUtil__String>(key));
  Syst(std::make_shared<clsUtil__System>(key));
  SystNT(std::make_shared<clsUtil__SystemNT>(key));
  Tmr(std::make_shared<clsUtil__Timer>(key));
  Void(std::make_shared<clsUtil__Void>(key));
  WAPI(std::make_shared<clsUtil__WinApi>(key));

  auto& st = detail::LibState::Get();
  // Recorded for the next construction of Utl, as the constructor of this object has already run
  // its checks.
  st.OsCheckRequested = osCheck;

  // Driver set-up.
  if (!discardDriver && !st.Win9x) {
    // An explicit folder wins over the client's support path.
    if (!folder.empty()) {
      // Blanks around and one trailing separator ("/", or "\\" as a client may still write it) removed.
      std::string f = detail::TrimSpaces(folder);
      // For example " /opt/drv/ " becomes "/opt/drv". Just one separator goes, so "/opt/drv//"
      // keeps one, and "/" alone becomes an empty folder.
      if (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
      detail::InstallPortIODriver(f);
    } else if (AppObject* app = st.ClientApp()) {
      // The path comes from a temporary internal helper rather than from the Appl slot filled
      // above.
      detail::InstallPortIODriver(detail::Internal<clsUtil__Appl>().SupportFilePath(app));
    }
    // Without a stored client object there is no folder to install from: nothing is done.
  }

  // Performance-counter warning.
  if (!discardPerfNotice && !st.PerfCounter) {
    detail::Internal<clsUtil__Sound>().Bip(3, 0);
    int32_t answer = hooks::MsgBox(
        "WARNING: Performance counter is not supported by your PC hardware!" + std::string(25, ' ') +
            "\n\nYou can continue but the application may become unstable, hang or show unexpected\n"
            "behaviour - especially if it uses any communication port ( LPT, COM etc. ).\n\nTIP:\n"
            "Performance counter is supported in almost all modern PC's.\n"
            "It is recommended that you upgrade your motherboard.",
        hooks::mbOKCancel | hooks::mbCritical, "WARNING - Hardware Check");
    // Cancel raises after the helpers are assigned and the driver step has run; neither is undone.
    if (answer == hooks::mrCancel)
      Raise(LibError, "Starting Application - Hardware Check", "Application terminated!");
  }
}

// The middle part is padded to two digits: 3, 5, 1 gives "3.05.1", and 3, 70, 263 gives
// "3.70.263".
std::string Utl::VersionText(int major, int minor, int revision) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%02d.%d", major, minor, revision);
  return buf;
}

std::string Utl::Version() const { return VersionText(build::Major, build::Minor, build::Revision); }

Pub::Pub() { detail::CheckCaptionVersion(&detail::LibState::Get().EnsureFrmMain()); }

}  // namespace Toolbox37
