/*
 * Forwards show, close and visibility calls to a shared setup window; with none assigned, showing
 * does nothing and the query answers false.
 */
#include "kelbus/msghandler/clsSetup.h"

#include "kelbus/msghandler/frmSetup.h"

namespace Telh55 {

clsSetup::clsSetup() = default;
clsSetup::~clsSetup() = default;

void clsSetup::Visible(bool value) {
  if (form_) form_->Visible(value);
}

bool clsSetup::Visible() const { return form_ && form_->Visible(); }

void clsSetup::SetupForm_(std::shared_ptr<frmSetup> window) { form_ = std::move(window); }
std::shared_ptr<frmSetup> clsSetup::SetupForm_() const { return form_; }

}  // namespace Telh55
