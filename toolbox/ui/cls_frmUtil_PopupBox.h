// cls_frmUtil_PopupBox (GUI.PopupBox, or created by the client): a small text window that opens at the mouse
// pointer when it rests on a trigger control for more than 0.6 s, and closes as soon as the pointer is over neither
// the trigger nor the pop-up. The client arms it with Show from the trigger's mouse-move handler; from then on it
// watches the mouse itself (every 200 ms). Esc hides it until the pointer has left. Clicks, double-clicks,
// mouse-downs and other keys on it are reported as events.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

// What an arming of the pop-up box would show (handed to a test's responder).
struct PopupBoxShowing {
  QWidget* TriggerControl = nullptr;
  std::string Text;
};

class frmUtil_PopupBox;

class TOOLBOX37_API cls_frmUtil_PopupBox {
 public:
  cls_frmUtil_PopupBox();
  ~cls_frmUtil_PopupBox();
  cls_frmUtil_PopupBox(const cls_frmUtil_PopupBox&) = delete;
  cls_frmUtil_PopupBox& operator=(const cls_frmUtil_PopupBox&) = delete;

  // Colour values (0x00BBGGRR, conStdColors) of the pop-up's background and text; they stay for later showings.
  void BackColor(int32_t value);
  void ForeColor(int32_t value);
  // Arms the pop-up (nothing while it is armed: the delay is not restarted, the text not changed). A trigger
  // (nullptr: the previous one) and a text ("": the previous one) are taken when given. Without any trigger:
  // object not set (91), and the pop-up stays disarmed.
  void Show(QWidget* TriggerControl_I = nullptr, const std::string& Text_I = "");
  // Replaces the text at once and sizes the window to it, armed or not.
  void Text(const std::string& value);

  Event<> Click;
  Event<> DblClick;
  // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt; X, Y in twips on the text.
  Event<int16_t, int16_t, float, float> MouseDown;
  // The platform's key code of any key but Esc; Shift as for MouseDown.
  Event<int16_t, int16_t> KeyDown;

  // Tests: a responder takes every arming instead of a window (the pop-up then stays disarmed).
  using Responder = std::function<void(const PopupBoxShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  std::unique_ptr<frmUtil_PopupBox> myPopupBox_;
};

}  // namespace Toolbox37
