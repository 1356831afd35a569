// The pop-up box's window object and its native window (loaded while armed).
#pragma once

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <string>

#include "toolbox/ui/cls_frmUtil_PopupBox.h"

class QLabel;
class QTimer;

namespace Toolbox37 {

// A frameless window: its dialog border is drawn as a raised 3-D edge inside it.
class TOOLBOX37_API frmUtil_PopupBoxView : public QFrame {
  Q_OBJECT

 public:
  frmUtil_PopupBoxView();

  QLabel* lblText;
  QTimer* tmrMain;

 signals:
  void tick();
  void escape();
  void keyDown(int16_t keyCode, int16_t shift);
  void textClicked();
  void textDoubleClicked();
  void textMouseDown(int16_t button, int16_t shift, float x, float y);

 public slots:
  // The hover timer's handler (tests call it to run one tick).
  void tmrMain_Timer();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class frmUtil_PopupBox : public QObject {
 public:
  explicit frmUtil_PopupBox(cls_frmUtil_PopupBox& events);
  ~frmUtil_PopupBox() override;

  void BackColor_(int32_t value);
  void ForeColor_(int32_t value);
  void Show_(QWidget* TriggerControl_I, const std::string& Text_I);
  void Text_(const std::string& value);

  static cls_frmUtil_PopupBox::Responder& Responder();

 private:
  frmUtil_PopupBoxView* Load();
  void Place();
  void OnTick();
  void Unload();
  void ApplyColours();

  cls_frmUtil_PopupBox& events_;
  double armTime_ = 0;  // Timer seconds when armed; 0 = not armed
  QPointer<QWidget> trigger_;
  bool dismissed_ = false;
  std::string text_;
  int32_t backColor_ = 0xF0F0F0;
  int32_t foreColor_ = static_cast<int32_t>(0x80000012);  // the button text colour of the system
  QPointer<frmUtil_PopupBoxView> view_;
};

namespace ui {
// The platform's key code of a Qt key (0 when it has none) and the platform's shift mask (1 Shift, 2 Ctrl, 4 Alt).
TOOLBOX37_API int16_t PlatformKeyCode(int qtKey);
TOOLBOX37_API int16_t PlatformShiftMask(Qt::KeyboardModifiers modifiers);
}  // namespace ui

}  // namespace Toolbox37
