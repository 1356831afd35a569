// Desktop entries (freedesktop .desktop files), as far as the system services read them.
#pragma once

#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37::detail {

// The program of a desktop entry: the first argument of the [Desktop Entry] group's Exec value, unquoted;
// "" when there is none.
TOOLBOX37_API std::string DesktopEntryProgram(std::string_view desktopFileText);

}  // namespace Toolbox37::detail
