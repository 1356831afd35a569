// Main: the RQ-Bus master a test application creates. It builds the whole stack: a frame driver (which owns the
// serial port), the setup object for the line parameters and the message object, whose four events it raises again
// unchanged (ErrorFeedback's arguments by reference, so a handler here acts as one on Message would).
#pragma once

#include <memory>

#include "rqbus/master/Enums.h"
#include "rqbus/master/Export.h"
#include "rqbus/master/cls_Message.h"
#include "rqbus/master/cls_Setup.h"
#include "toolbox/core/Event.h"

namespace Toolbox37 {
class Utl;
class Collection;
}  // namespace Toolbox37

namespace RQBDrv25 {
class Main;
class PortLink;
}  // namespace RQBDrv25

namespace RQBusM45 {

class RQBUSM45_API Main {
 public:
  // Line mode RS-485, 19200 baud, multi-drop, port 1, closed; raises the message object's timer error on a machine
  // without a high-precision counter.
  Main();
  // The same on another port link (the simulated slave's in-process transport, test doubles).
  explicit Main(std::shared_ptr<RQBDrv25::PortLink> port);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  std::shared_ptr<cls_Setup> Setup() const { return setup_; }
  void Setup(std::shared_ptr<cls_Setup> value) { setup_ = std::move(value); }
  std::shared_ptr<cls_Message> Message() const { return message_; }
  // Another message object: its events are raised here from now on.
  void Message(std::shared_ptr<cls_Message> value);

  Toolbox37::Event<> BeforeMessageExecute;
  Toolbox37::Event<cmec_ErrorFlags&, int32_t&> ErrorFeedback;
  Toolbox37::Event<cmeb_LineStatus, cmeb_LineStatus> AfterMessageExecute;
  Toolbox37::Event<int32_t, int32_t, cmei_FrameType, std::shared_ptr<Toolbox37::Collection>> AsyncMessage;

 private:
  void Build(std::shared_ptr<RQBDrv25::PortLink> port);
  void Connect();
  void Disconnect();

  std::unique_ptr<Toolbox37::Utl> utl_;
  std::shared_ptr<RQBDrv25::Main> driver_;
  std::shared_ptr<cls_Setup> setup_;
  std::shared_ptr<cls_Message> message_;
  uint64_t connections_[4] = {0, 0, 0, 0};
};

}  // namespace RQBusM45
