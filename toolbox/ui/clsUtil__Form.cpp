/*
 * Sizes and places widgets in twips and relates the cursor to them. QWidget works in pixels, so
 * values are converted on the way in and out. FormAlign and FormSize read the outer rectangle,
 * pass it with the screen size through a pure function in detail and write the result back. The
 * recorded cursor rectangle is shared by the whole process, while the twips-per-pixel factors and
 * the guard against nested calls belong to each object.
 */
#include "toolbox/ui/clsUtil__Form.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Screen.h"

namespace Toolbox37 {

namespace {

int32_t Long(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// One rectangle for the process: a later LimitCursorArea call replaces it, whichever object made
// the call.
std::optional<detail::CursorClip>& Clip() {
  static std::optional<detail::CursorClip> clip;
  return clip;
}

// Called ahead of the first use of the pointer; source names the public method in the error.
void need(const QWidget* w, const char* source) {
  if (!w) RaisePlatform(errObjectNotSet, source);
}

// The form's outer rectangle in twips (position in its parent, or on the screen for a window).
detail::FormRect Outer(const QWidget* f) {
  QRect r = f->frameGeometry();
  return {ui::ToTwipsX(r.x()), ui::ToTwipsY(r.y()), ui::ToTwipsX(r.width()), ui::ToTwipsY(r.height())};
}

void setOuter(QWidget* f, const detail::FormRect& r) {
  // move() places the frame, but resize() sets the client area without it, so the frame's share
  // comes off the outer size. An outer width of 400 pixels with 16 pixels of frame gives a client
  // width of 384. A rectangle smaller than the frame ends at 0.
  int extraW = f->frameGeometry().width() - f->width();
  int extraH = f->frameGeometry().height() - f->height();
  f->move(ui::ToPixelsX(r.Left), ui::ToPixelsY(r.Top));
  f->resize(std::max(0, ui::ToPixelsX(r.Width) - extraW), std::max(0, ui::ToPixelsY(r.Height) - extraH));
}

double ScreenWidth() { return detail::Internal<clsUtil__Screen>().Width(); }
double ScreenHeight() { return detail::Internal<clsUtil__Screen>().Height(); }

}  // namespace

namespace detail {

FormRect FormAlignRect(FormRect f, double screenWidth, double screenHeight, int16_t topOffset) {
  // Integer division rounds both operands to whole numbers first.
  f.Left = Long(screenWidth - f.Width) / 2;
  // The division drops the half toward zero. On a screen 11520 twips high, a form of 4001 leaves
  // 7519, half of that is 3759, and an offset of 100 gives a Top of 3859. A form larger than the
  // screen gets a negative position.
  f.Top = Long(screenHeight - f.Height) / 2 + topOffset;
  return f;
}

FormRect FormSizeRect(FormRect f, double screenWidth, double screenHeight, int32_t margTop, int32_t margBottom,
                      int32_t margLeft, int32_t margRight) {
  // Moving the top edge keeps the bottom edge in place. With Top 1000, Height 3000 and a margin of
  // 400, the height becomes 3600 and the bottom stays at 4000. The height must be worked out
  // before Top is overwritten.
  if (margTop != 0) {
    f.Height = f.Top + f.Height - margTop;
    f.Top = margTop;
  }
  // Uses the Top set just above, so both margins hold together: 11520 high with margins 400 and
  // 600 gives 10520. The left and right margins below follow the same order.
  if (margBottom != 0) f.Height = screenHeight - f.Top - margBottom;
  if (margLeft != 0) {
    f.Width = f.Left + f.Width - margLeft;
    f.Left = margLeft;
  }
  if (margRight != 0) f.Width = screenWidth - f.Left - margRight;
  return f;
}

std::optional<CursorClip> CursorClipRect() { return Clip(); }

}  // namespace detail

clsUtil__Form::clsUtil__Form(HelperKey) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !ui::PrimaryScreen())
    Raise(LibError, "clsUtil__Form", "Function 'GetDC' failed!");
  // Read once: MouseIsOver and MousePosition keep using these factors for the life of the object.
  twipsX_ = static_cast<float>(ui::TwipsPerPixelX());
  twipsY_ = static_cast<float>(ui::TwipsPerPixelY());
}

int32_t clsUtil__Form::ActiveHeight(const QWidget* Form_I) const {
  need(Form_I, "ActiveHeight");
  return Long(ui::ToTwipsY(Form_I->height()));
}

void clsUtil__Form::ActiveHeight(QWidget* Form_I, int32_t value) {
  need(Form_I, "ActiveHeight");
  // resize() takes the client size, so the frame is not part of the value, and the width is passed
  // back unchanged.
  Form_I->resize(Form_I->width(), ui::ToPixelsY(value));
}

int32_t clsUtil__Form::ActiveWidth(const QWidget* Form_I) const {
  need(Form_I, "ActiveWidth");
  return Long(ui::ToTwipsX(Form_I->width()));
}

void clsUtil__Form::ActiveWidth(QWidget* Form_I, int32_t value) {
  need(Form_I, "ActiveWidth");
  Form_I->resize(ui::ToPixelsX(value), Form_I->height());
}

void clsUtil__Form::AdjustFormToLine(ui::LineControl* MarkerLine_I) {
  // Hiding the line or resizing the form can run handlers that call this method again; the flag
  // ends such a call here.
  if (adjusting_) return;
  need(MarkerLine_I, "AdjustFormToLine");
  adjusting_ = true;
  // The destructor clears the flag on each way out, an exception included. The null check stands
  // before the flag is set, so its error leaves the flag clear.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{adjusting_};
  MarkerLine_I->hide();
  QWidget* form = MarkerLine_I->window();
  // Tested first, so a line shrunk to a single point sets the width and leaves the height.
  if (MarkerLine_I->X1() == MarkerLine_I->X2()) {
    form->resize(ui::ToPixelsX(MarkerLine_I->X1()), form->height());
    form->update();
  } else if (MarkerLine_I->Y1() == MarkerLine_I->Y2()) {
    form->resize(form->width(), ui::ToPixelsY(MarkerLine_I->Y1()));
    form->update();
  } else {
    hooks::MsgBox("SW-err", hooks::mbOKOnly, "AdjustFormToLine");
  }
}

void clsUtil__Form::BringWindowToScreenTop(int32_t hWnd_I) {
  // The handle may be a control's; its top-level window is the one raised. An unknown handle does
  // nothing.
  if (QWidget* w = ui::WidgetOf(hWnd_I)) ui::BringToTop(w->window());
}

void clsUtil__Form::CoverTaskbar(QWidget* Form_I) {
  need(Form_I, "CoverTaskbar");
  QScreen* screen = Form_I->screen() ? Form_I->screen() : QGuiApplication::primaryScreen();
  // The maximised or minimised state is cleared first, so that the geometry set below is the one
  // the window shows with. geometry() of the screen includes the space of panels and taskbars,
  // which availableGeometry() would leave out.
  Form_I->setWindowState(Qt::WindowNoState);
  Form_I->setVisible(false);
  if (screen) Form_I->setGeometry(screen->geometry());
  Form_I->setVisible(true);
}

void clsUtil__Form::DragByControl(QWidget* Form_I, QWidget* Control_I, int16_t MouseButton_I) {
  // Other buttons leave before the null check, so they raise no error even without a form.
  if (MouseButton_I != 1) return;
  need(Form_I, "DragByControl");
  // A mouse grab held by the control is given up before the window manager takes over the move.
  if (Control_I) Control_I->releaseMouse();
  if (QWindow* window = Form_I->window()->windowHandle()) window->startSystemMove();
}

void clsUtil__Form::LimitCursorArea(QWidget* Form_I, int32_t TopMarg_I, int32_t ButtomMarg_I, int32_t LeftMarg_I,
                                    int32_t RightMarg_I) {
  if (!Form_I) {
    Clip().reset();
    return;
  }
  QPoint corner = Form_I->mapToGlobal(QPoint(0, 0));
  double outerWidth = ui::ToTwipsX(Form_I->frameGeometry().width());
  // Pixels per twip, used to turn the margins into pixels. For a frameless form 400 pixels wide at
  // 15 twips per pixel it is 400 / 6000, so 150 twips make 10 pixels. A form without width gives 0
  // and thereby no margins.
  float factor = outerWidth > 0 ? static_cast<float>(Form_I->width() / outerWidth) : 0.0f;
  // The corner moves by the top and left margins; the size loses them and the bottom and right margins.
  int32_t x = Long(corner.x() + factor * LeftMarg_I);
  // With the frameless form above at screen x 100, a left margin of 150 and a right one of 300
  // twips, x is 110, the width falls to 390 and then 370, and the right edge is recorded as 480.
  int32_t y = Long(corner.y() + factor * TopMarg_I);
  int32_t w = Long(Form_I->width() - factor * LeftMarg_I);
  w = Long(w - factor * RightMarg_I);
  int32_t h = Long(Form_I->height() - factor * TopMarg_I);
  h = Long(h - factor * ButtomMarg_I);
  Clip() = detail::CursorClip{x, y, x + w, y + h};
}

// Only the position is compared; whether the control is hidden or covered plays no part. Both
// edges count: at 15 twips per pixel a control 100 pixels wide accepts 0 to 1500.
bool clsUtil__Form::MouseIsOver(const QWidget* Control_I) const {
  if (!Control_I) return false;
  QPoint p = Control_I->mapFromGlobal(QCursor::pos());
  int32_t x = Long(p.x() * twipsX_);
  int32_t y = Long(p.y() * twipsY_);
  return x >= 0 && x <= Long(ui::ToTwipsX(Control_I->width())) && y >= 0 && y <= Long(ui::ToTwipsY(Control_I->height()));
}

void clsUtil__Form::MousePosition(int32_t hWnd_I, int32_t& X_O, int32_t& Y_O) const {
  QPoint p = QCursor::pos();
  // An unknown handle leaves the position relative to the screen.
  if (QWidget* w = ui::WidgetOf(hWnd_I)) p = w->mapFromGlobal(p);
  X_O = Long(p.x() * twipsX_);
  Y_O = Long(p.y() * twipsY_);
}

void clsUtil__Form::SetWindowPosition(QWidget* Form_I, int32_t Position_I) {
  need(Form_I, "SetWindowPosition");
  if (!Form_I->isWindow()) {
    hooks::MsgBox("Unable to set window-position", hooks::mbOKOnly | hooks::mbCritical, "System Error - Sub SetWindow");
    return;
  }
  // Changing a window flag makes Qt hide the window and may move it, so visibility and geometry
  // are saved first and restored afterwards. A window that was hidden stays hidden.
  bool visible = Form_I->isVisible();
  QRect geometry = Form_I->geometry();
  Form_I->setWindowFlag(Qt::WindowStaysOnTopHint, Position_I == OnTop_);
  Form_I->setGeometry(geometry);
  if (visible) Form_I->show();
}

void clsUtil__Form::FormAlign(QWidget* Form_I, const Variant& TopOffset_I) {
  need(Form_I, "FormAlign");
  int16_t offset = TopOffset_I.IsMissing() ? 0 : TopOffset_I.ToInteger();
  setOuter(Form_I, detail::FormAlignRect(Outer(Form_I), ScreenWidth(), ScreenHeight(), offset));
}

void clsUtil__Form::FormSize(QWidget* Form_I, int32_t MargTop_I, int32_t MargButtom_I, int32_t MargLeft_I,
                             int32_t MargRight_I) {
  need(Form_I, "FormSize");
  setOuter(Form_I, detail::FormSizeRect(Outer(Form_I), ScreenWidth(), ScreenHeight(), MargTop_I, MargButtom_I,
                                        MargLeft_I, MargRight_I));
}

}  // namespace Toolbox37
