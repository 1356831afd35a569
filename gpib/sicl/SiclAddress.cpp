#include "gpib/sicl/SiclAddress.h"

namespace GpibBridge15::sicl {
namespace {

bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number of at most `limit` at position pos; false when there is none or it is too large.
bool readNumber(std::string_view text, std::size_t& pos, int limit, int& value) {
  const std::size_t start = pos;
  long long v = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    v = v * 10 + (text[pos] - '0');
    if (v > limit) return false;
    ++pos;
  }
  value = static_cast<int>(v);
  return pos > start;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view text) {
  Address address;
  std::size_t pos = 0;
  while (pos < text.size() && isNameChar(text[pos])) ++pos;
  if (pos == 0) return std::nullopt;
  address.interfaceName = std::string(text.substr(0, pos));
  if (!readNumber(text, pos, kMaxBoard, address.board)) return std::nullopt;
  if (pos < text.size()) {
    if (text[pos] != ',') return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, kMaxDevice, address.device)) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  return address;
}

}  // namespace GpibBridge15::sicl
