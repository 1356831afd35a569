/*
 * Creates the setup window on demand and passes the handler, the setting file text and exchange
 * notices on to it. The window deletes itself on closing, so it is held by a pointer that turns
 * null by itself and is tested before use.
 */
#include "kelbus/msghandler/frmSetup.h"

#include <QApplication>
#include <QPointer>

#include "kelbus/msghandler/frmSetupView.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/GUI.h"

namespace Telh55 {

struct frmSetup::Impl {
  clsHandler* handler = nullptr;
  QPointer<frmSetupView> view;
  // Deletes the window directly instead of calling close(), so closeEvent and its questions don't
  // run.
  ~Impl() { delete view.data(); }
};

frmSetup::frmSetup() : d_(std::make_unique<Impl>()) {}
frmSetup::~frmSetup() = default;

void frmSetup::Handler_(clsHandler* handler) {
  d_->handler = handler;
  if (d_->view) d_->view->Handler_(handler);
}

clsHandler* frmSetup::Handler_() const { return d_->handler; }

void frmSetup::Visible(bool value) {
  if (!value) {
    if (d_->view && d_->view->isVisible()) d_->view->close();
    return;
  }
  // Asked before the visibility test, so a window already on screen gets the new text too.
  std::string settingFile;
  QuerySettingFile.Raise(settingFile);
  if (d_->view && d_->view->isVisible()) {
    d_->view->SettingFile_(settingFile);
    return;
  }
  if (!d_->view) {
    // Widgets need a QApplication; a plain QCoreApplication fails this cast as well.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      Toolbox37::Raise(Toolbox37::LibError, "frmSetup - Visible", "No window system: the setup window can't be shown!");
    // The window's boxes are the library's own in any Qt host, whether or not the host installed the
    // toolbox's user interface.
    Toolbox37::ui::Install();
    d_->view = new frmSetupView(d_->handler);
  }
  d_->view->SettingFile_(settingFile);
  d_->view->ShowSetup_();
}

bool frmSetup::Visible() const { return d_->view && d_->view->isVisible(); }

void frmSetup::AfterMsgExecute_() {
  if (d_->view) d_->view->AfterMsgExecute_();
}

frmSetupView* frmSetup::View_() const { return d_->view.data(); }

}  // namespace Telh55
