/*
 * Wraps one owned serial control behind typed properties, most of them plain forwards that narrow
 * 32-bit values through To16. Baud rate, parity, data bits and stop bits take another way, through
 * the utility library's ComSetting, which edits the control's settings. Output splits on
 * lineMode_, while input comes from the control in both modes. The RS-485 path uses rs485PortNo_
 * instead of the control's port, so CommPort_ has to be written before the first output in that
 * mode.
 */
#include "rqbus/master221/clsShrPortZ_V30X.h"

#include "rqbus/port/detail/ControlPort.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace RQBusM221 {

using Toolbox37::Variant;

namespace {

constexpr int16_t kInBufferSize = 1024;
constexpr int16_t kOutBufferSize = 512;

Toolbox37::clsUtil__Comm& Comm() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Comm>(); }
Toolbox37::clsUtil__Misc& Misc() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Misc>(); }

// Reads one settings field as a number; the overload below writes one. Parity is held as a letter,
// so it has its own conversion and does not come through here.
int32_t Field(Toolbox37::CommControl* c, Toolbox37::ccoc_ComParameters field) {
  return Comm().ComSetting(c, field).ToLong();
}

void Field(Toolbox37::CommControl* c, Toolbox37::ccoc_ComParameters field, int32_t value) {
  Comm().ComSetting(c, field, Variant(value));
}

}  // namespace

using PortZ15::detail::To16;

clsShrPortZ_V30X::clsShrPortZ_V30X() : control_(std::make_unique<Toolbox37::CommControl>()) {
  PortZ15::detail::SetDefaults(*control_, kInBufferSize, kOutBufferSize);
  // The event code is copied before subscribers run, so they can read it through CommEvent_, and
  // cleared once they return. The lambda keeps a pointer to this object, which holds because the
  // control is owned here and the class cannot be copied or moved.
  control_->OnComm.Connect([this] {
    commEvent_ = control_->CommEvent();
    OnComm.Raise();
    commEvent_ = 0;
  });
}

// Defined here because the header only forward-declares CommControl, and unique_ptr needs the
// complete type to delete it.
clsShrPortZ_V30X::~clsShrPortZ_V30X() = default;

void clsShrPortZ_V30X::LineMode_(yrcom_LineMode value) {
  if (value != RS232_ && value != RS485_TxRTS_)
    Toolbox37::Raise(Toolbox37::LibError, "LineMode_", "Illegal LineMode!");
  lineMode_ = value;
}

Variant clsShrPortZ_V30X::xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I) {
  PortZ15::detail::ShowAllSettings(*control_, lineMode_, MsgBoxCaption_I, Misc());
  return Variant();
}

void clsShrPortZ_V30X::OutputData_(const Variant& value) {
  if (lineMode_ == RS485_TxRTS_)
    Comm().TxRS485(To16(rs485PortNo_), PortZ15::detail::BytesOf(value));
  else
    control_->Output(value);
}

int16_t clsShrPortZ_V30X::InBufferCount_() { return control_->InBufferCount(); }
void clsShrPortZ_V30X::InBufferCount_(int16_t) { control_->InBufferCount(0); }

Variant clsShrPortZ_V30X::InputData_() {
  try {
    // The error is dropped, so a caller gets no code for a failed read. An exception of a type
    // other than Toolbox37::Error still passes through.
    return control_->Input();
  } catch (const Toolbox37::Error&) {
    return Variant();
  }
}

int32_t clsShrPortZ_V30X::OutBufferCount_() { return control_->OutBufferCount(); }

bool clsShrPortZ_V30X::PortOpen_() const { return control_->PortOpen(); }

void clsShrPortZ_V30X::PortOpen_(bool value) {
  if (value)
    PortZ15::detail::OpenWithAttempts(*control_, "PortOpen_");
  else
    control_->PortOpen(false);
}

int32_t clsShrPortZ_V30X::CommPort_() const { return control_->CommPort(); }

void clsShrPortZ_V30X::CommPort_(int32_t value) {
  // The control takes the number first. If To16 or the control raises, rs485PortNo_ keeps its old
  // value and the two paths do not drift apart; 40000, for example, overflows before either is
  // changed.
  control_->CommPort(To16(value));
  rs485PortNo_ = value;
}

yrcom_Baudrate clsShrPortZ_V30X::Baudrate_() const {
  // The cast checks nothing: a rate in the settings that has no enumerator comes back as its plain
  // number.
  return static_cast<yrcom_Baudrate>(Field(control_.get(), Toolbox37::ccoc_ComBaudrate_));
}
void clsShrPortZ_V30X::Baudrate_(yrcom_Baudrate value) { Field(control_.get(), Toolbox37::ccoc_ComBaudrate_, value); }

yrcom_ParityMode clsShrPortZ_V30X::Parity_() const {
  return static_cast<yrcom_ParityMode>(
      PortZ15::detail::ParityNumber(Comm().ComSetting(control_.get(), Toolbox37::ccoc_ComParity_), "Parity_"));
}

// Parity crosses between number and letter in both directions: Even_ (2) is written as "E", and
// Parity_ turns "E" back into 2.
void clsShrPortZ_V30X::Parity_(yrcom_ParityMode value) {
  Comm().ComSetting(control_.get(), Toolbox37::ccoc_ComParity_, PortZ15::detail::ParityLetter(Misc(), value));
}

yrcom_Databits clsShrPortZ_V30X::Databits_() const {
  return static_cast<yrcom_Databits>(Field(control_.get(), Toolbox37::ccoc_ComDatabits_));
}
void clsShrPortZ_V30X::Databits_(yrcom_Databits value) { Field(control_.get(), Toolbox37::ccoc_ComDatabits_, value); }
yrcom_Stopbits clsShrPortZ_V30X::Stopbits_() const {
  return static_cast<yrcom_Stopbits>(Field(control_.get(), Toolbox37::ccoc_ComStopbits_));
}
void clsShrPortZ_V30X::Stopbits_(yrcom_Stopbits value) { Field(control_.get(), Toolbox37::ccoc_ComStopbits_, value); }

bool clsShrPortZ_V30X::DTREnable_() const { return control_->DTREnable(); }
void clsShrPortZ_V30X::DTREnable_(bool value) { control_->DTREnable(value); }
yrcom_FlowControl clsShrPortZ_V30X::Handshaking_() const {
  return static_cast<yrcom_FlowControl>(control_->Handshaking());
}
void clsShrPortZ_V30X::Handshaking_(yrcom_FlowControl value) { control_->Handshaking(To16(value)); }
int32_t clsShrPortZ_V30X::InBufferSize_() const { return control_->InBufferSize(); }
void clsShrPortZ_V30X::InBufferSize_(int32_t value) { control_->InBufferSize(To16(value)); }
int32_t clsShrPortZ_V30X::InputLen_() const { return control_->InputLen(); }
void clsShrPortZ_V30X::InputLen_(int32_t value) { control_->InputLen(To16(value)); }
yrcom_InputMode clsShrPortZ_V30X::InputMode_() const { return static_cast<yrcom_InputMode>(control_->InputMode()); }
void clsShrPortZ_V30X::InputMode_(yrcom_InputMode value) { control_->InputMode(To16(value)); }
int32_t clsShrPortZ_V30X::OutBufferSize_() const { return control_->OutBufferSize(); }
void clsShrPortZ_V30X::OutBufferSize_(int32_t value) { control_->OutBufferSize(To16(value)); }
bool clsShrPortZ_V30X::RTSEnable_() const { return control_->RTSEnable(); }
void clsShrPortZ_V30X::RTSEnable_(bool value) { control_->RTSEnable(value); }
bool clsShrPortZ_V30X::CDHolding_() { return control_->CDHolding(); }
bool clsShrPortZ_V30X::CTSHolding_() { return control_->CTSHolding(); }
bool clsShrPortZ_V30X::DSRHolding_() { return control_->DSRHolding(); }
int32_t clsShrPortZ_V30X::RThreshold_() const { return control_->RThreshold(); }
void clsShrPortZ_V30X::RThreshold_(int32_t value) { control_->RThreshold(To16(value)); }

bool clsShrPortZ_V30X::WaitInput(double TimeoutMs_I) {
  // Converts milliseconds to whole nanoseconds, so 2.5 becomes 2,500,000; the cast cuts off any
  // smaller fraction.
  return control_->WaitInput(1, static_cast<int64_t>(TimeoutMs_I * 1'000'000.0));
}

}  // namespace RQBusM221
