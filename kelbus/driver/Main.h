// Main: the creatable top object of the bus driver library. It owns the driver, the setup-window wrapper and the
// serial control the driver uses, and re-raises the driver's events with the very same arguments.
#pragma once

#include <memory>
#include <string>

#include "kelbus/driver/Export.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/driver/clsSetup.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {
class Utl;
}

namespace Kelbus55 {

// The library's version.
inline constexpr int32_t ModuleVersionMajor = 5;
inline constexpr int32_t ModuleVersionMinor = 50;
inline constexpr int32_t ModuleVersionRevision = 100;

class KELBUS55_API Main {
 public:
  // Initialises the library's own Utl for a component library, creates the driver and the setup wrapper, binds
  // them and gives the driver its serial control.
  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  std::shared_ptr<clsSetup> Setup() const;
  void Setup(std::shared_ptr<clsSetup> value);
  std::shared_ptr<clsDriver> Driver() const;
  // The events of the driver given here are re-raised from now on.
  void Driver(std::shared_ptr<clsDriver> value);

  // Shows the about box of the library.
  void AboutModule();
  // "5.50.100".
  std::string ModuleVersion() const;

  Toolbox37::Event<cdrd_TransmError> AfterTransm;
  Toolbox37::Event<cdrb_SettingID, const std::string&, const Toolbox37::Variant&> SettingChanged;
  Toolbox37::Event<cdrb_SettingID, const std::string&, Toolbox37::Variant&> QuerySetting;

 private:
  void Connect();
  void Disconnect();

  std::unique_ptr<Toolbox37::Utl> utl_;
  std::shared_ptr<clsDriver> driver_;
  std::shared_ptr<clsSetup> setup_;
  uint64_t afterTransm_ = 0, settingChanged_ = 0, querySetting_ = 0;
};

}  // namespace Kelbus55
