// Key presses as the framework reports them: a handler gets the character code of a typed key (KeyAscii:
// Backspace 8, Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26, Enter 13, Esc 27, else the character) and may set it
// to 0, which keeps the key from the control, or to another character, which the control gets instead. And the
// number check of text boxes that no paste can bypass, and the Windows-1252 check of the boxes of file texts.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

// The KeyAscii code of a key event; 0 for keys that type no character (arrows, function keys) and for Tab and
// Shift+Tab, which move the focus.
TOOLBOX37_API int16_t KeyAsciiOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);

class TOOLBOX37_API KeyPressFilter : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int16_t& KeyAscii)>;
  // Watches the control's key presses for as long as the control lives.
  KeyPressFilter(QWidget* control, Handler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler handler_;
  bool replaying_ = false;
};

// TextBox_CheckKey on every typed key of the box, and on every change a text that could not have been typed
// under the number type's rules (a paste, a drop) is taken back, with one beep. Tab is no typed key: it moves the
// focus. A text the program writes into a line edit is shown as written.
TOOLBOX37_API void InstallNumberKeyCheck(QWidget* textBox, int32_t numberType, bool errorDialog = false);

// The key check of a text box whose text goes into the program's files: a typed key whose character Windows-1252
// cannot hold (a Polish "l" with stroke, say) is kept from the box with one beep, and a paste or drop that brings
// such a character is taken back with one beep, so the box never holds a text that the one Windows-1252
// conversion would change.
TOOLBOX37_API void InstallCp1252KeyCheck(QWidget* textBox);

}  // namespace Toolbox37::ui
