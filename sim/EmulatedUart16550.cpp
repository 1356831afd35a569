/*
 * Answers port accesses as a UART would, keeping the transmitter as timestamps instead of running
 * it. Read and Write take one clock reading each, decode the register from the low three bits of
 * the port's distance to the base, and hand that same reading to the tracing and the status logic,
 * so one access sees one moment. A byte accepted by Write gets its start and end time at once,
 * chained to the byte before through shiftEnd_. A later status read only compares those times with
 * its own.
 */
#include "sim/EmulatedUart16550.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "toolbox/core/TimeSource.h"

namespace sim {

using Toolbox37::Clock;

EmulatedUart16550::EmulatedUart16550(uint16_t base) : base_(base) {}

// Only the data bits selected by LCR count towards the parity, so stray high bits of a short word
// change nothing. Example: LCR 0x1B is 8 data bits with even parity; data 0x07 has three ones, so
// the result is 1 and the total becomes even.
bool EmulatedUart16550::NinthBit(uint8_t data, uint8_t lcr) {
  if (!(lcr & 0x08)) return true;  // no parity: the first stop bit
  if (lcr & 0x20) return !(lcr & 0x10);  // stick parity: mark 1 (even select clear), space 0
  const int bits = 5 + (lcr & 0x03);
  const int ones = std::popcount(static_cast<unsigned>(data & ((1u << bits) - 1)));
  const bool even = (lcr & 0x10) != 0;
  return even ? (ones % 2 == 1) : (ones % 2 == 0);
}

// Half bits keep the 1.5 stop bits of a 5-bit word in whole numbers. LCR 0x03 gives 2 * (1 + 8) +
// 2 = 20; LCR 0x04 gives 2 * (1 + 5) + 3 = 15.
int EmulatedUart16550::FrameHalfBits(uint8_t lcr) {
  const int data = 5 + (lcr & 0x03);
  const int parity = (lcr & 0x08) ? 1 : 0;
  int stopHalf = 2;
  if (lcr & 0x04) stopHalf = data == 5 ? 3 : 4;
  return 2 * (1 + data + parity) + stopHalf;
}

std::string EmulatedUart16550::Describe(const Access& a) {
  static const char* const kWrite[8] = {"THR", "IER", "FCR", "LCR", "MCR", "LSR", "MSR", "SCR"};
  static const char* const kRead[8] = {"RBR", "IER", "IIR", "LCR", "MCR", "LSR", "MSR", "SCR"};
  char buf[32];
  // Offsets 0 and 2 name different registers by direction, hence two tables. Divisor latch
  // accesses also appear as THR, RBR or IER, since an entry does not hold the latch bit.
  std::snprintf(buf, sizeof buf, "%c %s %02X", a.Write ? 'W' : 'R', (a.Write ? kWrite : kRead)[a.Offset & 7],
                a.Value);
  std::string s = buf;
  if (a.Count > 1) s += " x" + std::to_string(a.Count);
  return s;
}

void EmulatedUart16550::Record(int64_t now, uint8_t offset, uint8_t value, bool write) {
  // A folded entry keeps the time of its first read. A write in between ends the run, so the order
  // of reads and writes stays visible.
  if (!write && !trace_.empty()) {
    Access& last = trace_.back();
    if (!last.Write && last.Offset == offset && last.Value == value) {
      ++last.Count;
      return;
    }
  }
  trace_.push_back({now, offset, value, write, 1});
}

// Testing the front alone is enough: each byte starts no earlier than the previous one ends, so
// the queue is ordered by end time.
void EmulatedUart16550::Advance(int64_t now) {
  while (!queue_.empty() && queue_.front().EndNs <= now) queue_.pop_front();
}

uint8_t EmulatedUart16550::Lsr(int64_t now) {
  Advance(now);
  if (stuck_) return lastLsr_ = 0x00;
  // A byte whose start has come is in the shift register and no longer counts as waiting. Two
  // bytes written at time 0 with frame time T read as 0x00 before T, 0x20 from T and 0x60 from 2T.
  const bool waiting = std::any_of(queue_.begin(), queue_.end(), [now](const TxByte& b) { return b.StartNs > now; });
  uint8_t lsr = 0;
  if (!waiting) lsr |= 0x20;
  if (shiftEnd_ <= now) lsr |= 0x40;
  return lastLsr_ = lsr;
}

// Reads without touching the clock or the trace. It ignores the latch bit, so IER gives ier_ even
// while the divisor is open, and FCR gives the value written, not the IIR value.
uint8_t EmulatedUart16550::Register(uint8_t offset) const {
  switch (offset) {
    case THR: return 0;
    case IER: return ier_;
    case FCR: return fcr_;
    case LCR: return lcr_;
    case MCR: return mcr_;
    case LSR: return lastLsr_;
    case MSR: return msr_;
    default: return scr_;
  }
}

uint8_t EmulatedUart16550::Read(uint16_t port) {
  const int64_t now = Clock().NowNs();
  const auto offset = static_cast<uint8_t>((port - base_) & 7);
  const bool dlab = (lcr_ & 0x80) != 0;
  uint8_t v = 0;
  switch (offset) {
    case THR: v = dlab ? dll_ : 0; break;
    case IER: v = dlab ? dlm_ : ier_; break;
    // IIR always reports no interrupt pending (bit 0 set); the two top bits show that the FIFO is
    // on.
    case FCR: v = static_cast<uint8_t>((fcr_ & 0x01) ? 0xC1 : 0x01); break;
    case LCR: v = lcr_; break;
    case MCR: v = mcr_; break;
    case LSR: v = Lsr(now); break;
    case MSR: v = msr_; break;
    default: v = scr_; break;
  }
  Record(now, offset, v, false);
  return v;
}

void EmulatedUart16550::Write(uint16_t port, uint8_t value) {
  const int64_t now = Clock().NowNs();
  const auto offset = static_cast<uint8_t>((port - base_) & 7);
  const bool dlab = (lcr_ & 0x80) != 0;
  // Recorded before decoding, so bytes that are then dropped still appear in the trace.
  Record(now, offset, value, true);
  switch (offset) {
    case THR: {
      if (dlab) {
        dll_ = value;
        break;
      }
      Advance(now);
      if (stuck_) break;  // a transmitter that never finishes sends nothing
      const auto waiting = static_cast<size_t>(
          std::count_if(queue_.begin(), queue_.end(), [now](const TxByte& b) { return b.StartNs > now; }));
      // Without the FIFO one byte may be shifting and one waiting; a third is counted as an
      // overrun and reaches neither sent_ nor the sink.
      if (waiting >= Capacity()) {
        ++overruns_;
        break;
      }
      const int bits = 5 + (lcr_ & 0x03);
      TxByte b{};
      b.Data = static_cast<uint8_t>(value & ((1u << bits) - 1));
      b.NinthBit = NinthBit(value, lcr_);
      b.Lcr = lcr_;
      b.StartNs = std::max(now, shiftEnd_);
      // At 9600 baud and LCR 0x03 this is 20 * 1e9 / 19200 = 1041666 ns, rounded down.
      const int64_t frame = baud_ > 0 ? static_cast<int64_t>(FrameHalfBits(lcr_)) * 1'000'000'000LL / (2LL * baud_) : 0;
      b.EndNs = b.StartNs + frame;
      shiftEnd_ = b.EndNs;
      queue_.push_back(b);
      sent_.push_back(b);
      // The sink runs during the write, so the byte's start and end may still lie in the future.
      if (sink_) sink_(b);
      break;
    }
    case IER:
      if (dlab) {
        dlm_ = value;
      } else {
        ier_ = value;
      }
      break;
    case FCR:
      fcr_ = value;
      break;
    case LCR: lcr_ = value; break;
    case MCR: mcr_ = value; break;
    case SCR: scr_ = value; break;
    default: break;  // LSR and MSR are read-only
  }
}

}  // namespace sim
