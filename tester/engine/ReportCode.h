// The check value and the encoded data block of a test report.
//
// Check value: CRC-16/XMODEM of the text's bytes, four upper-case hex digits. It has no key (none is built into
// the program), so it reveals accidental edits of the checked items only, not deliberate ones.
//
// Encoded block: the fields, each trimmed, joined by the byte 0x1F; every byte of that payload is preceded by one
// filler byte; the bytes are written as upper-case hex pairs, 36 pairs (72 columns) per line, lines joined by
// CR LF, no line break after the last one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RZ5KTest {

inline constexpr char kReportFieldSeparator = '\x1F';
inline constexpr int kReportBlockPairsPerLine = 36;

// Four upper-case hex digits of the CRC-16/XMODEM of the text.
std::string ReportCheckValue(const std::string& text);

// The block of the fields (each trimmed of spaces), the filler bytes taken from `filler`.
std::string EncodeReportBlock(const std::vector<std::string>& fields, const std::function<uint8_t()>& filler);

// The fields of a block; nothing when the text is no block (a character other than hex digits and line breaks,
// an odd number of digits, no bytes).
std::optional<std::vector<std::string>> DecodeReportBlock(const std::string& block);

namespace detail {
// Appends the byte as two upper-case hex digits.
void AppendHex(std::string& out, uint8_t byte);
}  // namespace detail

}  // namespace RZ5KTest
