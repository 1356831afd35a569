/*
 * Reads, writes and probes parallel port registers. Register members turn the port number into a
 * base address with Base, add a register offset and go through In and Out; no state is kept
 * between calls. The Mode...Available tests write trial patterns to the live port and put
 * registers back afterwards, so nothing else should use the port meanwhile. LPTAdapterType
 * combines these tests. LPTPortAvailable takes another way and asks the system's device instead of
 * the registers.
 */
#include "toolbox/core/clsUtil__LPT.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "toolbox/core/Error.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/PortMap.h"

namespace Toolbox37 {

namespace {

// Offsets from the base address; the data register is at offset 0.
constexpr int32_t kStatus = 1;
constexpr int32_t kControl = 2;
constexpr int32_t kEppAddress = 3;
// For base 0x378 this register lies at 0x77A.
constexpr int32_t kEcr = 0x402;

uint8_t In(int32_t port) { return DlPortReadPortUchar(port); }
// Only the low 8 bits are written; members that take a full register value from the caller check
// it with byteOrOverflow first.
void Out(int32_t port, int32_t value) { DlPortWritePortUchar(port, static_cast<uint8_t>(value)); }

// A value written to a register must be a byte (the platform's overflow error otherwise, nothing written).
uint8_t byteOrOverflow(int32_t value) {
  if (value < 0 || value > 255) RaisePlatform(errOverflow, "Vrk_Toolbox37");
  return static_cast<uint8_t>(value);
}

// Time-out clear of an EPP port: status written 0, then 1, then read once.
void timeoutClear(int32_t base) {
  Out(base + kStatus, 0);
  Out(base + kStatus, 1);
  In(base + kStatus);
}

}  // namespace

int32_t clsUtil__LPT::LPTStdIOBaseAddr(int32_t LPTNumber_I) {
  switch (LPTNumber_I) {
    case 1: return 0x378;
    case 2: return 0x278;
    case 3: return 0x3BC;
    default: Raise(LibError, "LPTStdBaseAddr", "Illegal LPT number!");
  }
}

int32_t clsUtil__LPT::Base(int32_t LPTNumber_I) {
  // Numbers below 256 must be 1 to 3 or the lookup raises. An address passes unchanged, so a
  // resolved base can be handed to another member again.
  return LPTNumber_I < 256 ? LPTStdIOBaseAddr(LPTNumber_I) : LPTNumber_I;
}

bool clsUtil__LPT::BiDirInputMode(int32_t LPTNumber_I, const Variant& InputMode_I) {
  const int32_t ctl = Base(LPTNumber_I) + kControl;
  // Without the argument the direction is only read. Null counts as False and is tested before
  // ToBool.
  if (!InputMode_I.IsMissing()) {
    const bool input = !InputMode_I.IsNull() && InputMode_I.ToBool();
    const uint8_t v = In(ctl);
    Out(ctl, input ? (v | 0x20) : (v & ~0x20));
  }
  // Read back from the port, so the result shows what the register holds and not what was asked
  // for.
  return (In(ctl) & 0x20) != 0;
}

int32_t clsUtil__LPT::ECPGetSubMode(int32_t LPTNumber_I) { return In(Base(LPTNumber_I) + kEcr) >> 5; }

void clsUtil__LPT::ECPSetSubMode(int32_t LPTNumber_I, int32_t SubMode_I) {
  const int32_t ecr = Base(LPTNumber_I) + kEcr;
  // The mode sits in bits 7 to 5 and the lower five bits are kept: mode 3 over 0x15 gives 0x75.
  // Modes above 7 wrap, so 9 acts as 1.
  Out(ecr, (In(ecr) & 0x1F) + (SubMode_I & 7) * 32);
}

bool clsUtil__LPT::ModeSPPAvailable(int32_t LPTNumber_I) {
  const int32_t ctl = Base(LPTNumber_I) + kControl;
  const uint8_t kept = In(ctl);
  // Bit 4 must follow both a set and a clear; a port that reads constantly as 0xFF or 0 fails one
  // of the two.
  Out(ctl, kept | 0x10);
  bool ok = (In(ctl) & 0x10) != 0;
  if (ok) {
    Out(ctl, kept & ~0x10);
    ok = (In(ctl) & 0x10) == 0;
  }
  Out(ctl, kept);
  return ok;
}

bool clsUtil__LPT::ModeBiDirAvailable(int32_t LPTNumber_I) {
  const int32_t data = Base(LPTNumber_I);
  const int32_t ctl = data + kControl;
  const uint8_t keptData = In(data);
  const uint8_t keptCtl = In(ctl);
  // The lambda may leave at any failed step; the restoring writes stand after it so that they run
  // in each case.
  auto checks = [&] {
    Out(ctl, keptCtl | 0x10);
    if (!(In(ctl) & 0x10)) return false;
    Out(ctl, keptCtl & ~0x10);
    if (In(ctl) & 0x10) return false;
    Out(ctl, keptCtl | 0x20);  // input direction
    if (!(In(ctl) & 0x20)) return false;
    Out(data, 0xAA);
    if (In(data) == 0xAA) return false;  // the data lines are still driven
    Out(data, 0x55);
    if (In(data) == 0x55) return false;
    return true;
  };
  const bool ok = checks();
  // Control goes first, so the data byte is written back under the original direction.
  Out(ctl, keptCtl);
  Out(data, keptData);
  return ok;
}

bool clsUtil__LPT::ModeEPPAvailable(int32_t LPTNumber_I) {
  const int32_t base = Base(LPTNumber_I);
  const int32_t ctl = base + kControl;
  const int32_t addr = base + kEppAddress;
  timeoutClear(base);
  const uint8_t keptCtl = In(ctl);
  Out(ctl, 0x04);
  timeoutClear(base);
  const uint8_t keptAddr = In(addr);
  // The address register must echo two complementary patterns, 0xAA and 0x55, with the time-out
  // cleared between them.
  Out(addr, 0xAA);
  bool ok = In(addr) == 0xAA;
  if (ok) {
    timeoutClear(base);
    Out(addr, 0x55);
    ok = In(addr) == 0x55;
  }
  timeoutClear(base);
  Out(ctl, keptCtl);
  Out(addr, keptAddr);
  timeoutClear(base);
  return ok;
}

bool clsUtil__LPT::ModeECPAvailable(int32_t LPTNumber_I) {
  const int32_t base = Base(LPTNumber_I);
  const int32_t ctl = base + kControl;
  const int32_t ecr = base + kEcr;
  const int lowEcr = In(ecr) & 3;
  const int lowCtl = In(ctl) & 3;
  // Equal low bits may be chance, so only then is the control register disturbed; differing bits
  // already show two separate registers.
  if (lowEcr == lowCtl) {
    // Does ECR only mirror the control register? Invert the control's low two bits and compare again.
    const int inverted = ~lowCtl & 3;
    Out(ctl, inverted);
    const int ctlNow = In(ctl) & 3;
    const int ecrNow = In(ecr) & 3;
    Out(ctl, ~inverted & 3);  // the low two bits of the entry, bits 7 to 2 cleared
    if (ctlNow == ecrNow) return false;
  }
  const uint8_t kept = In(ecr);
  Out(ecr, 0x36);
  const uint8_t back = In(ecr);
  Out(ecr, kept);
  // The low two bits must read back as 01 although 10 was written, so a plain register that merely
  // echoes 0x36 does not pass.
  return back == 0x35;
}

int32_t clsUtil__LPT::LPTAdapterType(int32_t LPTNumber_I) {
  const int32_t base = Base(LPTNumber_I);
  // The first success wins, so the order matters: a more capable port may pass a simpler test too.
  // The base is already resolved and passes through Base unchanged.
  if (ModeECPAvailable(base)) return utl_TypeECP_;
  if (ModeEPPAvailable(base)) return utl_TypeEPP_;
  if (ModeBiDirAvailable(base)) return utl_TypeBiDir_;
  if (ModeSPPAvailable(base)) return utl_TypeSPP_;
  return 0;
}

bool clsUtil__LPT::LPTPortAvailable(int32_t LPTNumber_I) {
  if (LPTNumber_I < 1 || LPTNumber_I > 3) Raise(LibError, "LPTPortAvailable", "Illegal LPT port number!");
  const std::string path = portmap::ParallelDevice(LPTNumber_I);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // The lock does not wait: a port locked by another holder counts as not available. Closing the
  // descriptor releases it.
  bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  int modes = 0;
  if (ok) ok = ::ioctl(fd, PPGETMODES, &modes) == 0;  // the parallel-port driver answers
  ::close(fd);
  return ok;
}

int32_t clsUtil__LPT::LPTGetState(int32_t LPTNumber_I, int32_t LPTReg_I) {
  const uint8_t v = In(Base(LPTNumber_I) + LPTReg_I);
  // Bit 7 of status and bits 0, 1 and 3 of control are inverted, so callers see logical states.
  // LPTSetState applies the same control mask, so a state set there reads back alike.
  if (LPTReg_I == kStatus) return v ^ 0x80;
  if (LPTReg_I == kControl) return v ^ 0x0B;
  return v;
}

void clsUtil__LPT::LPTSetState(int32_t LPTNumber_I, int32_t RegNo_I, int32_t State_I) {
  const int32_t base = Base(LPTNumber_I);
  if (RegNo_I == 0) {
    Out(base, byteOrOverflow(State_I));
  } else if (RegNo_I == kControl) {
    // State 4 is written as 0x0F. The mask lies within the low byte, so it cannot hide an
    // overflow.
    Out(base + kControl, byteOrOverflow(State_I ^ 0x0B));
  } else {
    Raise(LibError, "LPTSetState", "Invalid reg-no.: " + std::to_string(RegNo_I));
  }
}

int32_t clsUtil__LPT::LPTRead(int32_t LPTNumber_I, int32_t Reg) {
  // Unlike LPTGetState, nothing is inverted; unused bits are masked off. Other registers give 0,
  // yet the port is still read.
  const uint8_t v = In(Base(LPTNumber_I) + Reg);
  switch (Reg) {
    case 0: return v;
    case kStatus: return v & 0xF8;
    case kControl: return v & 0x1F;
    default: return 0;
  }
}

int32_t clsUtil__LPT::LPTReadBit(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitMask_I) {
  // The bit stays in its place: mask 0x80 gives 128 or 0, not 1.
  return In(Base(LPTNumber_I) + LPTReg_I) & BitMask_I;
}

void clsUtil__LPT::LPTWrite(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitValue_I) {
  const int32_t port = Base(LPTNumber_I) + LPTReg_I;
  Out(port, byteOrOverflow(BitValue_I));
}

void clsUtil__LPT::LPTWriteBit(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitMask_I, int32_t BitValue_I) {
  const int32_t port = Base(LPTNumber_I) + LPTReg_I;
  const int32_t v = In(port);
  // Bits outside the mask keep the value just read: 0xF0 with mask 0x0F and value 5 gives 0xF5.
  Out(port, byteOrOverflow((v & ~BitMask_I) | (BitMask_I & BitValue_I)));
}

}  // namespace Toolbox37
