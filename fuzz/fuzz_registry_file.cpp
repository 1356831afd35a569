// Registry files of the utility library: any text parses; what the formatter writes reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolbox/core/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto root = Toolbox37::detail::ParseRegistryFile(text);
  const std::string written = Toolbox37::detail::FormatRegistryFile(*root);
  auto again = Toolbox37::detail::ParseRegistryFile(written);
  if (Toolbox37::detail::FormatRegistryFile(*again) != written) std::abort();
  return 0;
}
