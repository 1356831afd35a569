// A key pressed and released on a widget, as the operator's keyboard delivers it (ignored keys go on to the
// parents), and a text typed.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QWidget>

namespace RZ5KTest::testsupport {

inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

// Types the text character by character, each as a key that types it (as a keyboard layout or an input method
// delivers a character that has no key code of its own).
inline void TypeText(QWidget* widget, const QString& text) {
  for (char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace RZ5KTest::testsupport
