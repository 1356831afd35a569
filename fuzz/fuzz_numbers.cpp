// The number and hex/BCD text parsers on arbitrary text: the leading-number parse, the text conversions of a
// Variant, the conversion helpers that read numbers, units, moduli and BCD, and the hex helpers. A library error
// is an answer; anything else (a crash, a foreign exception, undefined behaviour) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Val.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__Hex.h"

using namespace Toolbox37;

namespace {

template <class F>
void answer(F&& f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  fuzzsupport::Input in(data, size);
  const uint8_t which = in.Byte();
  const uint8_t arg = in.Byte();
  const std::string text = in.Rest();
  auto& conv = detail::Internal<clsUtil__Conv>();
  auto& hex = detail::Internal<clsUtil__Hex>();
  switch (which % 16) {
    case 0: answer([&] { Val(text); }); break;
    case 1: answer([&] { Variant(text).ToDouble(); }); break;
    case 2: answer([&] { Variant(text).ToLong(); }); break;
    case 3: answer([&] { Variant(text).ToCurrency(); }); break;
    case 4: answer([&] { Variant(text).ToDate().ToString(); }); break;
    case 5: answer([&] { conv.StrToNum(text); }); break;
    case 6: answer([&] { conv.ValRev(text, arg & 1, arg & 2); }); break;
    case 7: answer([&] { std::string unit; conv.ElecEng2Num(text, &unit); }); break;
    case 8: answer([&] { conv.Mod36ToNum(text); }); break;
    case 9: answer([&] { conv.Mod32aToNum(text); }); break;
    case 10: answer([&] { conv.AscValStr2FmtAscBCDStr(text); }); break;
    case 11: {
      std::vector<uint8_t> bytes(text.begin(), text.end());
      answer([&] { conv.BCD2Long(bytes, static_cast<int16_t>(arg % 8), static_cast<int16_t>(arg / 8 % 8)); });
      answer([&] { conv.BCD2Str(Variant::FromBytes(bytes), arg % 8, arg / 8 % 8); });
      answer([&] { conv.BCDArrayToString(Variant::FromBytes(bytes)); });
      break;
    }
    case 12: answer([&] { hex.IsHex(text); }); answer([&] { hex.BinStr2Dec(text); }); break;
    case 13: answer([&] { hex.HEX16DEC_Hex2Dec(text); }); answer([&] { hex.HEX31DEC_Hex2Dec(text); }); break;
    case 14: answer([&] { hex.FormatHex(text, static_cast<int16_t>(arg % 12)); }); break;
    default: answer([&] { conv.StrZToStr(text); }); answer([&] { conv.Str2Hex(text); }); break;
  }
  return 0;
}
