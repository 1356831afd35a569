// Fuzz harness of the RQ-Bus master's reply handling: the input chooses the data protocol, the reply's frame type,
// whether the reply echoes the request's first two bytes, and the expected data count, and gives the reply's data
// bytes; the reply reaches the master as a well-formed frame once the master has sent its request (as a slave
// answers; point-to-point, on a virtual clock, so a reply that is not accepted costs no real time). Execute must
// never fail; an accepted reply gives InputDataCount = its data count less the protocol's header (negative for a
// reply shorter than its header), and a reply not accepted ("No response") leaves the last accepted reply's.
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

// Records what is sent; hands out the queued input once. The reply waits until the master has sent something.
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
  void OutputData(const std::string& bytes) override {
    sent += bytes;
    input += std::exchange(reply, {});
  }
  std::string InputData() override { return std::exchange(input, {}); }
  void InBufferCount(int16_t) override { input.clear(); }
  bool WaitInput(double timeoutMs) override {
    if (input.empty()) Toolbox37::Clock().SleepNs(static_cast<int64_t>(timeoutMs * 1e6) + 1000);
    return !input.empty();
  }
  std::string sent, input, reply;
};

// The header bytes in front of a reply's data under each protocol.
int32_t headerCount(RQBusM45::cmeg_DataProtocolID protocol) {
  switch (protocol) {
    case RQBusM45::cmeg_Download_:
    case RQBusM45::cmeg_System_:
      return 2;
    case RQBusM45::cmeg_PT_:
    case RQBusM45::cmeg_SW_:
      return 3;
    default:
      return 0;
  }
}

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
  // The count of the last accepted reply, which a reply not accepted leaves (none yet: the master's initial 0).
  static int32_t lastAccepted = 0;
  auto& msg = *master.Message();
  master.Setup()->PointToPoint(true);
  const RQBusM45::cmeg_DataProtocolID protocol = kProtocols[data[0] % 4];
  msg.DataProtocol(protocol);
  msg.InputDataCountExpected(static_cast<int8_t>(data[2]));
  const bool echo = (data[1] & 2) != 0;

  // The request the master sends (its first two bytes are known before it goes out, the PT sequence number
  // included: the master counts it up by one per PT frame).
  msg.OutputDataCount(0);
  int32_t first = 0, second = 0;
  switch (protocol) {
    case RQBusM45::cmeg_Download_: first = 1, second = msg.OutputHeader(RQBusM45::cmed_Download_CommandCode_); break;
    case RQBusM45::cmeg_System_: first = 2, second = msg.OutputHeader(RQBusM45::cmed_System_CommandCode_); break;
    case RQBusM45::cmeg_PT_: {
      static int32_t sequence = 0;
      sequence = (sequence + 1) % 256;
      first = 128, second = sequence;
      break;
    }
    default: break;
  }

  // The reply frame: type 3 or 4 from the slave to the master, the rest of the input as its data; with echo its
  // first two bytes are the request's.
  const size_t count = std::min<size_t>(size - 3, 1025);
  auto& send = *encoder.Send();
  send.FrameType(data[1] & 1 ? 3 : 4);
  send.ToAddress(240);
  send.FromAddress(5);
  send.Count(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    int32_t byte = data[3 + i];
    if (echo && i == 0) byte = first;
    if (echo && i == 1) byte = second;
    send.Data(static_cast<int32_t>(i), byte);
  }
  encoderPort->sent.clear();
  send.Execute();
  port->reply = encoderPort->sent;

  msg.Execute(RQBusM45::cmea_CommandAndReply_);
  const int32_t n = msg.InputDataCount();
  const bool accepted = (msg.ErrorFlags() & RQBusM45::cmec_Timeout_NoResponse_) == 0;
  const int32_t expected = accepted ? static_cast<int32_t>(count) - headerCount(protocol) : lastAccepted;
  if (n != expected) std::abort();
  if (accepted) lastAccepted = n;
  volatile size_t sink = msg.InputDataGetString().size() + msg.xDebugInformation().size() + msg.ErrorDescription().size();
  (void)sink;
  port->sent.clear();
  port->input.clear();
  port->reply.clear();
  return 0;
}
