// frmSetupView: the message handler's setup window ("MSK Handler Setup"): the eight retry and token settings in a
// New and a Curr. column, a flow chart of one exchange, the exchange counters and a debug log of up to three lines
// per exchange. It is destroyed when it closes.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "kelbus/msghandler/Export.h"

class QCheckBox;
class QFrame;
class QLabel;
class QTabWidget;

namespace Toolbox37 {
class CSVList;
}
namespace Kelbus55::detail {
class DebugList;
class SettingsGrid;
}  // namespace Kelbus55::detail

namespace Telh55 {

class clsHandler;

class TELH55_API frmSetupView : public QMainWindow {
 public:
  explicit frmSetupView(clsHandler* handler);
  ~frmSetupView() override;

  void Handler_(clsHandler* handler) { handler_ = handler; }
  // The setting file text: the tool tip of pnlSettingFile, which is shown only for a text that is not empty.
  void SettingFile_(const std::string& text);
  // The steps of a showing after the setting file text.
  void ShowSetup_();
  void AfterMsgExecute_();

  // The buttons as the operator uses them (also connected to the controls).
  void SetNewTo_(int source);  // 0 Current, 1 Initial, 2 Default, 3 File
  void Apply_();
  void TabSwitch_();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void CloseAsked(QCloseEvent* event);

 private:
  QWidget* BuildSettingsTab();
  QWidget* BuildDebugTab();
  bool CheckAndApply();
  void RefreshCounters();
  void AddDebugLines();

  clsHandler* handler_;
  QTabWidget* tabMain_ = nullptr;
  std::array<QFrame*, 2> fraTabContainer_{};
  QLabel* pnlSettingFile_ = nullptr;
  QLabel* lblMsgProtocol_ = nullptr;
  std::array<QLabel*, 3> counterPanels_{};
  Toolbox37::CSVList* vlbDebugInfo_ = nullptr;
  QCheckBox *chkLoggingEnabled_ = nullptr, *chkHoldDisplay_ = nullptr;
  QCheckBox *chkTransmOK_ = nullptr, *chkTransmError_ = nullptr, *chkTransmNoResponse_ = nullptr,
            *chkErrorDescriptions_ = nullptr, *chkMessageContents_ = nullptr;
  std::unique_ptr<Kelbus55::detail::SettingsGrid> grid_;
  std::unique_ptr<Kelbus55::detail::DebugList> debugList_;
};

}  // namespace Telh55
