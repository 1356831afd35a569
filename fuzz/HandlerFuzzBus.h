// The bus of the message-handler harnesses: every token carries the next piece of the input (its length is the
// input's next byte), or, where the harness asks for it, a well-formed MessageSystem reply to the last command whose
// data is that piece (so the data reaches the layer above the handler's checks). Every cycle takes a transmission
// code 0 to 22 from the input (mostly 0); the input's end ends every exchange with a failure.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kelbus/msghandler/HandlerBus.h"
#include "sim/controller/MessageLayer.h"
#include "toolbox/core/TimeSource.h"

namespace fuzzsupport {

class HandlerFuzzBus : public Telh55::detail::HandlerBus {
 public:
  HandlerFuzzBus(Input& in, std::shared_ptr<Toolbox37::VirtualTimeSource> clock, bool wellFormedReplies = false)
      : in_(in), clock_(std::move(clock)), wellFormed_(wellFormedReplies) {}
  bool Open() override { return true; }
  int32_t SlaveAddress() override { return kSlave; }
  int32_t MasterAddress() override { return 126; }
  Telh55::cmhb_TransmErrors TransmCommand(std::vector<uint8_t>& tx, int32_t n) override {
    last_.assign(tx.begin(), tx.begin() + std::clamp<int32_t>(n, 0, static_cast<int32_t>(tx.size())));
    return Cycle();
  }
  Telh55::cmhb_TransmErrors TransmToken(std::vector<uint8_t>& rx, int32_t& n) override {
    n = 0;
    const size_t pieceLength = in_.Byte();
    std::vector<uint8_t> piece;
    for (size_t i = 0; i < pieceLength && !in_.Empty(); ++i) piece.push_back(in_.Byte());
    // A well-formed reply unless the input's next byte asks for the raw piece (1 in 8).
    if (wellFormed_ && !last_.empty() && in_.Byte() % 8 != 0)
      piece = ControllerSim::MessageLayer::Reply(ControllerSim::MessageLayer::Parse(last_), kSlave, piece);
    const size_t length = std::min(piece.size(), rx.size());
    std::copy(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length), rx.begin());
    n = static_cast<int32_t>(length);
    return Cycle();
  }

 private:
  static constexpr int32_t kSlave = 5;
  Telh55::cmhb_TransmErrors Cycle() {
    clock_->Advance(2'000'000);
    if (in_.Empty() || ++cycles_ > 200) return static_cast<Telh55::cmhb_TransmErrors>(12);
    const uint8_t c = in_.Byte();
    return static_cast<Telh55::cmhb_TransmErrors>(c < 200 ? 0 : c % 23);
  }
  Input& in_;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_;
  bool wellFormed_;
  std::vector<uint8_t> last_;
  int cycles_ = 0;
};

}  // namespace fuzzsupport
