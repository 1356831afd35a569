// Fuzz harness of the text-box input checks (operator text): the number-type key rules applied to a whole text
// (what a paste is checked with) and the input templates of TextBox_CheckValue. First byte: number type (0 .. 5);
// then the template, a NUL, the text. Neither check may fail on any input, and both are closed under prefixes:
// a text that passes passes with its end cut off (an operator deleting from the end never gets refused).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolbox/ui/NumberInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t numberType = data[0] % 6;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t nul = rest.find('\0');
  std::string inputTemplate = nul == std::string::npos ? rest : rest.substr(0, nul);
  std::string text = nul == std::string::npos ? rest : rest.substr(nul + 1);

  using namespace Toolbox37::detail;
  bool typed = TextFitsNumberType(numberType, text);
  bool fits = TextFitsTemplate(inputTemplate, text);
  if (!text.empty()) {
    std::string shorter = text.substr(0, text.size() - 1);
    if (typed && !TextFitsNumberType(numberType, shorter)) std::abort();
    if (fits && !TextFitsTemplate(inputTemplate, shorter)) std::abort();
  }
  for (size_t i = 0; i <= text.size() && i < 64; ++i)
    NumberKeyPasses(numberType, static_cast<int16_t>(i < text.size() ? static_cast<uint8_t>(text[i]) : 8), text,
                    static_cast<int32_t>(i));
  return 0;
}
