/*
 * Creates the driver with its setup wrapper and serial link, and passes three driver events on to
 * subscribers of this object. Connect keeps one subscription id for each event, and Disconnect
 * hands those ids back to the driver held at that moment. Replacing the driver therefore has to
 * run between the two calls.
 */
#include "kelbus/driver/Main.h"

#include <QApplication>

#include "kelbus/driver/SerialCommLink.h"
#include "kelbus/driver/SetupWindowSupport.h"
#include "kelbus/driver/frmSetup.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/core/Utl.h"

namespace Kelbus55 {

Main::Main() : utl_(std::make_unique<Toolbox37::Utl>()) {
  utl_->Initialize_ComLibrary("", true, true, false);
  driver_ = std::make_shared<clsDriver>();
  setup_ = std::make_shared<clsSetup>();
  driver_->SetupWindow_(setup_);
  driver_->ComControl_(std::make_shared<SerialCommLink>());
  Connect();
}

// The driver is shared and may outlive this object, while its handlers capture this. Without the
// disconnect a later driver event would call into a destroyed object.
Main::~Main() { Disconnect(); }

void Main::Connect() {
  if (!driver_) return;
  afterTransm_ = driver_->AfterTransm.Connect([this](cdrd_TransmError e) { AfterTransm.Raise(e); });
  settingChanged_ = driver_->SettingChanged.Connect(
      [this](cdrb_SettingID id, const std::string& name, const Toolbox37::Variant& value) {
        SettingChanged.Raise(id, name, value);
      });
  querySetting_ = driver_->QuerySetting.Connect(
      [this](cdrb_SettingID id, const std::string& name, Toolbox37::Variant& value) {
        // The value travels by non-const reference, so what a subscriber writes into it reaches
        // the driver.
        QuerySetting.Raise(id, name, value);
      });
}

void Main::Disconnect() {
  if (!driver_) return;
  driver_->AfterTransm.Disconnect(afterTransm_);
  driver_->SettingChanged.Disconnect(settingChanged_);
  driver_->QuerySetting.Disconnect(querySetting_);
}

std::shared_ptr<clsSetup> Main::Setup() const { return setup_; }
void Main::Setup(std::shared_ptr<clsSetup> value) { setup_ = std::move(value); }

std::shared_ptr<clsDriver> Main::Driver() const { return driver_; }

void Main::Driver(std::shared_ptr<clsDriver> value) {
  // Must come before the assignment, because the stored ids belong to the old driver. With a null
  // value Connect returns at once.
  Disconnect();
  driver_ = std::move(value);
  Connect();
}

std::string Main::ModuleVersion() const {
  return Toolbox37::Utl::VersionText(ModuleVersionMajor, ModuleVersionMinor, ModuleVersionRevision);
}

void Main::AboutModule() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    Toolbox37::Raise(Toolbox37::LibError, "Main - AboutModule", "No window system: the about box can't be shown!");
  Toolbox37::ui::Install();
  detail::ShowLibraryAbout(reinterpret_cast<const void*>(&detail::CpInfoText), "Kelbus55", ModuleVersionMajor,
                           ModuleVersionMinor, ModuleVersionRevision);
}

}  // namespace Kelbus55
