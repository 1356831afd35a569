// The library's internal helper instances: one per class and process, created on first use.
#include <memory>

#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Array.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__DateAndTime.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__LPT.h"
#include "toolbox/core/clsUtil__MarineSpecFunc.h"
#include "toolbox/core/clsUtil__Math.h"
#include "toolbox/core/clsUtil__Misc.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/clsUtil__SystemNT.h"
#include "toolbox/core/clsUtil__Timer.h"
#include "toolbox/core/clsUtil__Void.h"
#include "toolbox/core/clsUtil__WinApi.h"
#include "toolbox/ui/clsUtil__Controls.h"
#include "toolbox/ui/clsUtil__CtrlPosAndFmt.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"
#include "toolbox/ui/clsUtil__Font.h"
#include "toolbox/ui/clsUtil__Form.h"
#include "toolbox/ui/clsUtil__Screen.h"

namespace Toolbox37::detail {

template <class T>
T& Internal() {
  static std::unique_ptr<T> instance = std::make_unique<T>(InternalAccess::Key());
  return *instance;
}

#define TOOLBOX37_INTERNAL(T) template TOOLBOX37_API T& Internal<T>();
TOOLBOX37_INTERNAL(clsUtil__Array)
TOOLBOX37_INTERNAL(clsUtil__Appl)
TOOLBOX37_INTERNAL(clsUtil__Comm)
TOOLBOX37_INTERNAL(clsUtil__Controls)
TOOLBOX37_INTERNAL(clsUtil__CtrlSpecFunc)
TOOLBOX37_INTERNAL(clsUtil__Conv)
TOOLBOX37_INTERNAL(clsUtil__CtrlPosAndFmt)
TOOLBOX37_INTERNAL(clsUtil__DateAndTime)
TOOLBOX37_INTERNAL(clsUtil__File)
TOOLBOX37_INTERNAL(clsUtil__Font)
TOOLBOX37_INTERNAL(clsUtil__Form)
TOOLBOX37_INTERNAL(clsUtil__Hex)
TOOLBOX37_INTERNAL(clsUtil__LPT)
TOOLBOX37_INTERNAL(clsUtil__Math)
TOOLBOX37_INTERNAL(clsUtil__MarineSpecFunc)
TOOLBOX37_INTERNAL(clsUtil__Misc)
TOOLBOX37_INTERNAL(clsUtil__Registry)
TOOLBOX37_INTERNAL(clsUtil__Screen)
TOOLBOX37_INTERNAL(clsUtil__Sound)
TOOLBOX37_INTERNAL(clsUtil__String)
TOOLBOX37_INTERNAL(clsUtil__System)
TOOLBOX37_INTERNAL(clsUtil__SystemNT)
TOOLBOX37_INTERNAL(clsUtil__Timer)
TOOLBOX37_INTERNAL(clsUtil__Void)
TOOLBOX37_INTERNAL(clsUtil__WinApi)
#undef TOOLBOX37_INTERNAL

}  // namespace Toolbox37::detail
