// The RQ-Bus wire format as the older master handles it: frames as text, one character per byte. A receiver tells a
// marker (ESC STX, ESC EOT) from stuffed data by the number of ESCs directly in front of it: an odd number makes it
// data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace RQBusM221::detail {

inline constexpr char kStx = 2;
inline constexpr char kEot = 4;
inline constexpr char kEsc = 27;
inline constexpr char kPreambleByte = static_cast<char>(255);

// Every ESC doubled.
std::string StuffPayload(const std::string& payload);
// ESC ESC becomes one ESC; false at an ESC followed by any other character (or ending the text).
bool UnstuffPayload(const std::string& stuffed, std::string& payload);

// The search of one receive call through the characters collected so far: the first start marker whose frame is
// neither a token nor for another station (judged on the first two characters behind the marker, stuffed as they
// arrive), then its end marker.
class ReceiveSearch {
 public:
  explicit ReceiveSearch(int32_t toAddress) : toAddress_(toAddress) {}
  void Append(const std::string& bytes) { text_ += bytes; }
  // True when the frame is complete: its stuffed payload (the characters between the markers).
  bool Find(std::string& payload);
  // A start marker of a frame to the address was found.
  bool Accepted() const { return accepted_; }

 private:
  // The first marker (ESC, second) at or after from with an even number of ESCs in front, not counting positions
  // before floor; npos when none yet. next: where a later search goes on.
  size_t FindMarker(char second, size_t from, size_t floor, size_t& next) const;

  std::string text_;
  int32_t toAddress_;
  size_t searchPos_ = 0;  // the start search goes on here
  bool held_ = false;     // a start marker at start_
  bool accepted_ = false;
  size_t start_ = 0;
  size_t endPos_ = 0;  // the end search goes on here
};

}  // namespace RQBusM221::detail
