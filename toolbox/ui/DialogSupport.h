// What the library's dialog windows share: the quasi-modal owner, placement, the window-manager hints,
// plain display texts, colour values and the interval of their timers (tests may stretch it).
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolbox/core/Error.h"
#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QDialog;
class QFileDialog;
QT_END_NAMESPACE

namespace Toolbox37::ui {

// True when a QApplication exists (windows can be made).
TOOLBOX37_API bool HaveApplication();
// A rectangle given in twips, in pixels.
TOOLBOX37_API QRect PixelRect(double left, double top, double width, double height);
// The largest client size a top-level window may take on the primary screen: its available area less the
// window frame (the frame measured once the window has one, else an allowance for a common frame). Empty
// without a screen.
TOOLBOX37_API QSize MaxClientSize(const QWidget* window);
// True when a title is empty once blanks are trimmed (it is then shown as one blank).
TOOLBOX37_API bool IsBlankTitle(const std::string& title);

// The interval a dialog timer runs with: its design value, or the override (tests).
TOOLBOX37_API int DialogTimerInterval(int designMs);
// Every dialog timer started afterwards runs with this interval (ms); 0 returns to the design values.
TOOLBOX37_API void SetDialogTimerIntervalOverride(int ms);

// The owner of a dialog's quasi-modal showings: disabled while such a showing is open, enabled again on every
// close of the dialog (whatever its style) and when the dialog object goes.
class TOOLBOX37_API DialogOwner {
 public:
  DialogOwner() = default;
  ~DialogOwner() { Release(); }
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

  // Takes the active window as owner (unless that is the dialog itself: a re-showing of an open dialog keeps
  // the owner it has), disables it and makes it the dialog's transient owner (SetTransientOwner).
  void Take(QWidget* dialog);
  // Enables the owner again; it stays the owner a later re-showing keeps.
  void Release() {
    if (owner_) owner_->setEnabled(true);
  }
  QWidget* Get() const { return owner_; }

 private:
  QPointer<QWidget> owner_;
};
// Shown above its owner by the window manager (a transient window, kept out of the task bar); the dialog
// is never a child of its owner, because disabling the owner would disable the dialog too.
TOOLBOX37_API void SetTransientOwner(QWidget* dialog, QWidget* owner);
// Moves the dialog so that it is centred on the owner's frame, or on the screen when there is no owner.
TOOLBOX37_API void PlaceCentred(QWidget* dialog, const QWidget* owner);
// A dialog's native window is destroyed on every close. The window a modal showing runs for is deleted by that
// showing once exec() has returned: RunModal names it in `modalRun` while exec() runs, and DiscardWindow then
// only hides it. `closeIfOpen` runs when the loop ended without a close (the application quit it).
TOOLBOX37_API void RunModal(QDialog* window, QDialog*& modalRun, const std::function<void()>& closeIfOpen);
// Hides a closed dialog's window and destroys it once control is back in the event loop (unless it is
// `modalRun`, see RunModal); nothing for nullptr.
TOOLBOX37_API void DiscardWindow(QWidget* window, const QDialog* modalRun);
// Shows a file dialog (modal) until it is cancelled or gives a name that Windows-1252 holds: that name, exactly.
// A name without a Windows-1252 form would be another file once the program writes it down: it is refused in a box
// (titled title) that names it, and the dialog comes again. The common dialog's and the validator's file choice.
TOOLBOX37_API std::optional<std::string> ChooseFileName(QFileDialog& dialog, const std::string& title);
// Brings a quasi-modal dialog that lost the activation back to the top, unless it is disabled or blocked by a
// modal window (EffectivelyEnabled); nothing for nullptr.
TOOLBOX37_API void KeepOnTop(QWidget* dialog);

// The native window a dialog's window object keeps: made on first need (none without an application), deleted
// with the object; a modal showing deletes it itself (RunModal), every close discards it (DiscardWindow).
template <class View>
class DialogWindow {
 protected:
  DialogWindow() = default;
  ~DialogWindow() {
    if (view_ && QCoreApplication::instance()) delete view_.data();
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // The new native window; nullptr without an application.
  View* MakeView() {
    if (HaveApplication()) view_ = new View();
    return view_;
  }
  // Shows the window modally: 400 when it is showing modally already; application-modal, above `owner` when
  // `transient`, centred on `owner` (the screen without one); `beforeRun` runs just before the loop, `close` when the
  // loop ended without a close.
  void ShowModal(QWidget* owner, bool transient, const std::function<void()>& beforeRun,
                 const std::function<void()>& close) {
    View* v = view_;
    if (v == modalView_) RaisePlatform(errFormAlreadyDisplayed, "Show_");
    v->setWindowModality(Qt::ApplicationModal);
    if (transient) SetTransientOwner(v, owner);
    PlaceCentred(v, owner);
    if (beforeRun) beforeRun();
    RunModal(v, modalView_, [this, v, close] {
      if (view_ == v) close();
    });
  }
  // Forgets the window of a close and discards it.
  void DiscardView() {
    View* v = view_;
    view_ = nullptr;
    DiscardWindow(v, modalView_);
  }

  QPointer<View> view_;
  QDialog* modalView_ = nullptr;  // the view exec() runs for (RunModal)
};

// A caller's Windows-1252 text for display: CR LF (and CR CR LF) and lone CRs become line feeds.
TOOLBOX37_API QString DisplayText(const std::string& text);
// A colour value: 0x00BBGGRR, or a system colour 0x800000nn (the palette's matching role).
TOOLBOX37_API QColor ToQColor(int32_t color);
// The palette role that stands for a system colour index (Window for unknown indices).
TOOLBOX37_API QPalette::ColorRole SystemColorRole(uint32_t index);

}  // namespace Toolbox37::ui
