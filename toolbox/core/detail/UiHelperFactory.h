// The user-interface helpers that Utl hands out are made by the user-interface part of the library, which
// registers its factory when the library is loaded; the core only holds the pointers.
#pragma once

#include <memory>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class clsUtil__Controls;
class clsUtil__CtrlPosAndFmt;
class clsUtil__CtrlSpecFunc;
class clsUtil__Font;
class clsUtil__Form;
class clsUtil__Screen;

namespace detail {

struct UiHelpers {
  std::shared_ptr<clsUtil__Controls> controls;
  std::shared_ptr<clsUtil__CtrlSpecFunc> ctrlSpecFunc;
  std::shared_ptr<clsUtil__CtrlPosAndFmt> ctrlPosAndFmt;
  std::shared_ptr<clsUtil__Font> font;
  std::shared_ptr<clsUtil__Form> form;
  std::shared_ptr<clsUtil__Screen> screen;
};

using UiHelperFactory = UiHelpers (*)(const HelperKey& key);

// Registers the factory (the user-interface part does, once); returns the one it replaces.
UiHelperFactory SetUiHelperFactory(UiHelperFactory factory);
// Fresh helpers from the registered factory; empty pointers when none is registered.
UiHelpers MakeUiHelpers(const HelperKey& key);

}  // namespace detail
}  // namespace Toolbox37
