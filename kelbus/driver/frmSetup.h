// frmSetup: the bus driver's setup and diagnostics window ("Kelbus Driver Setup"), reached through clsSetup. It
// compares the driver's 17 settings with edited ones and applies them, shows the port properties and the receive
// timer with its accuracy test, counts the transmissions and logs one debug line per transmission while shown.
// Closing from its own controls hides it (the debug list and the counter snapshot stay); only its owner destroys it.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kelbus/driver/Export.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace Toolbox37 {
class CSVList;
}

namespace Kelbus55 {

class clsDriver;
namespace detail {
class DebugList;
class SettingsGrid;
}  // namespace detail

class KELBUS55_API frmSetup : public QMainWindow {
 public:
  explicit frmSetup(clsDriver* driver);
  ~frmSetup() override;

  // The driver whose settings and transmissions the window shows (borrowed; nullptr when it is gone).
  void Driver_(clsDriver* driver) { driver_ = driver; }

  // Visible = true: shows and refreshes the window unless it is shown already.
  void ShowSetup_();
  // After every transmission: the counters while shown, a debug line while logging is on.
  void AfterTransm_();

  // The buttons and menu entries as the operator uses them (also connected to the controls).
  void SetNewTo_(int source);  // 0 Current, 1 Initial, 2 Default, 3 File
  void Apply_();
  void RefreshMisc_();
  void InitializeTimer_();
  void TestTimer_();
  void SetCounters_(int index);  // 0 "&Zero Set", 1 "Normal"
  void TabSwitch_();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void CloseAsked(QCloseEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildSettingsTab();
  QWidget* BuildMiscTab();
  QWidget* BuildDebugTab();
  QFrame* BuildChartPanel();
  void BuildMenus();
  bool CheckAndApply();
  void RefreshCounters();
  void AddDebugLine();
  void PlaceDebugList();

  clsDriver* driver_;
  QTabWidget* tabKelbusMain_ = nullptr;
  std::array<QFrame*, 3> fraTabContainer_{};
  QFrame* pnlChart_ = nullptr;
  QWidget* chart_ = nullptr;  // the timing chart in its frame
  QPlainTextEdit* txtNotes_ = nullptr;
  QWidget* fraCpInfo_ = nullptr;
  QLabel* lblCpInfo_ = nullptr;
  Toolbox37::CSVList* vlbDebugInfo_ = nullptr;
  QLabel *lblComPort_ = nullptr, *lblBaudRate_ = nullptr, *lblSlaveAddress_ = nullptr, *lblLineMode_ = nullptr;
  QLabel *lblTimerTicks_ = nullptr, *lblAccuracy_ = nullptr, *lblUsingHighResolutionTimer_ = nullptr,
         *lblDriverVersion_ = nullptr;
  std::array<QLabel*, 7> counterLabels_{};
  std::array<int32_t, 7> snapshot_{};
  QCheckBox *chkDebugLoggingEnabled_ = nullptr, *chkHoldDisplay_ = nullptr;
  QCheckBox *chkTransmOK_ = nullptr, *chkTransmRejected_ = nullptr, *chkTransmError_ = nullptr,
            *chkTransmNoResponse_ = nullptr, *chkMessageContents_ = nullptr, *chkErrorDescriptions_ = nullptr;
  std::unique_ptr<detail::SettingsGrid> grid_;
  std::unique_ptr<detail::DebugList> debugList_;
  bool timerTestCancelled_ = false;
};

namespace detail {
// "1042 usec. @ current baudrate": the character period, 10,003,200 / baud rate with halves rounded up ("?" without a
// baud rate).
KELBUS55_API std::string CpInfoText(int32_t baudRate);
// 100 x (maximum - minimum) / average with one decimal and "%"; "" when nothing was counted.
KELBUS55_API std::string TimerAccuracyText(double minimum, double maximum, double average);
}  // namespace detail

}  // namespace Kelbus55
