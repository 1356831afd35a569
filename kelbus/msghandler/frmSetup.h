// The message handler's setup window as the handler and Main see it: bound to its handler, asking its owner for the
// setting file text (QuerySettingFile), and followed by the handler after every exchange. The window's controls are
// not built yet: it is never shown, so the after-exchange routine has nothing to refresh.
#pragma once

#include <string>

#include "kelbus/msghandler/Export.h"
#include "toolbox/core/Event.h"

namespace Telh55 {

class clsHandler;

class TELH55_API frmSetup {
 public:
  frmSetup();
  ~frmSetup();
  frmSetup(const frmSetup&) = delete;
  frmSetup& operator=(const frmSetup&) = delete;

  // The handler whose settings and exchanges the window shows (not owned).
  void Handler_(clsHandler* handler);
  clsHandler* Handler_() const;

  void Visible(bool value);
  bool Visible() const;

  // Called by the handler at the end of every exchange: refreshes the counters and the debug list while shown.
  void AfterMsgExecute_();

  // Asks the owner for the setting file text shown on the window.
  Toolbox37::Event<std::string&> QuerySettingFile;

 private:
  clsHandler* handler_ = nullptr;
};

}  // namespace Telh55
