/*
 * Keeps a two-way table between widgets and their numbers and remembers which window was activated
 * last. HandleOf fills both maps and ties their clean-up to the widget's destruction, so WidgetOf
 * only has to look up. An event filter on the application records activations, and ActiveWindow
 * falls back on that record when Qt names no active window. Table and record are process-wide
 * statics without a lock, so calls belong on the GUI thread, like other widget work.
 */
#include "toolbox/ui/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace Toolbox37::ui {

namespace {

struct Registry {
  QHash<const QWidget*, int32_t> handles;
  QHash<int32_t, QPointer<QWidget>> widgets;
  // Handles rise by four from here, which starts them above kDesktopWindow.
  int32_t next = 0x00010100;
};

Registry& Reg() {
  static Registry r;
  return r;
}

QPointer<QWidget>& lastActivated() {
  static QPointer<QWidget> w;
  return w;
}

class Tracker : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowActivate && w->isWindow()) {
      lastActivated() = w;
    } else if (event->type() == QEvent::Close && event->spontaneous() && w->isWindow() && !w->isEnabled()) {
      event->ignore();
      return true;
    }
    return false;
  }
};

}  // namespace

int32_t HandleOf(const QWidget* widget) {
  if (!widget) return 0;
  Registry& r = Reg();
  auto it = r.handles.find(widget);
  if (it != r.handles.end()) return it.value();
  int32_t h = r.next;
  r.next += 4;
  r.handles.insert(widget, h);
  r.widgets.insert(h, QPointer<QWidget>(const_cast<QWidget*>(widget)));
  // The pointer serves only as a key here. Without this removal, a new widget created at the same
  // address would inherit the old handle.
  QObject::connect(widget, &QObject::destroyed, [widget, h] {
    Reg().handles.remove(widget);
    Reg().widgets.remove(h);
  });
  return h;
}

QWidget* WidgetOf(int32_t hWnd) {
  auto it = Reg().widgets.find(hWnd);
  return it == Reg().widgets.end() ? nullptr : it.value().data();
}

QWidget* ActiveWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  InstallWindowTracking();
  if (QWidget* w = QApplication::activeWindow()) return w;
  QWidget* last = lastActivated().data();
  return last && last->isVisible() ? last : nullptr;
}

void InstallWindowTracking() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  // Becomes null when the application deletes its child tracker, so a later QApplication gets a
  // new one.
  static QPointer<Tracker> tracker;
  if (tracker) return;
  tracker = new Tracker(app);
  app->installEventFilter(tracker);
}

bool EffectivelyEnabled(const QWidget* widget) {
  if (!widget || !widget->isEnabled()) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == widget->window()) return true;
  // Qt lets input through to the windows that stand above the modal one (its transient descendants), such as
  // a quasi-modal dialog shown from the modal window's handler with that window as its owner.
  const QWindow* top = modal->windowHandle();
  // Climbs from the widget's own window through parents and transient owners; meeting the modal
  // window means input gets through. A window without a native handle yet counts as blocked.
  for (const QWindow* w = widget->window()->windowHandle(); w && top; w = w->parent(QWindow::IncludeTransients))
    if (w == top) return true;
  return false;
}

void BringToTop(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

}  // namespace Toolbox37::ui
