// The simulated slave's own RQ-Bus codec (kept apart from the frame driver's, so that one mistake cannot hide in
// both): frames are built byte by byte with a bitwise CRC-16 (polynomial 0x1021, start 0, no reflection) and
// decoded by a streaming state machine that pairs ESCs from the start marker on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace RqbusSim {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kStx = 2;
inline constexpr uint8_t kEot = 4;

uint16_t Crc16(const Bytes& bytes);

// The unstuffed payload: type, destination, source, data, CRC high, CRC low.
Bytes Payload(uint8_t type, uint8_t to, uint8_t from, const Bytes& data);
// Every ESC doubled.
Bytes Stuff(const Bytes& payload);
// Preamble, start marker, stuffed payload, end marker.
Bytes Wire(const Bytes& payload);
// The wire bytes of a whole frame (data sent whatever the type: the caller decides).
Bytes EncodeFrame(uint8_t type, uint8_t to, uint8_t from, const Bytes& data);

struct DecodedFrame {
  Bytes payload;         // unstuffed, between the markers
  bool loneEsc = false;  // an ESC not followed by ESC or EOT inside the frame
  bool complete() const { return payload.size() >= 5; }
  uint8_t type() const { return complete() ? payload[0] : 0; }
  uint8_t to() const { return complete() ? payload[1] : 0; }
  uint8_t from() const { return complete() ? payload[2] : 0; }
  Bytes data() const;
  bool crcOk() const;
};

// Takes the line byte by byte and hands out each frame when its end marker arrives.
class FrameDecoder {
 public:
  std::optional<DecodedFrame> Feed(uint8_t byte);
  void Reset();
  bool InFrame() const { return inFrame_; }

 private:
  bool inFrame_ = false;
  size_t escRun_ = 0;      // outside a frame: ESCs just seen
  bool escPending_ = false;  // inside a frame: an ESC waits for its partner
  DecodedFrame current_;
};

}  // namespace RqbusSim
