/*
 * Keeps the handler's settings, telegram and results in Impl, the state that MsgExecute works on,
 * and reaches the driver through a HandlerBus adapter. Initialize has to come first: until it has
 * finished once, exchanges end with the not-initialised code and KelbusDriver_ raises. A protocol
 * is chosen after Initialize, because Initialize selects MessageSystem again. Accessors check
 * indexes and byte values, while most counts and ids are stored unchecked and are judged when the
 * exchange uses them.
 */
#include "kelbus/msghandler/clsHandler.h"

#include <array>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/detail/HandlerState.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"

namespace Telh55 {

namespace {

using Toolbox37::Variant;

// Key is the name the host sees in both setting events; Default is the start value and the answer
// to Info's default query.
struct SettingInfo {
  const char* Key;
  int32_t Default;
};

// Indexed by cmhd_MsgSettingsID (element 0 unused).
constexpr std::array<SettingInfo, 9> kSettings{{
    {"", 0},
    {"ErrorRetryMaxCount", 0},
    {"CommandRejectRetryMaxCount", 3},
    {"CommandNoResponseRetryMaxCount", 0},
    {"TokenRejectRetryMaxCount", 3},
    {"TokenNoResponseRetryMaxCount", 0},
    {"PreTokens", 1},
    {"PostTokens", 1},
    {"ErrorTokens", 1},
}};

constexpr const char* kClass = "clsHandler";

// The driver's rule for the host's answers, with the handler's texts.
constexpr Kelbus55::detail::SettingsLoadTexts kLoadTexts{
    "clsHandler - zLoadsettings", "SettingRequested-event - No value returned!",
    "Error - Loading MessageHandler Settings", "Continueing with current value."};

// The enum type can carry any integer, so ids such as 0 and 9 are refused here before they index
// the arrays.
void checkSettingId(int32_t id) {
  if (id < cmhd_MsgSettingsID_First_ || id > cmhd_MsgSettingsID_Last_)
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, kClass);
}

void checkByteIndex(int32_t index) {
  if (index < 0 || index >= detail::kMsgBufferSize) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, kClass);
}

// Adapts the driver to the bus interface. Without a driver it reports a closed port and address 0,
// but the two transmit calls use the pointer directly, so a caller must have seen Open return true
// first.
class DriverBusImpl : public detail::HandlerBus {
 public:
  explicit DriverBusImpl(std::shared_ptr<Kelbus55::clsDriver> driver) : driver_(std::move(driver)) {}
  bool Open() override { return driver_ && driver_->Open_(); }
  int32_t SlaveAddress() override { return driver_ ? driver_->SlaveAddress() : 0; }
  int32_t MasterAddress() override { return driver_ ? driver_->Setting(Kelbus55::cdrb_MasterAddress_) : 0; }
  cmhb_TransmErrors TransmCommand(std::vector<uint8_t>& tx, int32_t n) override {
    // A plain cast is enough because the driver's codes and this enum share their numbers;
    // renumbering one side would mislabel results.
    return static_cast<cmhb_TransmErrors>(driver_->TransmCommand(tx, n));
  }
  cmhb_TransmErrors TransmToken(std::vector<uint8_t>& rx, int32_t& n) override {
    return static_cast<cmhb_TransmErrors>(driver_->TransmToken(rx, n));
  }

 private:
  std::shared_ptr<Kelbus55::clsDriver> driver_;
};

}  // namespace

namespace detail {

HandlerBus::~HandlerBus() = default;

std::shared_ptr<HandlerBus> DriverBus(std::shared_ptr<Kelbus55::clsDriver> driver) {
  return std::make_shared<DriverBusImpl>(std::move(driver));
}

// Leaves the initialised flag alone and is undone by Initialize, so a test calls Initialize first
// and SetBus after it.
void SetBus(clsHandler& handler, std::shared_ptr<HandlerBus> bus) { handler.d_->bus = std::move(bus); }

}  // namespace detail

// MsgExecute picks the counter to raise from this result. Unknown numbers are accepted too and
// count as errors.
cmha_TransmStatus StatusOfError(int32_t error) {
  switch (error) {
    case cmhb_OK_: return cmha_Online_;
    case cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_:
    case cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_: return cmha_Offline_;
    default: return cmha_Error_;
  }
}

clsHandler::clsHandler() : d_(std::make_unique<Impl>()) {
  for (int32_t id = cmhd_MsgSettingsID_First_; id <= cmhd_MsgSettingsID_Last_; ++id)
    d_->settings[id] = kSettings[id].Default;
}

// The window is shared and may live longer, so its raw pointer back is cleared. The comparison
// spares a window that another handler has since taken over.
clsHandler::~clsHandler() {
  if (d_->window && d_->window->Handler_() == this) d_->window->Handler_(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Settings and binding

int32_t clsHandler::Setting(cmhd_MsgSettingsID SettingID_I) const {
  checkSettingId(SettingID_I);
  return d_->settings[SettingID_I];
}

void clsHandler::Setting(cmhd_MsgSettingsID SettingID_I, const Variant& Value_I) {
  checkSettingId(SettingID_I);
  if (Toolbox37::CompareVariants(Variant(d_->settings[SettingID_I]), Value_I) != 0) {
    // Starting from false means that a change without a listening host is refused; an equal value
    // skips the event altogether.
    bool confirmed = false;
    SettingChanged.Raise(SettingID_I, std::string(kSettings[SettingID_I].Key), Value_I, confirmed);
    if (!confirmed)
      Toolbox37::Raise(Toolbox37::UsageError, Toolbox37::detail::MemberSource(kClass, "Setting_"), "Event not confirmed!");
  }
  d_->settings[SettingID_I] = Value_I.ToLong();
}

Variant clsHandler::Initialize(std::shared_ptr<Kelbus55::clsDriver> KelbusDriver_I, const std::string& SettingFileInfo_I) {
  d_->driver = std::move(KelbusDriver_I);
  d_->bus = detail::DriverBus(d_->driver);
  d_->settingFile = SettingFileInfo_I;

  Variant value;  // not cleared between the requests
  for (int32_t id = cmhd_MsgSettingsID_First_; id <= cmhd_MsgSettingsID_Last_; ++id) {
    const std::string key = kSettings[id].Key;
    SettingRequested.Raise(static_cast<cmhd_MsgSettingsID>(id), key, value);
    Kelbus55::detail::TakeLoadedSetting(value, key, d_->settings[id], kLoadTexts);
  }

  d_->protocol = cmhe_MessageSystem_;
  // Set last, so an exception while the settings load leaves a new handler uninitialised.
  d_->initialized = true;
  return Variant();
}

void clsHandler::KelbusDriver_(std::shared_ptr<Kelbus55::clsDriver> value) {
  if (!d_->initialized)
    Toolbox37::Raise(Toolbox37::LibError, Toolbox37::detail::MemberSource(kClass, "KelbusDriver_"),
                     "Handler not initialized");
  d_->driver = std::move(value);
  // The adapter holds its own driver pointer, so without a new one exchanges would go on using the
  // old driver.
  d_->bus = detail::DriverBus(d_->driver);
}

void clsHandler::SetupWindow_(std::shared_ptr<frmSetup> window) {
  // Releasing comes before binding, so passing the same window again still ends with it bound. A
  // null window only releases.
  if (d_->window && d_->window->Handler_() == this) d_->window->Handler_(nullptr);
  d_->window = std::move(window);
  if (d_->window) d_->window->Handler_(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Status and errors

cmhb_TransmErrors clsHandler::TransmError() const { return d_->error; }

cmha_TransmStatus clsHandler::TransmStatus(const Variant& TransmError_I) const {
  if (TransmError_I.IsMissing()) return d_->status;
  return StatusOfError(TransmError_I.ToLong());
}

std::string clsHandler::TransmErrorDescription(const Variant& TransmError_I) const {
  const int32_t error = TransmError_I.IsMissing() ? static_cast<int32_t>(d_->error) : TransmError_I.ToLong();
  switch (error) {
    case cmhb_ErrKelbus_M2S_Reject_:
    case cmhb_ErrKelbus_S2M_Reject_: return Kelbus55::TransmErrorText(error) + " ( reject retry timeout )";
    case cmhb_ErrTelh_NotInitialized_: return "Message I/O handler not initialized";
    case cmhb_ErrTelh_IncorrMessageLen_: return "Incorrect input message length";
    default: return Kelbus55::TransmErrorText(error);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Telegram

void clsHandler::MsgTelegram(int32_t value) { d_->telegram = value; }
// For MessageSystem the id is split in buildHeader: 1298 gives task 5 (1298 / 256) and operation
// 18 (1298 & 255). Above 65535 the task no longer fits a byte and raises an overflow; the Ovisar
// and RZX-Loader headers take at most 255.
int32_t clsHandler::MsgTelegram() const { return d_->telegram; }
// With 0 the exchange sends no command and goes straight to polling.
void clsHandler::MsgOutputCount(int32_t value) { d_->outputCount = value; }
int32_t clsHandler::MsgOutputCount() const { return d_->outputCount; }
int32_t clsHandler::MsgInputCount() const { return d_->inputCount; }
// For example, 12 accepts only 12 bytes, while -12 accepts 12 or more. With 0, a request ends as
// soon as its command succeeds, without a poll.
void clsHandler::MsgInputCountExp(int32_t value) { d_->inputCountExp = value; }
int32_t clsHandler::MsgInputCountExp() const { return d_->inputCountExp; }
void clsHandler::MsgProtocol(cmhe_MsgProtocol value) { d_->protocol = value; }
cmhe_MsgProtocol clsHandler::MsgProtocol() const { return d_->protocol; }

void clsHandler::MsgOutput(int32_t ByteIdx_I, int32_t value) {
  checkByteIndex(ByteIdx_I);
  // Checked before the cast, which would otherwise turn 300 into 44.
  Toolbox37::detail::CheckedByte(value, kClass);
  // Header bytes written here may be replaced by buildHeader: MessageSystem fills 0 to 9, Ovisar
  // 0, RZX-Loader 0 and 2, and Raw none.
  d_->out[ByteIdx_I] = static_cast<uint8_t>(value);
}

int32_t clsHandler::MsgOutput(int32_t ByteIdx_I) const {
  checkByteIndex(ByteIdx_I);
  return d_->out[ByteIdx_I];
}

int32_t clsHandler::MsgInput(int32_t ByteIdx_I) const {
  checkByteIndex(ByteIdx_I);
  // A new attempt resets the count but not this buffer, so only bytes below MsgInputCount belong
  // to the reply.
  return d_->in[ByteIdx_I];
}

// ---------------------------------------------------------------------------------------------------------------
// Info

Variant clsHandler::Info(cmhc_MsgInfoID SubjectItem_I, const Variant& Index_I) const {
  const std::string source = Toolbox37::detail::MemberSource(kClass, "Info");
  switch (SubjectItem_I) {
    case cmhc_TransmOnlineCount_: return d_->onlineCount;
    case cmhc_TransmErrorCount_: return d_->errorCount;
    case cmhc_TransmOfflineCount_: return d_->offlineCount;
    case cmhc_SlaveAddress_: return d_->last.slave;
    case cmhc_ErrorValue_: return static_cast<int32_t>(d_->error);
    case cmhc_ErrorType_: return static_cast<int32_t>(d_->status);
    // The last record is copied when MsgExecute ends, so later writes to the output buffer do not
    // alter it; the protocol text below follows the current selection instead.
    case cmhc_MessageOutput_: return Variant::FromBytes(d_->last.out);
    case cmhc_MessageOutputCount_: return d_->last.outputCount;
    case cmhc_MessageInput_: return Variant::FromBytes(d_->last.in);
    case cmhc_MessageInputCount_: return d_->last.inputCount;
    case cmhc_MessageInputCountExp_: return d_->last.inputCountExp;
    // True once the latest attempt has polled, whatever the poll returned; it stays false when
    // only a command was sent.
    case cmhc_MessageInputDone_: return d_->inputDone;
    case cmhc_MessageProtocolDescription_:
      switch (d_->protocol) {
        case cmhe_MessageSystem_: return "MessageSystem";
        case cmhe_Ovisar_: return "Ovisar";
        case cmhe_RZXLoader_: return "RZX-Loader";
        case cmhe_Raw_: return "Raw";
        default: return ">>> Unknown <<<";
      }
    case cmhc_DefaultSettings_: {
      // A missing index becomes 0, which lies below the first id and therefore raises.
      const int32_t index = Index_I.IsMissing() ? 0 : Index_I.ToLong();
      if (index < cmhd_MsgSettingsID_First_ || index > cmhd_MsgSettingsID_Last_)
        Toolbox37::Raise(Toolbox37::LibError, source, "Unknown index!");
      return kSettings[index].Default;
    }
    case cmhc_SettingFile_: return d_->settingFile;
    default: Toolbox37::Raise(Toolbox37::LibError, source, "Unknown subject/item!");
  }
}

}  // namespace Telh55
