// A program of the build run from another folder, as an installation under a prefix has it: the program copied into
// <prefix>/bin, the build's libraries linked into <prefix>/lib, so the loader takes them from there through the
// program's run path ($ORIGIN/../lib) and a library's own folder (dladdr) is <prefix>/bin/../lib.
#pragma once

#include <string>

namespace sim {

// Returns the copy's path. The prefix's name is used as bytes (any letters).
std::string CopyProgramUnder(const std::string& program, const std::string& prefix);

}  // namespace sim
