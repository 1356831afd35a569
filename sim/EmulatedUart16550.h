// An emulated 16550 UART register file for tests (test support, not part of any library), bound into the port-I/O layer in place of a real UART:
//   - every register access is traced with its time (the clock of TimeSource.h; one reading per access, so
//     status polls advance a virtual clock), register offset, value and direction; repeated identical reads
//     of one register are folded into one entry with a count;
//   - every byte written to THR goes to a sink together with its ninth bit: the parity bit when LCR enables
//     parity (even, odd, stick mark or space), else the first stop bit (1);
//   - LSR THRE/TEMT follow a transmit clock: with a baud rate of 0 every byte leaves at once, otherwise each
//     byte takes its frame time (start bit, data bits, parity, stop bits from LCR) after the previous one;
//     the holding register (or the 16-byte FIFO when FCR bit 0 is set) queues behind the shift register;
//   - a "stuck busy" switch keeps THRE and TEMT clear, as a transmitter that never finishes.
// The divisor latch, IER, SCR and MSR are plain registers; reads of RBR give 0.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/PortIo.h"

namespace sim {

class EmulatedUart16550 : public Toolbox37::portio::PortIoBackend {
 public:
  enum Register : uint8_t { THR = 0, IER = 1, FCR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6, SCR = 7 };

  struct Access {
    int64_t TimeNs;
    uint8_t Offset;
    uint8_t Value;
    bool Write;
    uint32_t Count;  // identical consecutive reads folded into this entry
  };
  struct TxByte {
    uint8_t Data;
    bool NinthBit;
    uint8_t Lcr;       // line control at the time of the write
    int64_t StartNs;   // leaves the shift register from this time ...
    int64_t EndNs;     // ... to this one (last stop bit out)
  };
  using Sink = std::function<void(const TxByte&)>;

  explicit EmulatedUart16550(uint16_t base = 0x3F8);

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  uint16_t Base() const { return base_; }
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // The line speed of the transmit clock (0 = every byte leaves at once).
  void SetBaudrate(int32_t baud) { baud_ = baud; }
  void SetStuckBusy(bool on) { stuck_ = on; }
  void SetModemStatus(uint8_t msr) { msr_ = msr; }

  uint8_t Register(uint8_t offset) const;  // the stored value (LSR computed at the last access)
  bool Rts() const { return (mcr_ & 0x02) != 0; }
  const std::vector<Access>& Trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }
  const std::vector<TxByte>& Sent() const { return sent_; }
  // Bytes written into a full holding register (lost, as on the real part).
  int Overruns() const { return overruns_; }

  // The ninth bit of a byte under a line control value, and the frame length in half bits.
  static bool NinthBit(uint8_t data, uint8_t lcr);
  static int FrameHalfBits(uint8_t lcr);
  // A readable line of the trace ("W LCR 1B", "R LSR 60 x12").
  static std::string Describe(const Access& a);

 private:
  void Advance(int64_t now);
  uint8_t Lsr(int64_t now);
  void Record(int64_t now, uint8_t offset, uint8_t value, bool write);
  size_t Capacity() const { return (fcr_ & 0x01) ? 16 : 1; }

  uint16_t base_;
  Sink sink_;
  int32_t baud_ = 0;
  bool stuck_ = false;
  uint8_t ier_ = 0, fcr_ = 0, lcr_ = 0x03, mcr_ = 0, msr_ = 0, scr_ = 0, lastLsr_ = 0x60;
  uint8_t dll_ = 12, dlm_ = 0;
  int64_t shiftEnd_ = 0;       // the shift register is busy until this time
  std::deque<TxByte> queue_;   // holding register / FIFO
  std::vector<Access> trace_;
  std::vector<TxByte> sent_;
  int overruns_ = 0;
};

}  // namespace sim
