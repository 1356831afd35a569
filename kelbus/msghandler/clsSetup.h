// The public wrapper of the message handler's setup window (Main.Setup).
#pragma once

#include <memory>

#include "kelbus/msghandler/Export.h"

namespace Telh55 {

class frmSetup;

class TELH55_API clsSetup {
 public:
  clsSetup();
  ~clsSetup();
  clsSetup(const clsSetup&) = delete;
  clsSetup& operator=(const clsSetup&) = delete;

  // Shows or closes the window.
  void Visible(bool value);
  bool Visible() const;

  // Library-internal: the window the wrapper shows.
  void SetupForm_(std::shared_ptr<frmSetup> window);
  std::shared_ptr<frmSetup> SetupForm_() const;

 private:
  std::shared_ptr<frmSetup> form_;
};

}  // namespace Telh55
