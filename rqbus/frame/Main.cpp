/*
 * Assembles the driver: both constructors go through Build, which hands one port to all three
 * working objects and one math helper to the sender and the receiver.
 */
#include "rqbus/frame/Main.h"

#include "rqbus/frame/detail/PortZ15Link.h"
#include "toolbox/core/Utl.h"

namespace RQBDrv25 {

Main::Main() { Build(nullptr); }

Main::Main(std::shared_ptr<PortLink> port) { Build(std::move(port)); }

Main::~Main() = default;

void Main::Build(std::shared_ptr<PortLink> port) {
  utl_ = std::make_unique<Toolbox37::Utl>();
  utl_->Initialize_ComLibrary("", true, true, false);
  // A null link, as the default constructor passes, selects the PortZ15 port.
  port_ = port ? std::move(port) : std::make_shared<detail::PortZ15Link>();
  comm_ = std::make_shared<cls_Comm>();
  send_ = std::make_shared<cls_Send>();
  receive_ = std::make_shared<cls_Receive>();
  comm_->SetPort(port_);
  send_->SetPort(port_, utl_->Math());
  receive_->SetPort(port_, utl_->Math());
}

bool Main::WaitInput(double TimeoutMs_I) { return port_->WaitInput(TimeoutMs_I); }

}  // namespace RQBDrv25
