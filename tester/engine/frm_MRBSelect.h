// frm_MRBSelect ("MRB Model Select"): in bench test mode, before the relay board test, the operator tells which
// main relay board model lies on the bench. The answer lives in this object; the window is built at each showing.
#pragma once

#include <array>
#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class MRBSelectWindow;

class frm_MRBSelect {
 public:
  // The results: no model (cancel the test), the old model, the new model.
  enum Result : int32_t { kNoModel = 0, kOldModel = 1, kNewModel = 2 };

  frm_MRBSelect();
  ~frm_MRBSelect();
  frm_MRBSelect(const frm_MRBSelect&) = delete;
  frm_MRBSelect& operator=(const frm_MRBSelect&) = delete;

  // Clears the result and both check boxes, shows the window modally and returns the result.
  int32_t Show_();

  // The operator's actions, as the window's controls make them (responders use them too).
  // Ticks or clears chkMRBModel(1) / (2); ticking one clears the other. Another index raises 9.
  void chkMRBModel(int32_t Index, bool ticked);
  bool chkMRBModel(int32_t Index) const;
  // OK: the ticked model; with none, asks whether to cancel the test (No keeps the window open).
  void cmdOK_Click();
  // Cancel: no model.
  void cmdCancel_Click();

  // True from a showing's start until one of the buttons closed it.
  bool Open() const { return open_; }
  QDialog* Window() const;

  // Tests: acts for the operator instead of the window through the members above; a showing its actions left
  // open ends as by the close box (no model).
  using Responder = std::function<void(frm_MRBSelect&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class MRBSelectWindow;
  void Close(int32_t result);

  int32_t result_ = kNoModel;
  std::array<bool, 2> ticked_{};
  bool open_ = false;
  std::unique_ptr<MRBSelectWindow> window_;
};

}  // namespace RZ5KTest
