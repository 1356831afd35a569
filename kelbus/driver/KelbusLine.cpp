#include "kelbus/driver/KelbusLine.h"

#include <algorithm>
#include <cmath>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Currency.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/clsUtil_PrecisionTimer.h"

namespace Kelbus55::detail {

namespace {

using Toolbox37::Clock;

// UART register offsets and line-status bits.
constexpr int32_t kTHR = 0, kFCR = 2, kLCR = 3, kMCR = 4, kLSR = 5;
constexpr uint8_t kLsrThre = 0x20, kLsrIdle = 0x60, kMcrRts = 0x02;
// Line-control values: 8 data bits, one or two stop bits, no parity or even parity (the SYNC bytes).
constexpr uint8_t kLcr8N1 = 0x03, kLcr8N2 = 0x07, kLcr8E1 = 0x1B, kLcr8E2 = 0x1F;
// The SYNC byte, sent twice before a call block.
constexpr uint8_t kSyncByte = 0x00;

// The time of one character period at 19200 baud; the pause after a token cycle uses the exact value.
constexpr double kCpUs = 521.0;
constexpr double kFreeCpUs = 520.83333;
// A poll-count limit of the receive time-outs lasts this long per receive-timer tick (ns).
constexpr double kPollLimitNsPerTick = 573.1e6;
// Receive-timer calibration: the poll count is doubled until a measurement takes kCalibrationMinS, then taken ten
// times; a final measurement outside kStableMinS..kStableMaxS counts as unstable, a timer count below kMinTicks
// as a PC too slow; the count kept has a margin of kTicksMargin.
constexpr int32_t kCalibrationPolls = 32767;
constexpr double kCalibrationMinS = 0.12;
constexpr double kStableMinS = 0.75, kStableMaxS = 2.6;
constexpr int32_t kMinTicks = 390;
constexpr double kTicksMargin = 1.1;
// Slack left to spinning when a wait sleeps first.
constexpr int64_t kSpinNs = 200000;

int32_t RoundToLong(double value) { return Toolbox37::detail::RoundToLong(value, "Kelbus55"); }

// Four decimals, as the stopwatch keeps its microseconds.
Toolbox37::Currency micros(double us) { return Toolbox37::Currency::FromDouble(us); }

// Sleeps to shortly before the stopwatch reaches target, then spins on it.
void waitFor(Toolbox37::clsUtil_PrecisionTimer& watch, Toolbox37::Currency target) {
  double remainingUs = (target - watch.Elapsed()).ToDouble();
  if (remainingUs * 1000.0 > kSpinNs) Clock().SleepNs(static_cast<int64_t>(remainingUs * 1000.0) - kSpinNs);
  while (watch.Elapsed() < target) {
  }
}

}  // namespace

ReceiveLimits ReceiveLimitsFor(float f, int32_t ticks, int32_t n, int32_t first, int32_t rest, int32_t tbyte) {
  ReceiveLimits l;
  const double fd = f;
  l.First = RoundToLong(fd * ticks * first / 1000.0);
  l.RestCp = rest != 0 ? rest : RoundToLong((static_cast<double>(n) - 1) * tbyte + n);
  l.Rest = RoundToLong(static_cast<double>(l.RestCp) * ticks * fd / 1000.0);
  return l;
}

int64_t ReceiveCeilingNs(int64_t budgetNs) {
  constexpr int64_t kCeilingFactor = 10, kMinCeilingNs = 2'000'000'000;
  return budgetNs > INT64_MAX / kCeilingFactor ? INT64_MAX : std::max(budgetNs * kCeilingFactor, kMinCeilingNs);
}

int64_t PollLimitNs(int32_t limit, int32_t ticks) {
  if (ticks <= 0 || limit <= 0) return 0;
  return static_cast<int64_t>(static_cast<double>(limit) * kPollLimitNsPerTick / ticks);
}

KelbusLine::KelbusLine(DriverState& state) : st_(state) {}
KelbusLine::~KelbusLine() = default;

int32_t KelbusLine::UartBase() const { return UartBaseOfPort(st_.comPort); }

CommLink& KelbusLine::Comm() {
  if (!st_.comm) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, kDriverClass);
  return *st_.comm;
}

Toolbox37::clsUtil_PrecisionTimer& KelbusLine::WaitWatch() {
  if (!waitWatch_) waitWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  return *waitWatch_;
}

Toolbox37::clsUtil_PrecisionTimer& KelbusLine::FreeWatch() {
  if (!freeWatch_) freeWatch_ = std::make_unique<Toolbox37::clsUtil_PrecisionTimer>();
  return *freeWatch_;
}

double KelbusLine::CharUs(double cp) const { return kCpUs * static_cast<double>(st_.f) * cp; }

void KelbusLine::BusyWait(double us) {
  auto& watch = WaitWatch();
  watch.Start();
  waitFor(watch, micros(us));
}

std::string KelbusLine::SettingsText(char parity) const {
  return std::to_string(st_.baudRate) + "," + parity + ",8," + std::to_string(st_.settings[cdrb_Stopbits_]);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening

void KelbusLine::OpenPort(bool open) {
  CommLink& comm = Comm();
  if (!open) {
    if (comm.PortOpen()) comm.PortOpen(false);
    return;
  }
  // The UART follows the com port; a port without a standard UART is refused before anything is touched.
  if (st_.lineMode == cdri_RS485_) CheckRs485Port(st_.comPort);
  if (comm.PortOpen()) comm.PortOpen(false);
  if (st_.comPort < INT16_MIN || st_.comPort > INT16_MAX) Toolbox37::RaisePlatform(Toolbox37::errOverflow, kDriverClass);
  comm.CommPort(static_cast<int16_t>(st_.comPort));
  comm.PortOpen(true);
  comm.Settings(SettingsText('N'));
  comm.InputLen(0);
  comm.InputMode(1);
  comm.ParityReplace("");
  switch (st_.lineMode) {
    case cdri_RS485_:
      if (st_.settings[cdrb_UartBuff_] != -1) Toolbox37::DlPortWritePortUchar(UartBase() + kFCR, 0);
      break;
    case cdri_RS232_:
      break;
    default:
      Toolbox37::Raise(Toolbox37::UsageError, "", "Unknown linemode!");
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Pauses

void KelbusLine::WaitStartSync() {
  double t = std::min(CharUs(st_.settings[cdrb_Tstartsyncmin_]), kMaxPauseUs);
  if (st_.settings[cdrb_Tstartsyncmin_] != 0) BusyWait(t);
}

void KelbusLine::StartFreePause() {
  freePauseUs_ = 0;
  if (st_.settings[cdrb_Tfreemin_] == 0) return;
  freePauseUs_ = std::min(kFreeCpUs * static_cast<double>(st_.f) * st_.settings[cdrb_Tfreemin_], kMaxPauseUs);
  FreeWatch().Start();
}

void KelbusLine::FinishFreePause() {
  if (freePauseUs_ <= 0) return;
  waitFor(FreeWatch(), micros(freePauseUs_));
}

// ---------------------------------------------------------------------------------------------------------------
// Sending

cdrd_TransmError KelbusLine::SendBytes(int32_t mode, const uint8_t* bytes, int32_t count) {
  if (st_.lineMode == cdri_RS485_) return SendBytesUart(mode, bytes, count);
  return SendBytesCommControl(mode, bytes, count);
}

bool KelbusLine::WaitLineStatus(uint8_t mask) {
  // A UART that never gets there would hang the caller: two character times and 100 ms are allowed.
  const int64_t deadline = Clock().NowNs() + static_cast<int64_t>(CharUs(2) * 1000.0) + 100000000;
  for (;;) {
    if ((Toolbox37::DlPortReadPortUchar(UartBase() + kLSR) & mask) == mask) return true;
    if (Clock().NowNs() >= deadline) return false;
  }
}

void KelbusLine::AbortUartSend() {
  const int32_t base = UartBase();
  Toolbox37::DlPortWritePortUchar(base + kMCR, Toolbox37::DlPortReadPortUchar(base + kMCR) & static_cast<uint8_t>(~kMcrRts));
  Toolbox37::DlPortWritePortUchar(base + kLCR, st_.settings[cdrb_Stopbits_] > 1 ? kLcr8N2 : kLcr8N1);
}

cdrd_TransmError KelbusLine::SendBytesUart(int32_t mode, const uint8_t* bytes, int32_t count) {
  const int32_t base = UartBase();
  const bool twoStop = st_.settings[cdrb_Stopbits_] > 1;
  if ((Toolbox37::DlPortReadPortUchar(base + kLSR) & kLsrIdle) != kLsrIdle) {
    AbortUartSend();
    return cdrd_CommDeviceFault_;
  }
  const double p = st_.settings[cdrb_StopbitProlongationDelay_];
  auto setRts = [&] { Toolbox37::DlPortWritePortUchar(base + kMCR, Toolbox37::DlPortReadPortUchar(base + kMCR) | kMcrRts); };
  auto fail = [&] {
    AbortUartSend();
    return cdrd_CommDeviceFault_;
  };

  if (mode == kSendWithSync) {
    const double d = std::min(CharUs(st_.settings[cdrb_Tdelaymin_]), kMaxPauseUs);
    Toolbox37::DlPortWritePortUchar(base + kLCR, twoStop ? kLcr8E2 : kLcr8E1);
    setRts();
    Toolbox37::DlPortWritePortUchar(base + kTHR, kSyncByte);
    if (d + p > 0) {
      if (!WaitLineStatus(kLsrIdle)) return fail();
      BusyWait(d + p);
    } else if (!WaitLineStatus(kLsrThre)) {
      return fail();
    }
    Toolbox37::DlPortWritePortUchar(base + kTHR, kSyncByte);
    if (!WaitLineStatus(kLsrIdle)) return fail();
    if (d + p > 0) BusyWait(d + p);
    Toolbox37::DlPortWritePortUchar(base + kLCR, twoStop ? kLcr8N2 : kLcr8N1);
  } else {
    const double t = std::min(CharUs(st_.settings[cdrb_Tstartmin_]), kMaxPauseUs);
    if (t > 0) BusyWait(t);
    setRts();
  }

  for (int32_t i = 0; i < count; ++i) {
    Toolbox37::DlPortWritePortUchar(base + kTHR, bytes[i]);
    if (p > 0) {
      if (!WaitLineStatus(kLsrIdle)) return fail();
      BusyWait(p);
    } else if (!WaitLineStatus(kLsrThre)) {
      return fail();
    }
  }
  if (!WaitLineStatus(kLsrIdle)) return fail();
  Toolbox37::DlPortWritePortUchar(base + kMCR, Toolbox37::DlPortReadPortUchar(base + kMCR) & static_cast<uint8_t>(~kMcrRts));
  return kTransmOk;
}

cdrd_TransmError KelbusLine::SendBytesCommControl(int32_t mode, const uint8_t* bytes, int32_t count) {
  CommLink& comm = Comm();
  if (mode == kSendWithSync) {
    const double d = std::min(CharUs(st_.settings[cdrb_Tdelaymin_]), kMaxPauseUs);
    comm.Settings(SettingsText('E'));
    for (int i = 0; i < 2; ++i) {
      comm.Output(std::vector<uint8_t>{kSyncByte});
      BusyWait(CharUs(1));
      if (st_.settings[cdrb_Tdelaymin_] != 0) BusyWait(d);
    }
    comm.Settings(SettingsText('N'));
  } else if (st_.settings[cdrb_Tstartmin_] != 0) {
    BusyWait(std::min(CharUs(st_.settings[cdrb_Tstartmin_]), kMaxPauseUs));
  }
  comm.Output(std::vector<uint8_t>(bytes, bytes + count));
  // Returns when the bytes have left the line (not capped).
  BusyWait(CharUs(count));
  return kTransmOk;
}

// ---------------------------------------------------------------------------------------------------------------
// Receiving

void KelbusLine::FlushInput() { Comm().InBufferCount(0); }

bool KelbusLine::WaitInputCount(int32_t n, int32_t limit) {
  CommLink& comm = Comm();
  const int64_t budget = PollLimitNs(limit, st_.ticks);
  const int64_t start = Clock().NowNs();
  const int64_t ceiling = start + ReceiveCeilingNs(budget);
  const int64_t delayedAtStart = ThreadRunDelayNs();
  for (;;) {
    const int64_t now = Clock().NowNs();
    const int32_t waiting = comm.InBufferCount();
    // The time spent polling: what has passed, less the time this thread waited for a processor (a counted loop
    // makes no polls then; on a busy machine the bytes may have come in time while the thread was not running).
    // A thread held back for very long (a low priority among busy programs) ends at its first turn past the ceiling.
    const int64_t used = now - start - (ThreadRunDelayNs() - delayedAtStart);
    // As with a counted loop, the last poll counts as the time-out even when it finds the bytes.
    if (used >= budget || now >= ceiling) return true;
    if (waiting >= n) return false;
    comm.WaitInput(n, std::min(now + (budget - used), ceiling));
  }
}

int32_t KelbusLine::CountPolls(int32_t n, int32_t limit, int64_t deadlineNs) {
  CommLink& comm = Comm();
  int32_t counter = 0;
  do {
    ++counter;
    if (comm.InBufferCount() >= n) break;
    if (counter % 1024 == 0 && Clock().NowNs() >= deadlineNs) break;
  } while (counter < limit);
  return counter;
}

ReceiveStatus KelbusLine::ReceiveBytes(int32_t n, RxBuffer& buffer, int32_t& received, int32_t first, int32_t rest) {
  CommLink& comm = Comm();
  const ReceiveLimits limits = ReceiveLimitsFor(st_.f, st_.ticks, n, first, rest, st_.settings[cdrb_Tbytemax_]);

  if (WaitInputCount(1, limits.First)) return RecvNoByte;
  bool limitReached = false;
  if (n > 1) limitReached = WaitInputCount(n, limits.Rest);

  // At most the buffer's 258 bytes are kept; when more come, the rest is dropped and the block is reported as
  // garbled.
  bool overflow = false;
  auto append = [&](int32_t& count) {
    std::vector<uint8_t> bytes;
    try {
      bytes = comm.Input();
    } catch (const Toolbox37::Error&) {
      bytes.clear();
    }
    const int32_t room = kRxBufferSize - count;
    const int32_t take = std::min<int32_t>(room, static_cast<int32_t>(bytes.size()));
    if (static_cast<int32_t>(bytes.size()) > take) overflow = true;
    std::copy(bytes.begin(), bytes.begin() + take, buffer.begin() + count);
    count += take;
  };

  int32_t count = 0;
  append(count);
  received = count;
  if (limitReached || overflow) return RecvIncomplete;
  if (count >= n) return RecvComplete;

  // The count said the bytes were there but fewer were read: read again for up to one second.
  const int64_t deadline = Clock().NowNs() + 1000000000;
  while (count < n && Clock().NowNs() <= deadline && !overflow) {
    comm.WaitInput(n - count, deadline);
    append(count);
  }
  received = count;
  if (overflow) return RecvIncomplete;
  if (count >= n) return RecvComplete;
  return count > 0 ? RecvIncomplete : RecvNoByte;
}

// ---------------------------------------------------------------------------------------------------------------
// Receive-timer calibration

void KelbusLine::CalibrateReceiveTimer() {
  CommLink& comm = Comm();
  // The hourglass while it measures (and while its warnings are shown); the former pointer afterwards.
  struct BusyPointer {
    BusyPointer() { Toolbox37::hooks::BusyCursor(true); }
    ~BusyPointer() { Toolbox37::hooks::BusyCursor(false); }
  } busy;
  comm.InBufferCount(0);

  int32_t polls = 0;
  double seconds = 0;
  // A thread held back for very long (a low priority among busy programs) ends the calibration at its first turn past
  // a ceiling on the wall clock, with what it measured so far and the warning of an unstable timer.
  const int64_t deadline = Clock().NowNs() + kCalibrationCeilingNs;
  bool cut = false;
  // The time the polls took is the time this thread ran: on a loaded machine a measurement on the wall clock
  // also holds the time the thread waited while other programs ran, so a pause in one step and none in the next
  // made the two steps disagree ("unstable") on a machine whose polls are as steady as ever. A poll loop that is
  // itself unsteady still shows.
  auto measure = [&](int32_t n) {
    const int64_t t0 = Clock().ThreadRunNs();
    polls = CountPolls(kCalibrationPolls, n, deadline);
    seconds = static_cast<double>(Clock().ThreadRunNs() - t0) / 1e9;
    cut = polls < n && Clock().NowNs() >= deadline;
  };

  int32_t n = 4;
  do {
    if (n > INT32_MAX / 2) Toolbox37::RaisePlatform(Toolbox37::errOverflow, kDriverClass);
    n *= 2;
    measure(n);
  } while (seconds < kCalibrationMinS && !cut);
  if (!cut) {
    if (n > INT32_MAX / 10) Toolbox37::RaisePlatform(Toolbox37::errOverflow, kDriverClass);
    n *= 10;
    measure(n);
  }

  if (cut || !(seconds >= kStableMinS && seconds <= kStableMaxS)) {
    Toolbox37::detail::RequestBip(3, 0);
    Toolbox37::hooks::MsgBox("Receive-timer unstable!\n\nThe system may operate but can become unstable.",
                             Toolbox37::hooks::mbCritical, "Warning - Initializing Kelbuss Handler");
  }
  if (seconds <= 0) Toolbox37::RaisePlatform(Toolbox37::errDivisionByZero, kDriverClass);
  int32_t ticks = RoundToLong(static_cast<double>(polls) * kCpUs / seconds / 1000.0);
  if (ticks < kMinTicks) {
    Toolbox37::detail::RequestBip(3, 0);
    Toolbox37::hooks::MsgBox("Caution: This PC is too slow to ensure error-free\n"
                             "               KELBUSS-transmissions!\n\n"
                             "Actual timercount-value= " +
                                 std::to_string(ticks) + "\nRecommended min-value = " + std::to_string(kMinTicks) +
                                 ".\n\nEnable the 'SlowPC' option and restart!",
                             Toolbox37::hooks::mbCritical, "Initializing KELBUSS-interface");
  }
  st_.ticks = RoundToLong(ticks * kTicksMargin);
}

}  // namespace Kelbus55::detail
