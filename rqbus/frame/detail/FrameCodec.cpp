#include "rqbus/frame/detail/FrameCodec.h"

namespace RQBDrv25::detail {

std::string StuffPayload(const std::string& payload) {
  std::string out;
  out.reserve(payload.size() + 8);
  for (char c : payload) {
    out.push_back(c);
    if (c == kEsc) out.push_back(kEsc);
  }
  return out;
}

std::string UnstuffPayload(const std::string& stuffed, bool& loneEsc) {
  std::string out;
  out.reserve(stuffed.size());
  for (size_t i = 0; i < stuffed.size(); ++i) {
    out.push_back(stuffed[i]);
    if (stuffed[i] != kEsc) continue;
    if (i + 1 < stuffed.size() && stuffed[i + 1] == kEsc)
      ++i;
    else
      loneEsc = true;
  }
  return out;
}

size_t FrameScanner::EscsBefore(size_t pos, size_t floor) const {
  size_t n = 0;
  while (pos > floor && buffer_[pos - 1] == kEsc) {
    --pos;
    ++n;
  }
  return n;
}

size_t FrameScanner::FindMarker(char second, size_t from, size_t floor, size_t& next) const {
  size_t i = from;
  while (i + 1 < buffer_.size()) {
    if (buffer_[i] == kEsc && buffer_[i + 1] == second) {
      if (EscsBefore(i, floor) % 2 == 0) {
        next = i;
        return i;
      }
      i += 2;  // a stuffed ESC followed by the byte: data
      continue;
    }
    ++i;
  }
  next = i;
  return kNone;
}

void FrameScanner::DropUnusable() {
  // Every position before scan_ was looked at and starts no marker. Later ones only need the parity of the ESCs in
  // front of them.
  size_t run = EscsBefore(scan_, 0);
  const size_t keep = run % 2;
  buffer_.erase(0, scan_ - keep);
  scan_ = keep;
}

bool FrameScanner::Next(std::string& payload) {
  if (!started_) {
    size_t next = 0;
    const size_t start = FindMarker(kStx, scan_, 0, next);
    if (start == kNone) {
      scan_ = next;
      DropUnusable();
      return false;
    }
    // Whatever lies in front of the start marker goes with the frame.
    buffer_.erase(0, start);
    started_ = true;
    scan_ = kStartMarker.size();
  }
  size_t next = 0;
  const size_t end = FindMarker(kEot, scan_, kStartMarker.size(), next);
  if (end == kNone) {
    scan_ = next;
    return false;
  }
  payload = buffer_.substr(kStartMarker.size(), end - kStartMarker.size());
  buffer_.erase(0, end + kEndMarker.size());
  started_ = false;
  scan_ = 0;
  return true;
}

void FrameScanner::Clear() {
  buffer_.clear();
  scan_ = 0;
  started_ = false;
}

}  // namespace RQBDrv25::detail
