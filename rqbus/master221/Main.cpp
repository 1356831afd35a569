#include "rqbus/master221/Main.h"

#include "toolbox/core/Utl.h"

namespace RQBusM221 {

namespace {

// The library's own Utl object, initialised again by every Main.
Toolbox37::Utl& LibraryUtl() {
  static Toolbox37::Utl utl;
  return utl;
}

}  // namespace

Main::Main() {
  Handler(std::make_shared<clsShrRQBusHandler_V221>());
  // Empty port-I/O driver folder, driver set-up and precision-timer notice discarded, no operating-system check.
  LibraryUtl().Initialize_ComLibrary("", true, true, false);
}

Main::~Main() {
  if (handler_) handler_->AfterMsgExecute.Disconnect(connection_);
}

void Main::Handler(std::shared_ptr<clsShrRQBusHandler_V221> value) {
  if (handler_) handler_->AfterMsgExecute.Disconnect(connection_);
  handler_ = std::move(value);
  if (!handler_) return;
  connection_ = handler_->AfterMsgExecute.Connect(
      [this](conTelhMsgTypes& type, conTelhMsgStatus& status, conTelhMsgErrors& error) {
        AfterMsgExecute.Raise(type, status, error);
      });
}

}  // namespace RQBusM221
