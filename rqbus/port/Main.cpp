#include "rqbus/port/Main.h"

#include <utility>
#include <vector>

#include "toolbox/core/CommControl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace PortZ15 {

using Toolbox37::Variant;
using Toolbox37::VariantArray;

namespace {

constexpr int kOpenAttempts = 10;
constexpr int16_t kDefaultBufferSize = 8192;

// The list of from/to pairs Exchange takes, with an odd last element as the fallback where one is given.
Variant Pairs(std::vector<Variant> items) {
  VariantArray a;
  a.Items = std::move(items);
  return Variant(std::move(a));
}

// The platform's conversion of a 32-bit value for a 16-bit property: overflow (6) outside -32768..32767.
int16_t To16(int32_t value) { return Variant(value).ToInteger(); }

std::string BoolText(bool v) { return v ? "True" : "False"; }

}  // namespace

Main::Main() : utl_(std::make_unique<Toolbox37::Utl>()) {
  utl_->Initialize_ComLibrary("", true, true, false);
  control_ = std::make_unique<Toolbox37::CommControl>();
  Toolbox37::CommControl& c = *control_;
  c.CommPort(1);
  c.DTREnable(true);
  c.EOFEnable(false);
  c.Handshaking(Toolbox37::comNone);
  c.InBufferSize(kDefaultBufferSize);
  c.InputLen(0);
  c.InputMode(Toolbox37::comInputModeText);
  c.NullDiscard(false);
  c.OutBufferSize(kDefaultBufferSize);
  c.ParityReplace("");
  c.RThreshold(0);
  c.RTSEnable(false);
  c.Settings("9600, N, 8, 1");
  c.SThreshold(0);
  lineMode_ = ccoc_RS232_;
  c.OnComm.Connect([this] {
    commEvent_ = control_->CommEvent();
    OnComm.Raise();
    commEvent_ = 0;
  });
}

Main::~Main() = default;

void Main::LineMode(ccoc_LineMode value) {
  if (value != ccoc_RS232_ && value != ccoc_RS485_TxRTS_)
    Toolbox37::Raise(Toolbox37::LibError, "LineMode", "Illegal LineMode!");
  lineMode_ = value;
}

Variant Main::xShowAllSettings_(const std::optional<std::string>& MsgBoxCaption_I) {
  Toolbox37::CommControl& c = *control_;
  auto& misc = *utl_->Misc();
  auto named = [&](int32_t value, std::vector<Variant> pairs) {
    pairs.emplace_back("???");
    return std::to_string(value) + " - " + misc.Exchange(Variant(value), Pairs(std::move(pairs))).ToString();
  };
  const std::vector<std::string> lines{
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

void Main::OutputData(const Variant& value) {
  if (lineMode_ == ccoc_RS485_TxRTS_) {
    // A byte array goes out byte for byte; other values as their text.
    std::string text;
    if (value.IsArray()) {
      const std::vector<uint8_t> bytes = value.ToBytes();
      text.assign(bytes.begin(), bytes.end());
    } else {
      text = value.ToString();
    }
    utl_->Comm()->TxRS485(To16(rs485PortNo_), text);
    return;
  }
  control_->Output(value);
}

int16_t Main::InBufferCount() { return control_->InBufferCount(); }
void Main::InBufferCount(int16_t) { control_->InBufferCount(0); }

Variant Main::InputData() {
  try {
    return control_->Input();
  } catch (const Toolbox37::Error&) {
    return Variant();
  }
}

int32_t Main::OutBufferCount() { return control_->OutBufferCount(); }

bool Main::PortOpen() const { return control_->PortOpen(); }

void Main::PortOpen(bool value) {
  if (!value) {
    control_->PortOpen(false);
    return;
  }
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    try {
      control_->PortOpen(true);
    } catch (const Toolbox37::Error&) {
      // A port in use or missing: try again at once.
    }
    if (control_->PortOpen()) break;
  }
  if (!control_->PortOpen()) Toolbox37::Raise(Toolbox37::LibError, "PortOpen", "Unable to open COM port!");
}

int32_t Main::CommPort() const { return control_->CommPort(); }

void Main::CommPort(int32_t value) {
  control_->CommPort(To16(value));
  rs485PortNo_ = value;
}

ccod_Baudrate Main::BaudRate() const {
  return static_cast<ccod_Baudrate>(utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComBaudrate_).ToLong());
}

void Main::BaudRate(ccod_Baudrate value) {
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComBaudrate_, Variant(static_cast<int32_t>(value)));
}

ccoe_ParityMode Main::Parity() const {
  const std::string letter = Toolbox37::cp1252::Upper(
      utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComParity_).ToString());
  static const std::vector<std::string> kLetters{"N", "O", "E", "S", "M"};
  for (size_t i = 0; i < kLetters.size(); ++i)
    if (letter == kLetters[i]) return static_cast<ccoe_ParityMode>(i);
  Toolbox37::RaisePlatform(Toolbox37::errTypeMismatch, "Parity");
}

void Main::Parity(ccoe_ParityMode value) {
  const Variant letter = utl_->Misc()->Exchange(Variant(static_cast<int32_t>(value)),
                                                Pairs({0, "N", 1, "O", 2, "E", 3, "S", 4, "M"}));
  utl_->Comm()->ComSetting(control_.get(), Toolbox37::ccoc_ComParity_, letter);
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
  return control_->WaitInput(1, static_cast<int64_t>(TimeoutMs_I * 1'000'000.0));
}

}  // namespace PortZ15
