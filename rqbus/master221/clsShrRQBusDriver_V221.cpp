/*
 * Builds RQ-Bus frames for sending and takes them apart again on receipt, over whatever PortLink
 * it was given. Send_ collects the payload and its CRC, stuffs it and hands the finished frame to
 * the port in one piece. Receive_ and the handler's transactions share receive(), which gathers
 * characters until a frame is found or time runs out, then checks type, length and CRC in that
 * order. The output arguments are filled along the way, so LastTransmError_ has to be looked at
 * before they are used.
 */
#include "rqbus/master221/clsShrRQBusDriver_V221.h"

#include <cmath>

#include "rqbus/master221/detail/FrameText.h"
#include "rqbus/master221/detail/PortV30XLink.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__Math.h"

namespace RQBusM221 {

namespace {

// The line the driver sets after opening: 8 data bits, no parity, 1 stop bit, all characters per read, text input,
// no flow control, DTR on, RTS off, the UART-buffer flag off.
constexpr RQBDrv25::PortLink::LineSettings kOpenSettings{8, 0, 1, 0, 0, 0, true, false, false};

// Types 2 to 5 pass; a payload starting with 1 or 6 that gets as far as this check ends as a
// format error.
constexpr int32_t kMinFrameType = rqft_RejectToken_;
constexpr int32_t kMaxFrameType = rqft_Acknowledge_;
// Type, destination, source, CRC high, CRC low.
constexpr size_t kFrameOverhead = 5;

}  // namespace

clsShrRQBusDriver_V221::clsShrRQBusDriver_V221() : port_(std::make_shared<detail::PortV30XLink>()) {}

// A null link falls back to the driver's own port, so the other methods can use port_ without
// testing it.
clsShrRQBusDriver_V221::clsShrRQBusDriver_V221(std::shared_ptr<RQBDrv25::PortLink> port)
    : port_(port ? std::move(port) : std::make_shared<detail::PortV30XLink>()) {}

clsShrRQBusDriver_V221::~clsShrRQBusDriver_V221() {
  try {
    port_->PortOpen(false);
  } catch (...) {
    // Closing on the way out: errors are ignored.
  }
}

conRQBusTransmErrors clsShrRQBusDriver_V221::Finish(conRQBusTransmErrors error) {
  lastTransmError_ = error;
  return error;
}

void clsShrRQBusDriver_V221::Receive_(int32_t ToAddress_I, int32_t& FrameType_O, int32_t& FromAddress_O,
                                      std::string& RecvData_O, int32_t AddRecvTimeoutInmSec_I) {
  receive(ToAddress_I, FrameType_O, FromAddress_O, RecvData_O, AddRecvTimeoutInmSec_I, kNoLimit);
}

void clsShrRQBusDriver_V221::receive(int32_t ToAddress_I, int32_t& FrameType_O, int32_t& FromAddress_O,
                                     std::string& RecvData_O, int32_t AddRecvTimeoutInmSec_I, int64_t limitNs) {
  // Checked by hand because the division below is done in doubles, where a zero rate would give
  // infinity instead of an error.
  if (baud_ == 0) Toolbox37::RaisePlatform(Toolbox37::errDivisionByZero, "Receive_");
  // A character counts as ten bits: start, eight data and stop. At 9600 baud with 30 periods and
  // 30 ms added, the wait is 0.03125 + 0.030 = 0.06125 s.
  const double timeoutS = 10.0 / baud_ * receiveTimeout_ + AddRecvTimeoutInmSec_I / 1000.0;
  const auto timeoutNs = static_cast<int64_t>(std::llround(timeoutS * 1e9));
  Toolbox37::TimeSource& clock = Toolbox37::Clock();
  // The wait runs timeoutNs past the last character, but never past the limit.
  auto deadlineFrom = [&](int64_t now) { return now > limitNs - timeoutNs ? limitNs : now + timeoutNs; };
  // With a limit at 100 ms and a wait of 61.25 ms, a character at 20 ms moves the deadline to
  // 81.25 ms, but one at 50 ms only to 100 ms.
  int64_t deadline = deadlineFrom(clock.NowNs());
  detail::ReceiveSearch search(ToAddress_I);
  std::string stuffed;
  for (;;) {
    // Each pass reads and searches before it looks at the deadline, so a frame completed by the
    // characters just read still counts even if time ran out meanwhile.
    const std::string in = port_->InputData();
    if (!in.empty()) {
      search.Append(in);
      deadline = deadlineFrom(clock.NowNs());
    }
    if (search.Find(stuffed)) break;
    const int64_t now = clock.NowNs();
    if (now > deadline) {
      // The output arguments are left as the caller passed them, so values from an earlier call
      // survive a time-out.
      Finish(search.Accepted() ? rqte_RecvTimeout_ : rqte_RecvNoResponse_);
      return;
    }
    // Wait on the port for the next characters; a closed port gives none, so the time-out runs on the clock.
    if (port_->PortOpen())
      port_->WaitInput(static_cast<double>(deadline - now) / 1e6);
    else
      clock.SleepNs(deadline - now);
  }

  lastTransmError_ = rqte_OK_;
  std::string payload;
  if (!detail::UnstuffPayload(stuffed, payload)) {
    Finish(rqte_RecvDataFormatError_);
    return;
  }
  // A payload shorter than its fields reads 0 for the missing ones (and ends as a format error below).
  auto byteAt = [&](size_t i) -> int32_t { return i < payload.size() ? static_cast<uint8_t>(payload[i]) : 0; };
  FrameType_O = byteAt(0);
  if (FrameType_O < kMinFrameType || FrameType_O > kMaxFrameType) {
    Finish(rqte_RecvDataFormatError_);
    return;
  }
  FromAddress_O = byteAt(2);
  if (payload.size() < kFrameOverhead) {
    Finish(rqte_RecvDataFormatError_);
    return;
  }
  // Five bytes give empty data, eight give three. The data are handed out before the CRC is
  // compared, so they are also filled when the result is rqte_RecvCRCError_.
  RecvData_O = payload.substr(3, payload.size() - kFrameOverhead);
  auto& math = Toolbox37::detail::Internal<Toolbox37::clsUtil__Math>();
  int32_t crc = 0;
  for (size_t i = 0; i + 2 < payload.size(); ++i) math.CRC16Single(static_cast<uint8_t>(payload[i]), crc);
  // The high byte comes first, as Send_ writes it: 18 and 52 give 18 * 256 + 52 = 4660.
  const int32_t received = byteAt(payload.size() - 2) * 256 + byteAt(payload.size() - 1);
  Finish(crc == received ? rqte_OK_ : rqte_RecvCRCError_);
}

void clsShrRQBusDriver_V221::Send_(int32_t FrameType_I, int32_t ToAddress_I, int32_t FromAddress_I,
                                   const std::string& SendData_I) {
  auto& math = Toolbox37::detail::Internal<Toolbox37::clsUtil__Math>();
  auto& hex = Toolbox37::detail::Internal<Toolbox37::clsUtil__Hex>();
  std::string payload;
  int32_t crc = 0;
  // Adds a byte to payload and CRC together, so the CRC runs over the bytes before stuffing. A
  // value out of range raises before anything reaches the port.
  auto append = [&](int32_t value) {
    if (value < 0 || value > 255) Toolbox37::RaisePlatform(Toolbox37::errOverflow, "Send_");
    const auto byte = static_cast<uint8_t>(value);
    payload.push_back(static_cast<char>(byte));
    math.CRC16Single(byte, crc);
  };
  append(FrameType_I);
  append(ToAddress_I);
  append(FromAddress_I);
  if (FrameType_I == rqft_DataWithAck_ || FrameType_I == rqft_DataWithoutAck_)
    for (char c : SendData_I) append(static_cast<uint8_t>(c));
  // The CRC bytes bypass append, which would feed them back into the CRC being written.
  payload.push_back(static_cast<char>(hex.LoWord(hex.HiByte(crc))));
  payload.push_back(static_cast<char>(hex.LoWord(hex.LoByte(crc))));
  // Stuffing covers the payload with its CRC but not the markers around it, which must stay
  // recognisable to the receiver.
  const std::string frame = std::string{detail::kPreambleByte, detail::kPreambleByte, detail::kEsc, detail::kStx} +
                            detail::StuffPayload(payload) + std::string{detail::kEsc, detail::kEot};
  port_->OutputData(frame);
}

bool clsShrRQBusDriver_V221::Open_() const { return port_->PortOpen(); }

void clsShrRQBusDriver_V221::Open_(bool value) {
  if (port_->PortOpen()) port_->PortOpen(false);
  if (!value) return;
  // The settings follow only a successful opening; when opening raises, they are not applied.
  port_->PortOpen(true);
  port_->ApplyLineSettings(kOpenSettings);
}

yrcom_LineMode clsShrRQBusDriver_V221::LineMode_() const { return static_cast<yrcom_LineMode>(port_->LineMode()); }
void clsShrRQBusDriver_V221::LineMode_(yrcom_LineMode value) { port_->LineMode(value); }
int32_t clsShrRQBusDriver_V221::ComPort_() const { return port_->CommPort(); }
void clsShrRQBusDriver_V221::ComPort_(int32_t value) { port_->CommPort(value); }
// Reads the port's rate, not baud_. A rate shown here does not mean that a receive can run,
// because only the setter below fills baud_.
int32_t clsShrRQBusDriver_V221::Baudrate_() const { return port_->BaudRate(); }

void clsShrRQBusDriver_V221::Baudrate_(yrcom_Baudrate value) {
  port_->BaudRate(value);
  baud_ = value;
}

}  // namespace RQBusM221
