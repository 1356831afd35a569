// frm_DebugOptions ("Debug Options"): before a test run in development mode, the developer chooses how the test
// language departs from its normal behaviour. One instance for the program's lifetime; its window is built on
// the first showing and hidden, not destroyed, between showings, so the selections (kept by this object) are
// offered again at the next.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ShellInterfaces.h"

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class DebugOptionsWindow;

class frm_DebugOptions : public IDebugOptions {
 public:
  // The answers of a showing: the buttons cmdUserResponse(0) "&Test with Options", cmdUserResponse(1)
  // "&Cancel Test", and the window's close box (counts as "&Cancel Test").
  enum Answer : int32_t { kTestWithOptions = 0, kCancelTest = 1, kCloseBox = -1 };

  frm_DebugOptions();
  ~frm_DebugOptions() override;
  frm_DebugOptions(const frm_DebugOptions&) = delete;
  frm_DebugOptions& operator=(const frm_DebugOptions&) = delete;

  // Shows the window modally; returns when the operator has answered (a responder answers without a window).
  void Show_() override;
  bool CancelPressed_() override { return cancelPressed_; }
  int32_t SelectedOption(DebugOptionGroup group) override;
  bool SingleStepExcution() override { return singleStep_; }

  // The operator's selections, as the window's controls make them (tests and responders use these too).
  // An index outside the group's buttons raises 380.
  void SelectOption(DebugOptionGroup group, int32_t index);
  void SingleStepExcution(bool value);
  std::string txtIncreaseValue() const { return increase_; }
  void txtIncreaseValue(const std::string& value);
  std::string txtReduceValue() const { return reduce_; }
  void txtReduceValue(const std::string& value);

  // The button handlers: set the cancel flag to (index is not 0) and end the showing; select index 0 in every
  // group and untick the check box (the percentage boxes keep their text).
  void cmdUserResponse_Click(int32_t Index);
  void cmdSetToDefaults_Click();

  // The window (nullptr before the first showing).
  QDialog* Window() const;

  // Tests: answers every showing instead of the window; it may change selections on the object and returns
  // an Answer.
  using Responder = std::function<int32_t(frm_DebugOptions&)>;
  static Responder SetResponder(Responder responder);

  // The number of buttons of each group.
  static int32_t OptionCount(DebugOptionGroup group);

 private:
  friend class DebugOptionsWindow;
  void TakeAnswer(int32_t answer);
  void ShowOnScreen();

  std::array<int32_t, 4> selected_{};
  bool singleStep_ = false;
  bool cancelPressed_ = false;
  std::string increase_ = "0";
  std::string reduce_ = "0";
  std::unique_ptr<DebugOptionsWindow> window_;
};

}  // namespace RZ5KTest
