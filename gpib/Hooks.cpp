/*
 * Sends message boxes and busy-pointer changes to an installed handler, or to a Qt default when
 * none is set. MsgBox and BusyCursor copy the handler under a shared mutex and call it after
 * unlocking, so a handler may install another one or open a further box without deadlock.
 */
#include "gpib/Hooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <iostream>
#include <mutex>

namespace GpibBridge15::hooks {
namespace {

std::mutex handlerMutex;
MsgBoxHandler msgBoxHandler;
BusyCursorHandler busyCursorHandler;

// True when a widget application runs on the calling thread.
bool onGuiThread() {
  // The cast gives null both without an application and with a QCoreApplication that has no
  // widgets.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

int defaultMsgBox(const BoxRequest& request) {
  if (!onGuiThread()) {
    std::cerr << request.title << ": " << request.prompt << " [OK]" << std::endl;
    return kAnswerOk;
  }
  // The library's texts are plain ASCII.
  QMessageBox box(request.icon == kBoxCritical ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromUtf8(request.title), QString::fromUtf8(request.prompt), QMessageBox::Ok);
  // Keeps Qt from reading a prompt with angle brackets as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  return kAnswerOk;
}

void defaultBusyCursor(bool busy) {
  if (!onGuiThread()) return;
  if (busy) {
    // Qt stacks override cursors, so each true needs its own false before the former pointer
    // returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace

int MsgBox(const std::string& prompt, BoxIcon icon) {
  MsgBoxHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = msgBoxHandler;
  }
  const BoxRequest request{prompt, icon, kDefaultTitle};
  return handler ? handler(request) : defaultMsgBox(request);
}

void BusyCursor(bool busy) {
  BusyCursorHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = busyCursorHandler;
  }
  if (handler) {
    handler(busy);
  } else {
    defaultBusyCursor(busy);
  }
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
  std::lock_guard lock(handlerMutex);
  // The swap leaves the former handler in the parameter, ready to return.
  std::swap(msgBoxHandler, handler);
  return handler;
}

BusyCursorHandler SetBusyCursorHandler(BusyCursorHandler handler) {
  std::lock_guard lock(handlerMutex);
  std::swap(busyCursorHandler, handler);
  return handler;
}

}  // namespace GpibBridge15::hooks
