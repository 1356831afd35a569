/*
 * Decides which characters may enter a number box, for a single key or a whole text. The check by
 * number type replays the text through the key rule one character at a time, so typing and pasting
 * follow the same rules; the template check is a separate scan that counts digits. No state is
 * kept between calls.
 */
#include "toolbox/ui/NumberInput.h"

namespace Toolbox37::detail {

bool NumberKeyPasses(int32_t numberType, int16_t keyAscii, const std::string& text, int32_t selStart) {
  if (keyAscii == 8 || keyAscii == 3 || keyAscii == 22 || keyAscii == 24 || keyAscii == 26) return true;
  const bool digit = keyAscii >= '0' && keyAscii <= '9';
  // The cursor must be at the very start, and a text that already holds a minus sign takes no
  // second one.
  const bool minusAllowed = text.find('-') == std::string::npos && selStart == 0;
  switch (numberType) {
    case ccsb_IntegerSigned_:
    case ccsb_IntegerUnsigned_:
      return digit || (keyAscii == '-' && numberType == ccsb_IntegerSigned_ && minusAllowed);
    case ccsb_DecimalSigned_:
    case ccsb_DecimalUnsigned_:
      return digit || (keyAscii == '.' && text.find('.') == std::string::npos) ||
             (keyAscii == '-' && numberType == ccsb_DecimalSigned_ && minusAllowed);
    case ccsb_Hexadecimal_:
      return digit || (keyAscii >= 'A' && keyAscii <= 'F') || (keyAscii >= 'a' && keyAscii <= 'f');
    default:
      return true;
  }
}

bool TextFitsNumberType(int32_t numberType, const std::string& text) {
  std::string typed;
  for (char c : text) {
    // Going through uint8_t keeps bytes from 128 up positive; as negative codes they would fail
    // the test for control codes.
    auto key = static_cast<int16_t>(static_cast<uint8_t>(c));
    // Control codes within a text are characters, never the editing keys.
    if (key < 32 || !NumberKeyPasses(numberType, key, typed, static_cast<int32_t>(typed.size()))) return false;
    typed += c;
  }
  return true;
}

bool TextFitsTemplate(const std::string& inputTemplate, const std::string& text) {
  const std::string& t = inputTemplate;
  const auto len = static_cast<int64_t>(t.size());
  // 1-based position of the first of the characters, 0 when none is there.
  auto pos = [&](const char* any) -> int64_t {
    size_t p = t.find_first_of(any);
    return p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1;
  };
  // "+##.#" has length 5, "+" at 1 and "." at 4: two integer digits and one fraction digit.
  // "h####" allows 5 - 1 = 4 hexadecimal digits.
  const int64_t posH = pos("hH"), posPlus = pos("+"), posDot = pos(".");
  const bool hex = posH > 0;
  const int64_t hexAllowed = len - posH;
  const int64_t intAllowed = posDot > 0 ? posDot - posPlus - 1 : len - posPlus;
  const int64_t fracAllowed = posDot > 0 ? len - posDot : 0;
  int64_t hexDigits = 0, intDigits = 0, fracDigits = 0;
  bool fraction = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (hex) {
        if (++hexDigits > hexAllowed) return false;
      } else if (fraction ? ++fracDigits > fracAllowed : ++intDigits > intAllowed) {
        return false;
      }
    } else if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) {
      if (!hex || ++hexDigits > hexAllowed) return false;
    } else if (c == '.') {
      if (hex || fraction) return false;
      fraction = true;
    } else if (c == '-') {
      if (hex || i != 0 || posPlus > 0) return false;
    } else {
      return false;
    }
  }
  // No digit is required, so an empty text fits every template.
  return true;
}

}  // namespace Toolbox37::detail
