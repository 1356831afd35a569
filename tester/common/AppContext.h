// The application context: what every tester part reaches through MainApp() (the shell's application
// controller once it exists; a test's context now). The engine's and the shell's classes are only declared here,
// so the engine and the sequences build against this layer alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ITestLanguage.h"
#include "tester/common/ShellInterfaces.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {
class clsUtil_IniFile;
}

namespace RZ5KTest {

class clsShareTlgRZ5KCtrl_V550;
// The engine's objects and windows (tester/engine).
class cls_Test_Main;
class frm_TroubleShooting;
class frm_WarningHighPower;
class frm_MRBSelect;
class frm_MakeReport;

// The test sequences the run control creates.
enum SequenceKind : int32_t {
  seq_Controller_ = 0,               // cls_Test_Seq0_Controller; argument: the offline flag (-1 / 0)
  seq_Cables_ = 1,                   // cls_Test_Seq1_Cables; no argument
  seq_Relayboard_ = 2,               // cls_Test_Seq2_Relayboard; argument: the relay board model 0 / 1
  seq_ControllerFairchildIssue_ = 3  // cls_Test_Seq3_Ctrl_Fairch; no argument
};

class ITestSequence {
 public:
  virtual ~ITestSequence() = default;
  // Runs the sequence; the outcome is left in the test log of its type.
  virtual void RunTest(int32_t Argument_I) = 0;
};

// The objects the engine creates but must not know the classes of: filled by the shell at start-up, by tests
// with stubs. An empty factory raises 91 (object not set) when used.
struct ObjectFactories {
  std::function<std::shared_ptr<ITestSequence>(SequenceKind)> Sequence;
  std::function<std::shared_ptr<IReportViewer>()> ReportViewer;
  std::function<std::shared_ptr<IPrintPreview>()> PrintPreview;

  std::shared_ptr<ITestSequence> CreateSequence(SequenceKind kind) const;
  std::shared_ptr<IReportViewer> CreateReportViewer() const;
  std::shared_ptr<IPrintPreview> CreatePrintPreview() const;
};

// The application controller's public variables and members as the engine and the sequences use them.
// Object accessors give nullptr while the object does not exist (a test that does not need it).
class IAppContext {
 public:
  virtual ~IAppContext() = default;

  virtual ISettings& Settings() = 0;
  virtual IDevelopmentModeOptions& DevelopmentModeOptions() = 0;
  virtual IDebugOptions& DebugOptionsDialog() = 0;
  virtual IMainWindowFace& MainWindow() = 0;
  virtual ObjectFactories& Factories() = 0;

  virtual ITestLanguage* TL() = 0;
  virtual clsShareTlgRZ5KCtrl_V550* Tlg() = 0;
  virtual cls_Test_Main* CTM() = 0;
  virtual frm_TroubleShooting* OfflineTroubleShooting() = 0;
  virtual frm_WarningHighPower* HighPowerWarning() = 0;
  virtual frm_MRBSelect* MRBSelect() = 0;
  virtual frm_MakeReport* MakeReport_KeybDisp() = 0;

  // The test data files "IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat" (kept for the program's lifetime).
  virtual std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Controller() = 0;
  virtual std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Cables() = 0;
  virtual std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_InUnitTest_Relayboard() = 0;

  // One poll of the controller; with true a full identification at once.
  virtual void UpdateMain_(bool ForcedUpdate_I) = 0;
  // The transmission status of the last telegram (0 online, -1 offline, -2 error; 0 before any).
  virtual int32_t CommStatus_() = 0;
  // 0 online, 1 offline, 2 error count; any other identifier raises 20000 "SW-Err 105723".
  virtual int32_t CommStatusCounters(int32_t CounterID_I) = 0;

  // The shell's handlers of the engine's events.
  virtual void TL_GetTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                   const std::string& ParameterName_I, Toolbox37::Variant& ParameterValue_O,
                                   bool& EventConfirmed_O) = 0;
  virtual void TL_SaveTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                    const std::string& ParameterName_I, const Toolbox37::Variant& ParameterValue_I,
                                    bool& EventConfirmed_O) = 0;
  virtual void OfflineTroubleShooting_GetTransmissionStatus(int32_t& TransmissionStatus_O) = 0;
  virtual void MakeReport_KeybDisp_ItemClick(int32_t ItemIndex_I) = 0;
};

// The installed context; raises 91 (object not set) when none is installed.
IAppContext& MainApp();
bool HaveAppContext();
// Installs a context (nullptr removes it); returns the previous one.
std::shared_ptr<IAppContext> SetAppContext(std::shared_ptr<IAppContext> context);

// Installs a context for the lifetime of the guard (tests).
class ScopedAppContext {
 public:
  explicit ScopedAppContext(std::shared_ptr<IAppContext> context) : old_(SetAppContext(std::move(context))) {}
  ~ScopedAppContext() { SetAppContext(std::move(old_)); }
  ScopedAppContext(const ScopedAppContext&) = delete;
  ScopedAppContext& operator=(const ScopedAppContext&) = delete;

 private:
  std::shared_ptr<IAppContext> old_;
};

}  // namespace RZ5KTest
