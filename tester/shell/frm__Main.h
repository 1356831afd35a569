// frm__Main: the tester's main window. It shows the connected controller (information list, line status), starts
// the in-unit tests, offers the stored reports and carries the program's menus; the keyboard/display page (page 1)
// plugs into its frame through FrontPanelPage. Tests run in the engine, telegrams go through MainApp().Tlg(), the
// poll is MainApp().UpdateMain_ (MainLoop.h). The window implements the engine's face of it (IMainWindowFace).
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ShellInterfaces.h"

class QAction;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace Toolbox37 {
class clsUtil_ControlsDefaults;
class clsUtil_MouseOver;
namespace ui {
class CommonDialog;
class ImageList;
class ListView;
class SSPanel;
class SSTab;
}  // namespace ui
}  // namespace Toolbox37

namespace RZ5KTest {

// The keyboard/display page as the window drives it: built into fra_TabMainContainer(1) while the window loads
// (before the design values are recorded), ticked by tmrKeyboardDisplayTest, its key pictures cleared when view
// mode 1 is chosen.
class FrontPanelPage {
 public:
  virtual ~FrontPanelPage() = default;
  virtual void tmrKeyboardDisplayTest_Timer() = 0;
  virtual void ClearKeyboard() = 0;
};

// What the window asks of the rest of the program (each part empty: nothing happens).
struct MainWindowActions {
  std::function<void(int32_t testType)> RunTest;                      // the engine's run of a test type
  std::function<void(int32_t action, int32_t testType)> ReportAction;  // 0 save as, 1 print, 2 view
  std::function<void(int32_t testType)> ShowTestLogDetails;
  // The report explorer with the general report folder and the default save-as folder.
  std::function<void(const std::string& reportFolder, const std::string& saveAsFolder)> ShowReportExplorer;
  // True while the engine's gate-issue re-test is pending.
  std::function<bool()> PerformFairchildIssueTest;
  // File > Exit (the program's QuitApplication unless replaced).
  std::function<void()> Quit;
  // Tools > Debug Application > Remove Port I/O SYS Driver.
  std::function<void()> RemovePortIOSysDriver;
  // File > Save Settings.
  std::function<void()> SaveSettings;
};

class frm__Main : public QMainWindow, public IMainWindowFace {
  Q_OBJECT
 public:
  // The page maker runs while the window loads; nullptr leaves page 1 empty.
  using FrontPanelMaker = std::function<std::unique_ptr<FrontPanelPage>(frm__Main& window, QWidget* page)>;

  explicit frm__Main(MainWindowActions actions = {}, const FrontPanelMaker& frontPanel = {});
  ~frm__Main() override;

  MainWindowActions& Actions() { return actions_; }

  // ---- public members ----
  void Active_(bool Value_I) override;
  void mnuAbout_Click();
  void mnuExit_Click();
  // 0 functional test, 1 keyboard/display test: stored as the settings' view mode; others raise 20000
  // "Err: 160233".
  void mnuViewMode_Click(int16_t Index);
  // One poll tick: MainApp().UpdateMain_(false).
  void tmrMain_Timer();
  // The design values recorded at load.
  Toolbox37::clsUtil_ControlsDefaults& CtrlDef();

  // The view mode as the settings store applies it: checks its menu item, enables only its page's frame,
  // selects the page; mode 1 clears the key pictures and starts tmrKeyboardDisplayTest, others stop it.
  void ApplyViewMode(int32_t mode);
  // lblSerialPort's caption ("COM-n").
  void SerialPortCaption(const std::string& caption);
  // Bench test mode: pnlBenchTestModeEnabledSign and mnu_Sep_Tools_2.
  void BenchTestSignsVisible(bool visible);
  // Development mode: tlbViewTestDetails, mnuSep_DebugIO, mnuDebugIO, mnuViewMode(3), mnuDebugApplication,
  // pnlDebugModeEnabledSign.
  void DevelopmentSignsVisible(bool visible);
  // cmdTestCables_InUnitTest and cmdTestRelayboard_InUnitTest.
  void TestButtonsEnabled(bool cablesEnabled, bool relayboardEnabled);
  // mnuFile as a pop-up menu at the mouse position.
  void PopupFileMenu();

  // ---- what the controls do (slots named like the controls' events) ----
  void cmdTest_Click(int32_t testType);
  void tlbTestReport_ButtonClick(int32_t index, const std::string& key);
  void tlbViewTestDetails_ButtonClick(int32_t index, const std::string& key);
  void MouseOver_MouseOverChange(bool MoveOut_I, QWidget* Control_I);
  void SetToDoHighlight(int32_t index, bool on);
  void tmrKeyboardDisplayTest_Timer();
  Toolbox37::clsUtil_MouseOver& MouseOver() { return *mouseOver_; }

  // ---- IMainWindowFace ----
  void LineStatusVisible(bool visible) override;
  void TestStatusBackColor(int32_t index, int32_t color) override;
  void TestStatusCaption(int32_t index, const std::string& caption) override;
  void RestoreTestStatus(int32_t index) override;
  void TestReportVisible(int32_t index, bool visible) override;
  std::optional<std::string> ShowSave(const SaveFileRequest& request) override;
  QIcon Icon(const std::string& key) override;
  void FocusControllerTest() override;
  void ServiceMenuItemsVisible(bool visible) override;

  // ---- controls other parts drive ----
  Toolbox37::ui::ListView* lsvControllerInfo() const { return lsvControllerInfo_; }
  Toolbox37::ui::SSPanel* pnlLineStatus() const { return pnlLineStatus_; }
  Toolbox37::ui::SSPanel* pnlTestStatus(int32_t index) const { return pnlTestStatus_.at(index); }
  QToolBar* tlbTestReport(int32_t index) const { return tlbTestReport_.at(index); }
  QPushButton* TestButton(int32_t index) const { return testButtons_.at(index); }
  QWidget* fra_TabMainContainer(int32_t index) const { return fraTabMainContainer_.at(index); }
  Toolbox37::ui::SSTab* tabMain() const { return tabMain_; }
  QTimer* tmrMain() const { return tmrMain_; }
  QTimer* tmrKeyboardDisplayTest() const { return tmrKeyboardDisplayTest_; }
  QMenu* mnuFile() const { return mnuFile_; }
  QMenu* mnuTools() const { return mnuTools_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool FilterEvent(QObject* watched, QEvent* event);

 private:
  void BuildMenus();
  QWidget* BuildInfoColumn();
  QWidget* BuildTestPage();
  void BuildDebugPage(QWidget* page);
  QToolBar* MakeReportToolbar(int32_t index);
  QToolBar* MakeLogToolbar(int32_t index);
  void ShowReportExplorer();
  void OnTabClicked(int index);

  MainWindowActions actions_;
  std::unique_ptr<Toolbox37::clsUtil_ControlsDefaults> ctrlDef_;
  std::unique_ptr<Toolbox37::clsUtil_MouseOver> mouseOver_;
  std::unique_ptr<FrontPanelPage> frontPanel_;
  bool settingViewMode_ = false;

  Toolbox37::ui::ListView* lsvControllerInfo_ = nullptr;
  Toolbox37::ui::SSPanel* pnlLineStatus_ = nullptr;
  Toolbox37::ui::SSPanel* benchSign_ = nullptr;
  Toolbox37::ui::SSPanel* debugSign_ = nullptr;
  std::array<Toolbox37::ui::SSPanel*, 3> pnlTestStatus_{};
  std::array<Toolbox37::ui::SSPanel*, 3> pnlToDo_{};
  std::array<QPushButton*, 3> testButtons_{};
  std::array<QToolBar*, 4> tlbTestReport_{};
  std::array<QToolBar*, 3> tlbViewTestDetails_{};
  std::array<QWidget*, 4> fraTabMainContainer_{};
  std::array<QAction*, 4> mnuViewMode_{};
  Toolbox37::ui::SSTab* tabMain_ = nullptr;
  QTimer* tmrMain_ = nullptr;
  QTimer* tmrKeyboardDisplayTest_ = nullptr;
  QMenu* mnuFile_ = nullptr;
  QMenu* mnuTools_ = nullptr;
  QAction* mnuAbout_ = nullptr;
  QAction* mnuSepTools2_ = nullptr;
  QAction* mnuProductionMasterReset_ = nullptr;
  Toolbox37::ui::CommonDialog* cdlMain_ = nullptr;
  Toolbox37::ui::ImageList* imlTestToolbars_ = nullptr;
  Toolbox37::ui::ImageList* imlIcons_ = nullptr;
  Toolbox37::ui::ImageList* imlImagesSmall_ = nullptr;
};

}  // namespace RZ5KTest
