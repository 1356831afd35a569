// Joining a folder and a name with exactly one "/" between them.
#pragma once

#include <string>

namespace RZ5KTest {

// folder + "/" + name, without doubling a "/" that ends the folder or starts the name; an empty folder gives
// the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace RZ5KTest
