#include "rqbus/master221/clsShrPortZ_V30X.h"

#include <utility>
#include <vector>

#include "toolbox/core/CommControl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace RQBusM221 {

using Toolbox37::Variant;

namespace {

constexpr int kOpenAttempts = 10;
constexpr int16_t kInBufferSize = 1024;
constexpr int16_t kOutBufferSize = 512;

Toolbox37::clsUtil__Comm& Comm() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Comm>(); }
Toolbox37::clsUtil__Misc& Misc() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Misc>(); }

// The from/to pairs Exchange takes, an odd last element being the fallback.
Variant Pairs(std::vector<Variant> items) {
  Toolbox37::VariantArray a;
  a.Items = std::move(items);
  return Variant(std::move(a));
}

// A 32-bit value for a 16-bit property: overflow (6) outside -32768..32767.
int16_t To16(int32_t value) { return Variant(value).ToInteger(); }

std::string BoolText(bool v) { return v ? "True" : "False"; }

int32_t Field(Toolbox37::CommControl* c, Toolbox37::ccoc_ComParameters field) {
  return Comm().ComSetting(c, field).ToLong();
}

void Field(Toolbox37::CommControl* c, Toolbox37::ccoc_ComParameters field, int32_t value) {
  Comm().ComSetting(c, field, Variant(value));
}

}  // namespace

clsShrPortZ_V30X::clsShrPortZ_V30X() : control_(std::make_unique<Toolbox37::CommControl>()) {
  Toolbox37::CommControl& c = *control_;
  c.CommPort(1);
  c.DTREnable(true);
  c.EOFEnable(false);
  c.Handshaking(Toolbox37::comNone);
  c.InBufferSize(kInBufferSize);
  c.InputLen(0);
  c.InputMode(Toolbox37::comInputModeText);
  c.NullDiscard(false);
  c.OutBufferSize(kOutBufferSize);
  c.ParityReplace("");
  c.RThreshold(0);
  c.RTSEnable(false);
  c.Settings("9600, N, 8, 1");
  c.SThreshold(0);
  c.OnComm.Connect([this] {
    commEvent_ = control_->CommEvent();
    OnComm.Raise();
    commEvent_ = 0;
  });
}

clsShrPortZ_V30X::~clsShrPortZ_V30X() = default;

void clsShrPortZ_V30X::LineMode_(yrcom_LineMode value) {
  if (value != RS232_ && value != RS485_TxRTS_)
    Toolbox37::Raise(Toolbox37::LibError, "LineMode_", "Illegal LineMode!");
  lineMode_ = value;
}

Variant clsShrPortZ_V30X::xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I) {
  const Toolbox37::CommControl& c = *control_;
  auto named = [](int32_t value, std::vector<Variant> pairs) {
    pairs.emplace_back("???");
    return std::to_string(value) + " - " + Misc().Exchange(Variant(value), Pairs(std::move(pairs))).ToString();
  };
  const std::string lines[] = {
      "CommPort= " + std::to_string(c.CommPort()),
      "DTREnable= " + BoolText(c.DTREnable()),
      "EOFEnable= " + BoolText(c.EOFEnable()),
      "Handshaking= " + named(c.Handshaking(), {0, "None", 1, "Xon/Xoff", 2, "CTS/RTS", 3, "Xon/Xoff+CTS/RTS"}),
      "InBufferSize= " + std::to_string(c.InBufferSize()),
      "InputLen= " + std::to_string(c.InputLen()),
      "InputMode= " + named(c.InputMode(), {0, "Text", 1, "Binary"}),
      "NullDiscard= " + BoolText(c.NullDiscard()),
      "OutBufferSize= " + std::to_string(c.OutBufferSize()),
      "ParityReplace= " + c.ParityReplace(),
      "PortOpen= " + BoolText(c.PortOpen()),
      "RThreshold= " + std::to_string(c.RThreshold()),
      "RTSEnable= " + BoolText(c.RTSEnable()),
      "Settings= " + c.Settings(),
      "SThreshold= " + std::to_string(c.SThreshold()),
      "LineMode= " + named(lineMode_, {0, "RS232", 1, "RS485_TxRTS"}),
  };
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  const std::string title = MsgBoxCaption_I && !MsgBoxCaption_I->empty() ? *MsgBoxCaption_I : "PortZ Settings";
  Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly, title);
  return Variant();
}

void clsShrPortZ_V30X::OutputData_(const Variant& value) {
  if (lineMode_ != RS485_TxRTS_) {
    control_->Output(value);
    return;
  }
  // A byte array goes out byte for byte; other values as their text.
  std::string text;
  if (value.IsArray()) {
    const std::vector<uint8_t> bytes = value.ToBytes();
    text.assign(bytes.begin(), bytes.end());
  } else {
    text = value.ToString();
  }
  Comm().TxRS485(To16(rs485PortNo_), text);
}

int16_t clsShrPortZ_V30X::InBufferCount_() { return control_->InBufferCount(); }
void clsShrPortZ_V30X::InBufferCount_(int16_t) { control_->InBufferCount(0); }

Variant clsShrPortZ_V30X::InputData_() {
  try {
    return control_->Input();
  } catch (const Toolbox37::Error&) {
    return Variant();
  }
}

int32_t clsShrPortZ_V30X::OutBufferCount_() { return control_->OutBufferCount(); }

bool clsShrPortZ_V30X::PortOpen_() const { return control_->PortOpen(); }

void clsShrPortZ_V30X::PortOpen_(bool value) {
  if (!value) {
    control_->PortOpen(false);
    return;
  }
  for (int attempt = 0; attempt < kOpenAttempts && !control_->PortOpen(); ++attempt) {
    try {
      control_->PortOpen(true);
    } catch (const Toolbox37::Error&) {
      // A port in use or missing: the next attempt follows at once.
    }
  }
  if (!control_->PortOpen()) Toolbox37::Raise(Toolbox37::LibError, "PortOpen_", "Unable to open COM port!");
}

int32_t clsShrPortZ_V30X::CommPort_() const { return control_->CommPort(); }

void clsShrPortZ_V30X::CommPort_(int32_t value) {
  control_->CommPort(To16(value));
  rs485PortNo_ = value;
}

yrcom_Baudrate clsShrPortZ_V30X::Baudrate_() const {
  return static_cast<yrcom_Baudrate>(Field(control_.get(), Toolbox37::ccoc_ComBaudrate_));
}
void clsShrPortZ_V30X::Baudrate_(yrcom_Baudrate value) { Field(control_.get(), Toolbox37::ccoc_ComBaudrate_, value); }

yrcom_ParityMode clsShrPortZ_V30X::Parity_() const {
  const std::string letter =
      Toolbox37::cp1252::Upper(Comm().ComSetting(control_.get(), Toolbox37::ccoc_ComParity_).ToString());
  static const std::string kLetters = "NOESM";
  const size_t at = letter.size() == 1 ? kLetters.find(letter[0]) : std::string::npos;
  if (at == std::string::npos) Toolbox37::RaisePlatform(Toolbox37::errTypeMismatch, "Parity_");
  return static_cast<yrcom_ParityMode>(at);
}

void clsShrPortZ_V30X::Parity_(yrcom_ParityMode value) {
  const Variant letter =
      Misc().Exchange(Variant(static_cast<int32_t>(value)), Pairs({0, "N", 1, "O", 2, "E", 3, "S", 4, "M"}));
  Comm().ComSetting(control_.get(), Toolbox37::ccoc_ComParity_, letter);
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
  return control_->WaitInput(1, static_cast<int64_t>(TimeoutMs_I * 1'000'000.0));
}

}  // namespace RQBusM221
