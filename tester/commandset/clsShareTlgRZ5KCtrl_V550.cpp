// The telegram layer of the controller command set: configuration, the message handler, framing and executing
// one telegram, and the shared range checks.
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"

#include <cmath>
#include <limits>

#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/detail/CommandSetInternal.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {

using Toolbox37::errObjectNotSet;
using Toolbox37::errOverflow;
using Toolbox37::errSubscriptOutOfRange;
using Toolbox37::errTypeMismatch;
using Toolbox37::RaisePlatform;

namespace commandset {

void RaiseText(const char* source, const char* description) { Toolbox37::Raise(Toolbox37::UsageError, source, description); }

void CheckSubscript(int32_t index, int32_t count, const char* source) {
  if (index < 0 || index >= count) RaisePlatform(errSubscriptOutOfRange, source);
}

int32_t Near(double value, const char* source) { return Toolbox37::detail::RoundToLong(value, source); }

}  // namespace commandset

namespace {
using commandset::kHeaderBytes;
// The handler's output buffer (indices 0..256).
constexpr int32_t kOutputBufferBytes = 257;
// The longest message the handler frames: its length travels in one header byte.
constexpr int32_t kMessageBytesMax = 255;
}  // namespace

clsShareTlgRZ5KCtrl_V550::Request& clsShareTlgRZ5KCtrl_V550::Request::Byte(int64_t value) {
  bytes.push_back(Toolbox37::detail::CheckedByte(value, source));
  return *this;
}

clsShareTlgRZ5KCtrl_V550::Request& clsShareTlgRZ5KCtrl_V550::Request::Address(int32_t address) {
  if (address < 0 || address > 65535) RaisePlatform(errOverflow, source);
  bytes.push_back(static_cast<uint8_t>(address & 255));
  bytes.push_back(static_cast<uint8_t>(address / 256));
  return *this;
}

clsShareTlgRZ5KCtrl_V550::Request& clsShareTlgRZ5KCtrl_V550::Request::Bytes(const std::vector<int32_t>& values,
                                                                            int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    commandset::CheckSubscript(i, static_cast<int32_t>(values.size()), source);
    Byte(values[i]);
  }
  return *this;
}

clsShareTlgRZ5KCtrl_V550::Request& clsShareTlgRZ5KCtrl_V550::Request::Text(const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  return *this;
}

clsShareTlgRZ5KCtrl_V550::clsShareTlgRZ5KCtrl_V550() = default;
clsShareTlgRZ5KCtrl_V550::~clsShareTlgRZ5KCtrl_V550() = default;

int32_t clsShareTlgRZ5KCtrl_V550::Config_ADConverterType_() const { return configADType_; }
void clsShareTlgRZ5KCtrl_V550::Config_ADConverterType_(int32_t ADConverterType_I) { configADType_ = ADConverterType_I; }
int32_t clsShareTlgRZ5KCtrl_V550::Config_ControllerModel_() const { return configModel_; }
void clsShareTlgRZ5KCtrl_V550::Config_ControllerModel_(int32_t ControllerModel_I) { configModel_ = ControllerModel_I; }

void clsShareTlgRZ5KCtrl_V550::TelegramHandler_(std::shared_ptr<Telh55::clsHandler> ObjRef_I) {
  handler_ = std::move(ObjRef_I);
}

void clsShareTlgRZ5KCtrl_V550::TelegramHandler_(const Toolbox37::Variant& ObjRef_I) {
  if (!ObjRef_I.IsObject()) RaisePlatform(errTypeMismatch, "TelegramHandler_");
  const auto& ref = ObjRef_I.ToObject();
  if (ref.IsNothing()) {
    handler_.reset();
    return;
  }
  auto handler = ref.As<Telh55::clsHandler>();
  if (!handler) RaisePlatform(errTypeMismatch, "TelegramHandler_");
  handler_ = std::move(handler);
}

int32_t clsShareTlgRZ5KCtrl_V550::Execute(int32_t Telegram_I, const Request& Request_I, int32_t ReplyBytes_I) {
  if (!handler_) RaisePlatform(errObjectNotSet, Request_I.source);
  const auto count = static_cast<int32_t>(Request_I.bytes.size());
  // A request beyond the output buffer fails as its bytes would be written; one that fits the buffer but not the
  // message's length byte fails as the handler would frame it. Both before anything is sent.
  if (kHeaderBytes + count > kOutputBufferBytes) RaisePlatform(errSubscriptOutOfRange, Request_I.source);
  if (kHeaderBytes + count > kMessageBytesMax) RaisePlatform(errOverflow, Request_I.source);
  Telh55::clsHandler& h = *handler_;
  h.MsgTelegram(Telegram_I);
  h.MsgOutputCount(kHeaderBytes + count);
  h.MsgInputCountExp(ReplyBytes_I >= 0 ? kHeaderBytes + ReplyBytes_I : ReplyBytes_I - kHeaderBytes);
  for (int32_t k = 0; k < count; ++k) h.MsgOutput(kHeaderBytes + k, Request_I.bytes[k]);
  return static_cast<int32_t>(h.MsgExecute());
}

int32_t clsShareTlgRZ5KCtrl_V550::In(int32_t k) const { return handler_->MsgInput(kHeaderBytes + k); }

}  // namespace RZ5KTest
