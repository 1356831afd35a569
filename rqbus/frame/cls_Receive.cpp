/*
 * Turns the port's byte stream into one decoded frame at a time. The caller polls Status, which
 * moves waiting input into the scanner and, when no frame is held, decodes the next complete one
 * into the fields. That frame stays until Next_ or ClearAll releases it, so the fields must be
 * read before then.
 */
#include "rqbus/frame/cls_Receive.h"

#include <algorithm>

#include "rqbus/frame/detail/FrameCodec.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__Math.h"

namespace RQBDrv25 {

namespace {
constexpr size_t kHeaderAndCrc = 5;  // type, destination, source, CRC high, CRC low
constexpr int32_t kMaxData = 1025;
}  // namespace

cls_Receive::cls_Receive() : scanner_(std::make_unique<detail::FrameScanner>()) {}
cls_Receive::~cls_Receive() = default;

void cls_Receive::SetPort(std::shared_ptr<PortLink> port, std::shared_ptr<Toolbox37::clsUtil__Math> math) {
  port_ = std::move(port);
  math_ = std::move(math);
}

int32_t cls_Receive::Data(int32_t Index_I) const {
  if (Index_I < 0 || Index_I >= kMaxData) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "Data");
  return data_[static_cast<size_t>(Index_I)];
}

size_t cls_Receive::BufferedBytes() const { return scanner_->Buffered(); }

void cls_Receive::ClearAll() {
  scanner_->Clear();
  if (!port_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "ClearAll");
  port_->InBufferCount(0);
  Next_();
}

void cls_Receive::Next_() {
  held_ = false;
  count_ = 0;
  frameType_ = 0;
  toAddress_ = 0;
  fromAddress_ = 0;
  mask_ = 0;
}

creb_Status cls_Receive::Status() {
  if (!port_ || !math_) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "Status");
  const std::string in = port_->InputData();
  scanner_->Append(in);
  // Input has been drained even while a frame is held; later frames queue in the scanner and come
  // out one per release, even without new input.
  if (held_) return creb_DataAvailable_;
  std::string stuffed;
  if (scanner_->Next(stuffed)) {
    Decode(stuffed);
    return creb_DataAvailable_;
  }
  // The buffer only changes between calls by what arrives, so a changed length means new bytes.
  return in.empty() ? creb_NoDataAvailable_ : creb_ReceivingData_;
}

void cls_Receive::Decode(const std::string& stuffed) {
  held_ = true;
  mask_ = crea_OK_;
  bool loneEsc = false;
  // Unstuffing comes first because the lengths and the CRC refer to the plain bytes.
  const std::string p = detail::UnstuffPayload(stuffed, loneEsc);
  if (loneEsc) mask_ |= crea_DataFormatError_;
  auto byte = [&](size_t i) { return static_cast<int32_t>(static_cast<uint8_t>(p[i])); };
  if (p.size() >= kHeaderAndCrc) {
    frameType_ = byte(0);
    // The receiver's rule of valid types, as the format has it (9 included).
    if (frameType_ != 3 && frameType_ != 4 && frameType_ != 5 && frameType_ != 9) mask_ |= crea_InvalidFrameType_;
    toAddress_ = byte(1);
    fromAddress_ = byte(2);
    // A payload of 8 bytes holds 3 data bytes, at positions 3 to 5.
    count_ = static_cast<int32_t>(p.size() - kHeaderAndCrc);
    if (count_ > kMaxData) {
      // Surplus bytes are left out of Data, but the CRC below still covers them.
      count_ = kMaxData;
      mask_ |= crea_DataOverrun_;
    }
    for (int32_t i = 0; i < count_; ++i) data_[static_cast<size_t>(i)] = byte(static_cast<size_t>(i) + 3);
    int32_t crc = 0;
    // The last two bytes are the CRC itself, high byte first: 0x12 and 0x34 compare as 0x1234.
    for (size_t i = 0; i + 2 < p.size(); ++i) math_->CRC16Single(static_cast<uint8_t>(p[i]), crc);
    if (crc != byte(p.size() - 2) * 256 + byte(p.size() - 1)) mask_ |= crea_BadCRC_;
  } else {
    frameType_ = 0;
    toAddress_ = 0;
    fromAddress_ = 0;
    count_ = 0;
    // Too short for header and CRC: entry 0 takes the length, and the raw bytes, at most 4, follow
    // from entry 1.
    data_[0] = static_cast<int32_t>(p.size());
    for (size_t i = 0; i < p.size(); ++i) data_[i + 1] = byte(i);
    mask_ |= crea_InvalidFrameType_;
  }
}

}  // namespace RQBDrv25
