// frm_WarningHighPower: before the relay board test switches outputs, warns the operator that high power outputs
// and fans are about to be switched on, with a warning sound, and lets them continue or cancel.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class WarningHighPowerWindow;

class frm_WarningHighPower {
 public:
  // The buttons cmdUserResponse(0) "C&ontinue" and cmdUserResponse(1) "&Cancel"; any other close (-1) counts as
  // Cancel.
  enum Answer : int32_t { kContinue = 0, kCancel = 1, kCloseBox = -1 };

  frm_WarningHighPower();
  ~frm_WarningHighPower();
  frm_WarningHighPower(const frm_WarningHighPower&) = delete;
  frm_WarningHighPower& operator=(const frm_WarningHighPower&) = delete;

  // Shows the warning modally; returns when the operator has answered. The sound plays once the window is up.
  void Show_();
  // True when the last answer was Cancel (False before any).
  bool CancelActivated_() const { return cancel_; }

  // A button: the cancel flag set for any index but 0; ends the showing.
  void cmdUserResponse_Click(int32_t Index);
  // The one-shot timer of a showing: the warning sound, then the attention pattern twice.
  void tmrRunOnce_Timer();

  QDialog* Window() const;

  // Tests: answers every showing instead of the window with an Answer.
  using Responder = std::function<int32_t(frm_WarningHighPower&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class WarningHighPowerWindow;
  bool cancel_ = false;
  bool answered_ = false;
  std::unique_ptr<WarningHighPowerWindow> window_;
};

}  // namespace RZ5KTest
