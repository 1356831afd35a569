// What the validator library keeps once per process (not exported): its own application object and global
// object, its Utl object, the validator object its windows share, and the small helpers of its members.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolbox/core/Error.h"

namespace Toolbox37 {
class AppObject;
class ClientGlobal;
class Utl;
}  // namespace Toolbox37

namespace Chk15_01 {
class JWV_0001;
}

namespace Chk15_01::detail {

// The number of the errors the library raises for a refused argument.
inline constexpr int32_t kUsageError = Toolbox37::UsageError;

// The library's title: the source of its errors and the start of its window's caption.
std::string libraryTitle();
// The folder of the loaded libChk15_01.so, without a trailing "/", as text: its exact Windows-1252 form, empty when
// it has none (the library's application object then has no path); and as a message shows it.
std::string libraryFolder();
std::string libraryFolderShown();
// The library's own application object (title, version, folder of the shared object) and its global object.
Toolbox37::AppObject& libraryApp();
std::shared_ptr<Toolbox37::ClientGlobal> libraryGlobal();

// The library's Utl object, created on first use; initializeLibraryUtl initialises it for a host program with
// the library's global object (every validator object does so when it is created).
Toolbox37::Utl& libraryUtl();
void initializeLibraryUtl();

// The validator object that the library's windows work through, created on first use.
JWV_0001& sharedValidator();

// A plain message box through the utility library's hook; CR LF line ends of the text become the hook's LF.
int32_t box(const std::string& text, int32_t style, const std::string& title);
// Raises the library's error 20000 with its title as source.
[[noreturn]] void raiseUsage(const std::string& description);

}  // namespace Chk15_01::detail
