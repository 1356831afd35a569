/*
 * Writes report fields as a block of hex text and reads such a block back. EncodeReportBlock joins
 * the trimmed fields and sends a filler byte and a payload byte in turn through one line-breaking
 * writer; DecodeReportBlock rebuilds the bytes and drops the fillers. Both depend on the same
 * separator and filler positions, so a change on one side needs the matching change on the other.
 */
#include "tester/engine/ReportCode.h"

#include <cstddef>

#include "toolbox/core/Conversions.h"

namespace RZ5KTest {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Lower-case letters also give -1, which makes DecodeReportBlock reject the whole block.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void detail::AppendHex(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

std::string EncodeReportBlock(const std::vector<std::string>& fields, const std::function<uint8_t()>& filler) {
  std::string payload;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) payload += kReportFieldSeparator;
    payload += Toolbox37::detail::TrimSpaces(fields[i]);
  }
  std::string out;
  int pairs = 0;
  auto put = [&](uint8_t byte) {
    // The break goes in front of the 37th pair, not after the 36th, so a full last line ends
    // without one.
    if (pairs == kReportBlockPairsPerLine) {
      out += "\r\n";
      pairs = 0;
    }
    detail::AppendHex(out, byte);
    ++pairs;
  };
  for (char c : payload) {
    put(filler());
    put(static_cast<uint8_t>(c));
  }
  return out;
}

std::optional<std::vector<std::string>> DecodeReportBlock(const std::string& block) {
  std::string bytes;
  int high = -1;
  for (char c : block) {
    if (c == '\r' || c == '\n') {
      if (high >= 0) return std::nullopt;  // a pair never spans a line break
      continue;
    }
    int v = HexValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0 || bytes.empty() || bytes.size() % 2 != 0) return std::nullopt;
  std::vector<std::string> fields(1);
  // Payload sits at the odd positions: filler, 'A', filler, 0x1F, filler, 'B' gives the fields "A"
  // and "B".
  for (size_t i = 1; i < bytes.size(); i += 2) {
    if (bytes[i] == kReportFieldSeparator) fields.emplace_back();
    else fields.back() += bytes[i];
  }
  return fields;
}

}  // namespace RZ5KTest
