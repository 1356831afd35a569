// Stand-ins for the shell in the tests of the engine and the sequences: settings, development-mode options,
// the main window's face, recorders of the report viewer and the print preview, and an application context
// that holds them (with a real debug options window, the real communication counters and the shell's rule for
// test parameters, kept in memory).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tester/common/AppContext.h"
#include "tester/common/CommStatusCounters.h"
#include "tester/common/frm_DebugOptions.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest::testsupport {

class FakeSettings : public ISettings {
 public:
  bool BenchTestMode_() override { return BenchTestMode; }
  bool DevelopmentMode_() override { return DevelopmentMode; }
  // 0: SupportFolder joined with "TSysErr.log"; others: 20000 "SW-Err 105521" (source "FileLocation_").
  std::string FileLocation_(int32_t FileID_I) override;
  std::string Val_DefaultSaveReportAsFolder_() override { return DefaultSaveReportAsFolder; }
  std::string Val_GeneralReportFolder_() override { return GeneralReportFolder; }
  std::string Val_DefaultOperatorName_() override { return DefaultOperatorName; }
  std::string Val_DealerName_() override { return DealerName; }

  bool BenchTestMode = false;
  bool DevelopmentMode = false;
  std::string SupportFolder = "/tmp";
  std::string DefaultSaveReportAsFolder = "/tmp";
  std::string GeneralReportFolder = "/tmp";
  std::string DefaultOperatorName;
  std::string DealerName;
};

class FakeDevelopmentModeOptions : public IDevelopmentModeOptions {
 public:
  bool OptionsActive() override { return Active; }
  int32_t TestExecution_ControllerTest() override { return ControllerTest; }
  int32_t TestExecution_CableTest() override { return CableTest; }
  int32_t TestExecution_RelayboardTest() override { return RelayboardTest; }

  bool Active = false;
  int32_t ControllerTest = 0;
  int32_t CableTest = 0;
  int32_t RelayboardTest = 0;
};

// Keeps the state the engine gives the main window and records every call as a line.
class RecordingMainWindowFace : public IMainWindowFace {
 public:
  static constexpr int32_t kDefaultColor = 0x8000000F;  // the panels' colour at load (button face)

  void LineStatusVisible(bool visible) override;
  void TestStatusBackColor(int32_t index, int32_t color) override;
  void TestStatusCaption(int32_t index, const std::string& caption) override;
  void RestoreTestStatus(int32_t index) override;
  void TestReportVisible(int32_t index, bool visible) override;
  // Records the request and answers with SaveAnswer (nothing = cancelled).
  std::optional<std::string> ShowSave(const SaveFileRequest& request) override;
  QIcon Icon(const std::string& key) override;

  bool LineStatusShown = true;
  std::array<int32_t, 3> StatusColor{kDefaultColor, kDefaultColor, kDefaultColor};
  std::array<std::string, 3> StatusCaption{"Controller", "Cables", "Relay Board"};
  std::array<bool, 4> ReportToolbarShown{};
  std::optional<std::string> SaveAnswer;
  std::vector<SaveFileRequest> SaveRequests;
  std::vector<std::string> Calls;

 private:
  static void CheckIndex(int32_t index, int32_t count);
};

class RecordingReportViewer : public IReportViewer {
 public:
  void Show_(const std::string& ReportText_I) override { Shown.push_back(ReportText_I); }
  std::vector<std::string> Shown;
};

class RecordingPrintPreview : public IPrintPreview {
 public:
  void Text_(const std::string& value) override { Text = value; }
  void Show_() override { Shown.push_back(Text); }
  std::string Text;
  std::vector<std::string> Shown;  // the text at each showing
};

class FakeAppContext : public IAppContext {
 public:
  // Factories of recorders (kept in Viewers and Previews); sequences are left to the test.
  FakeAppContext();

  ISettings& Settings() override { return settings; }
  IDevelopmentModeOptions& DevelopmentModeOptions() override { return developmentOptions; }
  IDebugOptions& DebugOptionsDialog() override { return debugOptions; }
  IMainWindowFace& MainWindow() override { return mainWindow; }
  ObjectFactories& Factories() override { return factories; }

  ITestLanguage* TL() override { return tl; }
  clsShareTlgRZ5KCtrl_V550* Tlg() override { return tlg; }
  cls_Test_Main* CTM() override { return ctm; }
  frm_TroubleShooting* OfflineTroubleShooting() override { return offlineTroubleShooting; }
  frm_WarningHighPower* HighPowerWarning() override { return highPowerWarning; }
  frm_MRBSelect* MRBSelect() override { return mrbSelect; }
  frm_MakeReport* MakeReport_KeybDisp() override { return makeReportKeybDisp; }

  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Controller() override { return dataFiles[0]; }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Cables() override { return dataFiles[1]; }
  std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Relayboard() override { return dataFiles[2]; }

  // Counts the call (UpdateMainCalls); with a command set it sends one device-information query.
  void UpdateMain_(bool ForcedUpdate_I) override;
  int32_t CommStatus_() override { return counters.CommStatus_(); }
  int32_t CommStatusCounters(int32_t CounterID_I) override { return counters.Count(CounterID_I); }

  // The shell's rule: the value kept under "<type>_<device>" and the name, as a number with the default 10 and
  // the range 1 to 99999 (a value outside it, or not a number, gives 10); always confirmed.
  void TL_GetTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                           const std::string& ParameterName_I, Toolbox37::Variant& ParameterValue_O,
                           bool& EventConfirmed_O) override;
  void TL_SaveTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                            const std::string& ParameterName_I, const Toolbox37::Variant& ParameterValue_I,
                            bool& EventConfirmed_O) override;
  // One device-information query on the command set (when there is one), then the last status.
  void OfflineTroubleShooting_GetTransmissionStatus(int32_t& TransmissionStatus_O) override;
  void MakeReport_KeybDisp_ItemClick(int32_t ItemIndex_I) override { ItemClicks.push_back(ItemIndex_I); }

  FakeSettings settings;
  FakeDevelopmentModeOptions developmentOptions;
  frm_DebugOptions debugOptions;
  RecordingMainWindowFace mainWindow;
  ObjectFactories factories;
  RZ5KTest::CommStatusCounters counters;  // attach it to a handler's AfterMsgExecute, or Record statuses
  std::array<std::shared_ptr<Toolbox37::clsUtil_IniFile>, 3> dataFiles;

  ITestLanguage* tl = nullptr;
  clsShareTlgRZ5KCtrl_V550* tlg = nullptr;
  cls_Test_Main* ctm = nullptr;
  frm_TroubleShooting* offlineTroubleShooting = nullptr;
  frm_WarningHighPower* highPowerWarning = nullptr;
  frm_MRBSelect* mrbSelect = nullptr;
  frm_MakeReport* makeReportKeybDisp = nullptr;

  // Test parameters by "<type>_<device>" then name, as stored text.
  std::map<std::string, std::map<std::string, Toolbox37::Variant>> parameters;
  std::vector<std::shared_ptr<RecordingReportViewer>> Viewers;
  std::vector<std::shared_ptr<RecordingPrintPreview>> Previews;
  std::vector<bool> UpdateMainCalls;
  std::vector<int32_t> ItemClicks;
};

}  // namespace RZ5KTest::testsupport
