// The communication status of the application: the transmission status of the last telegram and a count per
// status, fed by the message handler's AfterMsgExecute after every telegram.
#pragma once

#include <array>
#include <cstdint>

#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Event.h"

namespace RZ5KTest {

class CommStatusCounters {
 public:
  using AfterMsgExecuteEvent = Toolbox37::Event<Telh55::cmha_TransmStatus, Telh55::cmhb_TransmErrors, bool>;

  CommStatusCounters() = default;
  ~CommStatusCounters() { Detach(); }
  CommStatusCounters(const CommStatusCounters&) = delete;
  CommStatusCounters& operator=(const CommStatusCounters&) = delete;

  // Counts every status the event reports from now on (the handler's or its top object's AfterMsgExecute);
  // the event must outlive the attachment (Detach, or the counters' end).
  void Attach(AfterMsgExecuteEvent& afterMsgExecute);
  void Detach();

  // Counts one telegram's status; true when it differs from the status before (the first status always does).
  // A status other than 0, -1, -2 raises 20000 "SW-Err 105732" and counts nothing.
  bool Record(int32_t TransmStatus_I);
  // The last status, 0 before any telegram.
  int32_t CommStatus_() const { return last_; }
  // 0 online, 1 offline, 2 error count; any other identifier raises 20000 "SW-Err 105723".
  int32_t Count(int32_t CounterID_I) const;

 private:
  std::array<int32_t, 3> counts_{};
  int32_t last_ = 0;
  bool seen_ = false;
  AfterMsgExecuteEvent* event_ = nullptr;
  AfterMsgExecuteEvent::Connection connection_ = 0;
};

}  // namespace RZ5KTest
