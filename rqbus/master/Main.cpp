/*
 * Builds one frame driver, shares it between the setup and the message object, and raises the
 * message object's four events again from Main. The relays capture this, so they must be removed
 * before Main goes or another message object takes over. Connect stores one id per event, and
 * Disconnect must use them in the same order.
 */
#include "rqbus/master/Main.h"

#include "rqbus/frame/Main.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Utl.h"

namespace RQBusM45 {

Main::Main() { Build(nullptr); }

Main::Main(std::shared_ptr<RQBDrv25::PortLink> port) { Build(std::move(port)); }

Main::~Main() {
  // Message() hands out shared ownership, so the message object may outlive Main; its relays must
  // not.
  Disconnect();
  driver_.reset();
  setup_.reset();
  message_.reset();
}

void Main::Build(std::shared_ptr<RQBDrv25::PortLink> port) {
  utl_ = std::make_unique<Toolbox37::Utl>();
  utl_->Initialize_ComLibrary("", true, true, false);
  driver_ = port ? std::make_shared<RQBDrv25::Main>(std::move(port)) : std::make_shared<RQBDrv25::Main>();
  setup_ = std::make_shared<cls_Setup>();
  setup_->SetDriver(driver_);
  message_ = std::make_shared<cls_Message>();
  message_->SetDriver(driver_);
  Connect();
}

void Main::Message(std::shared_ptr<cls_Message> value) {
  // The stored ids belong to the old object, so it is disconnected before the assignment. With
  // null, Connect returns at once and Main relays nothing.
  Disconnect();
  message_ = std::move(value);
  Connect();
}

void Main::Connect() {
  if (!message_) return;
  connections_[0] = message_->BeforeMessageExecute.Connect([this] { BeforeMessageExecute.Raise(); });
  connections_[1] = message_->ErrorFeedback.Connect(
      [this](cmec_ErrorFlags& flags, int32_t& userFlags) { ErrorFeedback.Raise(flags, userFlags); });
  connections_[2] = message_->AfterMessageExecute.Connect(
      [this](cmeb_LineStatus status, cmeb_LineStatus last) { AfterMessageExecute.Raise(status, last); });
  connections_[3] = message_->AsyncMessage.Connect(
      [this](int32_t to, int32_t from, cmei_FrameType type, std::shared_ptr<Toolbox37::Collection> data) {
        AsyncMessage.Raise(to, from, type, std::move(data));
      });
}

void Main::Disconnect() {
  if (!message_) return;
  message_->BeforeMessageExecute.Disconnect(connections_[0]);
  message_->ErrorFeedback.Disconnect(connections_[1]);
  message_->AfterMessageExecute.Disconnect(connections_[2]);
  message_->AsyncMessage.Disconnect(connections_[3]);
}

}  // namespace RQBusM45
