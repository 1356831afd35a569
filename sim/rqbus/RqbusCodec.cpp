/*
 * Builds RQ-Bus frames and takes them apart again. Encoding has a fixed order: the CRC is taken
 * over type, addresses and data, then ESCs are doubled in data and CRC alike, then the markers go
 * around the result unstuffed. Decoding undoes the stuffing but judges nothing: a short payload or
 * a wrong CRC still comes out as a frame, for the caller to check with complete() and crcOk().
 */
#include "sim/rqbus/RqbusCodec.h"

namespace RqbusSim {

// Each message bit, highest first, is compared with the bit leaving the register. The bytes 1, 5,
// 240 give 39, 218.
uint16_t Crc16(const Bytes& bytes) {
  uint16_t reg = 0;
  for (uint8_t b : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool feedback = (((reg >> 15) & 1) != 0) != (((b >> bit) & 1) != 0);
      reg = static_cast<uint16_t>(reg << 1);
      if (feedback) reg ^= 0x1021;
    }
  }
  return reg;
}

Bytes Payload(uint8_t type, uint8_t to, uint8_t from, const Bytes& data) {
  Bytes p{type, to, from};
  p.insert(p.end(), data.begin(), data.end());
  const uint16_t crc = Crc16(p);
  p.push_back(static_cast<uint8_t>(crc >> 8));
  p.push_back(static_cast<uint8_t>(crc));
  return p;
}

Bytes Stuff(const Bytes& payload) {
  Bytes s;
  for (uint8_t b : payload) {
    if (b == kEsc) s.push_back(kEsc);
    s.push_back(b);
  }
  return s;
}

Bytes Wire(const Bytes& payload) {
  Bytes w{0xFF, 0xFF, kEsc, kStx};
  const Bytes s = Stuff(payload);
  w.insert(w.end(), s.begin(), s.end());
  w.push_back(kEsc);
  w.push_back(kEot);
  return w;
}

Bytes EncodeFrame(uint8_t type, uint8_t to, uint8_t from, const Bytes& data) {
  return Wire(Payload(type, to, from, data));
}

Bytes DecodedFrame::data() const {
  if (!complete()) return {};
  return Bytes(payload.begin() + 3, payload.end() - 2);
}

bool DecodedFrame::crcOk() const {
  if (!complete()) return false;
  const Bytes covered(payload.begin(), payload.end() - 2);
  return Crc16(covered) == ((payload[payload.size() - 2] << 8) | payload.back());
}

void FrameDecoder::Reset() {
  inFrame_ = false;
  escRun_ = 0;
  escPending_ = false;
  current_ = DecodedFrame{};
}

std::optional<DecodedFrame> FrameDecoder::Feed(uint8_t byte) {
  if (!inFrame_) {
    // A start marker is an STX behind an odd run of ESCs (the last ESC unpaired).
    if (byte == kEsc) {
      ++escRun_;
    } else {
      // ESC ESC STX is an even run, a doubled ESC followed by a plain 2, so it opens nothing.
      if (byte == kStx && escRun_ % 2 == 1) {
        inFrame_ = true;
        escPending_ = false;
        current_ = DecodedFrame{};
      }
      escRun_ = 0;
    }
    return std::nullopt;
  }
  if (escPending_) {
    escPending_ = false;
    if (byte == kEot) {
      DecodedFrame done = std::move(current_);
      Reset();
      return done;
    }
    // ESC ESC leaves one ESC in the payload; ESC before another byte leaves both and marks the
    // frame.
    current_.payload.push_back(kEsc);
    if (byte == kEsc) return std::nullopt;
    current_.loneEsc = true;
  }
  if (byte == kEsc)
    escPending_ = true;
  else
    current_.payload.push_back(byte);
  return std::nullopt;
}

}  // namespace RqbusSim
