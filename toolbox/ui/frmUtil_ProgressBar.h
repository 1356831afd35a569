// The progress bar's window object and its native window.
#pragma once

#include <QPointer>

#include <optional>
#include <string>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/IndicatorWindow.h"
#include "toolbox/ui/cls_frmUtil_ProgressBar.h"

class QLabel;
class QProgressBar;

namespace Toolbox37 {

class TOOLBOX37_API frmUtil_ProgressBarView : public ui::IndicatorWindow {
  Q_OBJECT

 public:
  frmUtil_ProgressBarView();

  QLabel* lblMessage;
  QProgressBar* prbProgress;
  QLabel* lblPercent;
  QLabel* lblCaption;

  // Places the controls for a window with a title bar or with the caption strip on top.
  void Arrange(bool movable, const QString& stripText);
  void SetBarStyle(int32_t style);
};

class frmUtil_ProgressBar : public QObject {
 public:
  frmUtil_ProgressBar();
  ~frmUtil_ProgressBar() override;

  void Text_(const std::string& value);
  void Movable_(bool value) { movable_ = value; }
  void Show_(std::optional<int32_t> BarStyle_I, const Variant& Caption_I, const Variant& Text_I,
             std::optional<bool> ShowPercent_I);
  void BarStyle_(int32_t value) { barStyle_ = value; }
  void ShowPercent_(bool value) { showPercent_ = value; }
  void Quit_() { Close(0); }
  void Value_(int32_t value);
  void Caption_(const std::string& value) { caption_ = value; }
  int16_t ButtonPressed_();

  static cls_frmUtil_ProgressBar::Responder& Responder();

 private:
  void SetDefaults();
  frmUtil_ProgressBarView* EnsureView();
  void Close(int16_t pressed);

  int16_t pressed_ = 0;
  int32_t barStyle_ = ucBarBoxes_;
  bool showPercent_ = false;
  bool movable_ = true;
  std::string caption_;
  // The window's message and bar value (the designed ones again after every close).
  std::string message_;
  int32_t value_ = 0;
  ui::DialogOwner owner_;
  QPointer<frmUtil_ProgressBarView> view_;
};

}  // namespace Toolbox37
