/*
 * Builds a small bin and lib tree around one program, copying the program but only linking its
 * libraries.
 */
#include "sim/ProgramCopy.h"

#include <filesystem>

namespace sim {

std::string CopyProgramUnder(const std::string& program, const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path source = program;
  fs::create_directories(prefix + "/bin");
  fs::create_directories(prefix + "/lib");
  const std::string copy = prefix + "/bin/" + source.filename().string();
  fs::copy_file(source, copy);
  // The program must lie in a bin folder beside lib: /b/bin/x leads to /b/lib. Matching ".so"
  // anywhere in the name also takes versioned names such as libx.so.1.
  for (const auto& entry : fs::directory_iterator(source.parent_path().parent_path() / "lib"))
    if (entry.path().filename().string().find(".so") != std::string::npos)
      fs::create_symlink(entry.path(), prefix + "/lib/" + entry.path().filename().string());
  return copy;
}

}  // namespace sim
