// frm_TestProgress: the test progress window. Shows the running test's caption, a bar over the test items, a
// Cancel button and, while the sequence drives dangerous outputs, a high-voltage warning banner. It is modeless:
// while it is shown, the window that was active before it is disabled; the run samples Cancel with
// ButtonPressed_. The state lives in this object; the native window exists from Show_ to Quit_.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace Toolbox37::ui {
class DialogOwner;
}

namespace RZ5KTest {

class TestProgressWindow;

class frm_TestProgress {
 public:
  frm_TestProgress();
  ~frm_TestProgress();
  frm_TestProgress(const frm_TestProgress&) = delete;
  frm_TestProgress& operator=(const frm_TestProgress&) = delete;

  void Caption_(const std::string& value) { caption_ = value; }
  // Applies the settings given, sets the bar to 0, clears Cancel; a bar style other than 0 raises 10000 "Show_"
  // "Illegal progressbar showstyle!" (nothing disabled, nothing shown). Then disables the active window, lays
  // the window out and shows it without waiting.
  void Show_(int32_t BarStyle_I, const std::optional<std::string>& Caption_I = std::nullopt,
             const std::optional<std::string>& Text_I = std::nullopt, std::optional<bool> ShowPercent_I = std::nullopt,
             std::optional<int32_t> Min_I = std::nullopt, std::optional<int32_t> Max_I = std::nullopt,
             bool HideOnKeyPress_I = false);
  // Closes the window: the pointer back to normal, Cancel cleared, the settings back to their defaults, the
  // banner hidden and the disabled window enabled again. Safe when never shown and when called twice.
  void Quit_();
  void ShowPercent_(bool value) { showPercent_ = value; }
  void BarStyle_(int32_t value) { barStyle_ = value; }
  // Writes the text at once.
  void Text_(const std::string& value);
  void Movable_(bool value) { movable_ = value; }
  // 1 when Cancel has been pressed, else 0; reading does not reset it. Lets a waiting click through first while
  // the window is enabled.
  int16_t ButtonPressed_();
  // Sets the bar to 100 x value / (maximum - minimum) %, rounded half to even, at most 100 (0 % while the
  // maximum equals the minimum).
  void Value_(int32_t value);
  // Shows or hides the warning banner; showing it plays the warning sound and the attention pattern twice.
  void ShowWarning_(bool value);
  // The keep-in-front check: raises the window while it is enabled and another window of the program is active.
  void tmrTimer_Timer();
  void Max_(int32_t value) { max_ = value; }
  void Min_(int32_t value) { min_ = value; }

  // The Cancel button: the hourglass pointer, Cancel pressed; with close on Cancel the window closes at once
  // (Cancel stays pressed).
  void cmdCancel_Click();

  // The state as the operator sees it.
  int32_t Percent() const { return percent_; }
  bool WarningShown() const { return warning_; }
  bool Shown() const { return shown_; }
  std::string Text() const { return text_; }
  // The window (nullptr while not shown).
  QDialog* Window() const;

  // The percentage Value_ shows for a value and a range.
  static int32_t Percentage(int32_t value, int32_t minimum, int32_t maximum);

  // Tests: every Show_ asks the responder instead of showing a window; an answer of 1 presses Cancel.
  using Responder = std::function<int16_t(const frm_TestProgress&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class TestProgressWindow;
  void SetDefaults();
  void Unload();
  void Arrange();
  void Busy(bool on);

  std::string caption_;
  int32_t barStyle_ = 0;
  bool showPercent_ = false;
  int32_t min_ = 0;
  int32_t max_ = 100;
  bool closeOnCancel_ = false;
  bool movable_ = true;
  int16_t cancelPressed_ = 0;
  std::string text_;
  int32_t percent_ = 0;
  bool warning_ = false;
  bool shown_ = false;
  bool busy_ = false;
  TestProgressWindow* window_ = nullptr;  // deleted once control is back in the event loop
  std::unique_ptr<Toolbox37::ui::DialogOwner> owner_;  // the window disabled by Show_
};

}  // namespace RZ5KTest
