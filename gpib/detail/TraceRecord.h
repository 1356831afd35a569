// The record of an adapter's last traced bus call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gpib/GpibTypes.h"

namespace GpibBridge15::detail {

struct TraceRecord {
  static constexpr int16_t kTaskModulus = 32767;

  int16_t taskNo = 0;
  int16_t address = 0;
  std::string function;
  std::string message;
  int32_t status = 0;
  int32_t error = 0;

  // Starts the entry of the next call: task number (n + 1) mod 32767, address, function and parameter text.
  void startEntry(int16_t callAddress, std::string callFunction, std::string callMessage) {
    taskNo = static_cast<int16_t>((taskNo + 1) % kTaskModulus);
    address = callAddress;
    function = std::move(callFunction);
    message = std::move(callMessage);
  }

  // Hands the error value to the owner, if any.
  void notify(const std::shared_ptr<GpibEventOwner>& owner) const {
    if (!owner) return;
    int16_t value = static_cast<int16_t>(error);
    owner->Event_TransmissionDone_(value);
  }
};

}  // namespace GpibBridge15::detail
