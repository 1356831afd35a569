// Types shared by the facade and its adapters: the subjects of `Info_`, its answer, and the callback owner.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "gpib/Export.h"

namespace GpibBridge15 {

enum conInfo_ : int32_t {
  Transmission_ = 200,
  IBTaskNo_ = 201,
  IBAddress_ = 202,
  IBFunction_ = 203,
  IBMessage_ = 204,
  IBError_ = 205,
  IBErrorDescription_ = 206,
  IBStatus_ = 207,
  IBStatusDescription_ = 208,
  SoftwareVersion_ = 209,
  // Why the adapter's last failed driver call failed, in words (the driver library that did not load, the board
  // that does not exist, the system's reason); empty when its last call did not fail. Answered by every adapter.
  IBFailureReason_ = 210,
};

// The answer of `Info_`: an Integer, a Long or a text.
using InfoValue = std::variant<int16_t, int32_t, std::string>;

// An owner called back after every traced bus call with the call's error value.
class GPIBBRIDGE15_API GpibEventOwner {
 public:
  virtual ~GpibEventOwner() = default;
  virtual void Event_TransmissionDone_(int16_t& GPIBError_I) = 0;
};

}  // namespace GpibBridge15
