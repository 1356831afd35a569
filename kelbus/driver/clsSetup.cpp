#include "kelbus/driver/clsSetup.h"

#include <QApplication>
#include <QPointer>

#include "kelbus/driver/frmSetup.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/GUI.h"

namespace Kelbus55 {

struct clsSetup::Impl {
  clsDriver* driver = nullptr;
  QPointer<frmSetup> form;
  QMetaObject::Connection quitting;

  ~Impl() {
    QObject::disconnect(quitting);
    delete form.data();
  }
};

clsSetup::clsSetup() : d_(std::make_unique<Impl>()) {}
clsSetup::~clsSetup() = default;

void clsSetup::Visible(bool value) {
  if (!value) {
    if (d_->form && d_->form->isVisible()) d_->form->close();
    return;
  }
  if (!d_->form) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      Toolbox37::Raise(Toolbox37::LibError, "clsSetup - Visible", "No window system: the setup window can't be shown!");
    // The window's boxes are the library's own in any Qt host, whether or not the host installed the
    // toolbox's user interface.
    Toolbox37::ui::Install();
    d_->form = new frmSetup(d_->driver);
    // The program ending destroys the window without questions.
    d_->quitting = QObject::connect(qApp, &QCoreApplication::aboutToQuit, d_->form, [this] { delete d_->form.data(); });
  }
  d_->form->ShowSetup_();
}

bool clsSetup::Visible() const { return d_->form && d_->form->isVisible(); }

void clsSetup::Driver_(clsDriver* driver) {
  d_->driver = driver;
  if (d_->form) d_->form->Driver_(driver);
}

void clsSetup::AfterTransm_() {
  if (d_->form) d_->form->AfterTransm_();
}

frmSetup* clsSetup::Form_() const { return d_->form.data(); }

}  // namespace Kelbus55
