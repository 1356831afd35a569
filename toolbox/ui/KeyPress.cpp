#include "toolbox/ui/KeyPress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>
#include <utility>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"

namespace Toolbox37::ui {

int16_t KeyAsciiOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (key == Qt::Key_Backspace) return 8;
  // Tab moves the focus; it never reaches a control's key handler.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return 0;
  if (modifiers & Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_C:
        return 3;
      case Qt::Key_V:
        return 22;
      case Qt::Key_X:
        return 24;
      case Qt::Key_Z:
        return 26;
      default:
        break;
    }
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
  if (key == Qt::Key_Escape) return 27;
  if (text.size() != 1) return 0;
  bool ok = false;
  uint8_t c = cp1252::FromUnicode(text.front().unicode(), &ok);
  return ok ? static_cast<int16_t>(c) : 0;
}

KeyPressFilter::KeyPressFilter(QWidget* control, Handler handler) : QObject(control), handler_(std::move(handler)) {
  control->installEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (replaying_) return false;
  const int16_t typed = KeyAsciiOf(key->key(), key->modifiers(), key->text());
  if (typed == 0) return false;
  int16_t ascii = typed;
  const auto handle = [&] {
    handler_(ascii);
    return true;
  };
  if (!Guard(handle, false)) return true;  // what the handler raised is shown; the key goes no further
  if (ascii == typed) return false;
  // A handler that replaced the key (upper case, for example) gets its character typed instead.
  if (ascii > 0 && ascii <= 255) {
    QString text(QChar(cp1252::ToUnicode(static_cast<uint8_t>(ascii))));
    QKeyEvent replacement(QEvent::KeyPress, 0, key->modifiers() & ~Qt::ControlModifier, text);
    replaying_ = true;
    QCoreApplication::sendEvent(watched, &replacement);
    replaying_ = false;
  }
  return true;
}

namespace {

// Keeps the last text that passed and takes back any other, with one beep. A text the program writes into a line
// edit is its own (only typing and pasting are checked), and so are the edits of a text that did not pass already:
// the key check alone judges those.
class TextGuard : public QObject {
 public:
  using Passes = std::function<bool(const QString&)>;
  TextGuard(QWidget* box, Passes passes) : QObject(box), box_(box), passes_(std::move(passes)) {
    accepted_ = Current();
    auto check = [this] { Check(); };
    if (auto* e = qobject_cast<QLineEdit*>(box)) connect(e, &QLineEdit::textChanged, this, check);
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) connect(e, &QPlainTextEdit::textChanged, this, check);
    if (auto* e = qobject_cast<QTextEdit*>(box)) connect(e, &QTextEdit::textChanged, this, check);
  }

 private:
  QString Current() const {
    if (auto* e = qobject_cast<QLineEdit*>(box_)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box_)) return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(box_)) return e->toPlainText();
    return {};
  }
  void Check() {
    QString now = Current();
    if (now == accepted_ || restoring_) return;
    auto* line = qobject_cast<QLineEdit*>(box_);
    if ((line && !line->isModified()) || !passes_(accepted_) || passes_(now)) {
      accepted_ = now;
      return;
    }
    detail::RequestBip(1, 0);
    restoring_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(box_)) e->setText(accepted_);
    if (auto* e = qobject_cast<QPlainTextEdit*>(box_)) e->setPlainText(accepted_);
    if (auto* e = qobject_cast<QTextEdit*>(box_)) e->setPlainText(accepted_);
    restoring_ = false;
  }
  QWidget* box_;
  Passes passes_;
  QString accepted_;
  bool restoring_ = false;
};

// Keeps a typed character without a Windows-1252 form from the box, with one beep.
class Cp1252Keys : public QObject {
 public:
  explicit Cp1252Keys(QWidget* box) : QObject(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty() || cp1252::CanHold(text)) return false;
    detail::RequestBip(1, 0);
    return true;
  }
};

}  // namespace

void InstallNumberKeyCheck(QWidget* textBox, int32_t numberType, bool errorDialog) {
  // Tab moves the focus out of a multi-line number box as well (it would type no number).
  if (auto* e = qobject_cast<QPlainTextEdit*>(textBox)) e->setTabChangesFocus(true);
  if (auto* e = qobject_cast<QTextEdit*>(textBox)) e->setTabChangesFocus(true);
  new KeyPressFilter(textBox, [textBox, numberType, errorDialog](int16_t& ascii) {
    detail::Internal<clsUtil__CtrlSpecFunc>().TextBox_CheckKey(textBox, numberType, ascii, errorDialog);
  });
  new TextGuard(textBox, [numberType](const QString& text) {
    return detail::TextFitsNumberType(numberType, cp1252::FromQString(text));
  });
}

void InstallCp1252KeyCheck(QWidget* textBox) {
  new Cp1252Keys(textBox);
  new TextGuard(textBox, [](const QString& text) { return cp1252::CanHold(text); });
}

}  // namespace Toolbox37::ui
