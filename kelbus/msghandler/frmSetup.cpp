#include "kelbus/msghandler/frmSetup.h"

namespace Telh55 {

frmSetup::frmSetup() = default;
frmSetup::~frmSetup() = default;

void frmSetup::Handler_(clsHandler* handler) { handler_ = handler; }
clsHandler* frmSetup::Handler_() const { return handler_; }

void frmSetup::Visible(bool) {}
bool frmSetup::Visible() const { return false; }

// Only a shown window has counters and a debug list to follow; this one is never shown.
void frmSetup::AfterMsgExecute_() {}

}  // namespace Telh55
