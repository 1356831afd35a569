// The older master's driver on the simulated RQ-Bus slave's in-process transport, on a virtual clock: slaves 5 and 7,
// master 240. The port records how it was opened and which line settings the driver gave it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rqbus/master221/clsShrRQBusDriver_V221.h"
#include "sim/rqbus/RqbusInProcess.h"
#include "sim/rqbus/RqbusSlave.h"
#include "toolbox/core/TimeSource.h"

namespace testsupport {

class RecordingPort : public RqbusSim::InProcessPort {
 public:
  using InProcessPort::InProcessPort;
  using InProcessPort::PortOpen;
  void PortOpen(bool value) override {
    opens.push_back(value);
    InProcessPort::PortOpen(value);
  }
  void ApplyLineSettings(const LineSettings& s) override { settings.push_back(s); }

  std::vector<bool> opens;
  std::vector<LineSettings> settings;
};

inline std::string Text(const RqbusSim::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Bench {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  Toolbox37::ScopedClock scoped{clock};
  RqbusSim::SlaveSim slave{240};
  std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>(slave);
  std::shared_ptr<RQBusM221::clsShrRQBusDriver_V221> driver =
      std::make_shared<RQBusM221::clsShrRQBusDriver_V221>(port);

  explicit Bench(RQBusM221::yrcom_Baudrate baud = RQBusM221::n19200_) {
    slave.AddSlave(5);
    slave.AddSlave(7);
    driver->Baudrate_(baud);
    driver->Open_(true);
  }
  int64_t Now() const { return clock->Peek(); }
  // The frames the master sent, as the slave decoded them.
  std::vector<RqbusSim::TraceEntry> MasterFrames() const {
    std::vector<RqbusSim::TraceEntry> out;
    for (const auto& e : slave.Trace())
      if (e.fromMaster) out.push_back(e);
    return out;
  }
};

}  // namespace testsupport
