// The 16550 registers of a serial port that a serial control holds open, translated to the kernel's
// serial driver (the driver owns the real UART; this view never touches it directly):
//   THR (+0) write          -> write() of the byte
//   IER (+1), SCR (+7)      -> kept values
//   FCR (+2) write          -> ignored (the kernel owns the FIFO); the value is recorded
//   IIR (+2) read           -> 0x01 (no interrupt pending)
//   LCR (+3) write          -> data bits, parity (even, odd, stick), stop bits via termios after earlier output
//                              has left; bit 6 sets or clears a break; bit 7 selects the divisor latch
//   LCR read                -> the framing the driver holds, plus the kept bits 6 and 7
//   DLL/DLM (+0/+1, DLAB)   -> read: the driver's baud base / current speed (raises 68 where the driver has no
//                              UART clock); write: ignored and recorded
//   MCR (+4) write          -> DTR and RTS lines; where the driver supports kernel RS-485 mode, the first RTS
//                              write switches it on and RTS writes are no-ops from then on
//   MCR read                -> the lines as the driver reports them (kept values where it cannot)
//   LSR (+5) read           -> 0x20 THRE and 0x40 TEMT from the driver's transmitter-empty report; where the
//                              driver has none, both once the output queue is empty and drained
//   MSR (+6) read           -> CTS 0x10, DSR 0x20, RI 0x40, DCD 0x80
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/PortIo.h"

namespace Toolbox37 {

class TOOLBOX37_API UartRegisterView : public portio::PortIoBackend {
 public:
  // fd: the open descriptor of the port (owned by the control); base: the UART base address.
  UartRegisterView(int fd, uint16_t base);
  ~UartRegisterView() override;  // switches kernel RS-485 mode back off if this view switched it on

  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;

  uint16_t Base() const { return base_; }
  // Diagnostics: the last FCR value written (-1 none), writes that had no effect, modem-line refusals.
  int LastFcr() const { return lastFcr_; }
  int IgnoredWrites() const { return ignoredWrites_; }
  bool ModemLinesRefused() const { return modemRefused_; }
  bool KernelRs485() const { return rs485State_ == 1; }

  // The framing an LCR value asks for (data bits, parity letter N/O/E/M/S, two stop bits) and back.
  static void LcrToFraming(uint8_t lcr, int& dataBits, char& parity, bool& twoStop);
  static uint8_t FramingToLcr(int dataBits, char parity, bool twoStop);
  // The divisor latch of a UART clocked for baudBase at a speed (rounded to the nearest).
  static int32_t Divisor(int32_t baudBase, int32_t speed);

 private:
  uint8_t ReadLsr();
  void WriteLcr(uint8_t value);
  void WriteMcr(uint8_t value);
  uint8_t ReadDivisor(bool high);
  void WriteByte(uint8_t value);

  int fd_;
  uint16_t base_;
  uint8_t ier_ = 0;
  uint8_t scr_ = 0;
  uint8_t lcrExtra_ = 0;  // bits 6 and 7
  uint8_t mcr_ = 0;
  int lastFcr_ = -1;
  int ignoredWrites_ = 0;
  bool modemRefused_ = false;
  int rs485State_ = 0;  // 0 not tried, 1 on, 2 refused
  std::vector<uint8_t> rs485Saved_;
};

}  // namespace Toolbox37
