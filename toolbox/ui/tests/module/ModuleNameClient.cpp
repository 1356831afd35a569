// A program for the test of the module name under folders of any name (run from a copy, sim/ProgramCopy.h): writes
// API_GetModuleFileName on a line (Windows-1252, as the member gives it).
#include <cstdio>

#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__WinApi.h"

int main() {
  auto& api = Toolbox37::detail::Internal<Toolbox37::clsUtil__WinApi>();
  std::printf("%s\n", api.API_GetModuleFileName().c_str());
  return 0;
}
