// clsShrRQBusHandler_V221: one message transaction of the older RQ-Bus master on its frame driver, reported as a
// status and an error code. Messages of up to 256 bytes; one deadline for the whole transaction; point-to-point per
// handler object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "rqbus/master221/Enums.h"
#include "rqbus/master221/Export.h"
#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace RQBusM221 {

class RQBUSM221_API clsShrRQBusHandler_V221 {
 public:
  // Creates the driver; RejectRetryTimeout_ 200 ms.
  clsShrRQBusHandler_V221();
  ~clsShrRQBusHandler_V221();
  clsShrRQBusHandler_V221(const clsShrRQBusHandler_V221&) = delete;
  clsShrRQBusHandler_V221& operator=(const clsShrRQBusHandler_V221&) = delete;

  std::shared_ptr<clsShrRQBusDriver_V221> Driver() const { return driver_; }
  void Driver(std::shared_ptr<clsShrRQBusDriver_V221> value) { driver_ = std::move(value); }
  std::string ModuleID_() const { return "clsShrRQBusHandler_V221"; }
  conTelhMsgErrors MsgError_() const { return msgError_; }
  conTelhMsgStatus MsgStatus_() const { return msgStatus_; }
  // Transactions that ended with an error since creation.
  int32_t MsgErrorCount_() const { return msgErrorCount_; }
  // One transaction: types 1, 2 and 4 send MsgOutput_ (after a token to MyAddress_ unless point-to-point), type 2
  // ends there as CommandOnly; types 1, 3 and 4 then wait for the answer from ToAddress_ (types 3 and 4 polling with
  // tokens unless point-to-point) until RejectRetryTimeout_, or RejectTimeoutOverride_I ms when that is 0 or more,
  // has passed; reject tokens make them poll (type 1: listen) again. A type outside 1 to 4 raises 10000
  // "Illegal MsgType!". AfterMsgExecute is raised at the end.
  void MsgExecute_(conTelhMsgTypes MsgType_I, int32_t RejectTimeoutOverride_I = -1);
  // Kept for old clients: does nothing.
  void zUdgået_MsgExecute_(conTelhMsgTypes MsgType_I, int32_t RejectTimeoutOverride_I = -1);
  // Index 0 to 255 (else 9); a byte value (0 to 255, else 5 when the message is sent).
  void MsgOutput_(int32_t Index_I, int32_t value);
  void MsgOutputCount_(int32_t value) { msgOutputCount_ = value; }
  int32_t MsgInput_(int32_t Index_I) const;
  int32_t MsgInputCount_() const { return msgInputCount_; }
  void MyAddress_(int32_t value) { myAddress_ = value; }
  int32_t ToAddress_() const { return toAddress_; }
  void ToAddress_(int32_t value) { toAddress_ = value; }
  // Milliseconds (held as seconds).
  int32_t RejectRetryTimeout_() const;
  void RejectRetryTimeout_(int32_t value);
  // Off until first written.
  bool PointToPoint_() const;
  void PointToPoint_(bool value) { pointToPoint_ = Toolbox37::Variant(value); }

  // Raised at the end of every MsgExecute_ that raises no error.
  Toolbox37::Event<conTelhMsgTypes&, conTelhMsgStatus&, conTelhMsgErrors&> AfterMsgExecute;

 private:
  static constexpr size_t kBufferSize = 256;

  void SetStatus(conTelhMsgStatus status, conTelhMsgErrors error);
  // The verdict on the last receive of a transaction.
  void Judge(conTelhMsgTypes type, bool timedOut, int32_t frameType, int32_t fromAddress, const std::string& data);

  std::shared_ptr<clsShrRQBusDriver_V221> driver_;
  int32_t myAddress_ = 0;
  int32_t toAddress_ = 0;
  conTelhMsgStatus msgStatus_ = mhts_Online_;
  conTelhMsgErrors msgError_ = mhte_OK_;
  int32_t msgErrorCount_ = 0;
  Toolbox37::Variant pointToPoint_;  // Empty until written
  double rejectRetryTimeoutS_ = 0.2;
  std::array<int32_t, kBufferSize> msgOutput_{};
  std::array<int32_t, kBufferSize> msgInput_{};
  int32_t msgOutputCount_ = 0;
  int32_t msgInputCount_ = 0;
};

}  // namespace RQBusM221
