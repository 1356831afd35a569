/*
 * Keeps one opened folder for the whole process and hands it out again when the same path is asked
 * for.
 */
#include "tester/common/ProgramFolderWrites.h"

namespace RZ5KTest {
namespace {

std::shared_ptr<const Toolbox37::detail::ConfinedFolder>& Kept() {
  static std::shared_ptr<const Toolbox37::detail::ConfinedFolder> folder;
  return folder;
}

}  // namespace

void KeepProgramFolder(std::shared_ptr<const Toolbox37::detail::ConfinedFolder> folder) { Kept() = std::move(folder); }

std::shared_ptr<const Toolbox37::detail::ConfinedFolder> KeptProgramFolder() { return Kept(); }

std::shared_ptr<const Toolbox37::detail::ConfinedFolder> ProgramFolderForWrites(const std::string& folder) {
  std::string name = folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // Paths are compared as text, after trailing slashes are cut. A folder opened below is not kept
  // for later calls.
  if (Kept() && Kept()->Path() == name) return Kept();
  return Toolbox37::detail::ConfinedFolder::Open(name);
}

}  // namespace RZ5KTest
