// The library's internal helper instances: one per class and process, created on first use (the core's
// classes here, the user-interface part's in toolbox/ui/UiHelpers.cpp), and the user-interface helper factory.
#include "toolbox/core/detail/InternalStore.h"
#include "toolbox/core/detail/UiHelperFactory.h"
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

namespace Toolbox37::detail {

namespace {
// The slot is a function-local static, so it is set up on first use and can be used even by static
// initializers that run before this file's own. Returning a reference lets the two functions below
// read and replace the same pointer.
UiHelperFactory& registeredUiHelperFactory() {
  static UiHelperFactory factory = nullptr;
  return factory;
}
}  // namespace

// Hands back the factory that was registered before, nullptr when there was none, so a caller can
// put it back later. Passing nullptr unregisters the current one.
UiHelperFactory SetUiHelperFactory(UiHelperFactory factory) {
  UiHelperFactory old = registeredUiHelperFactory();
  registeredUiHelperFactory() = factory;
  return old;
}

// The factory is looked up at each call, so a newly registered one serves only the helpers made
// from then on. With none registered the result is a value-initialized UiHelpers instead of a call
// through a null pointer.
UiHelpers MakeUiHelpers(const HelperKey& key) {
  UiHelperFactory factory = registeredUiHelperFactory();
  return factory ? factory(key) : UiHelpers{};
}

// One line per core helper class, whose header has to be included above. The macro ends at the
// #undef below, so the line of a further class belongs inside this list.
TOOLBOX37_INTERNAL(clsUtil__Array)
TOOLBOX37_INTERNAL(clsUtil__Appl)
TOOLBOX37_INTERNAL(clsUtil__Comm)
TOOLBOX37_INTERNAL(clsUtil__Conv)
TOOLBOX37_INTERNAL(clsUtil__DateAndTime)
TOOLBOX37_INTERNAL(clsUtil__File)
TOOLBOX37_INTERNAL(clsUtil__Hex)
TOOLBOX37_INTERNAL(clsUtil__LPT)
TOOLBOX37_INTERNAL(clsUtil__Math)
TOOLBOX37_INTERNAL(clsUtil__MarineSpecFunc)
TOOLBOX37_INTERNAL(clsUtil__Misc)
TOOLBOX37_INTERNAL(clsUtil__Registry)
TOOLBOX37_INTERNAL(clsUtil__Sound)
TOOLBOX37_INTERNAL(clsUtil__String)
TOOLBOX37_INTERNAL(clsUtil__System)
TOOLBOX37_INTERNAL(clsUtil__SystemNT)
TOOLBOX37_INTERNAL(clsUtil__Timer)
TOOLBOX37_INTERNAL(clsUtil__Void)
TOOLBOX37_INTERNAL(clsUtil__WinApi)
#undef TOOLBOX37_INTERNAL

}  // namespace Toolbox37::detail
