// The public wrapper of the bus driver's setup window (Main.Setup): Visible shows the modeless window (it is built
// at the first showing and then kept, hidden between showings, for the life of the wrapper) or closes it.
#pragma once

#include <memory>

#include "kelbus/driver/Export.h"

namespace Kelbus55 {

class clsDriver;
class frmSetup;

class KELBUS55_API clsSetup {
 public:
  clsSetup();
  // Destroys the window without questions.
  ~clsSetup();
  clsSetup(const clsSetup&) = delete;
  clsSetup& operator=(const clsSetup&) = delete;

  // True shows the window (a program without a window system: 10000); false closes it as its Exit button does.
  void Visible(bool value);
  bool Visible() const;

  // Library-internal members.
  // The driver the window shows (borrowed; bound by the driver itself).
  void Driver_(clsDriver* driver);
  // Called by the driver after every transmission, after its AfterTransm.
  void AfterTransm_();
  // The window, nullptr before the first showing.
  frmSetup* Form_() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace Kelbus55
