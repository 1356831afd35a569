// Desktop entries read to find a file type's program: any text gives a program name or "".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolbox/core/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string program = Toolbox37::detail::DesktopEntryProgram(text);
  if (program.size() > size) std::abort();
  return 0;
}
