// frm_DevelopmentModeOptions (" Development Mode Options"): the developer's window, opened modeless at start-up
// with "/DevelopmentModeEnabled" (after the developer login). While it is open the options are active: a forced
// controller ID and hardware revision for the identification, forced results of the three in-unit tests, and the
// offline troubleshooting wizard without a test. Every value lives in the window's controls; closing the window
// (confirmed) ends the options. The object exists for the program's lifetime; its window is built at Load_.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ShellInterfaces.h"

class QCheckBox;
class QComboBox;

namespace RZ5KTest {

class DevelopmentModeOptionsWindow;

class frm_DevelopmentModeOptions : public IDevelopmentModeOptions {
 public:
  frm_DevelopmentModeOptions();
  ~frm_DevelopmentModeOptions() override;
  frm_DevelopmentModeOptions(const frm_DevelopmentModeOptions&) = delete;
  frm_DevelopmentModeOptions& operator=(const frm_DevelopmentModeOptions&) = delete;

  // True from the window's loading until it is closed with "Yes" (false before it was ever loaded).
  bool OptionsActive() override { return optionsActive_; }
  void OptionsActive(bool value) { optionsActive_ = value; }
  bool IsForcedHardwareRevision_();
  // Bit-0 1, Bit-1 2, Bit-2 4, Bit-3 8 (read whether the bit boxes are enabled or not).
  int16_t ForcedHardwareRevision_();
  // The forced ID without one trailing "*"; "" = not forced.
  std::string ForcedControllerID_();
  // The forced ID's text taken as a Boolean; a text that is no Boolean gives False.
  bool HardwareRevisionBit3ForcedHigh_();
  int32_t TestExecution_ControllerTest() override;
  int32_t TestExecution_CableTest() override;
  int32_t TestExecution_RelayboardTest() override;

  // Loads the window (OptionsActive true, "Normal" in the three test boxes) and shows it modeless without owner.
  void Show_();
  // The window (nullptr before it was loaded; hidden, not destroyed, after it was closed).
  QWidget* Window() const;

  // How "Perform Offline Troubleshooting" reaches the wizard: runs it modally and returns its report text
  // (the application controller installs it; without one the button reports that no wizard is available).
  using TroubleshootingRunner = std::function<std::string()>;
  void SetTroubleshootingRunner(TroubleshootingRunner runner) { runner_ = std::move(runner); }

  // The click handlers (the window's controls call them; tests too).
  void chkForceHardwareRevision_Click();
  void cmdPerformOfflineTroubleshooting_Click();

  // The list of cboForcedControllerID.
  static const std::vector<std::string>& ForcedControllerIDList();

 private:
  friend class DevelopmentModeOptionsWindow;
  int32_t Selection(const char* name);
  bool optionsActive_ = false;
  TroubleshootingRunner runner_;
  std::unique_ptr<DevelopmentModeOptionsWindow> window_;
};

}  // namespace RZ5KTest
