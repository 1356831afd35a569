// The RQ-Bus wire format: preamble 255 255, ESC STX, the stuffed payload (type, destination, source, data, CRC high,
// CRC low; every ESC doubled), ESC EOT. A receiver tells a marker from stuffed data by the number of ESCs directly
// in front of it: an odd number makes it data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace RQBDrv25::detail {

inline constexpr char kStx = 2;
inline constexpr char kEot = 4;
inline constexpr char kEsc = 27;
inline constexpr char kPreambleByte = static_cast<char>(255);
inline const std::string kStartMarker{kEsc, kStx};
inline const std::string kEndMarker{kEsc, kEot};

// Every ESC doubled.
std::string StuffPayload(const std::string& payload);
// ESC ESC becomes one ESC; an ESC followed by any other byte (or ending the text) stays and sets loneEsc.
std::string UnstuffPayload(const std::string& stuffed, bool& loneEsc);

// Finds frames in received bytes. It resumes where the previous search stopped, and while no start marker is
// found it keeps only the bytes that can still begin one (the trailing ESCs, reduced to their parity), so a noisy
// line costs neither memory nor time per poll. A started frame is kept whole until its end marker arrives or the
// owner clears it. The frames found are those of a search of the whole text from its beginning.
class FrameScanner {
 public:
  void Append(const std::string& bytes) { buffer_ += bytes; }
  // The stuffed payload of the next frame (the text in front of its end marker is removed); false when none is
  // complete yet.
  bool Next(std::string& payload);
  void Clear();
  size_t Buffered() const { return buffer_.size(); }

 private:
  // ESCs directly in front of pos, not counting positions before floor.
  size_t EscsBefore(size_t pos, size_t floor) const;
  // The first marker (ESC, second) at or after from that has an even number of ESCs in front; npos when none yet.
  // next: where a later search must go on.
  size_t FindMarker(char second, size_t from, size_t floor, size_t& next) const;
  void DropUnusable();

  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::string buffer_;
  size_t scan_ = 0;       // the search goes on here
  bool started_ = false;  // a start marker sits at position 0
};

}  // namespace RQBDrv25::detail
