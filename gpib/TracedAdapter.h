// What both adapter kinds share: the record of the last traced bus call and the owner called back after each
// entry. The adapter classes derive from it, so it is part of their interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gpib/Export.h"
#include "gpib/GpibTypes.h"

namespace GpibBridge15 {

// The record of an adapter's last traced bus call.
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

class GPIBBRIDGE15_API TracedAdapter : public GpibEventOwner {
 public:
  // The trace's error value.
  int16_t Error_() const { return static_cast<int16_t>(trace_.error); }
  // The adapter's own callback member does nothing.
  void Event_TransmissionDone_(int16_t&) override {}
  std::shared_ptr<GpibEventOwner> EventOwner_() const { return eventOwner_; }
  void EventOwner_(std::shared_ptr<GpibEventOwner> ObjRef_I) { eventOwner_ = std::move(ObjRef_I); }

  // The record of the last traced call (for diagnosis).
  const TraceRecord& Trace() const { return trace_; }
  // Why the last failed driver call of the adapter's last member failed ("" when none failed): `Info_` of
  // IBFailureReason_.
  const std::string& FailureReason() const { return failureReason_; }

 protected:
  // Hands the recorded error value to the owner, if any.
  void notifyOwner() const { trace_.notify(eventOwner_); }

  TraceRecord trace_;
  // Emptied when a member starts its driver calls, set by a call that fails.
  std::string failureReason_;

 private:
  std::shared_ptr<GpibEventOwner> eventOwner_;
};

}  // namespace GpibBridge15
