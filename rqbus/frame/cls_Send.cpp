/*
 * Builds a frame from the stored fields, writes it to the port and estimates when it has left the
 * line. Set the fields first, then call Execute, then poll Transferred, which compares a stopwatch
 * with the computed time and does not ask the port.
 */
#include "rqbus/frame/cls_Send.h"

#include "rqbus/frame/Enums.h"
#include "rqbus/frame/detail/FrameCodec.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"
#include "toolbox/core/clsUtil__Math.h"

namespace RQBDrv25 {

namespace {

// A template, so that the const and the writing Data share one bounds check.
template <class Array>
auto& Entry(Array& data, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(data.size()))
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "Data");
  return data[static_cast<size_t>(index)];
}

}  // namespace

cls_Send::cls_Send() = default;
cls_Send::~cls_Send() = default;

void cls_Send::SetPort(std::shared_ptr<PortLink> port, std::shared_ptr<Toolbox37::clsUtil__Math> math) {
  port_ = std::move(port);
  math_ = std::move(math);
}

int32_t cls_Send::Data(int32_t Index_I) const { return Entry(data_, Index_I); }
void cls_Send::Data(int32_t Index_I, int32_t value) { Entry(data_, Index_I) = value; }

void cls_Send::Execute() {
  if (!port_ || !math_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "Execute");
  std::string payload;
  int32_t crc = 0;
  // The range is checked here, not in the setters; the port is written only after the whole
  // payload is built, so a bad value sends nothing.
  auto append = [&](int32_t value) {
    if (value < 0 || value > 255) Toolbox37::RaisePlatform(Toolbox37::errOverflow, "Execute");
    const auto byte = static_cast<uint8_t>(value);
    payload.push_back(static_cast<char>(byte));
    math_->CRC16Single(byte, crc);
  };
  append(frameType_);
  append(toAddress_);
  append(fromAddress_);
  if (frameType_ == cmaa_DataWithAcknowledge_ || frameType_ == cmaa_DataWithoutAcknowledge_)
    for (int32_t i = 0; i < count_; ++i) append(Entry(data_, i));
  // The CRC bytes bypass append so that they do not feed the CRC; stuffing comes later, so the CRC
  // covers the unstuffed bytes.
  payload.push_back(static_cast<char>((crc >> 8) & 0xFF));
  payload.push_back(static_cast<char>(crc & 0xFF));

  const std::string frame = std::string(2, detail::kPreambleByte) + detail::kStartMarker +
                            detail::StuffPayload(payload) + detail::kEndMarker;
  port_->OutputData(frame);

  const int32_t baud = port_->BaudRate();
  if (baud == 0) Toolbox37::RaisePlatform(Toolbox37::errDivisionByZero, "Execute");
  // Ten bits per character: 11 characters at 9600 baud give about 11458 microseconds.
  expectedUs_ = (static_cast<double>(frame.size()) * 10'000'000.0 + 2.0) / baud;
  if (!stopwatch_) stopwatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  stopwatch_->Start();
}

bool cls_Send::Transferred() {
  if (!stopwatch_) stopwatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  return stopwatch_->Elapsed().ToDouble() > expectedUs_;
}

}  // namespace RQBDrv25
