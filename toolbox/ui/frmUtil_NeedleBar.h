// The needle bar's window object and its native window.
#pragma once

#include <QPointer>

#include <optional>
#include <string>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/IndicatorWindow.h"
#include "toolbox/ui/cls_frmUtil_NeedleBar.h"

class QLabel;

namespace Toolbox37 {

namespace ui {
class SSPanel;
}

class TOOLBOX37_API frmUtil_NeedleBarView : public ui::IndicatorWindow {
  Q_OBJECT

 public:
  frmUtil_NeedleBarView();

  QLabel* lblMessage;
  ui::SSPanel* pnlAcceptRange;
  ui::SSPanel* pnlNeedleContainer;
  QLabel* lblNeedle;
  QLabel* lblValue;
  QLabel* lblScaleMin;
  QLabel* lblScaleMax;
};

class frmUtil_NeedleBar : public QObject {
 public:
  frmUtil_NeedleBar();
  ~frmUtil_NeedleBar() override;

  void Caption_(const std::string& value);
  void NeedleBackColor_(int32_t value);
  void NeedleForeColor_(int32_t value);
  void NeedleWidth_(int32_t value);
  void ScaleMin_(float value);
  void ScaleMax_(float value);
  void Show_(const Variant& Caption_I, const Variant& Text_I, const Variant& ShowValue_I);
  void ShowScaleMinMax_(bool value);
  void AcceptMax_(float value);
  void AcceptMin_(float value);
  void Quit_();
  void ShowValue_(bool value);
  void NeedleStyle_(int32_t value) { needleStyle_ = value; }
  void Text_(const std::string& value);
  int16_t ButtonPressed_();
  void Value_(float value);

  static cls_frmUtil_NeedleBar::Responder& Responder();

 private:
  void SetDefaults();
  frmUtil_NeedleBarView* EnsureView();
  void ShowStrip();
  // At Show (atShow) an empty scale or a strip of negative width fails as the design's placing does; after a change
  // of a limit while the window is up the strip follows: an empty scale leaves it where it is, inverted limits give
  // it no width until the other limit follows.
  void PlaceStrip(bool atShow);
  void ColourStrip();
  void Unload();

  int16_t pressed_ = 0;
  int32_t needleStyle_ = ucStandardNeedle_;
  float scaleMin_ = 0, scaleMax_ = 0;
  float acceptMin_ = 0, acceptMax_ = 0;
  std::optional<float> value_;  // the value shown, for the strip's colour
  std::string caption_;
  std::string message_;
  ui::DialogOwner owner_;
  QPointer<frmUtil_NeedleBarView> view_;
};

}  // namespace Toolbox37
