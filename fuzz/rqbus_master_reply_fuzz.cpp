// Fuzz harness of the RQ-Bus master's reply handling: the input chooses the data protocol, the reply's frame type
// and the expected data count, and gives the reply's data bytes; the reply reaches the master as a well-formed
// frame (point-to-point, on a virtual clock, so a reply that is not accepted costs no real time). Execute must
// never fail, and the input data read back must stay within what the reply carried.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "rqbus/frame/Main.h"
#include "rqbus/master/Main.h"
#include "toolbox/core/TimeSource.h"

namespace {

// Records what is sent; hands out the queued input once.
class ReplyPort : public RQBDrv25::PortLink {
 public:
  int32_t CommPort() const override { return 1; }
  void CommPort(int32_t) override {}
  int32_t BaudRate() const override { return 19200; }
  void BaudRate(int32_t) override {}
  int32_t LineMode() const override { return 0; }
  void LineMode(int32_t) override {}
  bool PortOpen() const override { return true; }
  void PortOpen(bool) override {}
  void OutputData(const std::string& bytes) override { sent += bytes; }
  std::string InputData() override { return std::exchange(input, {}); }
  void InBufferCount(int16_t) override { input.clear(); }
  bool WaitInput(double timeoutMs) override {
    if (input.empty()) Toolbox37::Clock().SleepNs(static_cast<int64_t>(timeoutMs * 1e6) + 1000);
    return !input.empty();
  }
  std::string sent, input;
};

constexpr RQBusM45::cmeg_DataProtocolID kProtocols[] = {RQBusM45::cmeg_None_, RQBusM45::cmeg_Download_,
                                                         RQBusM45::cmeg_System_, RQBusM45::cmeg_PT_};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100));
  static auto encoderPort = std::make_shared<ReplyPort>();
  static RQBDrv25::Main encoder(encoderPort);
  static auto port = std::make_shared<ReplyPort>();
  static RQBusM45::Main master(port);
  auto& msg = *master.Message();
  master.Setup()->PointToPoint(true);
  msg.DataProtocol(kProtocols[data[0] % 4]);
  msg.InputDataCountExpected(static_cast<int8_t>(data[2]));

  // The reply frame: type 3 or 4 from the slave to the master, the rest of the input as its data.
  const size_t count = std::min<size_t>(size - 3, 1025);
  auto& send = *encoder.Send();
  send.FrameType(data[1] & 1 ? 3 : 4);
  send.ToAddress(240);
  send.FromAddress(5);
  send.Count(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) send.Data(static_cast<int32_t>(i), data[3 + i]);
  encoderPort->sent.clear();
  send.Execute();
  port->input = encoderPort->sent;

  msg.Execute(RQBusM45::cmea_CommandAndReply_);
  const int32_t n = msg.InputDataCount();
  if (n > static_cast<int32_t>(count)) std::abort();
  volatile size_t sink = msg.InputDataGetString().size() + msg.xDebugInformation().size() + msg.ErrorDescription().size();
  (void)sink;
  port->sent.clear();
  return 0;
}
