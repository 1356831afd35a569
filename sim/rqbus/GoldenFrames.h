// Frames with their exact wire bytes, for checking every RQ-Bus codec of the kit against the same data.
#pragma once

#include <cstdint>
#include <vector>

namespace RqbusSim {

struct GoldenFrame {
  const char* name;
  uint8_t type, to, from;
  std::vector<uint8_t> data;
  std::vector<uint8_t> wire;
};

inline const std::vector<GoldenFrame>& GoldenFrames() {
  static const std::vector<GoldenFrame> frames{
      {"token to 5 from 240", 1, 5, 240, {}, {255, 255, 27, 2, 1, 5, 240, 39, 218, 27, 4}},
      {"token to itself", 1, 240, 240, {}, {255, 255, 27, 2, 1, 240, 240, 203, 238, 27, 4}},
      {"download request", 4, 5, 240, {1, 7, 10, 20}, {255, 255, 27, 2, 4, 5, 240, 1, 7, 10, 20, 243, 203, 27, 4}},
      {"ack, ESC in the CRC", 5, 240, 31, {}, {255, 255, 27, 2, 5, 240, 31, 27, 27, 239, 27, 4}},
      {"PT reply", 4, 240, 5, {128, 1, 0, 5, 6}, {255, 255, 27, 2, 4, 240, 5, 128, 1, 0, 5, 6, 168, 163, 27, 4}},
      {"ESC STX in data", 3, 27, 1, {27, 2}, {255, 255, 27, 2, 3, 27, 27, 1, 27, 27, 2, 0x23, 0x91, 27, 4}},
  };
  return frames;
}

}  // namespace RqbusSim
