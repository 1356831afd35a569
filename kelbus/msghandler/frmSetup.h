// The message handler's setup window as the handler and Main see it: bound to its handler, asking its owner for the
// setting file text (QuerySettingFile) at every showing, and followed by the handler after every exchange. The
// window itself (frmSetupView) is built at each showing and destroyed by each close, so a new showing starts with
// an empty debug list.
#pragma once

#include <memory>
#include <string>

#include "kelbus/msghandler/Export.h"
#include "toolbox/core/Event.h"

namespace Telh55 {

class clsHandler;
class frmSetupView;

class TELH55_API frmSetup {
 public:
  frmSetup();
  // Destroys a shown window without questions.
  ~frmSetup();
  frmSetup(const frmSetup&) = delete;
  frmSetup& operator=(const frmSetup&) = delete;

  // The handler whose settings and exchanges the window shows (not owned).
  void Handler_(clsHandler* handler);
  clsHandler* Handler_() const;

  // True asks for the setting file text and shows the window (a program without a window system: 10000); false
  // closes it as its Exit button does.
  void Visible(bool value);
  bool Visible() const;

  // Called by the handler at the end of every exchange: refreshes the counters and the debug list while shown.
  void AfterMsgExecute_();

  // The window while it exists, else nullptr.
  frmSetupView* View_() const;

  // Asks the owner for the setting file text shown on the window.
  Toolbox37::Event<std::string&> QuerySettingFile;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace Telh55
