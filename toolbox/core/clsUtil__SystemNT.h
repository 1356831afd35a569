// clsUtil__SystemNT (Utl.SystNT): service control and the administrator test.
// This system has no service manager of that kind and no port-I/O kernel driver to install: raw port access is a
// right of the process (see PortIo.h). The service members therefore work on the ServiceManager layer below,
// whose system binding has no service registered: queries report "not installed" (bln_ValidData False), the
// actions report failure (error flag True). No code copies, loads or deletes a driver file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

enum cpud_StatusCurrentState : int32_t {
  cpud_Stopped_ = 1,
  cpud_StartPending_ = 2,
  cpud_StopPending_ = 3,
  cpud_Running_ = 4,
  cpud_ContinuePending_ = 5,
  cpud_PausePending_ = 6,
  cpud_Paused_ = 7,
  cpud_UnknownState_ = 0x40000000,
};
enum cnsb_StatusCurrentState : int32_t {
  cnsb_Stopped_ = 1,
  cnsb_StartPending_ = 2,
  cnsb_StopPending_ = 3,
  cnsb_Running_ = 4,
  cnsb_ContinuePending_ = 5,
  cnsb_PausePending_ = 6,
  cnsb_Paused_ = 7,
  cnsb_UnknownState_ = 0x40000000,
};
enum cpua_ConfigServiceType : int32_t {
  cpua_FileKernelDriver_ = 1,
  cpua_FileSystemDriver_ = 2,
  cpua_FileWin32OwnProcess_ = 16,
  cpua_FileWin32SharedProcess_ = 32,
  cpua_FileInteractiveProcess_ = 256,
  cpua_UnknownServiceType_ = 0x40000000,
};
enum cpub_ConfigStartType : int32_t {
  cpub_BootStart_ = 0,
  cpub_SystemStart_ = 1,
  cpub_AutoStart_ = 2,
  cpub_DemandStart_ = 3,
  cpub_Disabled_ = 4,
  cnsc_UnknownStartType_ = 0x40000000,
};
enum cpuc_ConfigErrorControl : int32_t {
  cpuc_ErrorIgnore_ = 0,
  cpuc_ErrorNormal_ = 1,
  cpuc_ErrorSevere_ = 2,
  cpuc_ErrorCritical_ = 3,
};

struct typ_ServiceStatusValue {
  cpud_StatusCurrentState udc_CurrentState = static_cast<cpud_StatusCurrentState>(0);
  bool bln_ValidData = false;
};

struct typ_ServiceConfigValue {
  cpua_ConfigServiceType udc_ServiceType = static_cast<cpua_ConfigServiceType>(0);
  cpub_ConfigStartType udc_StartType = static_cast<cpub_ConfigStartType>(0);
  cpuc_ConfigErrorControl udc_ErrorControl = static_cast<cpuc_ConfigErrorControl>(0);
  std::string str_BinaryPathName;
  std::string str_Dependencies;  // the first name of the list only
  std::string str_DisplayName;
  std::string str_LoadOrderGroup;
  std::string str_ServiceStartName;
  bool bln_ValidData = false;
};

class TOOLBOX37_API clsUtil__SystemNT {
 public:
  explicit clsUtil__SystemNT(HelperKey) {}

  // Registers a service (a group of blanks is no group); error flag.
  bool CreateService(const std::string& DriverName_I, const std::string& DisplayName_I,
                     const std::string& BinaryPathName_I, const std::string& DriverGroupName = "",
                     int32_t DesiredAccess_I = 983551, int32_t ServiceType_I = 1, int32_t StartType_I = 2,
                     int32_t ErrorControl_I = 1);
  typ_ServiceConfigValue GetServiceConfig(const std::string& ServiceName_I);
  // States outside 1..7 read as cpud_UnknownState_.
  typ_ServiceStatusValue GetServiceStatus(const std::string& ServiceName_I);
  // True for root and for members of the administrators' groups "sudo" and "wheel" (membership counts even
  // when the user has not raised his rights).
  bool IsAdmin();
  bool RemoveService(const std::string& ServiceName_I);
  // False when the stop was accepted and the service is stopped or stopping.
  bool StopService(const std::string& ServiceName_I);
  // Starts the service and waits while it is start-pending (each wait its wait hint / 10, held in 1..10 s; at
  // most 60 s in all); False when it then runs.
  bool StartService(const std::string& ServiceName_I);
};

namespace detail {

// The service database as clsUtil__SystemNT reaches it.
class TOOLBOX37_API ServiceManager {
 public:
  struct Status {
    int32_t CurrentState = 0;
    int32_t WaitHintMs = 0;
  };
  virtual ~ServiceManager();
  // Each returns false when the service manager refuses (no such service included).
  virtual bool Create(const std::string& name, const std::string& displayName, const std::string& binaryPath,
                      const std::string& group, int32_t access, int32_t type, int32_t startType,
                      int32_t errorControl) = 0;
  virtual bool QueryConfig(const std::string& name, typ_ServiceConfigValue& config) = 0;
  virtual bool QueryStatus(const std::string& name, Status& status) = 0;
  virtual bool Delete(const std::string& name) = 0;
  // Sends the stop control; `status` receives the state reported with the answer.
  virtual bool Stop(const std::string& name, Status& status) = 0;
  virtual bool Start(const std::string& name) = 0;
  // The installed port-I/O driver file: whether it exists, and its deletion (false when it failed).
  virtual bool DriverFileExists() = 0;
  virtual bool DeleteDriverFile() = 0;
};

// This system's binding: no service is registered and no driver file is installed; every action is refused.
class TOOLBOX37_API NoServiceManager : public ServiceManager {
 public:
  bool Create(const std::string&, const std::string&, const std::string&, const std::string&, int32_t, int32_t,
              int32_t, int32_t) override {
    return false;
  }
  bool QueryConfig(const std::string&, typ_ServiceConfigValue&) override { return false; }
  bool QueryStatus(const std::string&, Status&) override { return false; }
  bool Delete(const std::string&) override { return false; }
  bool Stop(const std::string&, Status&) override { return false; }
  bool Start(const std::string&) override { return false; }
  bool DriverFileExists() override { return false; }
  bool DeleteDriverFile() override { return false; }
};

// Installs a service manager (nullptr: this system's again); returns the previous one.
TOOLBOX37_API std::shared_ptr<ServiceManager> SetServiceManager(std::shared_ptr<ServiceManager> manager);

// The wait between two status queries of a start-pending service: the wait hint / 10, held in 1000..10000 ms.
TOOLBOX37_API int32_t StartPendingWaitMs(int32_t waitHintMs);
// The administrator rule on a user ID and the names of the user's groups.
TOOLBOX37_API bool IsAdministrator(uint32_t uid, const std::vector<std::string>& groupNames);

// The port-I/O driver's removal: the warning, the driver file, the service, and the outcome boxes.
TOOLBOX37_API void RemovePortIODriverService();

}  // namespace detail

}  // namespace Toolbox37
