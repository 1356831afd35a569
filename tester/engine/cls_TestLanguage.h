// cls_TestLanguage: the language every test sequence is written in. A run is opened with InitializeTest_; each
// test item is declared with New_, drives the controller's outputs and declares the expected inputs, is evaluated
// once (EvaluateExpected_ or EvaluateCondition_), which decides the result, puts a failure to the operator and logs
// the item; the run is closed with SetAllDone_ and TerminateTest_. One instance lives as long as the program
// (MainApp().TL()); it reaches the run control, the command set and the shell through MainApp().
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tester/common/ITestLanguage.h"
#include "tester/engine/cls_TestDataFileHandler.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace RZ5KTest {

class cls_TestLog;

// The digital outputs of SetDigitalOut_, in argument order (output k is the command set's external output k).
inline constexpr int32_t kDigitalOutputCount = 18;

// The bits of an output word.
enum OutputWordBits : int32_t {
  tlo_On_ = 1,               // the output is on
  tlo_KeepAlways_ = 2,       // stays on after the evaluation whatever the result ("!")
  tlo_KeepIfPassed_ = 4,     // stays on after the evaluation only if the item passed ("*")
};

// The action an evaluation decides; its text is logged as the operator's response.
enum EvaluationAction : int32_t {
  tla_None_ = 1000,              // passed, no cancel pending
  tla_End_ = 1001,               // End pressed in the dialog
  tla_Retry_ = 1002,             // Retry pressed
  tla_Continue_ = 1003,          // Continue pressed
  tla_Cancel_ = 1004,            // Cancel pressed
  tla_ContinueNoDialog_ = 1005,  // not passed, option 8
  tla_EndNoDialog_ = 1006,       // not passed, option 9
  tla_AutoContinueDebug_ = 1007, // the automatic-continue debug flag
  tla_CancelOption_ = 1008,      // EvaluateOptions value 2
  tla_CancelProgress_ = 1009,    // passed, Cancel of the progress window pressed
};

// xDebugOptions_ identifiers.
enum DebugOptionID : int32_t {
  tld_IgnoreDelays_ = 0,
  tld_ForceOffline_ = 1,
  tld_ForceFail_ = 2,
  tld_ForcePass_ = 3,
  tld_AutoContinue_ = 4,
};

class cls_TestLanguage : public ITestLanguage {
 public:
  // The test type and device names (blanks removed), the parameter name, the value and the confirmation.
  using GetTestParameterEvent =
      Toolbox37::Event<const std::string&, const std::string&, const std::string&, Toolbox37::Variant&, bool&>;
  using SaveTestParameterEvent =
      Toolbox37::Event<const std::string&, const std::string&, const std::string&, const Toolbox37::Variant&, bool&>;

  // Creates the test data file handler and receives its SignalSystemError.
  cls_TestLanguage();
  ~cls_TestLanguage() override;
  cls_TestLanguage(const cls_TestLanguage&) = delete;
  cls_TestLanguage& operator=(const cls_TestLanguage&) = delete;

  // The test data file handler (its SignalSystemError logs a test-system error and confirms).
  cls_TestDataFileHandler& TestDataHandler() override;
  std::shared_ptr<cls_TestDataFileHandler> TestDataHandlerObject() const { return dataHandler_; }
  // Replaces the handler (nullptr is refused with 91); the events of the new one are received.
  void TestDataHandler(std::shared_ptr<cls_TestDataFileHandler> value);

  // Appends a note to report data item 0 of the current test log.
  void AddNotification(const std::string& Notification_I) override;
  // Appends a line to "TSysErr.log" (never creates it; the first line of a program run comes after a header) and
  // sets the test-system-error flag, which makes every later evaluation result 3. A file that cannot be opened or
  // written raises 20000 "Could not log testsystem-error (n)!" (n the file error number); the flag is unchanged.
  void AddTestSystemError(const std::string& Text_I);
  // Declares the next test item (the texts may be replaced from the test data file).
  void New_(const Toolbox37::Variant& TestID, const std::string& TestCaption, const std::string& TestDescription,
            const std::string& TestDetails, int32_t UserResponseOption, const std::string& ErrorDescription = "",
            const std::string& ErrorAdvice = "") override;
  // The final result code of the last evaluation (TestResultCode).
  int32_t Result_() const { return result_; }
  // Finishes the log as done; unless CancelSave_I, stores the number of TestIDs through SaveTestParameter
  // (unconfirmed: 20000 "SetAllDone_" "Event not comfirmed!").
  void SetAllDone_(bool CancelSave_I) override;
  // Opens a run: the type's test log and data file session, the progress window over the stored item count
  // (GetTestParameter "UniqueTests_Count"; unconfirmed: 20000 "zSystem" "Event not confirmed!").
  void InitializeTest_(int32_t TestType_I, const std::string& TestModuleRelease_I,
                       const std::string& TestModuleDescription_I) override;
  // Closes the progress window; a log that was never finished raises 20000 "zSystem" "Test ended incorrectly!"
  // (the data file is not saved), otherwise the data file session is closed and saved.
  void TerminateTest_() override;
  // Shows or hides the high-voltage banner of the progress window (showing sounds the warning).
  void ShowWarning_(bool Show_I) override;
  // Clears the debug flags; with DebugMode_I shows the debug options window and takes its selections. True when
  // the operator cancelled there. Selections the language does not support raise "SW-Err 105914/105929/105939".
  bool xDebugOptionControl(bool DebugMode_I) override;
  // Switches the outputs to the harmless state of a result and sends them (result outside 0..3: "SW-Err 110101").
  void zzSetDigOutToHarmlessState(int32_t Result_I);
  // Shows the analog limits in a message box (development aid).
  void xShowAnalog();
  // Replaces every analog limit; an empty value is no limit.
  void ExpectedAnalogIn_(const ExpectedAnalog& expected) override;
  // Stores the output words and sends the outputs (both keep bits in one word: 20000 "SetDigitalOut_").
  void SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1, int32_t B2, int32_t B3,
                      int32_t B4, int32_t B5, int32_t B6, int32_t B7, int32_t C1, int32_t C2, int32_t C3, int32_t D6,
                      int32_t D7, int32_t HO3) override;
  // Replaces the expected digital inputs; an empty value is not compared.
  void ExpectedDigitalIn_(const ExpectedDigital& expected) override;
  int32_t EvaluateExpected_(float Delay_I, int32_t EvaluateOptions) override;
  int32_t EvaluateCondition_(bool ErrorCondition, const std::string& ErrorDescription, const std::string& TestValues,
                             int32_t EvaluateOptions) override;
  int32_t UserResponse_() override { return userResponse_; }
  // Sets one debug flag (DebugOptionID) unless the program runs inside the development environment.
  void xDebugOptions_(int32_t OptionID, bool Value_I);
  // Forgets the output words and the expected inputs of the run (nothing is sent). Every run starts and every closed
  // run ends with them forgotten, so no output is switched on again and no expectation is compared in a later run.
  void ForgetRunOutputs();

  GetTestParameterEvent GetTestParameter;
  SaveTestParameterEvent SaveTestParameter;

  // The state as tests look at it.
  const std::string& CurrentTestID() const { return item_.testID; }
  bool TestSystemErrorLogged() const { return testSystemError_; }
  // True while an output word is on or an expected input is declared and not yet compared.
  bool HoldsRunOutputs() const;

 private:
  struct Item {
    std::string testID, caption, description, details, errorDescription, errorAdvice;
    int32_t responseOption = 0;
  };
  struct Comparison {
    std::string errorText, testValues;
    int32_t result = 0;
  };

  cls_TestLog& Log() const;
  std::string TypeText() const;
  std::string DeviceText() const;
  int32_t CommErrorCount() const;
  void ConnectHandler();
  void RequireItem() const;
  Comparison CompareExpected();
  std::string ActiveOutputsText() const;
  int32_t Evaluate(int32_t proposedResult, std::string errorText, std::string testValues, int32_t evaluateOptions);
  int32_t AskOperator(int32_t result, const std::string& errorText, const std::string& errorAdvice,
                      const std::string& testValues);
  void SendOutputs(const std::array<bool, kDigitalOutputCount>& on);

  std::shared_ptr<cls_TestDataFileHandler> dataHandler_;
  uint64_t signalConnection_ = 0;
  std::shared_ptr<cls_TestLog> log_;
  int32_t testType_ = 0;
  int32_t result_ = 0;
  int32_t userResponse_ = 0;
  Item item_;
  std::array<int32_t, kDigitalOutputCount> outputWords_{};
  ExpectedDigital expectedDigital_;
  ExpectedAnalog expectedAnalog_;
  bool testSystemError_ = false;
  int32_t commErrorBaseline_ = 0;
  bool ignoreDelays_ = false, forceOffline_ = false, forceFail_ = false, forcePass_ = false, autoContinue_ = false,
       allButtons_ = false;
};

}  // namespace RZ5KTest
