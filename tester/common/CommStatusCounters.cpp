/*
 * Counts telegrams by their transmission status. Attach connects Record to the handler's event,
 * Record adds to one of three counters, and Count reads them.
 */
#include "tester/common/CommStatusCounters.h"

#include "tester/common/TesterError.h"

namespace RZ5KTest {
namespace {

// The counter of a status: 0 online, 1 offline, 2 error; -1 for any other value.
int32_t CounterOf(int32_t status) {
  switch (status) {
    case Telh55::cmha_Online_: return 0;
    case Telh55::cmha_Offline_: return 1;
    case Telh55::cmha_Error_: return 2;
    default: return -1;
  }
}

}  // namespace

void CommStatusCounters::Attach(AfterMsgExecuteEvent& afterMsgExecute) {
  // Drops a former connection first; attaching twice would otherwise count each telegram twice.
  Detach();
  event_ = &afterMsgExecute;
  connection_ = afterMsgExecute.Connect(
      [this](Telh55::cmha_TransmStatus status, Telh55::cmhb_TransmErrors, bool) { Record(status); });
}

void CommStatusCounters::Detach() {
  if (event_) event_->Disconnect(connection_);
  event_ = nullptr;
}

bool CommStatusCounters::Record(int32_t TransmStatus_I) {
  int32_t counter = CounterOf(TransmStatus_I);
  // Raised before anything is stored, so an unknown status leaves the counters and the last status
  // as they were.
  if (counter < 0) RaiseSwErr("105732");
  // The first status counts as a change.
  bool changed = !seen_ || TransmStatus_I != last_;
  seen_ = true;
  ++counts_[counter];
  last_ = TransmStatus_I;
  return changed;
}

int32_t CommStatusCounters::Count(int32_t CounterID_I) const {
  if (CounterID_I < 0 || CounterID_I > 2) RaiseSwErr("105723");
  return counts_[CounterID_I];
}

}  // namespace RZ5KTest
