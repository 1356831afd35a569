/*
 * Puts a typed property interface over one serial control and chooses the send path by line mode:
 * the control's output for RS-232, the utility library's UART helper for RS-485. Receiving goes
 * through the control in both modes. Baud rate, parity, data bits and stop bits have no copy here;
 * their accessors read and edit single fields of the control's settings text. The RS-485 path uses
 * its own port number, so CommPort must be written before the first send in that mode, even for
 * port 1. 32-bit arguments for 16-bit properties are range-checked before the control sees them.
 */
#include "rqbus/port/Main.h"

#include <string>

#include "rqbus/port/detail/ControlPort.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace PortZ15 {

using Toolbox37::Variant;

namespace {

constexpr int16_t kDefaultBufferSize = 8192;

}  // namespace

using detail::To16;

Main::Main() : utl_(std::make_unique<Toolbox37::Utl>()) {
  // The library is initialised before the control is created and before its helpers are used by
  // any member.
  utl_->Initialize_ComLibrary("", true, true, false);
  control_ = std::make_unique<Toolbox37::CommControl>();
  detail::SetDefaults(*control_, kDefaultBufferSize, kDefaultBufferSize);
  lineMode_ = ccoc_RS232_;
  // The lambda keeps this, which stays valid because the class can't be copied or moved. The code
  // is stored before the event is passed on, so a client's handler can read CommEvent, and is
  // cleared once the handlers have returned.
  control_->OnComm.Connect([this] {
    commEvent_ = control_->CommEvent();
    OnComm.Raise();
    commEvent_ = 0;
  });
}

// Defaulted here because the header only forward-declares the two owned types, and unique_ptr
// needs them complete to delete them. Members go in reverse order of declaration, so the control
// is destroyed before utl_ and OnComm, which its handler uses.
Main::~Main() = default;

void Main::LineMode(ccoc_LineMode value) {
  // Tested before the assignment, so a refused value leaves the old mode working.
  if (value != ccoc_RS232_ && value != ccoc_RS485_TxRTS_)
    Toolbox37::Raise(Toolbox37::LibError, "LineMode", "Illegal LineMode!");
  lineMode_ = value;
}

Variant Main::xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I) {
  detail::ShowAllSettings(*control_, lineMode_, MsgBoxCaption_I, *utl_->Misc());
  return Variant();
}

void Main::OutputData(const Variant& value) {
  if (lineMode_ == ccoc_RS485_TxRTS_) {
    // This path bypasses the control, so it doesn't depend on PortOpen. The number comes from
    // rs485PortNo_, not from the control's own CommPort.
    utl_->Comm()->TxRS485(To16(rs485PortNo_), detail::BytesOf(value));
    return;
  }
  control_->Output(value);
}

int16_t Main::InBufferCount() { return control_->InBufferCount(); }
// The argument is ignored; the control is given 0 whatever the caller writes.
void Main::InBufferCount(int16_t) { control_->InBufferCount(0); }

Variant Main::InputData() {
  try {
    return control_->Input();
  } catch (const Toolbox37::Error&) {
    // Only library errors, such as reading a closed port, become Empty; a caller can't tell them
    // from a value that was Empty anyway.
    return Variant();
  }
}

int32_t Main::OutBufferCount() { return control_->OutBufferCount(); }

bool Main::PortOpen() const { return control_->PortOpen(); }

void Main::PortOpen(bool value) {
  if (value)
    detail::OpenWithAttempts(*control_, "PortOpen");
  else
    control_->PortOpen(false);
}

int32_t Main::CommPort() const { return control_->CommPort(); }

void Main::CommPort(int32_t value) {
  // The control goes first: if To16 overflows, as for 32768, or the control refuses the number,
  // the exception leaves rs485PortNo_ unchanged and both numbers still agree.
  control_->CommPort(To16(value));
  rs485PortNo_ = value;
}

ccod_Baudrate Main::BaudRate() const {
  return static_cast<ccod_Baudrate>(utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComBaudrate_).ToLong());
}

void Main::BaudRate(ccod_Baudrate value) {
  // Replaces one field and keeps the other three: writing 19200 to "9600,N,8,1" gives
  // "19200,N,8,1". The control checks the result and raises 380 for a rate it doesn't accept.
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComBaudrate_, Variant(static_cast<int32_t>(value)));
}

ccoe_ParityMode Main::Parity() const {
  return static_cast<ccoe_ParityMode>(
      detail::ParityNumber(utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComParity_), "Parity"));
}

void Main::Parity(ccoe_ParityMode value) {
  // The letter is looked up before the settings text is touched, so an unknown number raises with
  // the old parity intact. Parity() makes the reverse trip: 2 is stored as "E" and read back as 2.
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComParity_, detail::ParityLetter(*utl_->Misc(), value));
}

ccof_Databits Main::Databits() const {
  return static_cast<ccof_Databits>(utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComDatabits_).ToLong());
}

void Main::Databits(ccof_Databits value) {
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComDatabits_, Variant(static_cast<int32_t>(value)));
}

ccog_Stopbits Main::StopBits() const {
  return static_cast<ccog_Stopbits>(utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComStopbits_).ToLong());
}

void Main::StopBits(ccog_Stopbits value) {
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComStopbits_, Variant(static_cast<int32_t>(value)));
}

bool Main::DTREnable() const { return control_->DTREnable(); }
void Main::DTREnable(bool value) { control_->DTREnable(value); }
ccoa_FlowControl Main::Handshaking() const { return static_cast<ccoa_FlowControl>(control_->Handshaking()); }
void Main::Handshaking(ccoa_FlowControl value) { control_->Handshaking(To16(value)); }
int32_t Main::InBufferSize() const { return control_->InBufferSize(); }
void Main::InBufferSize(int32_t value) { control_->InBufferSize(To16(value)); }
int32_t Main::InputLen() const { return control_->InputLen(); }
void Main::InputLen(int32_t value) { control_->InputLen(To16(value)); }
ccob_InputMode Main::InputMode() const { return static_cast<ccob_InputMode>(control_->InputMode()); }
void Main::InputMode(ccob_InputMode value) { control_->InputMode(To16(value)); }
int32_t Main::OutBufferSize() const { return control_->OutBufferSize(); }
void Main::OutBufferSize(int32_t value) { control_->OutBufferSize(To16(value)); }
bool Main::RTSEnable() const { return control_->RTSEnable(); }
void Main::RTSEnable(bool value) { control_->RTSEnable(value); }
bool Main::CDHolding() { return control_->CDHolding(); }
bool Main::CTSHolding() { return control_->CTSHolding(); }
bool Main::DSRHolding() { return control_->DSRHolding(); }
int32_t Main::RThreshold() const { return control_->RThreshold(); }
void Main::RThreshold(int32_t value) { control_->RThreshold(To16(value)); }

bool Main::WaitInput(double TimeoutMs_I) {
  // Waits for at least one byte. Milliseconds become whole nanoseconds, so 100 gives 100,000,000
  // and fractions of a millisecond still count.
  return control_->WaitInput(1, static_cast<int64_t>(TimeoutMs_I * 1'000'000.0));
}

}  // namespace PortZ15
