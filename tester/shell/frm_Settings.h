// frm_Settings: the tester's settings store and its modal settings dialog ("Settings") in one object. The values
// come from the application INI file ([Settings], [Configuration] BenchTestMode) and, for the serial port and the
// baud rate, from the bus driver, their only holder. Every setter writes its value back into the INI contents at
// once (bench test mode never); the file is written when the application saves it. A text holding a "[" with a "]"
// after it is never written (the INI file could take its line for a section's header): the dialog's OK refuses it
// in a box that names the field, and one read from the file stays in its line as it is. The store also carries the
// shell's view, development and bench test modes and shows them on the main window through its links.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ShellInterfaces.h"

class QDialog;
class QTabWidget;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPushButton;
class QCheckBox;

namespace Toolbox37 {
class clsUtil_IniFile;
}
namespace Kelbus55 {
class Main;
}
namespace Telh55 {
class Main;
}

namespace RZ5KTest {

// What the store changes outside itself: the main window's controls and the application controller's updates.
// A link left empty does nothing.
struct SettingsLinks {
  std::function<void(bool running)> MainTimer;                  // tmrMain
  std::function<void(const std::string& caption)> SerialPortLabel;  // lblSerialPort
  // pnlBenchTestModeEnabledSign and mnu_Sep_Tools_2.
  std::function<void(bool visible)> BenchTestSigns;
  // tlbViewTestDetails, the View separator before mnuDebugIO, mnuDebugIO, mnuViewMode(3), mnuDebugApplication,
  // pnlDebugModeEnabledSign.
  std::function<void(bool visible)> DevelopmentSigns;
  // mnuViewMode checks, the main tab page and its containers, the keyboard/display test timer.
  std::function<void(int32_t viewMode)> ViewMode;
  std::function<void()> UpdateTestButtons;
  std::function<void()> EnableDisableMenuItems;
};

class frm_Settings : public ISettings {
 public:
  frm_Settings(std::shared_ptr<Toolbox37::clsUtil_IniFile> iniFile, std::shared_ptr<Kelbus55::Main> kelbus,
               std::shared_ptr<Telh55::Main> telh = nullptr);
  ~frm_Settings() override;
  frm_Settings(const frm_Settings&) = delete;
  frm_Settings& operator=(const frm_Settings&) = delete;

  void SetLinks(SettingsLinks links) { links_ = std::move(links); }

  // 0: driver slave address 0, every setting read from the INI file (the port setter opens the driver), menu
  // items re-evaluated.
  void Initialize_() override;
  void Val_DefaultOperatorName_(const std::string& value);
  std::string Val_DefaultOperatorName_() override { return defaultOperatorName_; }
  // A folder that does not exist becomes the standard report folder (not created).
  void Val_DefaultSaveReportAsFolder_(const std::string& FolderSpec_I);
  std::string Val_DefaultSaveReportAsFolder_() override { return defaultSaveReportAsFolder_; }
  // The standard report folder is created first (failing: "Unexpected Error - ID: 180727", nothing changes); a
  // folder that does not exist becomes the standard report folder.
  void Val_GeneralReportFolder_(const std::string& FolderSpec_I);
  std::string Val_GeneralReportFolder_() override { return generalReportFolder_; }
  void Val_DealerName_(const std::string& value);
  std::string Val_DealerName_() override { return dealerName_; }
  int32_t Val_Baudrate_();
  // A rate the driver refuses is reported in a box; 19200 is used and written instead.
  void Val_Baudrate_(int32_t value);
  void BenchTestMode_(bool value) override;
  bool BenchTestMode_() override { return benchTestMode_; }
  bool DevelopmentMode_() override { return developmentMode_; }
  void DevelopmentMode_(bool value) override;
  std::string FileLocation_(int32_t FileType_I) override;
  int32_t Val_SerialPort_();
  // Reopens the driver on the port; a port that fails asks the operator for another one ("Error - Opening Serial
  // Port"); an empty answer ends the program.
  void Val_SerialPort_(int32_t port);
  std::string SettingsInfo();
  int32_t Val_ViewMode_() const { return viewMode_; }
  void Val_ViewMode_(int32_t ViewMode_I) override;
  // Shows the dialog modally on the page (a negative index becomes 0, written back).
  void Show_(int16_t& TabIndex_I);
  void Show_(int32_t Tab_I) override;

  // The standard report folder: the program folder followed by "/Reports".
  static std::string StandardReportFolder();

  // The dialog (built on first use) and its controls by their names.
  QDialog* Window();
  QTabWidget* tabMain();
  QListWidget* lstSerialPort();
  QLineEdit* Text(const char* objectName);
  QPushButton* Button(const char* objectName);
  QCheckBox* chkShowDetails();

  // Tests: a responder acts on the shown dialog instead of the operator (it presses a button or closes it);
  // without one the dialog runs modally. Returns the previous responder.
  using Responder = std::function<void(frm_Settings&)>;
  static Responder SetResponder(Responder responder);

 private:
  void SettingsEngine(int32_t direction);
  void FillPortList();
  int32_t TickedPort();
  void OnItemChanged(QListWidgetItem* item);
  void SelectPage(int32_t index);
  void BuildWindow();
  void ChooseFolder(QLineEdit* box, const std::string& prompt);
  // The four texts before OK applies them: the first one the INI file must not hold is named in a box and gets the
  // focus on its page; false then.
  bool TextsAccepted();
  // Writes a text setting unless its line could read as a section's header.
  void PutText(const char* key, const std::string& value);
  void OpenDriver(int32_t port);

  std::shared_ptr<Toolbox37::clsUtil_IniFile> iniFile_;
  std::shared_ptr<Kelbus55::Main> kelbus_;
  std::shared_ptr<Telh55::Main> telh_;
  SettingsLinks links_;
  int32_t viewMode_ = 0;
  bool developmentMode_ = false;
  bool benchTestMode_ = false;
  std::string defaultOperatorName_;
  std::string dealerName_;
  std::string generalReportFolder_;
  std::string defaultSaveReportAsFolder_;
  bool viewModeRunning_ = false;
  bool pageRunning_ = false;
  bool tickRunning_ = false;
  std::unique_ptr<QDialog> window_;
};

}  // namespace RZ5KTest
