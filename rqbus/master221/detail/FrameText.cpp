/*
 * Doubles and undoubles ESC in payload text and picks one complete frame to a given address out of
 * the characters collected so far. ReceiveSearch keeps its progress between calls: Find looks for
 * a start marker, judges the two characters behind it, then looks for the end marker. It returns
 * false at whichever step runs short of characters, so the caller can Append more and call again.
 */
#include "rqbus/master221/detail/FrameText.h"

namespace RQBusM221::detail {

namespace {
constexpr uint8_t kTokenType = 1;
constexpr size_t kMarkerSize = 2;
}  // namespace

std::string StuffPayload(const std::string& payload) {
  std::string out;
  out.reserve(payload.size() + 8);
  for (char c : payload) {
    out.push_back(c);
    if (c == kEsc) out.push_back(kEsc);
  }
  return out;
}

bool UnstuffPayload(const std::string& stuffed, std::string& payload) {
  payload.clear();
  payload.reserve(stuffed.size());
  for (size_t i = 0; i < stuffed.size(); ++i) {
    payload.push_back(stuffed[i]);
    if (stuffed[i] != kEsc) continue;
    if (i + 1 >= stuffed.size() || stuffed[i + 1] != kEsc) return false;
    ++i;
  }
  return true;
}

size_t ReceiveSearch::FindMarker(char second, size_t from, size_t floor, size_t& next) const {
  size_t i = from;
  while (i + 1 < text_.size()) {
    if (text_[i] != kEsc || text_[i + 1] != second) {
      ++i;
      continue;
    }
    // ESC ESC EOT has one ESC in front of its last pair, so that pair is data; ESC ESC ESC EOT has
    // two, so its last pair is a marker.
    size_t escs = 0;
    for (size_t p = i; p > floor && text_[p - 1] == kEsc; --p) ++escs;
    if (escs % 2 == 0) {
      next = i;
      return i;
    }
    i += kMarkerSize;  // a stuffed ESC followed by the character: data
  }
  // A lone last character stays unsearched, so a marker split between two Appends is still found.
  next = i;
  return std::string::npos;
}

bool ReceiveSearch::Find(std::string& payload) {
  for (;;) {
    if (!held_) {
      const size_t start = FindMarker(kStx, searchPos_, 0, searchPos_);
      if (start == std::string::npos) return false;
      held_ = true;
      start_ = start;
    }
    if (!accepted_) {
      if (text_.size() < start_ + kMarkerSize + 2) return false;
      const auto type = static_cast<uint8_t>(text_[start_ + kMarkerSize]);
      const auto to = static_cast<uint8_t>(text_[start_ + kMarkerSize + 1]);
      if (type == kTokenType || to != toAddress_) {
        searchPos_ = start_ + kMarkerSize;
        held_ = false;
        continue;
      }
      accepted_ = true;
      endPos_ = start_ + kMarkerSize;
    }
    const size_t end = FindMarker(kEot, endPos_, start_ + kMarkerSize, endPos_);
    if (end == std::string::npos) return false;
    payload = text_.substr(start_ + kMarkerSize, end - start_ - kMarkerSize);
    return true;
  }
}

}  // namespace RQBusM221::detail
