/*
 * Carries out service control and the administrator test on top of an exchangeable ServiceManager
 * held in one process-wide pointer. Each service member fetches the installed manager through
 * Services(), passes the request on and turns the manager's "true on success" into the class's
 * error flag, where true means failure, or into a bln_ValidData mark for queries.
 * RemovePortIODriverService strings these members together with message boxes and beeps. IsAdmin
 * stands apart: it asks the operating system for the user's groups and leaves the decision to
 * IsAdministrator.
 */
#include "toolbox/core/clsUtil__SystemNT.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__System.h"

namespace Toolbox37 {

namespace {

constexpr const char* kDriverService = "DLPortIO";
constexpr int64_t kStartWaitLimitNs = 60'000'000'000;
constexpr const char* kRemoveTitle = "Notice - Remove Port I/O SYS Driver";
constexpr const char* kRemoveErrorTitle = "Error - Remove Port I/O SYS Driver";

// The static is created on first use and starts as a NoServiceManager, so the pointer is non-null
// before anything has been installed.
std::shared_ptr<detail::ServiceManager>& Manager() {
  static std::shared_ptr<detail::ServiceManager> m = std::make_shared<detail::NoServiceManager>();
  return m;
}

// The reference does not share ownership. While a caller uses it, the manager must stay installed
// or be kept alive by the pointer SetServiceManager returned.
detail::ServiceManager& Services() { return *Manager(); }

void Bip(int32_t beeps) { detail::Internal<clsUtil__Sound>().Bip(beeps, 0); }

}  // namespace

namespace detail {

ServiceManager::~ServiceManager() = default;

// Null is replaced before the exchange, which keeps Manager() non-null for Services() to
// dereference. Passing the returned pointer back in restores the former manager.
std::shared_ptr<ServiceManager> SetServiceManager(std::shared_ptr<ServiceManager> manager) {
  if (!manager) manager = std::make_shared<NoServiceManager>();
  return std::exchange(Manager(), std::move(manager));
}

// A hint of 30000 ms gives 3000; 5000 gives 500, raised to 1000; 200000 gives 20000, cut to 10000.
// A zero or negative hint also ends at 1000, so the polling loop cannot spin.
int32_t StartPendingWaitMs(int32_t waitHintMs) { return std::clamp<int32_t>(waitHintMs / 10, 1000, 10000); }

// User ID 0 passes without a look at the groups; anyone else needs an exact, case-sensitive group
// name.
bool IsAdministrator(uint32_t uid, const std::vector<std::string>& groupNames) {
  if (uid == 0) return true;
  return std::any_of(groupNames.begin(), groupNames.end(),
                     [](const std::string& g) { return g == "sudo" || g == "wheel"; });
}

// Any answer but Yes leaves everything untouched. The file is handled before the service, and each
// later outcome ends in its own box.
void RemovePortIODriverService() {
  Bip(3);
  int32_t answer = hooks::MsgBox(
      "This will remove the port-I/O SYS driver service and the driver file will be deleted!\n\n"
      "All applications using this driver will not be able to access hardware ports afterwards.\n\n"
      "Do you want to continue?",
      hooks::mbYesNo | hooks::mbExclamation | hooks::mbDefaultButton2, "Warning - Remove Port I/O SYS Driver");
  if (answer != hooks::mrYes) return;
  auto& nt = Internal<clsUtil__SystemNT>();
  const std::string driverFile = Internal<clsUtil__System>().GetWinSysDir() + "/Drivers/DLPortIO.SYS";
  // A failed deletion is only reported; the service removal below is still tried.
  if (Services().DriverFileExists() && !Services().DeleteDriverFile()) {
    Bip(3);
    hooks::MsgBox("Could not delete the port-I/O SYS driver file!\n\n" + driverFile,
                  hooks::mbOKOnly | hooks::mbExclamation, kRemoveErrorTitle);
  }
  if (!nt.GetServiceStatus(kDriverService).bln_ValidData) {
    Bip(1);
    hooks::MsgBox("There was no port-I/O SYS driver service to remove!", hooks::mbOKOnly | hooks::mbInformation,
                  kRemoveTitle);
    return;
  }
  // RemoveService returns an error flag, so this branch is the failure.
  if (nt.RemoveService(kDriverService)) {
    Bip(3);
    hooks::MsgBox("Could not remove the port-I/O SYS driver service!", hooks::mbOKOnly | hooks::mbExclamation,
                  kRemoveErrorTitle);
    return;
  }
  Bip(1);
  answer = hooks::MsgBox(
      "The port-I/O SYS driver service is now disabled!\n\nYou need to restart in order to let changes take "
      "effect.\n\nRestart now?",
      hooks::mbYesNo | hooks::mbQuestion, kRemoveTitle);
  if (answer == hooks::mrYes) Internal<clsUtil__System>().LogOffUserNT(false);
}

}  // namespace detail

bool clsUtil__SystemNT::CreateService(const std::string& DriverName_I, const std::string& DisplayName_I,
                                      const std::string& BinaryPathName_I, const std::string& DriverGroupName,
                                      int32_t DesiredAccess_I, int32_t ServiceType_I, int32_t StartType_I,
                                      int32_t ErrorControl_I) {
  // The negation turns the manager's success into the error flag.
  return !Services().Create(DriverName_I, DisplayName_I, BinaryPathName_I, detail::TrimSpaces(DriverGroupName),
                            DesiredAccess_I, ServiceType_I, StartType_I, ErrorControl_I);
}

typ_ServiceConfigValue clsUtil__SystemNT::GetServiceConfig(const std::string& ServiceName_I) {
  typ_ServiceConfigValue config;
  // Returns a fresh value on failure, so fields the manager may already have filled do not reach
  // the caller.
  if (!Services().QueryConfig(ServiceName_I, config)) return typ_ServiceConfigValue{};
  config.bln_ValidData = true;
  return config;
}

typ_ServiceStatusValue clsUtil__SystemNT::GetServiceStatus(const std::string& ServiceName_I) {
  detail::ServiceManager::Status status;
  typ_ServiceStatusValue result;
  if (!Services().QueryStatus(ServiceName_I, status)) return result;
  // The range check comes before the cast: 4 becomes cpud_Running_, while 0 or 8 becomes
  // cpud_UnknownState_. The result still counts as valid, because the query itself succeeded.
  result.udc_CurrentState = status.CurrentState >= 1 && status.CurrentState <= 7
                                ? static_cast<cpud_StatusCurrentState>(status.CurrentState)
                                : cpud_UnknownState_;
  result.bln_ValidData = true;
  return result;
}

bool clsUtil__SystemNT::IsAdmin() {
  std::vector<std::string> names;
  // A size of 0 only asks for the number of groups. The second call may return fewer, or -1 on
  // failure, so the vector is cut to what was really delivered.
  int n = getgroups(0, nullptr);
  std::vector<gid_t> gids(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) n = getgroups(n, gids.data());
  gids.resize(static_cast<size_t>(std::max(n, 0)));
  // POSIX leaves open whether getgroups includes the effective group, so it is added here; a
  // duplicate does no harm to the test.
  gids.push_back(getegid());
  for (gid_t g : gids) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    // getgrgid_r also returns 0 when the group has no entry, hence the check of found. The name
    // points into buffer and is copied before the buffer goes away.
    if (getgrgid_r(g, &entry, buffer.data(), buffer.size(), &found) == 0 && found) names.emplace_back(found->gr_name);
  }
  return detail::IsAdministrator(geteuid(), names);
}

bool clsUtil__SystemNT::RemoveService(const std::string& ServiceName_I) { return !Services().Delete(ServiceName_I); }

bool clsUtil__SystemNT::StopService(const std::string& ServiceName_I) {
  detail::ServiceManager::Status status;
  if (!Services().Stop(ServiceName_I, status)) return true;
  // An accepted stop is not enough: a service still reported as running gives true, the error
  // flag.
  return !(status.CurrentState == cpud_Stopped_ || status.CurrentState == cpud_StopPending_);
}

bool clsUtil__SystemNT::StartService(const std::string& ServiceName_I) {
  detail::ServiceManager& services = Services();
  // The start's own answer is not looked at: a service that already runs counts as started.
  services.Start(ServiceName_I);
  detail::ServiceManager::Status status;
  // An unknown service is caught here, since the refused start above is ignored.
  if (!services.QueryStatus(ServiceName_I, status)) return true;
  const int64_t deadline = Clock().NowNs() + kStartWaitLimitNs;
  while (status.CurrentState == cpud_StartPending_) {
    // A service that stays start-pending is given up after a minute.
    if (Clock().NowNs() >= deadline) return true;
    // Widened before multiplying: 10000 ms is 10,000,000,000 ns, too large for 32 bits.
    Clock().SleepNs(static_cast<int64_t>(detail::StartPendingWaitMs(status.WaitHintMs)) * 1'000'000);
    if (!services.QueryStatus(ServiceName_I, status)) return true;
  }
  // Leaving start-pending is not success in itself; a service that fell back to stopped gives
  // true.
  return status.CurrentState != cpud_Running_;
}

}  // namespace Toolbox37
