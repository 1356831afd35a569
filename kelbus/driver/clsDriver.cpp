/*
 * Joins the driver's settings, line state and counters to the wire cycles and reports what came of
 * each transmission. The members share the DriverState in Impl, which the KelbusLine is built on.
 * Initialize must load the settings and a serial link must be set before the port can be opened,
 * and opening also calibrates the receive timer. TransmCommand and TransmToken run a cycle, pick
 * the counter for its result and hand both to Finish, which keeps the record that Info and the
 * error members read and then tells the event handlers and the setup window.
 */
#include "kelbus/driver/clsDriver.h"

#include <array>
#include <climits>
#include <exception>
#include <string>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/KelbusLine.h"
#include "kelbus/driver/WireCycles.h"
#include "kelbus/driver/clsSetup.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"

namespace Kelbus55 {

namespace {

using Toolbox37::Variant;

// Key is the name that goes out with QuerySetting and SettingChanged; Default is the value in
// force until Initialize or the Setting member replaces it.
struct SettingInfo {
  const char* Key;
  int32_t Default;
};

// Indexed by cdrb_SettingID (element 0 unused).
constexpr std::array<SettingInfo, 18> kSettings{{
    {"", 0},
    {"UseUartBuffer", 0},
    {"CheckCRC", -1},
    {"TanswerMaxCommand", 11},
    {"TanswerMaxToken", 11},
    {"TacknowledgeMax", 11},
    {"TmessageMax", 11},
    {"TslaveSyncMax", 11},
    {"TbusFreeMax", 11},
    {"TbyteMax", 2},
    {"TstartSyncMin", 1},
    {"TdelayMin", 1},
    {"TstartMin", 1},
    {"TfreeMin", 9},
    {"MasterAddress", 126},
    {"Stopbits", 2},
    {"StopbitProlongationDelay", 0},
    {"CRCScheme", 0},
}};

constexpr detail::SettingsLoadTexts kLoadTexts{"clsDriver - zLoadsettings", "QuerySetting event - No value returned!",
                                               "Error - Loading Kelbus Settings", "Continuing with current value."};

// Indexed directly by the transmission error code, so the order must match cdrd_TransmError, and a
// new code needs its text at the same position.
constexpr const char* kErrorTexts[] = {
    "",
    "Com-Error: Device fault",
    "Timeout: M-S answer-block (wait)",
    "Timeout: M-S answer-block (recv)",
    "CRC8-err: M-S answer-block",
    "Reject: M-S answer-block",
    "Timeout: M-S acknowledge (wait)",
    "Timeout: M-S acknowledge (recv)",
    "Neg-ack: M-S message",
    "Timeout: S-M answer-block (wait)",
    "Timeout: S-M answer-block (recv)",
    "CRC8-err: S-M answer-block",
    "Reject: S-M answer-block",
    "Timeout: S-M message (wait)",
    "Timeout: S-M message (recv)",
    "CRC16-err: S-M message",
    "Timeout: S-M bus-free (wait)",
    "Timeout: S-M bus-free (recv)",
    "Timeout: S-S sync/call-block",
    "Timeout: S-S sync/call-block (recv)",
    "Reject: S-S cycle done",
    "Timeout: S-S cycle (wait)",
    "Timeout: S-S cycle (recv)",
};

// The details of "Unable to open COM-port!" for a driver without a serial line: only the library's Main gives its
// driver one.
constexpr const char* kNoLineDetails =
    "The driver has no serial line. Create the library's Main: it gives its driver (Main.Driver) the serial line.";

constexpr int32_t kBaudRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 128000};

// The link is outside code (a serial control, a simulated peer): an exception of another type that it lets out
// becomes the driver's own error, so no foreign exception leaves the library.
template <class F>
auto ownErrors(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const Toolbox37::Error&) {
    // An error that is already the library's own passes on unchanged, with its number, source and
    // text.
    throw;
  } catch (const std::exception& e) {
    Toolbox37::Raise(Toolbox37::LibError, detail::kDriverClass, std::string("Communication link failed: ") + e.what());
  } catch (...) {
    Toolbox37::Raise(Toolbox37::LibError, detail::kDriverClass, "Communication link failed!");
  }
}

void checkSettingId(int32_t id) {
  if (id < cdrb_SettingID_First_ || id > cdrb_SettingID_Last_)
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, detail::kDriverClass);
}

}  // namespace

// Accepts any number, since callers may pass one of their own: a value outside the table gives the
// fixed text for unknown errors instead of an index out of range.
std::string TransmErrorText(int32_t error) {
  if (error >= 0 && error <= cdrd_TransmError_Last) return kErrorTexts[error];
  return "Error: >>> Unknown <<<";
}

// Only a missing first byte of the answer block counts as no response; an answer that breaks off
// is a real error. A finished exchange between two slaves is classed with the rejects, because the
// master got no message. Codes not listed here, unknown ones included, are real errors.
cdre_TransmErrorType TransmErrorTypeOf(int32_t error) {
  switch (error) {
    case 0: return cdre_NoError_;
    case cdrd_M2S_WaitTmO_AnswerBlock_:
    case cdrd_S2M_WaitTmO_AnswerBlock_: return cdre_NoResponse_;
    case cdrd_M2S_Reject_:
    case cdrd_S2M_Reject_:
    case cdrd_S2S_CycleDone_: return cdre_Reject_;
    default: return cdre_RealError_;
  }
}

// The whole state of one driver. The order of the first two members matters: line is initialised
// from st, so st has to be declared before it.
struct clsDriver::Impl {
  detail::DriverState st;
  detail::KelbusLine line{st};
  // Set at the end of Initialize; Open_ refuses to open the port without it.
  bool initialized = false;
  bool usesHiResTimer = false;
  // Indexed by cdra_InfoID 6..14.
  std::array<int32_t, 15> counters{};
  // The record of the latest finished transmission. Finish fills it as a whole, so its fields
  // belong to the same cycle.
  struct {
    int32_t type = 0;
    int32_t address = 0;
    cdrd_TransmError error = detail::kTransmOk;
    cdre_TransmErrorType errorType = cdre_NoError_;
    std::vector<uint8_t> message;
    int32_t length = 0;
  } last;
  // Takes the message a slave may send when SlavePresent hands it the token, so that the caller of
  // SlavePresent needs no buffer.
  std::vector<uint8_t> presenceBuffer = std::vector<uint8_t>(detail::kRxBufferSize);
  std::shared_ptr<clsSetup> setupWindow;

  void Count(cdra_InfoID id) {
    Toolbox37::detail::CountUp(counters[id], detail::kDriverClass);
  }

  // Counts a transmission under its outcome and its kind, keeps its record and announces it.
  cdrd_TransmError Finish(cdrc_TransmType type, cdrd_TransmError error, cdra_InfoID outcome,
                          const std::vector<uint8_t>& message, int32_t length,
                          Toolbox37::Event<cdrd_TransmError>& after) {
    Count(outcome);
    Count(type == cdrc_Command_ ? cdra_Transm_CommandCount_ : cdra_Transm_TokenCount_);
    last.type = type;
    // Read from the state and not passed in, so SlavePresent must keep the probed address in place
    // until Finish is done.
    last.address = st.slaveAddress;
    last.error = error;
    last.errorType = TransmErrorTypeOf(error);
    // The whole vector is copied, not just the message: after a command it also holds the two
    // CRC16 bytes, and after a token whatever lies behind the received bytes. The length beside it
    // marks the valid part.
    last.message = message;
    last.length = length;
    // The counters and the record are complete at this point, so a handler that asks for Info or
    // TransmError sees this transmission and not the one before.
    after.Raise(error);
    if (setupWindow) setupWindow->AfterTransm_();
    return error;
  }

  void Calibrate() {
    // A nonzero fixed tick count replaces the measurement; zero means that the line has to
    // measure.
    if (int32_t fixed = detail::FixedReceiveTimerTicks()) {
      st.ticks = fixed;
      return;
    }
    line.CalibrateReceiveTimer();
  }
};

clsDriver::clsDriver() : d_(std::make_unique<Impl>()) {
  // With the defaults in place the settings are usable before Initialize, and they are the current
  // values it starts from on its first run.
  for (int32_t id = cdrb_SettingID_First_; id <= cdrb_SettingID_Last_; ++id) d_->st.settings[id] = kSettings[id].Default;
  d_->usesHiResTimer = Toolbox37::clsUtil_PrecisionTimer().Available();
}

clsDriver::~clsDriver() {
  // The window is shared and may outlive the driver, so its pointer back must be cleared here or
  // it would dangle.
  if (d_->setupWindow) d_->setupWindow->Driver_(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Line mode, address, rate, port

void clsDriver::LineMode(cdri_LineMode value) {
  // The mode can change only while the port is closed; this test comes first, so a refused call
  // leaves the old mode.
  if (Open_()) Toolbox37::Raise(Toolbox37::UsageError, "LineMode_", "Can't change linemode when driver is open!");
  switch (value) {
    case cdri_RS485_:
      // The UART follows the com port (a port without one is refused when the driver is opened).
      d_->st.lineMode = value;
      if (d_->st.comPort >= 5)
        Toolbox37::Raise(Toolbox37::UsageError, "LineMode", "RS485 LineMode can not be set when ComPort is greather than 4!");
      break;
    case cdri_RS232_:
      d_->st.lineMode = value;
      break;
    default:
      Toolbox37::Raise(Toolbox37::UsageError, "LineMode_", "Illegal linemode!");
  }
}

cdri_LineMode clsDriver::LineMode() const { return d_->st.lineMode; }

std::string clsDriver::xLineModeDescription() const {
  switch (d_->st.lineMode) {
    case cdri_RS485_: return "RS485";
    case cdri_RS232_: return "RS232";
    default: return "???";
  }
}

// Stored without a range check. A number that does not fit the address byte (outside 0 to 127)
// raises only when a cycle builds its call block.
void clsDriver::SlaveAddress(int32_t value) { d_->st.slaveAddress = value; }
int32_t clsDriver::SlaveAddress() const { return d_->st.slaveAddress; }

void clsDriver::BaudRate(int32_t value) {
  bool valid = false;
  for (int32_t rate : kBaudRates) valid = valid || rate == value;
  if (!valid)
    Toolbox37::Raise(Toolbox37::LibError, detail::kDriverClass,
                     detail::ErrDescription(Toolbox37::detail::ProcedureName(detail::kDriverClass, "ComPort_"),
                                            "Invalid baudrate!"));
  d_->st.baudRate = value;
  // Relative to 19200 baud: 9600 gives 2.0 and 38400 gives 0.5. The list check above has ruled out
  // a division by zero. It is set before the port is reopened, so the line finds the rate and this
  // factor in agreement.
  d_->st.f = 19200.0f / static_cast<float>(value);
  if (Open_()) d_->line.OpenPort(true);
}

int32_t clsDriver::BaudRate() const { return d_->st.baudRate; }

void clsDriver::ComPort(int32_t value) {
  // In RS-485 mode the port selects the UART.
  if (d_->st.lineMode == cdri_RS485_) detail::CheckRs485Port(value);
  d_->st.comPort = value;
  // An open port is opened again so that the new number takes effect at once; a closed one picks
  // it up at the next opening.
  if (Open_()) d_->line.OpenPort(true);
}

int32_t clsDriver::ComPort() const { return d_->st.comPort; }

// ---------------------------------------------------------------------------------------------------------------
// Opening

void clsDriver::Open_(bool value) {
  // Closing comes before the checks below, so it needs neither Initialize nor a serial link.
  if (!value) {
    ownErrors([&] { d_->line.OpenPort(false); });
    return;
  }
  if (!d_->initialized)
    Toolbox37::Raise(Toolbox37::LibError, detail::kDriverClass,
                     detail::ErrDescription(Toolbox37::detail::ProcedureName(detail::kDriverClass, "Open_"),
                                            "Driver not initialized!", ""));
  if (!d_->st.comm)
    Toolbox37::Raise(Toolbox37::LibError, detail::kDriverClass,
                     detail::ErrDescription(Toolbox37::detail::ProcedureName(detail::kDriverClass, "Open_"),
                                            "Unable to open COM-port!", kNoLineDetails));
  try {
    ownErrors([&] { d_->line.OpenPort(true); });
  } catch (const Toolbox37::Error& e) {
    // Raised again under the driver's own heading, with the text of the first error kept as the
    // details.
    Toolbox37::Raise(
        Toolbox37::LibError, detail::kDriverClass,
        detail::ErrDescription(Toolbox37::detail::ProcedureName(detail::kDriverClass, "Open_"),
                               "Unable to open COM-port!", e.Description()));
  }
  if (!d_->usesHiResTimer)
    Toolbox37::Raise(Toolbox37::LibError, "Open_", "Fatal error: High performance counter not supported!");
  // Done at each opening, once the port is open, so the tick count is fresh before the first
  // transmission.
  ownErrors([&] { d_->Calibrate(); });
}

// Without a link the driver counts as closed, which lets the mode, rate and port be set before a
// link is given.
bool clsDriver::Open_() const { return d_->st.comm ? d_->st.comm->PortOpen() : false; }

Variant clsDriver::InitializeTimer() {
  d_->Calibrate();
  return Variant();
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

Variant clsDriver::Initialize() {
  Variant value;  // not cleared between the queries
  for (int32_t id = cdrb_SettingID_First_; id <= cdrb_SettingID_Last_; ++id) {
    const std::string key = kSettings[id].Key;
    // The handler answers through value. TakeLoadedSetting then gets the stored number by
    // reference, together with the texts for a failed load.
    QuerySetting.Raise(static_cast<cdrb_SettingID>(id), key, value);
    detail::TakeLoadedSetting(value, key, d_->st.settings[id], kLoadTexts);
  }
  // Reached only when the loop has run through; an exception during the first load leaves the
  // driver uninitialised.
  d_->initialized = true;
  return Variant();
}

int32_t clsDriver::Setting(cdrb_SettingID SettingID_I) const {
  checkSettingId(SettingID_I);
  return d_->st.settings[SettingID_I];
}

void clsDriver::Setting(cdrb_SettingID SettingID_I, const Variant& Value_I) {
  checkSettingId(SettingID_I);
  // Compared with the stored number: a comparison with Null is never true; a text must be a number.
  if (Value_I.IsNull()) return;
  if (!Value_I.IsNumeric()) Toolbox37::RaisePlatform(Toolbox37::errTypeMismatch, detail::kDriverClass);
  // Setting the same number again raises no event. The comparison is made before the conversion to
  // a whole number, so 11.4 against a stored 11 counts as a change.
  if (Value_I.ToDouble() == static_cast<double>(d_->st.settings[SettingID_I])) return;
  // Raised before the new value is stored: a handler that reads the setting still gets the old
  // number, and one that throws keeps the change from happening.
  SettingChanged.Raise(SettingID_I, std::string(kSettings[SettingID_I].Key), Value_I);
  d_->st.settings[SettingID_I] = Value_I.ToLong();
}

// ---------------------------------------------------------------------------------------------------------------
// Transmissions

cdrd_TransmError clsDriver::TransmCommand(std::vector<uint8_t>& TxBytes_I, int32_t NofTxBytes_I) {
  // An exception leaves here before Finish, so a cycle that throws is not counted, recorded or
  // announced; a cycle that returns an error code is.
  const cdrd_TransmError e = ownErrors([&] {
    return detail::RunCommandCycle(d_->line, d_->st.settings, d_->st.slaveAddress, TxBytes_I, NofTxBytes_I);
  });
  // Starts as the error count and is replaced for the two results that have their own counter, so
  // a new error code is counted as an error without a change here.
  cdra_InfoID outcome = cdra_Transm_CommandErrorCount_;
  if (e == 0) outcome = cdra_Transm_CommandOKCount_;
  if (e == cdrd_M2S_Reject_) outcome = cdra_Transm_CommandRejectCount_;
  return d_->Finish(cdrc_Command_, e, outcome, TxBytes_I, NofTxBytes_I, AfterTransm);
}

cdrd_TransmError clsDriver::TransmToken(std::vector<uint8_t>& RxBytes_O, int32_t& NofRxBytes_O) {
  const cdrd_TransmError e = ownErrors([&] {
    return detail::RunTokenCycle(d_->line, d_->st.settings, d_->st.slaveAddress, RxBytes_O, NofRxBytes_O);
  });
  cdra_InfoID outcome = cdra_Transm_TokenErrorCount_;
  if (e == 0) outcome = cdra_Transm_TokenOKCount_;
  if (e == cdrd_S2M_Reject_) outcome = cdra_Transm_TokenRejectCount_;
  // Counted on its own although its error type is reject, so the reject counter holds only tokens
  // that the slave turned down.
  if (e == cdrd_S2S_CycleDone_) outcome = cdra_Transm_TokenSlaveSlaveCount_;
  return d_->Finish(cdrc_Token_, e, outcome, RxBytes_O, NofRxBytes_O, AfterTransm);
}

bool clsDriver::SlavePresent(const Variant& Address_I) {
  const int32_t address = Address_I.IsMissing() ? d_->st.slaveAddress : Address_I.ToLong();
  const int32_t saved = d_->st.slaveAddress;
  // The probe is a full token cycle through TransmToken: it is counted, replaces the last record
  // and raises AfterTransm, all with the probed address. The saved address must come back on both
  // ways out, or later transmissions would go to the wrong slave.
  d_->st.slaveAddress = address;
  cdrd_TransmError e;
  try {
    int32_t count = 0;
    e = TransmToken(d_->presenceBuffer, count);
  } catch (...) {
    d_->st.slaveAddress = saved;
    throw;
  }
  d_->st.slaveAddress = saved;
  // A reject also proves that a slave is there. The three exchange results can come only after the
  // slave has answered the token and its call block has arrived, even if the rest of the exchange
  // then failed.
  switch (static_cast<int32_t>(e)) {
    case 0:
    case cdrd_S2M_Reject_:
    case cdrd_S2S_CycleDone_:
    case cdrd_S2S_CycleFailWait_:
    case cdrd_S2S_CycleFailRecv_: return true;
    default: return false;
  }
}

cdrd_TransmError clsDriver::TransmError() const { return d_->last.error; }
cdre_TransmErrorType clsDriver::TransmErrorType() const { return d_->last.errorType; }

std::string clsDriver::TransmErrorDescription(const Variant& ErrorValue_I) const {
  if (ErrorValue_I.IsMissing()) return TransmErrorText(d_->last.error);
  return TransmErrorText(ErrorValue_I.ToLong());
}

// ---------------------------------------------------------------------------------------------------------------
// Info

Variant clsDriver::Info(cdra_InfoID InfoID_I, const Variant& Index_I) const {
  const std::string source = Toolbox37::detail::MemberSource(detail::kDriverClass, "Info");
  switch (InfoID_I) {
    case cdra_Transm_Type_: return d_->last.type;
    case cdra_Transm_Address_: return d_->last.address;
    case cdra_Transm_Error_: return static_cast<int32_t>(d_->last.error);
    case cdra_Transm_ErrorType_: return static_cast<int32_t>(d_->last.errorType);
    case cdra_Transm_Message_: return Variant::FromBytes(d_->last.message);
    case cdra_Transm_MessageLen_: return d_->last.length;
    case cdra_Misc_TimerTicks_: return d_->st.ticks;
    case cdra_Misc_UsesHiResTimer_: return d_->usesHiResTimer;
    case cdra_Misc_DefaultSettings_: {
      // An omitted index becomes 0, which no setting uses, so it ends in the same error as any
      // other unknown index. Index 3 gives 11, the default of TanswerMaxCommand.
      const int32_t index = Index_I.IsMissing() ? 0 : Index_I.ToLong();
      if (index < cdrb_SettingID_First_ || index > cdrb_SettingID_Last_)
        Toolbox37::Raise(Toolbox37::LibError, source, "Unknown index!");
      return kSettings[index].Default;
    }
    default:
      // The counters are indexed by the info ID itself, so this range test is also what keeps the
      // access inside the array.
      if (InfoID_I >= cdra_Transm_CommandCount_ && InfoID_I <= cdra_Transm_TokenSlaveSlaveCount_)
        return d_->counters[InfoID_I];
      Toolbox37::Raise(Toolbox37::LibError, source, "Unknown subject/item!");
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Library-internal members

void clsDriver::ComControl_(std::shared_ptr<CommLink> control) {
  // A link with an open port cannot be swapped, since the port would stay open with no driver to
  // close it. An empty pointer is accepted and takes the link away; Open_ then reports that there
  // is no serial line.
  if (d_->st.comm && d_->st.comm->PortOpen())
    Toolbox37::Raise(Toolbox37::UsageError, Toolbox37::detail::MemberSource(detail::kDriverClass, "ComControl_"),
                     "Can't change comm-control when current is open!");
  d_->st.comm = std::move(control);
}

std::shared_ptr<CommLink> clsDriver::ComControl_() const { return d_->st.comm; }

void clsDriver::SetupWindow_(std::shared_ptr<clsSetup> window) {
  // The old window is released first, so two windows never point to this driver through here.
  // Passing the same window again works, as it is attached anew below, and an empty pointer only
  // detaches.
  if (d_->setupWindow) d_->setupWindow->Driver_(nullptr);
  d_->setupWindow = std::move(window);
  if (d_->setupWindow) d_->setupWindow->Driver_(this);
}

}  // namespace Kelbus55
