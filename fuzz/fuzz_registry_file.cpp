// Registry files of the utility library: any text parses; what the formatter writes reads back the same. The tree
// keeps the registry's bounds (no key deeper than 512 levels) and the text written stays near the text read: every
// byte read is written at most as an escape of three bytes, so a deep path is never written once per level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/RegistryFile.h"

namespace {

size_t Depth(const Toolbox37::detail::RegKey& root) {
  size_t depth = 0;
  std::vector<const Toolbox37::detail::RegKey*> level{&root};
  while (!level.empty()) {
    std::vector<const Toolbox37::detail::RegKey*> next;
    for (const auto* key : level)
      for (const auto& sub : key->SubKeys) next.push_back(sub.get());
    if (!next.empty()) ++depth;
    level = std::move(next);
  }
  return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto root = Toolbox37::detail::ParseRegistryFile(text);
  if (Depth(*root) > Toolbox37::detail::kMaxKeyDepth) std::abort();
  const std::string written = Toolbox37::detail::FormatRegistryFile(*root);
  if (written.size() > 3 * size + 64) std::abort();
  auto again = Toolbox37::detail::ParseRegistryFile(written);
  if (Toolbox37::detail::FormatRegistryFile(*again) != written) std::abort();
  return 0;
}
