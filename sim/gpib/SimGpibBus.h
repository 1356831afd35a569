// A simulated GPIB bus behind both driver layers of GpibBridge15 (NI-488.2 and SICL): boards by index, each with
// its online flag, remote enable line and own address 0, and instruments at addresses 0 to 30. Time-outs end at
// once and advance a virtual millisecond count by the time-out in force; every bus call is logged with it.
// Driven from one thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gpib/ni488/Ni488Backend.h"
#include "gpib/sicl/SiclBackend.h"

namespace GpibSim {

// One message as the instrument received it: its bytes (with the linefeed) and whether END came with the last.
struct WrittenMessage {
  std::string bytes;
  bool end = false;
};

struct SimInstrument {
  static constexpr uint8_t kRqs = 0x40;

  // Answer to "*IDN?" (made-up maker and model).
  std::string idn = "Example Instruments,Model 100,0001,1.00\n";
  // Answer to any other query; an empty answer queues nothing.
  std::function<std::string(const std::string& command)> responder;
  std::deque<std::string> output;
  uint8_t statusByte = 0;  // a serial poll clears RQS
  bool remote = false;
  bool lockout = false;
  int deviceClears = 0;
  std::vector<WrittenMessage> written;

  // Knobs.
  bool present = true;      // false: nobody at the address
  bool silent = false;      // listens, but never talks (reads and polls time out)
  bool blankIdn = false;    // "*IDN?" is answered with blanks only
  int trailingBlanks = 0;   // blanks after every reply
  bool shortWrite = false;  // takes one byte less than sent (without END)

  void QueueReply(std::string reply) { output.push_back(std::move(reply)); }
  // The texts of the written messages without their framing.
  std::vector<std::string> Commands() const;
};

struct SimBoard {
  bool online = false;
  bool ren = false;
  int16_t ownAddress = 0;
  bool listsOwnAddress = true;  // a listener scan that asks for the own address finds it
  int interfaceClears = 0;
  int openSessions = 0;
  int maxSessions = -1;  // opens beyond this many fail (-1: no limit)
  std::map<int, SimInstrument> instruments;
};

// One bus call: operation, board, address (-1 for the board itself) and the time-out in force.
struct SimCall {
  std::string operation;
  int board = 0;
  int address = -1;
  long timeoutMs = 0;
};

class SimGpibBus final : public GpibBridge15::ni488::Backend, public GpibBridge15::sicl::Backend {
 public:
  // The time-out of the NI-488.2 board routines.
  static constexpr long kNiTimeoutMs = 10000;

  SimGpibBus() = default;
  ~SimGpibBus() override;
  SimGpibBus(const SimGpibBus&) = delete;
  SimGpibBus& operator=(const SimGpibBus&) = delete;

  // Puts the bus behind both driver layers; the destructor takes it away again.
  void Attach();
  void Detach();

  SimBoard& AddBoard(int index);
  SimBoard& Board(int index) { return boards_.at(index); }
  SimInstrument& AddInstrument(int board, int address);
  SimInstrument& Instrument(int board, int address) { return boards_.at(board).instruments.at(address); }

  const std::vector<SimCall>& Calls() const { return calls_; }
  std::vector<SimCall> CallsOf(const std::string& operation) const;
  void ClearCalls() { calls_.clear(); }
  // The address texts of every SICL session opened, in order.
  const std::vector<std::string>& OpenedAddresses() const { return openedAddresses_; }
  long long VirtualMs() const { return virtualMs_; }

  // Results of the next thread registrations (0 once they are used up), and the counts of both calls.
  void QueueRegistrationResults(std::vector<int> results);
  int Registrations() const { return registrations_; }
  int Unregistrations() const { return unregistrations_; }

  // The SICL interface name the bus answers to.
  std::string siclInterfaceName = "gpib";

  // NI-488.2 side.
  GpibBridge15::ni488::Outcome Online(int board, bool online) override;
  GpibBridge15::ni488::Outcome Listen(int board, int pad, int sad, bool& listening) override;
  GpibBridge15::ni488::Outcome InterfaceClear(int board) override;
  GpibBridge15::ni488::Outcome FindListeners(int board, std::span<const int16_t> pads,
                                             std::span<int16_t> results) override;
  GpibBridge15::ni488::Outcome SendData(int board, int16_t address, std::string_view data,
                                        bool newlineWithEoi) override;
  GpibBridge15::ni488::Outcome ReceiveData(int board, int16_t address, std::span<char> buffer,
                                           bool stopAtEoi) override;
  GpibBridge15::ni488::Outcome DeviceClear(int board, int16_t address) override;
  GpibBridge15::ni488::Outcome RemoteWithLockout(int board, std::span<const int16_t> addresses) override;
  GpibBridge15::ni488::Outcome GoToLocal(int board, std::span<const int16_t> addresses) override;
  GpibBridge15::ni488::Outcome SerialPoll(int board, int16_t address, uint8_t& statusByte) override;
  int RegisterThread() override;
  int UnregisterThread() override;

  // SICL side.
  GpibBridge15::sicl::ErrorCode Open(const GpibBridge15::sicl::Address& address) override;
  GpibBridge15::sicl::ErrorCode Close(const GpibBridge15::sicl::Target& target) override;
  GpibBridge15::sicl::ErrorCode Clear(const GpibBridge15::sicl::Target& target) override;
  GpibBridge15::sicl::ErrorCode RemoteEnable(const GpibBridge15::sicl::Target& target, bool on) override;
  GpibBridge15::sicl::ErrorCode Write(const GpibBridge15::sicl::Target& target, std::string_view data, bool end,
                                      unsigned long& actual) override;
  GpibBridge15::sicl::ErrorCode Read(const GpibBridge15::sicl::Target& target, std::span<char> buffer,
                                     GpibBridge15::sicl::ReadReason& reason, unsigned long& actual) override;
  GpibBridge15::sicl::ErrorCode ReadStatusByte(const GpibBridge15::sicl::Target& target,
                                               unsigned char& statusByte) override;
  GpibBridge15::sicl::ErrorCode Remote(const GpibBridge15::sicl::Target& target) override;
  GpibBridge15::sicl::ErrorCode Local(const GpibBridge15::sicl::Target& target) override;

 private:
  enum class Transfer { kDone, kNoBoard, kNobody, kTimeout };

  SimBoard* findBoard(int board);
  SimInstrument* findInstrument(SimBoard* board, int address);
  void log(std::string operation, int board, int address, long timeoutMs);
  // Delivers written bytes; actual gets what the instrument took.
  Transfer write(int board, int address, std::string_view data, bool end, std::size_t& actual);
  // Reads the next reply (or its next part); end tells whether the reply was used up.
  Transfer read(int board, int address, long timeoutMs, std::span<char> buffer, std::size_t& actual, bool& end);
  Transfer poll(int board, int address, long timeoutMs, uint8_t& statusByte);
  Transfer clearDevice(int board, int address);
  GpibBridge15::sicl::ErrorCode siclResult(Transfer transfer) const;
  GpibBridge15::sicl::ErrorCode setRemote(const GpibBridge15::sicl::Target& target, bool remote);
  GpibBridge15::ni488::Outcome niResult(Transfer transfer, long count, int doneStatus) const;

  std::map<int, SimBoard> boards_;
  std::vector<SimCall> calls_;
  std::vector<std::string> openedAddresses_;
  std::deque<int> registrationResults_;
  int registrations_ = 0;
  int unregistrations_ = 0;
  long long virtualMs_ = 0;
  bool attached_ = false;
};

}  // namespace GpibSim
