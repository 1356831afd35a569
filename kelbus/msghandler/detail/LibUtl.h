// The message handler library's own Utl object (not exported).
#pragma once

namespace Toolbox37 {
class Utl;
}

namespace Telh55::detail {

// Created and initialised for a component library on first use.
Toolbox37::Utl& LibraryUtl();
// Initialises it again (each Main does so when it is created).
void InitializeLibraryUtl();

}  // namespace Telh55::detail
