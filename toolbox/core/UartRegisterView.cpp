/*
 * Answers reads and writes of a UART's byte-wide registers, addressed as base plus offset, through
 * calls on an open serial descriptor. Framing and modem lines are read from the driver each time,
 * while bits it cannot report are kept in members; the divisor latch bit in lcrExtra_ decides what
 * offsets 0 and 1 mean. Writes without effect are counted, refused modem lines are flagged, and a
 * missing clock or a failed byte write goes to Raise. The destructor may still restore the RS-485
 * setting, so the descriptor must stay open until then.
 */
#include "toolbox/core/UartRegisterView.h"

#include <cmath>

#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/TtyIo.h"

namespace Toolbox37 {

namespace {
// Line-control register fields.
constexpr uint8_t kLcrWordLength = 0x03;  // data bits - 5
constexpr uint8_t kLcrTwoStop = 0x04;
constexpr uint8_t kLcrParityOn = 0x08;
constexpr uint8_t kLcrEvenParity = 0x10;
constexpr uint8_t kLcrStickParity = 0x20;
constexpr uint8_t kDlab = 0x80;
// Same value as kTemt, but in another register: this one is line control, that one line status.
constexpr uint8_t kBreak = 0x40;
constexpr uint8_t kThre = 0x20;
constexpr uint8_t kTemt = 0x40;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
}  // namespace

// Takes over the lines as they are now, so that the first WriteMcr compares with the real state
// and touches only lines that differ.
UartRegisterView::UartRegisterView(int fd, uint16_t base) : fd_(fd), base_(base) {
  int lines = 0;
  if (tty::GetModemLines(fd_, &lines) == 0) {
    if (lines & tty::mlDTR) mcr_ |= kMcrDtr;
    if (lines & tty::mlRTS) mcr_ |= kMcrRts;
  }
}

UartRegisterView::~UartRegisterView() {
  if (KernelRs485()) tty::RestoreKernelRs485(fd_, rs485Saved_);
}

// Example: 0x1B has word length 3 (8 data bits), no second stop bit, parity on and even, so 8,
// 'E', false.
void UartRegisterView::LcrToFraming(uint8_t lcr, int& dataBits, char& parity, bool& twoStop) {
  dataBits = 5 + (lcr & kLcrWordLength);
  twoStop = (lcr & kLcrTwoStop) != 0;
  if (!(lcr & kLcrParityOn)) {
    parity = 'N';
  } else if (lcr & kLcrStickParity) {
    parity = (lcr & kLcrEvenParity) ? 'S' : 'M';  // stick parity: even select gives a 0 bit
  } else {
    parity = (lcr & kLcrEvenParity) ? 'E' : 'O';
  }
}

// The inverse of LcrToFraming for 5 to 8 data bits: 7, 'S', true gives 0x02 + 0x04 + 0x38 = 0x3E.
uint8_t UartRegisterView::FramingToLcr(int dataBits, char parity, bool twoStop) {
  uint8_t lcr = static_cast<uint8_t>((dataBits - 5) & kLcrWordLength);
  if (twoStop) lcr |= kLcrTwoStop;
  switch (parity) {
    case 'E': lcr |= kLcrParityOn | kLcrEvenParity; break;
    case 'O': lcr |= kLcrParityOn; break;
    case 'M': lcr |= kLcrParityOn | kLcrStickParity; break;
    case 'S': lcr |= kLcrParityOn | kLcrStickParity | kLcrEvenParity; break;
    default: break;
  }
  return lcr;
}

// Rounds to the nearest divisor: 115200 / 10000 = 11.52 gives 12. A speed of 0 or less gives 0
// instead of a division by it.
int32_t UartRegisterView::Divisor(int32_t baudBase, int32_t speed) {
  return speed > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(baudBase) / speed)) : 0;
}

uint8_t UartRegisterView::Read(uint16_t port) {
  const bool dlab = (lcrExtra_ & kDlab) != 0;
  // The difference is an int, so a port below the base is negative and lands in the default case,
  // which answers with scr_ like offset 7.
  switch (port - base_) {
    case 0: return dlab ? ReadDivisor(false) : 0;
    case 1: return dlab ? ReadDivisor(true) : ier_;
    case 2: return 0x01;
    case 3: {
      int bits = 8;
      char parity = 'N';
      bool two = false;
      if (tty::GetFraming(fd_, &bits, &parity, &two) != 0) return lcrExtra_;
      // lcrExtra_ holds just the latch and break bits, so it cannot disturb the framing bits.
      return static_cast<uint8_t>(FramingToLcr(bits, parity, two) | lcrExtra_);
    }
    case 4: {
      int lines = 0;
      if (tty::GetModemLines(fd_, &lines) == 0) {
        uint8_t m = mcr_ & static_cast<uint8_t>(~(kMcrDtr | kMcrRts));
        if (lines & tty::mlDTR) m |= kMcrDtr;
        if (lines & tty::mlRTS) m |= kMcrRts;
        // In RS-485 mode the driver moves RTS by itself, so the value last written is shown, not
        // the momentary level.
        if (KernelRs485()) m = static_cast<uint8_t>((m & ~kMcrRts) | (mcr_ & kMcrRts));
        return m;
      }
      return mcr_;
    }
    case 5: return ReadLsr();
    case 6: {
      int lines = 0;
      if (tty::GetModemLines(fd_, &lines) != 0) return 0;
      uint8_t msr = 0;
      if (lines & tty::mlCTS) msr |= 0x10;
      if (lines & tty::mlDSR) msr |= 0x20;
      if (lines & tty::mlRI) msr |= 0x40;
      if (lines & tty::mlCD) msr |= 0x80;
      return msr;
    }
    default: return scr_;
  }
}

void UartRegisterView::Write(uint16_t port, uint8_t value) {
  const bool dlab = (lcrExtra_ & kDlab) != 0;
  switch (port - base_) {
    case 0:
      if (dlab) {
        // The latch is open, so this is a divisor byte; it is counted and the speed stays as it
        // is.
        ++ignoredWrites_;
      } else {
        WriteByte(value);
      }
      break;
    case 1:
      if (dlab) {
        ++ignoredWrites_;
      } else {
        ier_ = value;
      }
      break;
    case 2:
      lastFcr_ = value;
      ++ignoredWrites_;
      break;
    case 3: WriteLcr(value); break;
    case 4: WriteMcr(value); break;
    case 7: scr_ = value; break;
    default: ++ignoredWrites_; break;  // LSR and MSR are read-only
  }
}

uint8_t UartRegisterView::ReadLsr() {
  bool empty = false;
  if (tty::TransmitterEmpty(fd_, &empty) == 0) {
    if (empty) return kThre | kTemt;
    // The shift register is still busy; an empty kernel queue means only that the next byte can be
    // taken.
    int queued = 0;
    if (tty::OutQueue(fd_, &queued) == 0 && queued == 0) return kThre;
    return 0;
  }
  // No line status from the driver (USB adapters, pseudo-terminals): empty once nothing is queued and the
  // driver has drained its output.
  int queued = 0;
  if (tty::OutQueue(fd_, &queued) != 0 || queued != 0) return 0;
  // This read blocks until the output has left.
  tty::Drain(fd_);
  return kThre | kTemt;
}

void UartRegisterView::WriteLcr(uint8_t value) {
  const uint8_t old = lcrExtra_;
  lcrExtra_ = value & (kDlab | kBreak);
  // The break is switched only when its bit changes.
  if ((old & kBreak) != (value & kBreak)) tty::SetBreak(fd_, (value & kBreak) != 0);
  int bits = 8;
  char parity = 'N';
  bool two = false;
  LcrToFraming(value, bits, parity, two);
  // Bytes written earlier leave with the old framing first. Writing 0x83 on a line at 8 data bits,
  // no parity and one stop bit only opens the latch: SetFraming finds no difference and returns at
  // once.
  if (tty::SetFraming(fd_, bits, parity, two, true) != 0) ++ignoredWrites_;
}

void UartRegisterView::WriteMcr(uint8_t value) {
  // Only changed bits act: 0x01 followed by 0x03 leaves 0x02, so RTS is handled and DTR left
  // alone.
  const uint8_t changed = mcr_ ^ value;
  mcr_ = value;
  if (changed & kMcrRts) {
    // RS-485 mode is tried once, at the first change of RTS: 1 means the driver took it, 2 that it
    // did not and RTS is set by hand from then on.
    if (rs485State_ == 0) {
      rs485State_ = tty::EnableKernelRs485(fd_, &rs485Saved_) == 0 ? 1 : 2;
    }
    if (!KernelRs485() && tty::SetModemLine(fd_, tty::mlRTS, (value & kMcrRts) != 0) != 0) modemRefused_ = true;
  }
  if (changed & kMcrDtr) {
    if (tty::SetModemLine(fd_, tty::mlDTR, (value & kMcrDtr) != 0) != 0) modemRefused_ = true;
  }
}

uint8_t UartRegisterView::ReadDivisor(bool high) {
  int type = 0;
  int baudBase = 0;
  int32_t speed = 0;
  if (tty::GetSerialInfo(fd_, &type, &baudBase) != 0 || baudBase <= 0 || tty::GetSpeed(fd_, &speed) != 0 ||
      speed <= 0) {
    Raise(errDeviceUnavailable, "DlPortReadPortUchar",
          PlatformErrorText(errDeviceUnavailable) + ": the serial driver reports no UART clock");
  }
  // Example: 115200 / 50 = 2304 = 0x0900, so the high byte reads 0x09 and the low byte 0x00.
  const int32_t divisor = Divisor(baudBase, speed);
  return static_cast<uint8_t>(high ? (divisor >> 8) & 0xFF : divisor & 0xFF);
}

// The wait ends after two seconds; a timeout and any other write error are reported alike, as
// errDeviceIO.
void UartRegisterView::WriteByte(uint8_t value) {
  // The transmit register takes the byte at once; a full kernel buffer is waited out (bounded).
  if (tty::WriteAll(fd_, &value, 1, Clock().NowNs() + 2'000'000'000LL) != 0)
    Raise(errDeviceIO, "DlPortWritePortUchar", PlatformErrorText(errDeviceIO));
}

}  // namespace Toolbox37
