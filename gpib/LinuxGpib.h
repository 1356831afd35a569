// The Linux-GPIB backend of both driver layers: when GpibBridge15 loads, it loads Linux-GPIB's user library
// (libgpib.so.0, or the file that the environment variable GPIBBRIDGE15_LIBGPIB names), resolves the routines it
// needs by name and puts its backends behind the NI-488.2 and SICL layers. Board numbers are Linux-GPIB's minor
// numbers. Without the library the backends without an interface stay, and their failures name the library's file.
#pragma once

#include <string>

#include "gpib/Export.h"

namespace GpibBridge15::linuxgpib {

// The environment variable that names the library's file.
inline constexpr const char* kLibraryVariable = "GPIBBRIDGE15_LIBGPIB";
// The file loaded without it (found on the library search path).
inline constexpr const char* kDefaultLibrary = "libgpib.so.0";

// The file last tried.
GPIBBRIDGE15_API std::string LibraryFile();
// True while the library's routines back both layers.
GPIBBRIDGE15_API bool Loaded();
// Why the library is not in use ("" when it is).
GPIBBRIDGE15_API std::string LoadFailure();

namespace detail {
// Loads the library the environment names (as when GpibBridge15 loads) and makes its backends the default ones;
// on failure the backends without an interface become the default, with the reason. A library loaded before
// stays loaded. Returns Loaded().
GPIBBRIDGE15_API bool LoadFromEnvironment();
}  // namespace detail

}  // namespace GpibBridge15::linuxgpib
