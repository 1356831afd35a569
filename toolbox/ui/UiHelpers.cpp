// The user-interface part's helper classes: its internal instances and the factory that fills Utl's
// user-interface properties, registered when the library is loaded.
#include "toolbox/core/detail/InternalStore.h"
#include "toolbox/core/detail/UiHelperFactory.h"
#include "toolbox/ui/clsUtil__Controls.h"
#include "toolbox/ui/clsUtil__CtrlPosAndFmt.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"
#include "toolbox/ui/clsUtil__Font.h"
#include "toolbox/ui/clsUtil__Form.h"
#include "toolbox/ui/clsUtil__Screen.h"

namespace Toolbox37::detail {

TOOLBOX37_INTERNAL(clsUtil__Controls)
TOOLBOX37_INTERNAL(clsUtil__CtrlSpecFunc)
TOOLBOX37_INTERNAL(clsUtil__CtrlPosAndFmt)
TOOLBOX37_INTERNAL(clsUtil__Font)
TOOLBOX37_INTERNAL(clsUtil__Form)
TOOLBOX37_INTERNAL(clsUtil__Screen)

namespace {

UiHelpers makeUiHelpers(const HelperKey& key) {
  return {std::make_shared<clsUtil__Controls>(key),     std::make_shared<clsUtil__CtrlSpecFunc>(key),
          std::make_shared<clsUtil__CtrlPosAndFmt>(key), std::make_shared<clsUtil__Font>(key),
          std::make_shared<clsUtil__Form>(key),          std::make_shared<clsUtil__Screen>(key)};
}

const bool kFactoryRegistered = (SetUiHelperFactory(&makeUiHelpers), true);

}  // namespace
}  // namespace Toolbox37::detail
