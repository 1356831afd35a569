// The UTF-8 reading of texts that come from the system (names, command output, registry values): arbitrary bytes
// through FromUtf8, IsUtf8 and FromUtf8Exactly. Invariants: a byte sequence never decodes to an ASCII character it
// did not spell (the ASCII of the result, '?' aside, is the ASCII of the input), a well-formed text without a
// character Windows-1252 lacks comes back through ToUtf8 unchanged, the strict form agrees with the lossy one, and
// every Windows-1252 text survives UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "toolbox/core/Cp1252.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string AsciiBut(const std::string& text, char left) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80 && c != left) out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace cp1252 = Toolbox37::cp1252;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string text = cp1252::FromUtf8(input);
  Check(text.size() <= input.size());
  Check(AsciiBut(text, '?') == AsciiBut(input, '?'));
  const bool wellFormed = cp1252::IsUtf8(input);
  const std::optional<std::string> exact = cp1252::FromUtf8Exactly(input);
  if (exact) Check(wellFormed && *exact == text);
  if (wellFormed && text.find('?') == std::string::npos) Check(cp1252::ToUtf8(text) == input && exact == text);
  Check(cp1252::FromUtf8(cp1252::ToUtf8(input)) == input);
  return 0;
}
