/*
 * Shows a small window in which a needle slides along a scale, with a strip that marks the
 * accepted range and a Cancel button that the caller polls for. Setters create the view on demand
 * and write into it, and each new value moves the needle and recolours the strip. Polling also
 * processes pending events, which is how a click gets noticed. Cancel, a close through the frame
 * and quitting all discard the view and reset range, value and texts, while the scale limits are
 * kept for the next view. With a responder installed no new view is made, and showing only stores
 * its answer.
 */
#include "toolbox/ui/frmUtil_NeedleBar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

// The design (twips).
constexpr double kClientWidth = 4935, kClientHeight = 2385;
// The strip ends at 915 twips, just above the needle container, which starts at 960.
constexpr double kStripTop = 840, kStripHeight = 75;
constexpr double kNeedleTop = 30, kNeedleHeight = 255;

QLabel* Label(QWidget* parent, const char* name, QRect geometry) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(geometry);
  return l;
}

QLabel* ScaleLabel(QWidget* parent, const char* name, double left) {
  QLabel* l = Label(parent, name, ui::PixelRect(left, 1380, 615, 135));
  l->setAlignment(Qt::AlignCenter);
  QFont small("Small Fonts");
  small.setPointSizeF(6);
  l->setFont(small);
  return l;
}

// Changes only the Window role; a plain label paints it only if autoFillBackground is on.
void SetBackground(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
}

// Guards the divisions below. A reversed scale passes and yields a negative range.
float Range(float scaleMin, float scaleMax) {
  const float r = scaleMax - scaleMin;
  if (r == 0) RaisePlatform(errDivisionByZero, "NeedleBar");
  return r;
}

QString NumberLabel(float value) { return QString::fromStdString(GeneralNumberText(value)); }

}  // namespace

// On a scale of 0 to 100 over a container at 300 with a width of 4335, the range 25 to 75 starts
// at 300 + 1083.75 - 30 = 1353.75 and is 2167.5 wide. On a rising scale a maximum below the
// minimum gives a negative width, which PlaceStrip deals with.
detail::StripPlace detail::AcceptStrip(float acceptMin, float acceptMax, float scaleMin, float scaleMax,
                                       float containerLeft, float containerWidth) {
  const float r = Range(scaleMin, scaleMax);
  return {containerLeft + (acceptMin - scaleMin) * containerWidth / r - 30,
          (acceptMax - acceptMin) * containerWidth / r};
}

// The needle's own width and 60 twips are taken off the travel: with a container of 4335 and a
// needle of 75 it is 4200, so 50 on a scale of 0 to 100 gives 2100. Values outside the scale are
// not clamped.
float detail::NeedleLeft(float value, float scaleMin, float scaleMax, float containerWidth, float needleWidth) {
  const float r = Range(scaleMin, scaleMax);
  return (value - scaleMin) * (containerWidth - needleWidth - 60) / r;
}

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_NeedleBarView::frmUtil_NeedleBarView()
    : IndicatorWindow("frmUtil_NeedleBar", /*takeFocusBack=*/false, /*escCancels=*/true) {
  setFixedSize(ui::PixelRect(0, 0, kClientWidth, kClientHeight).size());
  lblMessage = Label(this, "lblMessage", ui::PixelRect(300, 300, 4335, 195));
  pnlAcceptRange = new ui::SSPanel(this);
  pnlAcceptRange->SetBevelOuter(1);
  pnlAcceptRange->setObjectName("pnlAcceptRange");
  pnlAcceptRange->setGeometry(ui::PixelRect(960, kStripTop, 2895, kStripHeight));
  // Stays hidden until ShowStrip finds a limit other than 0.
  pnlAcceptRange->hide();
  pnlNeedleContainer = new ui::SSPanel(this);
  pnlNeedleContainer->SetBevelOuter(1);
  pnlNeedleContainer->setObjectName("pnlNeedleContainer");
  pnlNeedleContainer->setGeometry(ui::PixelRect(300, 960, 4335, 315));
  lblNeedle = Label(pnlNeedleContainer, "lblNeedle", ui::PixelRect(4230, kNeedleTop, 75, kNeedleHeight));
  // Without this the label would not paint the colour set on the next line.
  lblNeedle->setAutoFillBackground(true);
  SetBackground(lblNeedle, QColor(255, 0, 0));
  lblValue = Label(pnlNeedleContainer, "lblValue", ui::PixelRect(1200, 60, 1815, 195));
  lblValue->setAlignment(Qt::AlignCenter);
  lblScaleMin = ScaleLabel(this, "lblScaleMin", 0);
  lblScaleMax = ScaleLabel(this, "lblScaleMax", 4320);
  cmdCancel->setGeometry(ui::PixelRect(1740, 1740, 1455, 360));
  // Disabled until the first ButtonPressed_, since only a caller that polls can notice the click.
  cmdCancel->setEnabled(false);
}

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_NeedleBar::frmUtil_NeedleBar() { SetDefaults(); }

frmUtil_NeedleBar::~frmUtil_NeedleBar() {
  // Qt widgets must not be destroyed once the application object is gone, so the view is then left
  // alone.
  if (view_ && QCoreApplication::instance()) delete view_.data();
}

cls_frmUtil_NeedleBar::Responder& frmUtil_NeedleBar::Responder() {
  static cls_frmUtil_NeedleBar::Responder r;
  return r;
}

// A range of 0 to 0 means that no strip is wanted, and an unset value_ that it has no colour yet.
// The scale limits are deliberately not among these: EnsureView writes them into a new view.
void frmUtil_NeedleBar::SetDefaults() {
  needleStyle_ = ucStandardNeedle_;
  acceptMin_ = 0;
  acceptMax_ = 0;
  value_.reset();
}

// Gives null if there is no view and a responder is set or no application exists, so each caller
// has to test the result. Only the scale labels are filled from stored members; colours and needle
// width are not stored and start from the design in each new view.
frmUtil_NeedleBarView* frmUtil_NeedleBar::EnsureView() {
  if (view_ || Responder() || !ui::HaveApplication()) return view_;
  auto* v = new frmUtil_NeedleBarView();
  view_ = v;
  v->lblScaleMin->setText(NumberLabel(scaleMin_));
  v->lblScaleMax->setText(NumberLabel(scaleMax_));
  connect(v, &ui::IndicatorWindow::cancelClicked, this, ui::Handler([this] {
            // Unload leaves pressed_ alone, so the caller's next read still gets the 1.
            pressed_ = 1;
            Unload();  // the disabled window stays disabled until Quit
          }));
  // Cancel is the Esc button: a close through the frame counts as Cancel.
  connect(v, &ui::IndicatorWindow::frameClosed, this, ui::Handler([this] {
            pressed_ = 1;
            Unload();
          }));
  return v;
}

void frmUtil_NeedleBar::Caption_(const std::string& value) {
  caption_ = value;
  if (frmUtil_NeedleBarView* v = EnsureView()) v->setWindowTitle(cp1252::ToQString(value));
}

void frmUtil_NeedleBar::NeedleBackColor_(int32_t value) {
  if (frmUtil_NeedleBarView* v = EnsureView()) SetBackground(v->pnlNeedleContainer, ui::ToQColor(value));
}

void frmUtil_NeedleBar::NeedleForeColor_(int32_t value) {
  if (frmUtil_NeedleBarView* v = EnsureView()) SetBackground(v->lblNeedle, ui::ToQColor(value));
}

void frmUtil_NeedleBar::NeedleWidth_(int32_t value) {
  // Checked ahead of the view, so that a negative width raises the error even without a window.
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "NeedleWidth");
  // The needle keeps its left edge until the next Value_ computes it for the new width.
  if (frmUtil_NeedleBarView* v = EnsureView()) v->lblNeedle->resize(ui::ToPixelsX(value), v->lblNeedle->height());
}

void frmUtil_NeedleBar::ScaleMin_(float value) {
  scaleMin_ = value;
  if (frmUtil_NeedleBarView* v = EnsureView()) v->lblScaleMin->setText(NumberLabel(value));
  PlaceStrip(false);
}

void frmUtil_NeedleBar::ScaleMax_(float value) {
  scaleMax_ = value;
  if (frmUtil_NeedleBarView* v = EnsureView()) v->lblScaleMax->setText(NumberLabel(value));
  PlaceStrip(false);
}

void frmUtil_NeedleBar::ShowScaleMinMax_(bool value) {
  if (frmUtil_NeedleBarView* v = EnsureView()) {
    v->lblScaleMin->setVisible(value);
    v->lblScaleMax->setVisible(value);
  }
}

// Visibility comes first because ColourStrip skips a hidden strip. PlaceStrip does nothing before
// the window is on screen, and Show_ calls it again for that reason.
void frmUtil_NeedleBar::ShowStrip() {
  if (frmUtil_NeedleBarView* v = EnsureView()) {
    v->pnlAcceptRange->setVisible(acceptMin_ != 0 || acceptMax_ != 0);
    PlaceStrip(false);
    ColourStrip();
    v->pnlAcceptRange->repaint();
  }
}

void frmUtil_NeedleBar::AcceptMax_(float value) {
  acceptMax_ = value;
  ShowStrip();
}

void frmUtil_NeedleBar::AcceptMin_(float value) {
  acceptMin_ = value;
  ShowStrip();
}

void frmUtil_NeedleBar::ShowValue_(bool value) {
  if (frmUtil_NeedleBarView* v = EnsureView()) v->lblValue->setVisible(value);
}

void frmUtil_NeedleBar::Text_(const std::string& value) {
  message_ = value;
  if (frmUtil_NeedleBarView* v = EnsureView()) {
    v->lblMessage->setText(ui::DisplayText(value));
    // Painted at once, since a caller busy with its work may not get back to the event loop soon.
    v->lblMessage->repaint();
  }
}

// With atShow set, unusable limits raise an error; otherwise they are tolerated, because setters
// change one limit at a time.
void frmUtil_NeedleBar::PlaceStrip(bool atShow) {
  frmUtil_NeedleBarView* v = view_;
  if (!v || !v->isVisible()) return;
  // While the limits are being changed one by one they may be equal for a moment, and AcceptStrip
  // would raise a division by zero.
  if (!atShow && scaleMin_ == scaleMax_) return;
  const QRect scale = v->pnlNeedleContainer->geometry();
  detail::StripPlace place = detail::AcceptStrip(acceptMin_, acceptMax_, scaleMin_, scaleMax_,
                                                 static_cast<float>(ui::ToTwipsX(scale.x())),
                                                 static_cast<float>(ui::ToTwipsX(scale.width())));
  // If the minimum is set to 60 while the maximum is still 0, a scale of 0 to 100 over 4335 twips
  // gives a width of -2601; a setter then draws an empty strip until the other limit arrives.
  if (place.Width < 0) {
    if (atShow) RaisePlatform(errInvalidPropertyValue, "Width");
    place.Width = 0;
  }
  v->pnlAcceptRange->setGeometry(ui::PixelRect(place.Left, kStripTop, place.Width, kStripHeight));
  v->pnlAcceptRange->repaint();
}

void frmUtil_NeedleBar::ColourStrip() {
  frmUtil_NeedleBarView* v = view_;
  if (!v || !value_ || !v->pnlAcceptRange->isVisibleTo(v)) return;
  // Both limits belong to the accepted range. Before the first value the strip keeps the panel's
  // own colour.
  const bool inside = acceptMin_ <= *value_ && *value_ <= acceptMax_;
  v->pnlAcceptRange->setAutoFillBackground(true);
  SetBackground(v->pnlAcceptRange, inside ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

// Without a view the value is dropped, not stored for later.
void frmUtil_NeedleBar::Value_(float value) {
  frmUtil_NeedleBarView* v = EnsureView();
  if (!v) return;
  v->lblValue->setText(NumberLabel(value));
  // Raises an error for equal scale limits, in which case value_ and the strip's colour stay as
  // they were.
  const float left = detail::NeedleLeft(value, scaleMin_, scaleMax_,
                                        static_cast<float>(ui::ToTwipsX(v->pnlNeedleContainer->width())),
                                        static_cast<float>(ui::ToTwipsX(v->lblNeedle->width())));
  v->lblNeedle->move(ui::ToPixelsX(left), v->lblNeedle->y());
  v->pnlNeedleContainer->repaint();
  // Must precede ColourStrip, which compares the stored value with the limits.
  value_ = value;
  ColourStrip();
}

int16_t frmUtil_NeedleBar::ButtonPressed_() {
  // The Cancel handler can run in here and discard the view, so view_ is tested again on the next
  // line.
  if (view_ && ui::EffectivelyEnabled(view_)) QCoreApplication::processEvents();
  if (view_) view_->cmdCancel->setEnabled(true);
  return pressed_;
}

// Missing arguments keep what the setters have stored. The call returns at once; the caller then
// feeds Value_ and polls ButtonPressed_.
void frmUtil_NeedleBar::Show_(const Variant& Caption_I, const Variant& Text_I, const Variant& ShowValue_I) {
  if (!Caption_I.IsMissing()) Caption_(Caption_I.ToString());
  if (!Text_I.IsMissing()) Text_(Text_I.ToString());
  if (!ShowValue_I.IsMissing()) ShowValue_(ShowValue_I.ToBool());
  if (ui::IsBlankTitle(caption_)) Caption_(" ");
  pressed_ = 0;
  if (Responder()) {
    // The settings are not reset after the answer; they last until Quit_.
    pressed_ = Responder()(NeedleBarShowing{caption_, message_, scaleMin_, scaleMax_, acceptMin_, acceptMax_});
    return;
  }
  frmUtil_NeedleBarView* v = EnsureView();
  if (!v) Raise(LibError, "Show_", "No window system: the window cannot be shown.");
  owner_.Take(v);
  ui::PlaceCentred(v, owner_.Get());
  v->show();
  // Has to follow show(), because PlaceStrip ignores a window that is not visible.
  PlaceStrip(true);
  v->repaint();
  ui::KeepOnTop(v);
}

void frmUtil_NeedleBar::Quit_() {
  pressed_ = 0;
  // Cancel only unloads the view and does not release the owner, so the caller has to quit after a
  // Cancel as well.
  owner_.Release();
  Unload();
}

void frmUtil_NeedleBar::Unload() {
  SetDefaults();
  message_.clear();
  caption_.clear();
  frmUtil_NeedleBarView* v = view_;
  // Cleared before the discard, so that code running during it finds no view; the next setter
  // makes a new one.
  view_ = nullptr;
  ui::DiscardWindow(v, nullptr);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_NeedleBar::cls_frmUtil_NeedleBar() = default;
cls_frmUtil_NeedleBar::~cls_frmUtil_NeedleBar() = default;

frmUtil_NeedleBar& cls_frmUtil_NeedleBar::Form() {
  if (!form_) form_ = std::make_unique<frmUtil_NeedleBar>();
  return *form_;
}

void cls_frmUtil_NeedleBar::Caption(const std::string& value) { Form().Caption_(value); }
void cls_frmUtil_NeedleBar::NeedleBackColor(int32_t value) { Form().NeedleBackColor_(value); }
void cls_frmUtil_NeedleBar::NeedleForeColor(int32_t value) { Form().NeedleForeColor_(value); }
void cls_frmUtil_NeedleBar::NeedleWidth(int32_t value) { Form().NeedleWidth_(value); }
void cls_frmUtil_NeedleBar::ScaleMin(float value) { Form().ScaleMin_(value); }
void cls_frmUtil_NeedleBar::ScaleMax(float value) { Form().ScaleMax_(value); }
// The first argument is accepted but has no effect on the showing.
void cls_frmUtil_NeedleBar::Show(std::optional<int32_t>, const Variant& Caption_I, const Variant& Text_I,
                                 const Variant& ShowValue_I) {
  Form().Show_(Caption_I, Text_I, ShowValue_I);
}
void cls_frmUtil_NeedleBar::ShowScaleMinMax(bool value) { Form().ShowScaleMinMax_(value); }
void cls_frmUtil_NeedleBar::AcceptMax(float value) { Form().AcceptMax_(value); }
void cls_frmUtil_NeedleBar::AcceptMin(float value) { Form().AcceptMin_(value); }
void cls_frmUtil_NeedleBar::Quit() { Form().Quit_(); }
void cls_frmUtil_NeedleBar::ShowValue(bool value) { Form().ShowValue_(value); }
void cls_frmUtil_NeedleBar::NeedleStyle(conNeedleStyles value) { Form().NeedleStyle_(value); }
void cls_frmUtil_NeedleBar::Text(const std::string& value) { Form().Text_(value); }
int16_t cls_frmUtil_NeedleBar::ButtonPressed() { return Form().ButtonPressed_(); }
void cls_frmUtil_NeedleBar::Value(float value) { Form().Value_(value); }

cls_frmUtil_NeedleBar::Responder cls_frmUtil_NeedleBar::SetResponder(Responder responder) {
  // Returns the former responder so that the caller can put it back.
  return std::exchange(frmUtil_NeedleBar::Responder(), std::move(responder));
}

}  // namespace Toolbox37
