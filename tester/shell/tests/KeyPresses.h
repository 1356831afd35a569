// A key pressed and released on a widget, as the operator's keyboard delivers it (ignored keys go on to the
// parents).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace RZ5KTest::testsupport {

inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

}  // namespace RZ5KTest::testsupport
