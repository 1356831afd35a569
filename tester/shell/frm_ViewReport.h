// frm_ViewReport ("View Report"): shows the text of one report in a resizable modal tool window with a
// fixed-pitch font. One instance serves every showing: the window is built on the first showing and hidden
// between showings, so its size is kept; the text is not.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/ShellInterfaces.h"

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class ViewReportWindow;

class frm_ViewReport : public IReportViewer {
 public:
  frm_ViewReport();
  ~frm_ViewReport() override;
  frm_ViewReport(const frm_ViewReport&) = delete;
  frm_ViewReport& operator=(const frm_ViewReport&) = delete;

  // Shows the text (Windows-1252) modally; returns when the window is closed (Close, Esc or its close box).
  void Show_(const std::string& Text_I) override;

  // The outer size (twips) the next showing takes: the designed size, then the size after the latest resize.
  int32_t RememberedWidth() const { return width_; }
  int32_t RememberedHeight() const { return height_; }
  // The window (nullptr before the first showing).
  QDialog* Window() const;

  // Tests: answers every showing instead of the window (it sees the text shown).
  using Responder = std::function<void(const std::string& text)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class ViewReportWindow;
  int32_t width_;
  int32_t height_;
  QSize frame_{0, 0};  // the frame the remembered size was measured with
  std::unique_ptr<ViewReportWindow> window_;
};

}  // namespace RZ5KTest
