// Shared set-up of the fuzzing harnesses: nothing shown, nothing sounded, no real waiting. Boxes are answered
// with their default button, beeps are dropped, and every wait runs on a virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/RecordingSink.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"

namespace fuzzsupport {

inline void Quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Toolbox37::hooks::SetMsgBoxHandler(
      [](const Toolbox37::hooks::MsgBoxRequest& r) { return Toolbox37::hooks::DefaultAnswer(r.Style); });
  Toolbox37::hooks::SetMsgDlgHandler([](const Toolbox37::hooks::MsgDlgRequest&) { return 1; });
  Toolbox37::detail::SetBipObserver([](int16_t, int32_t) {});
  Toolbox37::sound::SetSink(std::make_shared<sim::RecordingSink>());
  Toolbox37::SetClock(std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000));
}

// Reads the input from the front: bytes, small numbers and texts, with defaults once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A text of up to maxLength bytes (its length taken from the input first).
  std::string Text(size_t maxLength = 64) {
    size_t n = Byte() % (maxLength + 1);
    n = std::min(n, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data_ + std::min(pos_, size_)), size_ - std::min(pos_, size_));
    pos_ = size_;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace fuzzsupport
