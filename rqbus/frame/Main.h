// Main: the frame driver. It owns the port (a PortZ15 port unless another link is given) and the three working
// objects Comm, Send and Receive, which share it.
#pragma once

#include <memory>

#include "rqbus/frame/Enums.h"
#include "rqbus/frame/Export.h"
#include "rqbus/frame/PortLink.h"
#include "rqbus/frame/cls_Comm.h"
#include "rqbus/frame/cls_Receive.h"
#include "rqbus/frame/cls_Send.h"
#include "rqbus/port/MainDecl.h"

namespace Toolbox37 {
class Utl;
}

namespace RQBDrv25 {

class RQBDRV25_API Main {
 public:
  // Initialises the library's Utl for a component library, creates a PortZ15 port and the working objects.
  Main();
  // The same on another port link (the simulated RQ-Bus slave's in-process transport, test doubles).
  explicit Main(std::shared_ptr<PortLink> port);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  std::shared_ptr<cls_Comm> Comm() const { return comm_; }
  void Comm(std::shared_ptr<cls_Comm> value) { comm_ = std::move(value); }
  std::shared_ptr<cls_Send> Send() const { return send_; }
  void Send(std::shared_ptr<cls_Send> value) { send_ = std::move(value); }
  std::shared_ptr<cls_Receive> Receive() const { return receive_; }
  void Receive(std::shared_ptr<cls_Receive> value) { receive_ = std::move(value); }
  // Never assigned by the library: it makes the port library's enumerations visible.
  std::shared_ptr<PortZ15::MainDecl> CommCtrlDecl() const { return commCtrlDecl_; }
  void CommCtrlDecl(std::shared_ptr<PortZ15::MainDecl> value) { commCtrlDecl_ = std::move(value); }

  // Linux addition: waits until bytes arrive at the port or TimeoutMs_I has passed (so callers that poll Status
  // for a reply block instead of spinning); true when bytes wait.
  bool WaitInput(double TimeoutMs_I);

 private:
  void Build(std::shared_ptr<PortLink> port);

  std::unique_ptr<Toolbox37::Utl> utl_;
  std::shared_ptr<PortLink> port_;
  std::shared_ptr<cls_Comm> comm_;
  std::shared_ptr<cls_Send> send_;
  std::shared_ptr<cls_Receive> receive_;
  std::shared_ptr<PortZ15::MainDecl> commCtrlDecl_;
};

}  // namespace RQBDrv25
