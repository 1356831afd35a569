// The serial control's settings-string parser and receive path on arbitrary bytes. The input gives a settings text
// (tried on a closed control and again on the open port), the receive options (NUL discard, end-of-file event,
// receive threshold, input length and mode, parity replacement), and then the bytes a peer sends, in pieces, on a
// pseudo-terminal that the port map gives as COM1; the control takes them in as a driver does (buffer count, input,
// comm events). The parity-mark decoding, which a pseudo-terminal never produces, runs on the same bytes.
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sim/PtyPair.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortMap.h"

using Toolbox37::CommControl;

namespace {

// One pseudo-terminal for the whole run, mapped as COM1.
sim::PtyPair& Peer() {
  static sim::PtyPair* pty = [] {
    auto* p = new sim::PtyPair;
    char name[] = "/tmp/fuzz_comm_control.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    const std::string map = std::string(name) + "/serial-ports.ini";
    std::ofstream(map) << "[Ports]\nCOM1=" << p->SlavePath() << "\n";
    ::setenv(Toolbox37::portmap::EnvVar, map.c_str(), 1);
    return p;
  }();
  return *pty;
}

void Guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const Toolbox37::Error&) {
  }
}

// Takes in what has arrived, as a driver polling the control does (a short real wait for the pseudo-terminal to
// pass the first bytes on, then whatever is there).
void TakeIn(CommControl& control, size_t& taken) {
  for (int round = 0; round < 8; ++round) {
    pollfd p{control.Fd(), POLLIN, 0};
    if (::poll(&p, 1, round == 0 ? 10 : 0) <= 0) return;
    Guarded([&] {
      if (control.InBufferCount() > 0) {
        const Toolbox37::Variant in = control.Input();
        taken += in.IsArray() ? in.ToArray().Items.size() : in.ToString().size();
      }
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  sim::PtyPair& peer = Peer();
  fuzzsupport::Input in(data, size);
  const std::string settings = in.Text(40);
  const uint8_t options = in.Byte();
  const int16_t inputLen = in.Byte();
  const int16_t threshold = in.Byte() % 8;
  const std::string replace = options & 0x40 ? std::string(1, static_cast<char>(in.Byte())) : std::string();

  CommControl closed;
  Guarded([&] { closed.Settings(settings); });

  // The parity-mark decoding on the remaining bytes, cut in two so that a mark can span the cut.
  const std::string rest = in.Rest();
  int state = 0, errors = 0;
  const size_t cut = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]) % rest.size();
  std::string unmarked = CommControl::UnmarkParityErrors(std::string_view(rest).substr(0, cut), state, 0x3F, errors);
  unmarked += CommControl::UnmarkParityErrors(std::string_view(rest).substr(cut), state, 0x3F, errors);
  if (unmarked.size() > rest.size() || errors < 0 || state < 0 || state > 2) std::abort();

  auto control = std::make_unique<CommControl>();
  size_t events = 0;
  control->OnComm.Connect([&] {
    ++events;
    if (control->CommEvent() == 0) std::abort();
  });
  Guarded([&] {
    control->CommPort(1);
    control->NullDiscard(options & 1);
    control->EOFEnable(options & 2);
    control->InputMode(options & 4 ? Toolbox37::comInputModeBinary : Toolbox37::comInputModeText);
    control->InputLen(inputLen);
    control->RThreshold(threshold);
    control->ParityReplace(replace);
    control->PortOpen(true);
  });
  if (!control->PortOpen()) return 0;
  Guarded([&] { control->Settings(settings); });

  size_t taken = 0;
  for (size_t at = 0; at < rest.size();) {
    const size_t piece = std::min<size_t>(rest.size() - at, 1 + static_cast<uint8_t>(rest[at]) % 128);
    peer.Write(std::string_view(rest).substr(at, piece));
    at += piece;
    TakeIn(*control, taken);
  }
  TakeIn(*control, taken);
  if (taken > rest.size()) std::abort();
  Guarded([&] { control->InBufferCount(0); });
  control.reset();
  peer.ReadAvailable();
  return 0;
}
