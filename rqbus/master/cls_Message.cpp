// cls_Message: construction, Execute and its waits.
#include "rqbus/master/cls_Message.h"

#include <algorithm>
#include <cstdio>

#include "rqbus/frame/Main.h"
#include "rqbus/master/detail/Library.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"

namespace RQBusM45 {

namespace {

using detail::kMasterError;

// Slack left to spinning when the gap wait sleeps first.
constexpr int64_t kSpinNs = 200000;
// The part of every acknowledge and poll window before the time-out, and the widening per arrival, in CP.
constexpr double kWindowCp = 20;

double Us(Toolbox37::clsUtil_PrecisionTimer& watch) { return watch.Elapsed().ToDouble(); }

}  // namespace

cls_Message::cls_Message() {
  // Checked before the stopwatches are created, so without the counter no object comes into being.
  if (!Toolbox37::detail::LibState::Get().PerfCounter)
    Toolbox37::Raise(kMasterError, "",
                     "High precision timer ( used by RQ-Bus handler ) is not supported by the hardware of this PC!"
                     "\n\nThe application will now terminate.");
  // Created here rather than on first use, so that no calibration falls inside a measured window.
  gapWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  responseWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  replyLimitWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  replyWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  // The first Execute has no earlier one to keep its distance from; its gap counts from here.
  gapWatch_->Start();
}

cls_Message::~cls_Message() = default;

void cls_Message::SetDriver(std::shared_ptr<RQBDrv25::Main> driver) { driver_ = std::move(driver); }

RQBDrv25::Main& cls_Message::Driver() const {
  if (!driver_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "cls_Message");
  return *driver_;
}

// Counts ten bits per character: at 19200 baud one period is about 520.8 microseconds and 20
// periods are about 10417. The explicit test turns a rate of 0 into an error instead of an
// infinite time.
double cls_Message::CharPeriodsToMicroseconds(double cp) const {
  const int32_t baud = Driver().Comm()->BaudRate();
  if (baud == 0) Toolbox37::RaisePlatform(Toolbox37::errDivisionByZero, "CharPeriodsToMicroseconds");
  return cp * 10.0 * 1'000'000.0 / baud;
}

double cls_Message::MicrosecondsToCharPeriods(double us) const {
  return us / 1'000'000.0 * static_cast<int32_t>(Driver().Comm()->BaudRate()) / 10.0;
}

// The limit is at least five windows, so a short reply time-out on a slow line still leaves room
// for several polls. With a time-out of 100 ms and a window of 30 ms it is 150 ms.
double cls_Message::LimitUs() const {
  return std::max(timeouts_[cmeh_WaitForReply_MilliSeconds_] * 1000.0, 5.0 * WindowUs());
}

// The fixed 20 periods plus the acknowledge time-out. With a time-out of 40 periods at 1200 baud
// the window is 60 * 10 / 1200 s = 500 ms.
double cls_Message::WindowUs() const {
  return CharPeriodsToMicroseconds(kWindowCp) + CharPeriodsToMicroseconds(timeouts_[cmeh_WaitForAcknowledge_CharPeriods_]);
}

void cls_Message::WaitForGap() {
  // errorFlags_ still holds the result of the previous operation here and chooses the longer or
  // shorter gap, so Execute must not clear it before this call.
  const double targetUs =
      (errorFlags_ != cmec_OK_ ? timeouts_[cmeh_MinTimeBetweenExecuteStatementsWhenError_MilliSeconds_]
                               : timeouts_[cmeh_MinTimeBetweenExecuteStatementsNormally_MilliSeconds_]) *
      1000.0;
  const double remainingNs = (targetUs - Us(*gapWatch_)) * 1000.0;
  // Sleeps through all but the last 200 microseconds and spins for the rest: with 5 ms left it
  // sleeps 4.8 ms. The loop below ends on the stopwatch, so a sleep that returns early does not
  // shorten the gap.
  if (remainingNs > kSpinNs) Toolbox37::Clock().SleepNs(static_cast<int64_t>(remainingNs) - kSpinNs);
  while (Us(*gapWatch_) < targetUs) {
  }
}

// Leaves errorFlags_ alone; Execute clears that itself, once old frames are collected.
void cls_Message::ResetExecuteData() {
  asyncLines_.clear();
  rejectRetryCount_ = 0;
  outputLine_.clear();
  inputLine_.clear();
  ackTimeUs_ = 0;
  replyTimeUs_ = 0;
}

void cls_Message::SetErrorFlag(int32_t flag) {
  // Counts operations rather than flags: a second flag in the same operation finds errorFlags_
  // already set and adds nothing.
  if (errorFlags_ == cmec_OK_) ++errorCount_;
  errorFlags_ = static_cast<cmec_ErrorFlags>(errorFlags_ | flag);
}

void cls_Message::Execute(cmea_ExecuteOperation Operation_I) {
  // Fetched first, so that a missing driver raises before the wait and before any counter changes.
  auto& receive = *Driver().Receive();
  WaitForGap();
  ResetExecuteData();
  ++totalOperations_;
  // Frames that arrived since the last operation are handed out as asynchronous messages now. Left
  // in the receiver, one of them could be taken for the acknowledge or reply to the command about
  // to be sent.
  while (receive.Status() == RQBDrv25::creb_DataAvailable_) {
    CollectAsyncMessage();
    receive.Next_();
  }
  errorFlags_ = cmec_OK_;
  executeOperation_ = Operation_I;
  // Handlers run before the frame is built and before the addresses are read, so an address
  // changed there still applies to this operation.
  BeforeMessageExecute.Raise();

  switch (Operation_I) {
    case cmea_Command_:
    case cmea_CommandWithAcknowledge_:
    case cmea_CommandAndReply_:
      SendMessage(Operation_I);
      break;
    case cmea_RequestAsyncMessage_:
      break;
    default:
      Toolbox37::Raise(Toolbox37::LibError, "Execute_", "Illegal MsgType!");
  }
  if (errorFlags_ == cmec_OK_ && Operation_I == cmea_CommandAndReply_) WaitForReply();
  // Restarted when the exchange is over, so the time spent in the handlers below counts towards
  // the next gap.
  gapWatch_->Start();

  int32_t userFlags = 0;
  // Both arguments are references. A handler that sets the flags to cmec_OK_ makes the operation
  // count as online below, while errorCount_ keeps its earlier step.
  ErrorFeedback.Raise(errorFlags_, userFlags);
  if (userFlags != 0) {
    // Host flags must fit the low eight bits, or they would mix with the master's own from 256 up.
    // A bad value raises before the line status is updated and before AfterMessageExecute.
    if (userFlags < 1 || userFlags > 255)
      Toolbox37::Raise(kMasterError, "Execute_", "Value of UserErrorFlags must not exceed 255!");
    SetErrorFlag(userFlags);
  }

  lastLineStatus_ = lineStatus_;
  // Offline needs the no-response flag alone. Together with host flag 3 the value is 259, which
  // gives cmeb_Error_.
  lineStatus_ = errorFlags_ == cmec_OK_                    ? cmeb_Online_
                : errorFlags_ == cmec_Timeout_NoResponse_ ? cmeb_Offline_
                                                          : cmeb_Error_;
  if (errorFlags_ != cmec_OK_) ++errorOperations_;
  if (!asyncLines_.empty()) ++asyncOperations_;
  AfterMessageExecute.Raise(lineStatus_, lastLineStatus_);
}

void cls_Message::SendToken() {
  // Nothing is polled in point-to-point mode. Otherwise the token goes to the addresses now in the
  // send object and leaves its type as token, so callers set addresses before and the data type
  // after.
  if (detail::PointToPointFlag()) return;
  auto& send = *Driver().Send();
  send.FrameType(RQBDrv25::cmaa_Token_);
  send.Execute();
}

void cls_Message::SendMessage(cmea_ExecuteOperation operation) {
  BuildFrameData();
  auto& send = *Driver().Send();
  send.FromAddress(myAddress_);
  send.ToAddress(myAddress_);
  SendToken();  // the master hands the token to itself before it talks
  send.ToAddress(toAddress_);
  switch (operation) {
    case cmea_Command_:
      send.FrameType(RQBDrv25::cmaa_DataWithoutAcknowledge_);
      send.Execute();
      break;
    case cmea_CommandWithAcknowledge_:
      send.FrameType(RQBDrv25::cmaa_DataWithAcknowledge_);
      send.Execute();
      WaitForAcknowledge();
      break;
    case cmea_CommandAndReply_:
      send.FrameType(RQBDrv25::cmaa_DataWithoutAcknowledge_);
      send.Execute();
      // Runs on through all polls, so the reply time counts from the command and not from the last
      // token.
      replyWatch_->Start();
      break;
    default:
      Toolbox37::Raise(kMasterError, "SendMessage", "SW-Err 163146");
  }
  // Taken before WaitForReply, whose tokens and acknowledges overwrite the frame type in the send
  // object.
  outputLine_ = FrameLine(false);
}

// Waits for the slave's acknowledge of a type 3 frame. Only an undamaged acknowledge from the slave to this master
// (any address in point-to-point mode) ends the wait; every other frame is an asynchronous message and the wait
// begins again with a fresh window. Arriving data widen the window, but the whole wait ends at the limit that bounds
// a reply wait (LimitUs), so a line that never falls quiet cannot hold it.
void cls_Message::WaitForAcknowledge() {
  auto& receive = *Driver().Receive();
  const bool pointToPoint = detail::PointToPointFlag();
  const double limitUs = LimitUs();
  // Two stopwatches: this one bounds the whole wait and runs on, while responseWatch_ starts again
  // with each window.
  replyLimitWatch_->Start();
  for (;;) {
    double windowUs = WindowUs();
    responseWatch_->Start();
    for (;;) {
      const double elapsedUs = Us(*responseWatch_);
      const double waitedUs = Us(*replyLimitWatch_);
      if (elapsedUs > windowUs || waitedUs > limitUs) {
        SetErrorFlag(cmec_Timeout_NoResponse_);
        return;
      }
      const RQBDrv25::creb_Status status = receive.Status();
      if (status == RQBDrv25::creb_DataAvailable_) break;
      if (status == RQBDrv25::creb_ReceivingData_)
        windowUs += CharPeriodsToMicroseconds(kWindowCp);
      else
        Driver().WaitInput(std::min(windowUs - elapsedUs, limitUs - waitedUs) / 1000.0);
    }
    const bool fromSlave =
        pointToPoint || (receive.FromAddress() == toAddress_ && receive.ToAddress() == myAddress_);
    if (receive.FrameType() == RQBDrv25::cmaa_Acknowledge_ && receive.Error() == RQBDrv25::crea_OK_ && fromSlave) {
      // Measured from the start of the current window, so after a foreign frame it is shorter than
      // the time since sending.
      ackTimeUs_ = Us(*responseWatch_);
      receive.Next_();
      return;
    }
    // Collecting comes before Next_, which clears the fields that are read here.
    CollectAsyncMessage();
    receive.Next_();
  }
}

// Polls the slave until its reply is accepted, the poll window passes without an answer (multi-drop) or the reply
// limit runs out. Between readings it blocks in the port until input arrives or the next deadline.
void cls_Message::WaitForReply() {
  auto& send = *Driver().Send();
  auto& receive = *Driver().Receive();
  const bool pointToPoint = detail::PointToPointFlag();
  send.FromAddress(myAddress_);
  send.ToAddress(toAddress_);
  replyLimitWatch_->Start();
  int32_t rejects = 0;
  bool accepted = false;
  bool ended = false;
  // The limit ends the wait however the line behaves: also while data keep arriving (which widens the poll
  // window) and after frames that are not the reply.
  auto pastLimit = [&](double limitUs) {
    if (Us(*replyLimitWatch_) <= limitUs) return false;
    // A slave that answered at least once with a reject token is told apart from one that stayed
    // silent.
    SetErrorFlag(rejects > 0 ? cmec_Timeout_Rejected_ : cmec_Timeout_NoResponse_);
    return true;
  };
  bool first = true;
  while (!ended && !accepted) {
    // The first round skips the check, so at least one poll goes out. Later rounds stop here,
    // which ends a series of rejects or foreign frames.
    if (!first && pastLimit(LimitUs())) break;
    first = false;
    SendToken();
    double windowUs = WindowUs();
    const double limitUs = LimitUs();
    responseWatch_->Start();
    for (;;) {
      const RQBDrv25::creb_Status status = receive.Status();
      if (status == RQBDrv25::creb_DataAvailable_) break;
      if (status == RQBDrv25::creb_ReceivingData_) {
        windowUs += CharPeriodsToMicroseconds(kWindowCp);
        if (pastLimit(limitUs)) {
          ended = true;
          break;
        }
        // Reads again without blocking and without testing the window, which was just widened by
        // 20 periods; the limit alone can end a steady stream.
        continue;
      }
      if (status != RQBDrv25::creb_NoDataAvailable_) Toolbox37::Raise(kMasterError, "WaitForReply", "SW-Err 135321");
      const double elapsedUs = Us(*responseWatch_);
      // Without polling there is no window to miss, so a point-to-point wait ends by a frame or by
      // the limit.
      if (!pointToPoint && elapsedUs > windowUs) {
        SetErrorFlag(cmec_Timeout_NoResponse_);
        ended = true;
        break;
      }
      const double waitedUs = Us(*replyLimitWatch_);
      if (waitedUs > limitUs) {
        SetErrorFlag(rejects > 0 ? cmec_Timeout_Rejected_ : cmec_Timeout_NoResponse_);
        ended = true;
        break;
      }
      // Blocks until the nearer deadline: with 380 ms left to the limit and 50 ms left in the
      // window, the port waits at most 50 ms.
      double nextUs = limitUs - waitedUs;
      if (!pointToPoint) nextUs = std::min(nextUs, windowUs - elapsedUs);
      Driver().WaitInput(nextUs / 1000.0);
    }
    if (ended) break;

    replyTimeUs_ = Us(*replyWatch_);
    const int32_t type = receive.FrameType();
    // A reject is counted and followed by the next poll; it is not raised as an asynchronous
    // message.
    if (type == RQBDrv25::cmaa_RejectToken_) {
      ++rejects;
      ++rejectRetryCount_;
      receive.Next_();
      continue;
    }
    // The acknowledge goes out before it is known whether the frame is the reply, so a type 3
    // frame that ends up as an asynchronous message is acknowledged too.
    if (type == RQBDrv25::cmaa_DataWithAcknowledge_) {
      send.FrameType(RQBDrv25::cmaa_Acknowledge_);
      send.Execute();
    }
    if ((type == RQBDrv25::cmaa_DataWithAcknowledge_ || type == RQBDrv25::cmaa_DataWithoutAcknowledge_) &&
        AcceptedReply()) {
      TakeReply();
      accepted = true;
    } else {
      CollectAsyncMessage();
      receive.Next_();
    }
  }
  // Each arriving frame has set the time above, including rejects and foreign ones, so it must be
  // cleared when no reply was accepted.
  if (!accepted) replyTimeUs_ = 0;
}

bool cls_Message::AcceptedReply() const {
  const auto& send = *Driver().Send();
  const auto& receive = *Driver().Receive();
  // The send object still holds the command's data, since a token changes just the type. A reply
  // must repeat the first two bytes.
  if (dataProtocol_ != cmeg_None_ && (receive.Data(0) != send.Data(0) || receive.Data(1) != send.Data(1)))
    return false;
  if (detail::PointToPointFlag()) return true;
  return receive.FromAddress() == toAddress_ && receive.ToAddress() == myAddress_;
}

void cls_Message::CollectAsyncMessage() {
  auto& receive = *Driver().Receive();
  // A new collection for each frame, so a handler may keep the one it receives.
  auto data = std::make_shared<Toolbox37::Collection>();
  for (int32_t i = 0; i < receive.Count(); ++i) data->Add(Toolbox37::Variant(receive.Data(i)));
  ++asyncMessageCount_;
  AsyncMessage.Raise(receive.ToAddress(), receive.FromAddress(), static_cast<cmei_FrameType>(receive.FrameType()),
                     data);
  asyncLines_.push_back(FrameLine(true));
}

std::string cls_Message::FrameLine(bool received) const {
  std::vector<int32_t> bytes;
  if (received) {
    const auto& r = *Driver().Receive();
    bytes = {r.FrameType(), r.ToAddress(), r.FromAddress()};
    for (int32_t i = 0; i < r.Count(); ++i) bytes.push_back(r.Data(i));
  } else {
    const auto& s = *Driver().Send();
    bytes = {s.FrameType(), s.ToAddress(), s.FromAddress()};
    for (int32_t i = 0; i < s.Count(); ++i) bytes.push_back(s.Data(i));
  }
  std::string line;
  // Two hex digits per byte, joined by dots: type 4 to 240 from 5 with data 27 gives 04.F0.05.1B.
  // The mask keeps a larger value to two digits, which with the ending null just fill the buffer.
  for (int32_t b : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(b & 0xFF));
    if (!line.empty()) line += '.';
    line += hex;
  }
  return line;
}

}  // namespace RQBusM45
