// The UTF-8 reading of texts that come from the system (names, command output, registry values): arbitrary bytes
// through FromUtf8, IsUtf8 and FromUtf8Exactly. Invariants: a byte sequence never decodes to an ASCII character it
// did not spell (the ASCII of the result, '?' aside, is the ASCII of the input), a well-formed text without a
// character Windows-1252 lacks comes back through ToUtf8 unchanged, the strict form agrees with the lossy one, and
// every Windows-1252 text survives UTF-8. A name's message form (NativeNameForMessage) is the exact form where there
// is one; else it puts no "?" and reads back to the very bytes (without a "<" in the input, its escapes are the only
// ones).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <QString>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"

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

// The bytes a message form stands for: "<U+XXXX>" a character, "<0xXX>" a byte, anything else a Windows-1252 one.
std::string ReadBack(const std::string& shown) {
  namespace cp1252 = Toolbox37::cp1252;
  std::string bytes;
  size_t at = 0;
  while (at < shown.size()) {
    if (shown.compare(at, 3, "<U+") == 0) {
      const size_t end = shown.find('>', at);
      Check(end != std::string::npos);
      const char32_t cp = static_cast<char32_t>(std::stoul(shown.substr(at + 3, end - at - 3), nullptr, 16));
      bytes += QString::fromUcs4(&cp, 1).toUtf8().toStdString();
      at = end + 1;
    } else if (shown.compare(at, 3, "<0x") == 0) {
      Check(at + 6 <= shown.size() && shown[at + 5] == '>');
      bytes += static_cast<char>(std::stoul(shown.substr(at + 3, 2), nullptr, 16));
      at += 6;
    } else {
      bytes += cp1252::ToUtf8(shown.substr(at, 1));
      ++at;
    }
  }
  return bytes;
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
  const std::string shown = Toolbox37::detail::NativeNameForMessage(input);
  if (exact) {
    Check(shown == *exact);
  } else {
    Check(AsciiBut(shown, '?').size() >= AsciiBut(input, '?').size());
    Check(std::count(shown.begin(), shown.end(), '?') == std::count(input.begin(), input.end(), '?'));
    if (input.find('<') == std::string::npos) Check(ReadBack(shown) == input);
  }
  return 0;
}
