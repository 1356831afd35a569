#include "kelbus/msghandler/detail/LibUtl.h"

#include <memory>

#include "toolbox/core/Utl.h"

namespace Telh55::detail {

namespace {
std::unique_ptr<Toolbox37::Utl>& instance() {
  static std::unique_ptr<Toolbox37::Utl> utl;
  return utl;
}
}  // namespace

void InitializeLibraryUtl() {
  if (!instance()) instance() = std::make_unique<Toolbox37::Utl>();
  // Empty port-I/O driver folder, driver set-up and precision-timer notice discarded, no operating-system check.
  instance()->Initialize_ComLibrary("", true, true, false);
}

Toolbox37::Utl& LibraryUtl() {
  if (!instance()) InitializeLibraryUtl();
  return *instance();
}

}  // namespace Telh55::detail
