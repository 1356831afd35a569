// What both adapter kinds share: the record of the last traced call and the owner called back after each entry.
#pragma once

#include <cstdint>
#include <memory>

#include "gpib/Export.h"
#include "gpib/GpibTypes.h"
#include "gpib/detail/TraceRecord.h"

namespace GpibBridge15::detail {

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

 protected:
  // Hands the recorded error value to the owner, if any.
  void notifyOwner() const { trace_.notify(eventOwner_); }

  TraceRecord trace_;

 private:
  std::shared_ptr<GpibEventOwner> eventOwner_;
};

}  // namespace GpibBridge15::detail
