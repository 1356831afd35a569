// The master against the simulated slave at 5 on the in-process transport, on a virtual clock, in the master's
// default line mode RS-485 (sending returns when the last bit is out, so windows start after the master's frames):
// the message object's events are recorded in order, with the clock's time at BeforeMessageExecute and
// ErrorFeedback and the line time of what the master sent in between.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rqbus/master/Main.h"
#include "sim/rqbus/RqbusInProcess.h"
#include "sim/rqbus/RqbusSlave.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/TimeSource.h"

namespace testsupport {

using RqbusSim::Bytes;

struct MasterBench {
  // Every clock reading advances 100 ns; the start is not 0 so that the performance counter reads as present.
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped{clock};
  RqbusSim::SlaveSim slave;
  std::shared_ptr<RqbusSim::InProcessPort> port = std::make_shared<RqbusSim::InProcessPort>(slave);
  RQBusM45::Main master{port};
  RQBusM45::cls_Message& msg = *master.Message();
  RQBusM45::cls_Setup& setup = *master.Setup();

  std::vector<std::string> events;
  int64_t beforeNs = 0, feedbackNs = 0;
  size_t sentAtBefore = 0, sentAtFeedback = 0;
  int32_t userFlags = 0;

  explicit MasterBench(RQBusM45::cmsb_Baudrate baud = RQBusM45::cmsb_19200_) {
    slave.AddSlave(5);
    slave.AnswerDelayNs(500'000);  // a slave's turn-around after a poll
    port->BlockWhileSendingRs485(true);
    setup.BaudRate(baud);
    setup.Open_(true);
    msg.ToAddress(5);
    msg.AsyncMessage.Connect([this](int32_t to, int32_t from, RQBusM45::cmei_FrameType type,
                                    std::shared_ptr<Toolbox37::Collection> data) {
      std::string e = "Async " + std::to_string(to) + " " + std::to_string(from) + " " + std::to_string(type) + " [";
      for (int32_t i = 1; i <= data->Count(); ++i) e += (i > 1 ? "," : "") + data->Item(i).ToString();
      events.push_back(e + "]");
    });
    msg.BeforeMessageExecute.Connect([this] {
      events.push_back("Before");
      beforeNs = clock->Peek();
      sentAtBefore = port->Sent().size();
    });
    msg.ErrorFeedback.Connect([this](RQBusM45::cmec_ErrorFlags& flags, int32_t& user) {
      events.push_back("Feedback " + std::to_string(flags));
      feedbackNs = clock->Peek();
      sentAtFeedback = port->Sent().size();
      if (userFlags != 0) user = userFlags;
    });
    msg.AfterMessageExecute.Connect([this](RQBusM45::cmeb_LineStatus status, RQBusM45::cmeb_LineStatus last) {
      events.push_back("After " + std::to_string(status) + " " + std::to_string(last));
    });
  }

  // Microseconds from BeforeMessageExecute to ErrorFeedback of the last Execute (the exchange itself).
  double ExchangeUs() const { return (feedbackNs - beforeNs) / 1000.0; }
  // Microseconds the master's own frames took on the line in that time.
  double SendingUs() const {
    return static_cast<double>(sentAtFeedback - sentAtBefore) * 1e7 / static_cast<int32_t>(setup.BaudRate());
  }
  // The time the master waited for the slave.
  double WaitedUs() const { return ExchangeUs() - SendingUs(); }

  // The data of the frames the master sent, of one frame type.
  std::vector<Bytes> MasterFrames(uint8_t type) const {
    std::vector<Bytes> out;
    for (const auto& e : slave.Trace())
      if (e.fromMaster && e.type == type) out.push_back(e.data);
    return out;
  }

  Bytes InputBytes() const {
    Bytes b;
    for (int32_t i = 0; i < msg.InputDataCount(); ++i) b.push_back(static_cast<uint8_t>(msg.InputData(i)));
    return b;
  }
};

}  // namespace testsupport
