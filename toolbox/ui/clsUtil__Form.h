// clsUtil__Form (Utl.Form): sizing and placing windows, the cursor over windows and controls, dragging a
// window by a control, keeping a window on top. Forms and controls are QWidgets; sizes are twips.
// The header is free of Qt Widgets so that core code can create the helper.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <optional>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

namespace ui {
class LineControl;
}

enum conWindowPositions : int32_t { OnTop_ = 0, ToBack_ = 1 };

class TOOLBOX37_API clsUtil__Form {
 public:
  // Twips per pixel of the screen. A GUI application without a screen: error 10000 "Function 'GetDC' failed!"
  // (source "clsUtil__Form"); without any GUI application (headless clients) 15, as at 96 dpi.
  explicit clsUtil__Form(HelperKey);

  // The client area's height / width in twips (reading) or gives it the value (writing).
  int32_t ActiveHeight(const QWidget* Form_I) const;
  void ActiveHeight(QWidget* Form_I, int32_t value);
  int32_t ActiveWidth(const QWidget* Form_I) const;
  void ActiveWidth(QWidget* Form_I, int32_t value);
  // Hides the line and ends the form's client area at it (vertical line: width; horizontal: height);
  // a slanted line shows "SW-err". A nested call returns at once.
  void AdjustFormToLine(ui::LineControl* MarkerLine_I);
  void BringWindowToScreenTop(int32_t hWnd_I);
  // The client area covers the whole screen, the frame just outside it.
  void CoverTaskbar(QWidget* Form_I);
  // From a control's mouse-down handler: button 1 lets the user drag the form (a window-manager move).
  void DragByControl(QWidget* Form_I, QWidget* Control_I, int16_t MouseButton_I);
  // Records the rectangle the cursor should be kept in (the margins in twips inside the form's client area);
  // an empty form frees it. The cursor cannot be confined on this platform; see detail::CursorClipRect.
  void LimitCursorArea(QWidget* Form_I, int32_t TopMarg_I = 0, int32_t ButtomMarg_I = 0, int32_t LeftMarg_I = 0,
                       int32_t RightMarg_I = 0);
  // True when the cursor is over the control (0 <= x <= Width, 0 <= y <= Height in twips); nullptr: False.
  bool MouseIsOver(const QWidget* Control_I) const;
  // The cursor position in twips relative to the window's client area.
  void MousePosition(int32_t hWnd_I, int32_t& X_O, int32_t& Y_O) const;
  // OnTop_ keeps the window above others, any other value ends that. A control (no window of its own)
  // shows the box "Unable to set window-position".
  void SetWindowPosition(QWidget* Form_I, int32_t Position_I);
  // Centres the form on the screen, TopOffset_I (16-bit) added to its top.
  void FormAlign(QWidget* Form_I, const Variant& TopOffset_I = Variant::Missing());
  // Places the form's edges at margins from the screen's edges (0 leaves an edge alone).
  void FormSize(QWidget* Form_I, int32_t MargTop_I, int32_t MargButtom_I, int32_t MargLeft_I, int32_t MargRight_I);

 private:
  float twipsX_ = 0;
  float twipsY_ = 0;
  bool adjusting_ = false;
};

namespace detail {

// A form's outer rectangle in twips.
struct FormRect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const FormRect&) const = default;
};
// The arithmetic of FormAlign and FormSize on a screen of the given size (twips).
TOOLBOX37_API FormRect FormAlignRect(FormRect form, double screenWidth, double screenHeight, int16_t topOffset);
TOOLBOX37_API FormRect FormSizeRect(FormRect form, double screenWidth, double screenHeight, int32_t margTop,
                                    int32_t margBottom, int32_t margLeft, int32_t margRight);

// The cursor rectangle LimitCursorArea recorded (screen pixels, right and bottom exclusive); nullopt when free.
struct CursorClip {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const CursorClip&) const = default;
};
TOOLBOX37_API std::optional<CursorClip> CursorClipRect();

}  // namespace detail

}  // namespace Toolbox37
