#include "tester/common/TesterUtl.h"

#include <memory>

#include "toolbox/core/Utl.h"

namespace RZ5KTest {

Toolbox37::Utl& Utl() {
  static const std::unique_ptr<Toolbox37::Utl> utl = [] {
    auto made = std::make_unique<Toolbox37::Utl>();
    // No port-I/O driver set-up, no precision-timer notice, no operating-system check.
    made->Initialize_ComLibrary("", true, true, false);
    return made;
  }();
  return *utl;
}

}  // namespace RZ5KTest
