/*
 * Shows a small progress window that a busy caller updates and polls. Message, value, style and
 * caption live in the window object, so the setters work before a window exists; the native window
 * is built on demand and takes them over. Show_ puts the bar at 0, arranges the controls and
 * brings the window up. The caller then sets values and asks ButtonPressed_, which lets waiting
 * clicks through, until a code other than 0 comes back. Close records that code and drops the
 * window. A registered responder answers Show_ in place of the window.
 */
#include "toolbox/ui/frmUtil_ProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

// The design (twips).
constexpr double kClientWidth = 4485, kClientHeight = 1890;
// These tops hold for a window with a title bar; Arrange adds kStripHeight to them when the
// caption strip takes its place.
constexpr double kMessageTop = 240, kBarTop = 660, kPercentTop = 1080, kCancelTop = 1200;
constexpr double kStripHeight = 210;

const char* const kBoxesSheet =
    "QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
    "QProgressBar::chunk { background-color: palette(highlight); width: 8px; margin: 1px; }";
const char* const kSolidSheet =
    "QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
    "QProgressBar::chunk { background-color: palette(highlight); }";

}  // namespace

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_ProgressBarView::frmUtil_ProgressBarView()
    : IndicatorWindow("frmUtil_ProgressBar", /*takeFocusBack=*/true, /*escCancels=*/false) {
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setTextFormat(Qt::PlainText);
  prbProgress = new QProgressBar(this);
  prbProgress->setObjectName("prbProgress");
  prbProgress->setRange(0, 100);
  prbProgress->setValue(0);
  prbProgress->setTextVisible(false);
  lblPercent = new QLabel("0 %", this);
  lblPercent->setObjectName("lblPercent");
  lblPercent->setTextFormat(Qt::PlainText);
  lblCaption = new QLabel(this);
  lblCaption->setObjectName("lblCaption");
  lblCaption->setTextFormat(Qt::PlainText);
  lblCaption->setAutoFillBackground(true);
  QPalette strip = lblCaption->palette();
  strip.setColor(QPalette::Window, QColor(0, 0, 128));
  strip.setColor(QPalette::WindowText, Qt::white);
  lblCaption->setPalette(strip);
  QFont bold = lblCaption->font();
  bold.setBold(true);
  bold.setPointSizeF(8.25);
  lblCaption->setFont(bold);
  lblCaption->setGeometry(ui::PixelRect(60, 1620, 4440, kStripHeight));
  lblCaption->hide();
  SetBarStyle(ucBarBoxes_);
  Arrange(true, QString());
}

// Without a title bar the controls move down by the strip's 210 twips and the window grows by the
// same amount: the message top goes from 240 to 450, the client height from 1890 to 2100.
void frmUtil_ProgressBarView::Arrange(bool movable, const QString& stripText) {
  const double shift = movable ? 0 : kStripHeight;
  SetTitleBar(movable);
  lblMessage->setGeometry(ui::PixelRect(300, kMessageTop + shift, 3735, 195));
  prbProgress->setGeometry(ui::PixelRect(300, kBarTop + shift, 3900, 285));
  lblPercent->move(ui::PixelRect(360, kPercentTop + shift, 0, 0).topLeft());
  lblPercent->adjustSize();  // "100 %" is wider than the designed "0 %"
  cmdCancel->setGeometry(ui::PixelRect(1500, kCancelTop + shift, 1455, 360));
  setFixedSize(ui::PixelRect(0, 0, kClientWidth, kClientHeight + shift).size());
  lblCaption->setVisible(!movable);
  if (!movable) {
    lblCaption->setText(stripText);
    // width() is read after setFixedSize has resized the window, so the strip spans the final
    // width.
    lblCaption->setGeometry(0, 0, width(), ui::ToPixelsY(kStripHeight));
  }
}

void frmUtil_ProgressBarView::SetBarStyle(int32_t style) {
  prbProgress->setStyleSheet(style == ucBarSolid_ ? kSolidSheet : kBoxesSheet);
}

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_ProgressBar::frmUtil_ProgressBar() { SetDefaults(); }

// view_ is null if the window is already gone. A widget must not be destroyed without an
// application, hence the second test.
frmUtil_ProgressBar::~frmUtil_ProgressBar() {
  if (view_ && QCoreApplication::instance()) delete view_.data();
}

// One responder serves all instances, since the static lives in the function. An empty one means
// that real windows are used.
cls_frmUtil_ProgressBar::Responder& frmUtil_ProgressBar::Responder() {
  static cls_frmUtil_ProgressBar::Responder r;
  return r;
}

void frmUtil_ProgressBar::SetDefaults() {
  barStyle_ = ucBarBoxes_;
  showPercent_ = false;
  movable_ = true;
}

// Returns the existing window, or builds one and fills in the stored message and value. The result
// is null while a responder is set or no application runs and no window was built before, so
// callers must test it.
frmUtil_ProgressBarView* frmUtil_ProgressBar::EnsureView() {
  if (view_ || Responder() || !ui::HaveApplication()) return view_;
  auto* v = new frmUtil_ProgressBarView();
  view_ = v;
  v->lblMessage->setText(ui::DisplayText(message_));
  v->prbProgress->setValue(value_);
  connect(v, &ui::IndicatorWindow::cancelClicked, this, ui::Handler([this] { Close(1); }));
  // No button stands for the frame: -1, so that a polling caller's wait ends.
  connect(v, &ui::IndicatorWindow::frameClosed, this, ui::Handler([this] { Close(-1); }));
  return v;
}

void frmUtil_ProgressBar::Text_(const std::string& value) {
  message_ = value;
  if (frmUtil_ProgressBarView* v = EnsureView()) v->lblMessage->setText(ui::DisplayText(value));
}

// Negative values raise an error and values above 100 are stored as 100, so 250 fills the bar. A
// repeated value returns early to save repainting, but 0 goes through even when value_ is 0: Show_
// relies on that to reset the bar and the percent label.
void frmUtil_ProgressBar::Value_(int32_t value) {
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "Value");
  if (value != 0 && value == value_) return;
  value_ = std::min(value, 100);
  frmUtil_ProgressBarView* v = EnsureView();
  if (!v) return;
  v->prbProgress->setValue(value_);
  // repaint() draws at once, without waiting for the event loop, so the bar moves even while the
  // caller is busy in a loop.
  v->prbProgress->repaint();
  // isVisibleTo tells whether the label would show along with its window, so the text is also set
  // when Show_ calls this before the window is up.
  if (v->lblPercent->isVisibleTo(v)) {
    v->lblPercent->setText(QString::number(value_) + " %");
    v->lblPercent->adjustSize();
    v->lblPercent->repaint();
  }
}

// Processing events is what delivers a click on Cancel or on the frame; its handler runs Close
// inside this call. pressed_ must therefore be read afterwards: 0 means no answer yet, 1 Cancel,
// -1 the frame.
int16_t frmUtil_ProgressBar::ButtonPressed_() {
  if (view_ && ui::EffectivelyEnabled(view_)) QCoreApplication::processEvents();
  return pressed_;
}

void frmUtil_ProgressBar::Show_(std::optional<int32_t> BarStyle_I, const Variant& Caption_I, const Variant& Text_I,
                                std::optional<bool> ShowPercent_I) {
  // An omitted argument leaves what the setters stored before.
  if (BarStyle_I) barStyle_ = *BarStyle_I;
  if (!Caption_I.IsMissing()) caption_ = Caption_I.ToString();
  if (ShowPercent_I) showPercent_ = *ShowPercent_I;
  if (!Text_I.IsMissing()) Text_(Text_I.ToString());
  frmUtil_ProgressBarView* v = EnsureView();
  if (v) {
    v->setWindowTitle(cp1252::ToQString(ui::IsBlankTitle(caption_) ? std::string(" ") : caption_));
    v->lblPercent->setVisible(showPercent_);
  }
  // A value set before Show_ is dropped here; each showing starts at 0 %.
  Value_(0);
  pressed_ = 0;
  // This also catches a style that came through BarStyle_, which stores any number unchecked.
  if (barStyle_ != ucBarBoxes_ && barStyle_ != ucBarSolid_) Raise(LibError, "Show_", "Illegal progressbar showstyle!");

  if (Responder()) {
    // An answer other than 0 acts like a pressed button and closes. With 0 the showing stays open,
    // as if the user had not clicked yet, and ButtonPressed_ goes on returning 0.
    const int16_t answer = Responder()(ProgressBarShowing{barStyle_, caption_, message_, showPercent_, movable_});
    if (answer != 0) Close(answer);
    return;
  }
  if (!v) Raise(LibError, "Show_", "No window system: the window cannot be shown.");
  v->SetBarStyle(barStyle_);
  // Take comes before the calls below that ask owner_ for the owner.
  owner_.Take(v);
  v->Arrange(movable_, cp1252::ToQString(caption_ + " "));
  if (!movable_) v->setWindowTitle(QString());
  ui::SetTransientOwner(v, owner_.Get());
  ui::PlaceCentred(v, owner_.Get());
  v->show();
  ui::KeepOnTop(v);
}

// Style, percent display and movability fall back to their defaults, so settings made before Show_
// last for one showing. caption_ is kept and serves the next Show_ that gives none; pressed_ stays
// readable until then.
void frmUtil_ProgressBar::Close(int16_t pressed) {
  pressed_ = pressed;
  SetDefaults();
  message_.clear();
  value_ = 0;
  owner_.Release();
  frmUtil_ProgressBarView* v = view_;
  // view_ is cleared before the window is discarded, so code that runs meanwhile finds no window
  // here.
  view_ = nullptr;
  ui::DiscardWindow(v, nullptr);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_ProgressBar::cls_frmUtil_ProgressBar() = default;
cls_frmUtil_ProgressBar::~cls_frmUtil_ProgressBar() = default;

// The window object is made on first use. Its constructor builds no native window, so even a first
// call to Quit or ButtonPressed opens nothing.
frmUtil_ProgressBar& cls_frmUtil_ProgressBar::Form() {
  if (!form_) form_ = std::make_unique<frmUtil_ProgressBar>();
  return *form_;
}

void cls_frmUtil_ProgressBar::Text(const std::string& value) { Form().Text_(value); }
void cls_frmUtil_ProgressBar::Movable(bool value) { Form().Movable_(value); }
void cls_frmUtil_ProgressBar::Show(std::optional<int32_t> BarStyle_I, const Variant& Caption_I, const Variant& Text_I,
                                   std::optional<bool> ShowPercent_I) {
  Form().Show_(BarStyle_I, Caption_I, Text_I, ShowPercent_I);
}
void cls_frmUtil_ProgressBar::BarStyle(conProgBarStyles value) { Form().BarStyle_(value); }
void cls_frmUtil_ProgressBar::ShowPercent(bool value) { Form().ShowPercent_(value); }
void cls_frmUtil_ProgressBar::Quit() { Form().Quit_(); }
void cls_frmUtil_ProgressBar::Value(int32_t value) { Form().Value_(value); }
void cls_frmUtil_ProgressBar::Caption(const std::string& value) { Form().Caption_(value); }
int16_t cls_frmUtil_ProgressBar::ButtonPressed() { return Form().ButtonPressed_(); }

// Hands back the previous responder, so a caller can restore it later.
cls_frmUtil_ProgressBar::Responder cls_frmUtil_ProgressBar::SetResponder(Responder responder) {
  return std::exchange(frmUtil_ProgressBar::Responder(), std::move(responder));
}

}  // namespace Toolbox37
