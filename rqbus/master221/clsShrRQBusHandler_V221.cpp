/*
 * Runs one message exchange per MsgExecute_ call, using the addresses and output bytes set
 * beforehand. It sends the command, waits for the answer where one is due, and lets Judge turn the
 * outcome into status, error and input bytes. Line faults end in that status and in the
 * AfterMsgExecute event, while an illegal message type, a missing driver or a bad output byte
 * raises and skips the event.
 */
#include "rqbus/master221/clsShrRQBusHandler_V221.h"

#include <cmath>

#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

namespace RQBusM221 {

namespace {

constexpr const char* kModuleId = "clsShrRQBusHandler_V221";
// Added to the driver's receive time-out in every receive of a transaction.
constexpr int32_t kAddRecvTimeoutMs = 30;
constexpr size_t kMaxInput = 255;

// Returns a reference, so the same bounds check serves writing in MsgOutput_ and reading in the
// const MsgInput_.
template <class Array>
auto& Entry(Array& buffer, int32_t index, const char* member) {
  if (index < 0 || index >= static_cast<int32_t>(buffer.size()))
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, member);
  return buffer[static_cast<size_t>(index)];
}

}  // namespace

clsShrRQBusHandler_V221::clsShrRQBusHandler_V221() : driver_(std::make_shared<clsShrRQBusDriver_V221>()) {}

clsShrRQBusHandler_V221::~clsShrRQBusHandler_V221() = default;

// Only the index is checked here; a value outside 0 to 255 is stored and raises later in
// MsgExecute_, if it lies within the output count.
void clsShrRQBusHandler_V221::MsgOutput_(int32_t Index_I, int32_t value) {
  Entry(msgOutput_, Index_I, "MsgOutput_") = value;
}

int32_t clsShrRQBusHandler_V221::MsgInput_(int32_t Index_I) const { return Entry(msgInput_, Index_I, "MsgInput_"); }

int32_t clsShrRQBusHandler_V221::RejectRetryTimeout_() const {
  return Toolbox37::Variant(rejectRetryTimeoutS_ * 1000.0).ToLong();
}

// Kept in seconds, the unit of the deadline calculation: 250 is stored as 0.25.
void clsShrRQBusHandler_V221::RejectRetryTimeout_(int32_t value) { rejectRetryTimeoutS_ = value / 1000.0; }

// A setting that is still Empty counts as false and is not converted.
bool clsShrRQBusHandler_V221::PointToPoint_() const { return !pointToPoint_.IsEmpty() && pointToPoint_.ToBool(); }

void clsShrRQBusHandler_V221::zUdgået_MsgExecute_(conTelhMsgTypes, int32_t) {}

void clsShrRQBusHandler_V221::SetStatus(conTelhMsgStatus status, conTelhMsgErrors error) {
  msgStatus_ = status;
  msgError_ = error;
  if (error != mhte_OK_) ++msgErrorCount_;
}

void clsShrRQBusHandler_V221::MsgExecute_(conTelhMsgTypes MsgType_I, int32_t RejectTimeoutOverride_I) {
  // Cleared before the checks, so a call that raises does not leave the count of an earlier reply
  // standing.
  msgInputCount_ = 0;
  if (MsgType_I < mhmt_Command_WithAcknowledge_ || MsgType_I > mhmt_CommandAndReply_)
    Toolbox37::Raise(Toolbox37::LibError, kModuleId, "Illegal MsgType!");
  if (!driver_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MsgExecute_");
  clsShrRQBusDriver_V221& driver = *driver_;
  const bool pointToPoint = PointToPoint_();

  if (MsgType_I != mhmt_Reply_) {
    // All bytes are gathered and checked before the first frame goes out. If the third of three is
    // 300, the call raises with nothing sent, not even the token.
    std::string data;
    for (int32_t i = 0; i < msgOutputCount_; ++i) {
      const int32_t byte = Entry(msgOutput_, i, "MsgExecute_");
      if (byte < 0 || byte > 255) Toolbox37::RaisePlatform(Toolbox37::errInvalidProcedureCall, "MsgExecute_");
      data.push_back(static_cast<char>(byte));
    }
    if (!pointToPoint) driver.Send_(rqft_Token_, myAddress_, myAddress_, "");
    driver.Send_(MsgType_I == mhmt_Command_WithAcknowledge_ ? rqft_DataWithAck_ : rqft_DataWithoutAck_, toAddress_,
                 myAddress_, data);
  }

  if (MsgType_I == mhmt_Command_WithoutAcknowledge_) {
    SetStatus(mhts_CommandOnly_, mhte_OK_);
  } else {
    Toolbox37::TimeSource& clock = Toolbox37::Clock();
    // Zero is a valid override; only a negative one selects the stored time. An override of 500
    // puts the deadline 500,000,000 ns ahead, and even with 0 the loop below listens once.
    const double waitS = RejectTimeoutOverride_I >= 0 ? RejectTimeoutOverride_I / 1000.0 : rejectRetryTimeoutS_;
    const int64_t deadline = clock.NowNs() + static_cast<int64_t>(std::llround(waitS * 1e9));
    // Only a reply fetched on a shared line is asked for with tokens; an acknowledge comes
    // unasked, and so does a point-to-point reply.
    const bool poll = MsgType_I != mhmt_Command_WithAcknowledge_ && !pointToPoint;
    // These outlive each pass, and a receive without a frame does not overwrite them. The reject
    // test below therefore also asks for rqte_OK_, or a reject left from the pass before would
    // start another round.
    int32_t frameType = 0, fromAddress = 0;
    std::string data;
    bool timedOut = false;
    for (;;) {
      if (poll) driver.Send_(rqft_Token_, toAddress_, myAddress_, "");
      // The receive ends by the transaction's deadline at the latest, however long the line keeps talking.
      driver.receive(myAddress_, frameType, fromAddress, data, kAddRecvTimeoutMs, deadline);
      timedOut = clock.NowNs() > deadline;
      // A reject in time: poll again (a command with acknowledge only listens again).
      if (frameType == rqft_RejectToken_ && !timedOut && driver.LastTransmError_() == rqte_OK_) continue;
      break;
    }
    Judge(MsgType_I, timedOut, frameType, fromAddress, data);
  }

  // Subscribers get references to these copies, so what they change does not reach msgStatus_ or
  // msgError_.
  conTelhMsgTypes type = MsgType_I;
  conTelhMsgStatus status = msgStatus_;
  conTelhMsgErrors error = msgError_;
  AfterMsgExecute.Raise(type, status, error);
}

void clsShrRQBusHandler_V221::Judge(conTelhMsgTypes type, bool timedOut, int32_t frameType, int32_t fromAddress,
                                    const std::string& data) {
  // Past the deadline the transaction fails even when the last receive brought a valid frame.
  if (timedOut) return SetStatus(mhts_Error_, mhte_RecvRejectTimeout_);
  const conRQBusTransmErrors driverError = driver_->LastTransmError_();
  // Silence means the station is offline; other line faults are errors. A CRC error (4), for
  // example, becomes mhts_Error_ with mhte_RecvCRCError_.
  if (driverError != rqte_OK_)
    return SetStatus(driverError == rqte_RecvNoResponse_ ? mhts_Offline_ : mhts_Error_,
                     static_cast<conTelhMsgErrors>(driverError));
  if (fromAddress != toAddress_) return SetStatus(mhts_Error_, mhte_RecvSrcDstError_);
  msgInputCount_ = static_cast<int32_t>(data.size());
  // Tested before the copy, so at most 255 bytes are written to msgInput_; a reply of 256 bytes is
  // refused whole.
  if (data.size() > kMaxInput) return SetStatus(mhts_Error_, mhte_RecvBufferOverflow_);
  for (size_t i = 0; i < data.size(); ++i) msgInput_[i] = static_cast<uint8_t>(data[i]);
  // An acknowledged command is answered by an acknowledge frame, the reply types by data without
  // acknowledge. The bytes are already copied by now, so they can still be read after
  // mhte_RecvBadFrameType_.
  const bool answered = type == mhmt_Command_WithAcknowledge_ ? frameType == rqft_Acknowledge_
                                                               : frameType == rqft_DataWithoutAck_;
  if (answered)
    SetStatus(mhts_Online_, mhte_OK_);
  else
    SetStatus(mhts_Error_, mhte_RecvBadFrameType_);
}

}  // namespace RQBusM221
