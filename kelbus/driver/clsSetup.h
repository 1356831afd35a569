// The public wrapper of the bus driver's setup window. The window itself is not built yet: the wrapper shows
// nothing, so it never reads as visible.
#pragma once

#include "kelbus/driver/Export.h"

namespace Kelbus55 {

class KELBUS55_API clsSetup {
 public:
  clsSetup();
  ~clsSetup();
  clsSetup(const clsSetup&) = delete;
  clsSetup& operator=(const clsSetup&) = delete;

  void Visible(bool value);
  bool Visible() const;
};

}  // namespace Kelbus55
