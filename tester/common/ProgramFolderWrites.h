// The program folder as the tester writes in it: opened once, when the start checked it, and every write of the
// program's own files there (INI file, data files, reports) goes through that descriptor, never through a link that
// leads out of it (Toolbox37::detail::ConfinedFolder).
#pragma once

#include <memory>
#include <string>

#include "toolbox/core/ConfinedFolder.h"

namespace RZ5KTest {

// Keeps the folder the start checked (nothing: forgets it).
void KeepProgramFolder(std::shared_ptr<const Toolbox37::detail::ConfinedFolder> folder);
// The folder kept by the start (nothing before).
std::shared_ptr<const Toolbox37::detail::ConfinedFolder> KeptProgramFolder();
// The kept folder when it is the folder named, else that folder opened now; nothing when it cannot be opened.
std::shared_ptr<const Toolbox37::detail::ConfinedFolder> ProgramFolderForWrites(const std::string& folder);

}  // namespace RZ5KTest
