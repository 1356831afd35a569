/*
 * Shows a small text window beside the pointer once it has rested on a trigger control for a
 * while, and removes it when the pointer leaves. Show_ arms the object by storing the time in
 * armTime_, creates the hidden view and places it. From then on the view's own timer drives
 * OnTick, which shows the window after the delay or unloads it and disarms. Text and colours are
 * kept in the window object and applied to each newly created view. Mouse and key signals of the
 * view are passed on as events of the public object.
 */
#include "toolbox/ui/frmUtil_PopupBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Timer.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Form.h"

namespace Toolbox37 {

namespace {

// The design (twips).
constexpr double kLabelLeft = 120, kLabelTop = 60;
constexpr double kDelaySeconds = 0.6;
// Extra distance in twips, added when the pop-up has to be pulled back from the form's right or
// bottom edge.
constexpr double kEdgeGap = 45;

double Now() { return detail::Internal<clsUtil__Timer>().Timer(); }

int16_t MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

}  // namespace

// Qt numbers letters and digits by their character codes, so these pass unchanged. Function keys
// are shifted, for example F5 to 112 + 4 = 116, and the others come from the table. Shift+Tab
// arrives from Qt as Backtab and is therefore listed with Tab's code. An unlisted key gives 0.
int16_t ui::PlatformKeyCode(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return int16_t(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16) return int16_t(112 + (qtKey - Qt::Key_F1));
  static const std::pair<int, int16_t> keys[] = {
      {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},    {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
      {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},
      {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},       {Qt::Key_Home, 36},
      {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
      {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},   {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
  };
  for (const auto& [qt, code] : keys)
    if (qt == qtKey) return code;
  return 0;
}

int16_t ui::PlatformShiftMask(Qt::KeyboardModifiers modifiers) {
  // The bits add up: Shift with Alt gives 1 + 4 = 5. Other modifiers, such as the keypad flag, are
  // dropped.
  return int16_t(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                 ((modifiers & Qt::AltModifier) ? 4 : 0));
}

// ---- the native window ----------------------------------------------------------------------------------

// Past the window manager (as a tooltip is): a managed tool window is listed among the program's windows.
frmUtil_PopupBoxView::frmUtil_PopupBoxView()
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
  setObjectName("frmUtil_PopupBox");
  setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  resize(ui::PixelRect(0, 0, 3810, 1305).size());
  lblText = new QLabel(this);
  lblText->setObjectName("lblText");
  lblText->setTextFormat(Qt::PlainText);
  lblText->move(ui::PixelRect(kLabelLeft, kLabelTop, 0, 0).topLeft());
  // The label covers the text area, so its mouse events are caught in eventFilter and turned into
  // signals.
  lblText->installEventFilter(this);
  tmrMain = new QTimer(this);
  tmrMain->setObjectName("tmrMain");
  connect(tmrMain, &QTimer::timeout, this, &frmUtil_PopupBoxView::tmrMain_Timer);
  // Runs from construction, while the window is still hidden, because the tick is what later shows
  // it.
  tmrMain->start(ui::DialogTimerInterval(200));
}

void frmUtil_PopupBoxView::tmrMain_Timer() { emit tick(); }

void frmUtil_PopupBoxView::keyPressEvent(QKeyEvent* event) {
  // Accepted in both cases, so the key does not travel on to a parent. Esc is reported as escape
  // alone and does not raise KeyDown.
  event->accept();
  if (event->key() == Qt::Key_Escape) emit escape();
  else emit keyDown(ui::PlatformKeyCode(event->key()), ui::PlatformShiftMask(event->modifiers()));
}

bool frmUtil_PopupBoxView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblText) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        emit textMouseDown(MouseButtonCode(m->button()), ui::PlatformShiftMask(m->modifiers()),
                           static_cast<float>(ui::ToTwipsX(m->position().x())),
                           static_cast<float>(ui::ToTwipsY(m->position().y())));
        // Returning true keeps the event from the label itself.
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        // A press that is dragged off the label and released outside does not count as a click.
        if (lblText->rect().contains(m->position().toPoint())) emit textClicked();
        return true;
      }
      case QEvent::MouseButtonDblClick:
        emit textDoubleClicked();
        return true;
      default:
        break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_PopupBox::frmUtil_PopupBox(cls_frmUtil_PopupBox& events) : events_(events) {}

frmUtil_PopupBox::~frmUtil_PopupBox() {
  // The QPointer is null if the view is already gone. Widgets must not be destroyed once the
  // application object has ended, hence the second test.
  if (view_ && QCoreApplication::instance()) delete view_.data();
}

cls_frmUtil_PopupBox::Responder& frmUtil_PopupBox::Responder() {
  static cls_frmUtil_PopupBox::Responder r;
  return r;
}

// Returns the present view, a new one, or null without an application.
frmUtil_PopupBoxView* frmUtil_PopupBox::Load() {
  if (view_ || !ui::HaveApplication()) return view_;
  auto* v = new frmUtil_PopupBoxView();
  // Must be set before ApplyColours and Text_, which return early or just store the value while
  // view_ is null.
  view_ = v;
  ApplyColours();
  connect(v, &frmUtil_PopupBoxView::tick, this, ui::Handler([this] { OnTick(); }));
  connect(v, &frmUtil_PopupBoxView::escape, this, ui::Handler([this] {
            // Keeps OnTick from showing the window again while the pointer is still over the
            // trigger. It is reset once the pointer has left.
            dismissed_ = true;
            if (view_) view_->hide();  // stays loaded: the timer unloads it once the pointer has left
          }));
  connect(v, &frmUtil_PopupBoxView::keyDown, this,
          ui::Handler([this](int16_t keyCode, int16_t shift) { events_.KeyDown.Raise(keyCode, shift); }));
  connect(v, &frmUtil_PopupBoxView::textClicked, this, ui::Handler([this] { events_.Click.Raise(); }));
  connect(v, &frmUtil_PopupBoxView::textDoubleClicked, this, ui::Handler([this] { events_.DblClick.Raise(); }));
  connect(v, &frmUtil_PopupBoxView::textMouseDown, this,
          ui::Handler([this](int16_t button, int16_t shift, float x, float y) {
            events_.MouseDown.Raise(button, shift, x, y);
          }));
  Text_(text_);
  return v;
}

void frmUtil_PopupBox::ApplyColours() {
  if (!view_) return;
  QPalette pal = view_->palette();
  pal.setColor(QPalette::Window, ui::ToQColor(backColor_));
  pal.setColor(QPalette::WindowText, ui::ToQColor(foreColor_));
  view_->setPalette(pal);
}

void frmUtil_PopupBox::BackColor_(int32_t value) {
  backColor_ = value;
  ApplyColours();
}

void frmUtil_PopupBox::ForeColor_(int32_t value) {
  foreColor_ = value;
  ApplyColours();
}

void frmUtil_PopupBox::Text_(const std::string& value) {
  // Load and Show_ pass text_ itself here; assigning a string to itself leaves it intact. Without
  // a view the text is stored for the next Load.
  text_ = value;
  frmUtil_PopupBoxView* v = view_;
  if (!v) return;
  v->lblText->setText(ui::DisplayText(value));
  v->lblText->adjustSize();
  // The label keeps its designed margins on both sides; the border is what the frame adds.
  const QSize border = v->frameGeometry().size() - v->size();
  const double width = ui::ToTwipsX(v->lblText->width()) + 2 * kLabelLeft + ui::ToTwipsX(border.width());
  const double height = ui::ToTwipsY(v->lblText->height()) + 2 * kLabelTop + ui::ToTwipsY(border.height());
  // resize sets the size without the border, so the border counted above is taken off again. For a
  // label 1500 twips wide and no border the window becomes 1500 + 240 = 1740 twips wide. The lower
  // limit of one pixel guards against an empty size.
  v->resize(std::max(1, ui::ToPixelsX(width) - border.width()), std::max(1, ui::ToPixelsY(height) - border.height()));
  v->lblText->update();
}

void frmUtil_PopupBox::Show_(QWidget* TriggerControl_I, const std::string& Text_I) {
  // While armed, further calls are ignored: the delay keeps running from the first call, and a new
  // text or trigger is not taken over.
  if (armTime_ != 0) return;
  // A null argument means the trigger of the last showing, provided that control still exists.
  QWidget* trigger = TriggerControl_I ? TriggerControl_I : trigger_.data();
  // Checked before arming: a pop-up armed without a trigger would never be disarmed.
  if (!trigger) RaisePlatform(errObjectNotSet, "Show_");
  if (Responder()) {
    // A responder gets the stored text when none is passed. This path leaves the object unarmed
    // and creates no window.
    Responder()(PopupBoxShowing{trigger, Text_I.empty() ? text_ : Text_I});
    return;
  }
  armTime_ = Now();
  if (!Text_I.empty()) text_ = Text_I;
  trigger_ = trigger;
  if (!Load()) {
    // Disarmed before raising, since a later Show_ would otherwise return at its first line.
    armTime_ = 0;
    Raise(LibError, "Show_", "No window system: the pop-up cannot be shown.");
  }
  // Load leaves the text of an existing view alone, so it is set here, and before Place, which
  // measures the final size.
  Text_(text_);
  Place();
}

// Places the pop-up at the pointer and pulls it back where it would pass the form's inner right or
// bottom edge. The position is fixed at the time of Show_, not when the window appears. Show_ must
// have set trigger_ first.
void frmUtil_PopupBox::Place() {
  frmUtil_PopupBoxView* v = view_;
  QWidget* form = trigger_->window();
  int32_t mouseX = 0, mouseY = 0;
  detail::Internal<clsUtil__Form>().MousePosition(ui::HandleOf(form), mouseX, mouseY);
  const QRect outer = form->frameGeometry();
  const double innerWidth = ui::ToTwipsX(form->width()), innerHeight = ui::ToTwipsY(form->height());
  double left = ui::ToTwipsX(outer.x()) + mouseX + (ui::ToTwipsX(outer.width()) - innerWidth);
  double top = ui::ToTwipsY(outer.y()) + mouseY + (ui::ToTwipsY(outer.height()) - innerHeight);
  v->move(ui::ToPixelsX(left), ui::ToPixelsY(top));
  v->update();
  const QRect popup = v->frameGeometry();
  const double excessY = std::nearbyint(ui::ToTwipsY(popup.height()) + mouseY - innerHeight);
  if (excessY > 0) top -= excessY + kEdgeGap;
  // With an inner width of 6000, a pop-up 2000 wide and the pointer at 4500, the excess is 500 and
  // left moves back by 545, which leaves a gap of 45 at the edge.
  const double excessX = std::nearbyint(ui::ToTwipsX(popup.width()) + mouseX - innerWidth);
  if (excessX > 0) left -= excessX + kEdgeGap;
  v->move(ui::ToPixelsX(left), ui::ToPixelsY(top));
}

void frmUtil_PopupBox::OnTick() {
  frmUtil_PopupBoxView* v = view_;
  if (!v) return;
  const auto& form = detail::Internal<clsUtil__Form>();
  // The pop-up itself counts too, so the pointer can move from the trigger onto it without closing
  // it. A trigger destroyed meanwhile reads as null and is skipped.
  const bool over = form.MouseIsOver(v) || (trigger_ && form.MouseIsOver(trigger_));
  if (!over) {
    // Clearing armTime_ together with the view lets the next Show_ start a fresh delay.
    armTime_ = 0;
    dismissed_ = false;
    Unload();
    return;
  }
  if (!v->isVisible() && !dismissed_ && Now() - armTime_ > kDelaySeconds) {
    v->show();
    v->raise();
    v->activateWindow();
    v->update();
  }
}

void frmUtil_PopupBox::Unload() {
  QWidget* v = view_;
  // A tick that still arrives finds no view and returns at once.
  view_ = nullptr;
  ui::DiscardWindow(v, nullptr);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_PopupBox::cls_frmUtil_PopupBox() : myPopupBox_(std::make_unique<frmUtil_PopupBox>(*this)) {}
cls_frmUtil_PopupBox::~cls_frmUtil_PopupBox() = default;

// Colours and text may be set before a pop-up exists; they are stored, and a loaded view takes
// them over immediately.
void cls_frmUtil_PopupBox::BackColor(int32_t value) { myPopupBox_->BackColor_(value); }
void cls_frmUtil_PopupBox::ForeColor(int32_t value) { myPopupBox_->ForeColor_(value); }
void cls_frmUtil_PopupBox::Show(QWidget* TriggerControl_I, const std::string& Text_I) {
  myPopupBox_->Show_(TriggerControl_I, Text_I);
}
void cls_frmUtil_PopupBox::Text(const std::string& value) { myPopupBox_->Text_(value); }

cls_frmUtil_PopupBox::Responder cls_frmUtil_PopupBox::SetResponder(Responder responder) {
  // Returns the responder that was set before, for restoring it later; the setting is shared by
  // all pop-up objects.
  return std::exchange(frmUtil_PopupBox::Responder(), std::move(responder));
}

}  // namespace Toolbox37
