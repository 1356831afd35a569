// The driver's line access: opening the port, sending in RS-485 mode (UART registers, RTS, parity for SYNC) and in
// RS-232 mode (serial control), receiving within time-outs, the pauses, and the receive-timer calibration.
#pragma once

#include <cstdint>
#include <memory>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/LineAccess.h"

namespace Toolbox37 {
class clsUtil_PrecisionTimer;
}

namespace Kelbus55::detail {

// The poll limits of one receive: first-byte limit, rest time in CP and rest limit.
struct ReceiveLimits {
  int32_t First = 0;
  int32_t RestCp = 0;
  int32_t Rest = 0;
};
// Limits of a receive of n bytes with the first-byte time-out `first` CP and rest time-out `rest` CP (0: the default
// (n - 1) x tbyte + n): f x ticks x CP / 1000, rounded half to even.
KELBUS55_API ReceiveLimits ReceiveLimitsFor(float f, int32_t ticks, int32_t n, int32_t first, int32_t rest,
                                           int32_t tbyte);
// The time a poll limit stands for: limit x 0.5731 s / ticks (the calibrated time of one poll), in ns.
KELBUS55_API int64_t PollLimitNs(int32_t limit, int32_t ticks);

// The wall-clock ceiling of a receive wait whose poll time is budgetNs: time the thread waited for a processor is
// left out of the poll time, but the wait ends once the clock is past the greater of 10 x budgetNs and 2 s (at the
// thread's first turn after it: a thread that gets no processor cannot end it sooner).
KELBUS55_API int64_t ReceiveCeilingNs(int64_t budgetNs);
// The wall-clock ceiling of a whole receive-timer calibration (about 2 s of the thread's own time on an idle machine),
// looked at every 1024 polls, which the thread makes only while it runs.
inline constexpr int64_t kCalibrationCeilingNs = 60'000'000'000;

// Waits longer than this are capped.
inline constexpr double kMaxPauseUs = 54900.0;

class KELBUS55_API KelbusLine : public LineAccess {
 public:
  explicit KelbusLine(DriverState& state);
  ~KelbusLine() override;

  // Opens and configures the port (closing it first when open), or closes it.
  void OpenPort(bool open);
  // Measures the polls of the input count per 1000 CP and stores them (with 10 % margin) as the driver's ticks.
  void CalibrateReceiveTimer();

  void FlushInput() override;
  void WaitStartSync() override;
  cdrd_TransmError SendBytes(int32_t mode, const uint8_t* bytes, int32_t count) override;
  ReceiveStatus ReceiveBytes(int32_t n, RxBuffer& buffer, int32_t& received, int32_t first, int32_t rest) override;
  void StartFreePause() override;
  void FinishFreePause() override;

 private:
  CommLink& Comm();
  // RS-485 mode: the UART of the com port.
  int32_t UartBase() const;
  cdrd_TransmError SendBytesUart(int32_t mode, const uint8_t* bytes, int32_t count);
  cdrd_TransmError SendBytesCommControl(int32_t mode, const uint8_t* bytes, int32_t count);
  // Waits until the line status has all bits of mask; false when the UART did not get there in time.
  bool WaitLineStatus(uint8_t mask);
  void AbortUartSend();
  // Waits until n bytes are waiting or the time of `limit` polls has passed; true when the limit was reached.
  bool WaitInputCount(int32_t n, int32_t limit);
  // The calibration's measure: polls the input count until n bytes wait, the counter reaches limit or the clock
  // passes deadlineNs (looked at every 1024 polls); returns the counter.
  int32_t CountPolls(int32_t n, int32_t limit, int64_t deadlineNs);
  void BusyWait(double us);
  double CharUs(double cp) const;
  std::string SettingsText(char parity) const;
  Toolbox37::clsUtil_PrecisionTimer& WaitWatch();
  Toolbox37::clsUtil_PrecisionTimer& FreeWatch();

  DriverState& st_;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> waitWatch_;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> freeWatch_;
  double freePauseUs_ = 0;
};

}  // namespace Kelbus55::detail
