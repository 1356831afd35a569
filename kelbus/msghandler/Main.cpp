/*
 * Builds the handler, the setup wrapper and the setup window, then relays the handler's events
 * through three subscriptions. Their ids are valid for the handler that issued them, so a change
 * of handler runs Disconnect, swap, Connect in that order.
 */
#include "kelbus/msghandler/Main.h"

#include "kelbus/msghandler/detail/LibUtl.h"
#include "kelbus/msghandler/frmSetup.h"

namespace Telh55 {

using Toolbox37::Variant;

Main::Main() {
  detail::InitializeLibraryUtl();
  handler_ = std::make_shared<clsHandler>();
  setup_ = std::make_shared<clsSetup>();
  setupForm_ = std::make_shared<frmSetup>();
  setupForm_->QuerySettingFile.Connect([this](std::string& SettingFileInfo_O) {
    // Looked up when the window asks, so a handler set later answers; with no handler the text
    // stays as it was passed in.
    if (handler_) SettingFileInfo_O = handler_->Info(cmhc_SettingFile_).ToString();
  });
  handler_->SetupWindow_(setupForm_);
  setup_->SetupForm_(setupForm_);
  Connect();
}

Main::~Main() {
  Disconnect();
  setupForm_->QuerySettingFile.DisconnectAll();
}

void Main::Connect() {
  if (!handler_) return;
  afterMsgExecute_ = handler_->AfterMsgExecute.Connect(
      [this](cmha_TransmStatus status, cmhb_TransmErrors error, bool changed) {
        AfterMsgExecute.Raise(status, error, changed);
      });
  settingChanged_ = handler_->SettingChanged.Connect(
      [this](cmhd_MsgSettingsID id, const std::string& name, const Variant& value, bool& confirmed) {
        // The host writes its answer through the reference, and clsHandler::Setting raises if it
        // is still false afterwards.
        SettingChanged.Raise(id, name, value, confirmed);
      });
  settingRequested_ = handler_->SettingRequested.Connect(
      [this](cmhd_MsgSettingsID id, const std::string& name, Variant& value) { SettingRequested.Raise(id, name, value); });
}

void Main::Disconnect() {
  if (!handler_) return;
  // These callbacks capture this, and a shared handler can outlive Main.
  handler_->AfterMsgExecute.Disconnect(afterMsgExecute_);
  handler_->SettingChanged.Disconnect(settingChanged_);
  handler_->SettingRequested.Disconnect(settingRequested_);
}

std::shared_ptr<clsSetup> Main::Setup() const { return setup_; }
void Main::Setup(std::shared_ptr<clsSetup> value) { setup_ = std::move(value); }

std::shared_ptr<clsHandler> Main::Handler() const { return handler_; }

void Main::Handler(std::shared_ptr<clsHandler> value) {
  Disconnect();
  handler_ = std::move(value);
  Connect();
}

}  // namespace Telh55
