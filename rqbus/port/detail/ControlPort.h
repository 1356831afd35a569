// What every RQ-Bus port class does with its serial control the same way: the defaults, opening with attempts, the
// settings report, the 16-bit conversion, the bytes of a value. Header-only, so a master with a port class of its
// own (RQBusM221) uses it without linking PortZ15.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/CommControl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace PortZ15::detail {

// The from/to pairs Exchange takes, an odd last element being the fallback.
inline Toolbox37::Variant ExchangePairs(std::vector<Toolbox37::Variant> items) {
  Toolbox37::VariantArray a;
  a.Items = std::move(items);
  return Toolbox37::Variant(std::move(a));
}

// A 32-bit value for a 16-bit property: overflow (6) outside -32768..32767.
inline int16_t To16(int32_t value) { return Toolbox37::Variant(value).ToInteger(); }

// A byte array byte for byte; any other value as its text (Empty gives none).
inline std::string BytesOf(const Toolbox37::Variant& value) {
  if (!value.IsArray()) return value.ToString();
  const std::vector<uint8_t> bytes = value.ToBytes();
  return std::string(bytes.begin(), bytes.end());
}

// The parity letter of a parity number 0..4 ("N", "O", "E", "S", "M"); another number raises 10000 "No exchange
// value to change to!".
inline Toolbox37::Variant ParityLetter(Toolbox37::clsUtil__Misc& misc, int32_t parity) {
  return misc.Exchange(Toolbox37::Variant(parity), ExchangePairs({0, "N", 1, "O", 2, "E", 3, "S", 4, "M"}));
}

// The parity number of a settings field, any case; another letter raises type mismatch (13).
inline int32_t ParityNumber(const Toolbox37::Variant& field, const std::string& source) {
  static const std::string kLetters = "NOESM";
  const std::string letter = Toolbox37::cp1252::Upper(field.ToString());
  const size_t at = letter.size() == 1 ? kLetters.find(letter[0]) : std::string::npos;
  if (at == std::string::npos) Toolbox37::RaisePlatform(Toolbox37::errTypeMismatch, source);
  return static_cast<int32_t>(at);
}

// Port 1, DTR on, EOF off, no flow control, text input of all characters, no null discarding, no parity
// replacement, thresholds 0, RTS off, "9600, N, 8, 1", and the buffer sizes given.
inline void SetDefaults(Toolbox37::CommControl& c, int16_t inBufferSize, int16_t outBufferSize) {
  c.CommPort(1);
  c.DTREnable(true);
  c.EOFEnable(false);
  c.Handshaking(Toolbox37::comNone);
  c.InBufferSize(inBufferSize);
  c.InputLen(0);
  c.InputMode(Toolbox37::comInputModeText);
  c.NullDiscard(false);
  c.OutBufferSize(outBufferSize);
  c.ParityReplace("");
  c.RThreshold(0);
  c.RTSEnable(false);
  c.Settings("9600, N, 8, 1");
  c.SThreshold(0);
}

// Up to 10 attempts with their errors ignored (a port in use or missing: the next attempt follows at once), then
// 10000 "Unable to open COM port!" when the port is still closed.
inline void OpenWithAttempts(Toolbox37::CommControl& c, const std::string& source) {
  constexpr int kOpenAttempts = 10;
  for (int attempt = 0; attempt < kOpenAttempts && !c.PortOpen(); ++attempt) {
    try {
      c.PortOpen(true);
    } catch (const Toolbox37::Error&) {
    }
  }
  if (!c.PortOpen()) Toolbox37::Raise(Toolbox37::LibError, source, "Unable to open COM port!");
}

// Every setting of the control and the line mode, 16 lines joined by CR LF, in an OK-only box titled with the
// caption, or "PortZ Settings" without one.
inline void ShowAllSettings(const Toolbox37::CommControl& c, int32_t lineMode,
                            const std::optional<std::string>& caption, Toolbox37::clsUtil__Misc& misc) {
  auto boolText = [](bool v) { return std::string(v ? "True" : "False"); };
  auto named = [&misc](int32_t value, std::vector<Toolbox37::Variant> pairs) {
    pairs.emplace_back("???");
    return std::to_string(value) + " - " +
           misc.Exchange(Toolbox37::Variant(value), ExchangePairs(std::move(pairs))).ToString();
  };
  const std::string lines[] = {
      "CommPort= " + std::to_string(c.CommPort()),
      "DTREnable= " + boolText(c.DTREnable()),
      "EOFEnable= " + boolText(c.EOFEnable()),
      "Handshaking= " + named(c.Handshaking(), {0, "None", 1, "Xon/Xoff", 2, "CTS/RTS", 3, "Xon/Xoff+CTS/RTS"}),
      "InBufferSize= " + std::to_string(c.InBufferSize()),
      "InputLen= " + std::to_string(c.InputLen()),
      "InputMode= " + named(c.InputMode(), {0, "Text", 1, "Binary"}),
      "NullDiscard= " + boolText(c.NullDiscard()),
      "OutBufferSize= " + std::to_string(c.OutBufferSize()),
      "ParityReplace= " + c.ParityReplace(),
      "PortOpen= " + boolText(c.PortOpen()),
      "RThreshold= " + std::to_string(c.RThreshold()),
      "RTSEnable= " + boolText(c.RTSEnable()),
      "Settings= " + c.Settings(),
      "SThreshold= " + std::to_string(c.SThreshold()),
      "LineMode= " + named(lineMode, {0, "RS232", 1, "RS485_TxRTS"}),
  };
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly,
                           caption && !caption->empty() ? *caption : std::string("PortZ Settings"));
}

}  // namespace PortZ15::detail
