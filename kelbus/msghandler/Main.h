// Main: the creatable top object of the message handler library. It owns the handler, the setup-window wrapper and
// the setup window, passes the handler's AfterMsgExecute, SettingChanged and SettingRequested on to the host with
// the very same arguments, and answers the window's question for the setting file text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kelbus/msghandler/Export.h"
#include "kelbus/msghandler/clsHandler.h"
#include "kelbus/msghandler/clsSetup.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Telh55 {

// The library's version: the one source of what its about box shows.
inline constexpr int32_t ModuleVersionMajor = 5;
inline constexpr int32_t ModuleVersionMinor = 50;
inline constexpr int32_t ModuleVersionRevision = 0;

class frmSetup;

class TELH55_API Main {
 public:
  // Initialises the library's own Utl for a component library, creates the handler, the setup wrapper and the
  // setup window and binds them.
  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  std::shared_ptr<clsSetup> Setup() const;
  void Setup(std::shared_ptr<clsSetup> value);
  std::shared_ptr<clsHandler> Handler() const;
  // The events of the handler given here are passed on from now on.
  void Handler(std::shared_ptr<clsHandler> value);

  // Never raised: the handler's BeforeMsgExecute is not passed on.
  Toolbox37::Event<> BeforeMsgExecute;
  Toolbox37::Event<cmha_TransmStatus, cmhb_TransmErrors, bool> AfterMsgExecute;
  Toolbox37::Event<cmhd_MsgSettingsID, const std::string&, const Toolbox37::Variant&, bool&> SettingChanged;
  Toolbox37::Event<cmhd_MsgSettingsID, const std::string&, Toolbox37::Variant&> SettingRequested;

 private:
  void Connect();
  void Disconnect();

  std::shared_ptr<clsHandler> handler_;
  std::shared_ptr<clsSetup> setup_;
  std::shared_ptr<frmSetup> setupForm_;
  uint64_t afterMsgExecute_ = 0, settingChanged_ = 0, settingRequested_ = 0;
};

}  // namespace Telh55
