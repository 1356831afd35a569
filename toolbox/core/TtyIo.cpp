// Uses the kernel's own terminal headers (termios2, BOTHER), which cannot be mixed with <termios.h>:
// this file includes neither <termios.h> nor <sys/ioctl.h>.
#include "toolbox/core/TtyIo.h"

#include <asm/ioctls.h>
#include <asm/termios.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "toolbox/core/TimeSource.h"

// The C library's own function, declared by hand because its usual header stays out. The variadic
// form serves calls with a pointer, an integer or no third argument.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace Toolbox37::tty {

namespace {

// Turns the -1 of a failed call into the errno value. The system call is written as the argument
// itself, so nothing can overwrite errno before it is read here.
int call(int r) { return r < 0 ? errno : 0; }

// Standard speed constant of a rate, 0 when the rate has none.
tcflag_t standardSpeed(int32_t baud) {
  switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}

// TCSETSW2 lets output already queued leave under the old settings before the new ones apply;
// TCSETS2 switches at once, even in the middle of that output.
int setTermios(int fd, const termios2& t, bool drain) { return call(ioctl(fd, drain ? TCSETSW2 : TCSETS2, &t)); }

// CMSPAR makes the parity bit a constant: 1 with PARODD (mark), 0 without it (space). An unknown
// letter is not refused but gives no parity, like 'N'.
tcflag_t parityFlags(char parity) {
  switch (parity) {
    case 'E': return PARENB;
    case 'O': return PARENB | PARODD;
    case 'M': return PARENB | CMSPAR | PARODD;
    case 'S': return PARENB | CMSPAR;
    default: return 0;
  }
}

// CS5 is itself 0 on Linux, so 0 cannot mean "refused"; all bits set does.
tcflag_t sizeFlag(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return static_cast<tcflag_t>(-1);
  }
}

}  // namespace

int ApplyLine(int fd, const LineParams& p, bool drain, int32_t* actualBaud) {
  const tcflag_t size = sizeFlag(p.DataBits);
  // Bad parameters are refused before the device is touched, so the line keeps its settings.
  if (size == static_cast<tcflag_t>(-1) || p.Baud <= 0) return EINVAL;
  if (p.StopHalfBits == 3 && p.DataBits != 5) return EINVAL;
  termios2 t{};
  // Starts from the current settings, so flags and control characters not named below survive.
  if (ioctl(fd, TCGETS2, &t) < 0) return errno;
  // Raw mode.
  t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                                       INPCK | IGNPAR | IUCLC | IMAXBEL);
  // A break on the line is dropped instead of arriving as a zero byte.
  t.c_iflag |= IGNBRK;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The speed field is cleared twice, for output and (shifted by IBSHIFT) for input. An input
  // field left at 0 makes the input follow the output speed.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  // CLOCAL keeps a missing carrier from blocking or ending the connection; HUPCL drops the modem
  // lines at the last close.
  t.c_cflag |= size | CREAD | CLOCAL | HUPCL | parityFlags(p.Parity);
  // 3 and 4 share one flag: the UART makes it one and a half stop bits with 5 data bits and two
  // with more.
  if (p.StopHalfBits != 2) t.c_cflag |= CSTOPB;
  if (p.Handshaking == 1 || p.Handshaking == 3) t.c_iflag |= IXON | IXOFF;
  if (p.Handshaking == 2 || p.Handshaking == 3) t.c_cflag |= CRTSCTS;
  // Without parity there is nothing to check, and PARMRK would still double each 0xFF in the data.
  if (p.MarkParityErrors && p.Parity != 'N') t.c_iflag |= INPCK | PARMRK;
  // A blocking read returns as soon as one byte is there, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const tcflag_t speed = standardSpeed(p.Baud);
  if (speed != 0) {
    t.c_cflag |= speed;
  } else {
    // BOTHER makes the kernel take the rate from the two speed fields below: 250000 has no
    // constant in the table, so it is asked for as that number.
    t.c_cflag |= BOTHER;
  }
  t.c_ispeed = static_cast<speed_t>(p.Baud);
  t.c_ospeed = static_cast<speed_t>(p.Baud);
  if (int e = setTermios(fd, t, drain)) return e;
  // The driver may settle on a nearby rate its clock can make. A failed read-back returns an error
  // although the new settings are already in force.
  if (actualBaud) {
    termios2 back{};
    if (ioctl(fd, TCGETS2, &back) < 0) return errno;
    *actualBaud = static_cast<int32_t>(back.c_ospeed);
  }
  return 0;
}

int SetFraming(int fd, int dataBits, char parity, bool twoStop, bool drain) {
  const tcflag_t size = sizeFlag(dataBits);
  if (size == static_cast<tcflag_t>(-1)) return EINVAL;
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) < 0) return errno;
  termios2 n = t;
  // Speed and RTS/CTS flow control live in the same word, so only the framing bits are cleared.
  n.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  n.c_cflag |= size | parityFlags(parity) | (twoStop ? CSTOPB : 0);
  // Nothing to change: returns without waiting for output, even when drain is set.
  if (n.c_cflag == t.c_cflag) return 0;
  return setTermios(fd, n, drain);
}

// The inverse of sizeFlag and parityFlags. The results are written only once the settings have
// been read.
int GetFraming(int fd, int* dataBits, char* parity, bool* twoStop) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) < 0) return errno;
  switch (t.c_cflag & CSIZE) {
    case CS5: *dataBits = 5; break;
    case CS6: *dataBits = 6; break;
    case CS7: *dataBits = 7; break;
    default: *dataBits = 8; break;
  }
  char p = 'N';
  if (t.c_cflag & PARENB) {
    if (t.c_cflag & CMSPAR)
      p = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
      p = (t.c_cflag & PARODD) ? 'O' : 'E';
  }
  *parity = p;
  *twoStop = (t.c_cflag & CSTOPB) != 0;
  return 0;
}

int GetSpeed(int fd, int32_t* baud) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) < 0) return errno;
  *baud = static_cast<int32_t>(t.c_ospeed);
  return 0;
}

int GetModemLines(int fd, int* lines) {
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) < 0) return errno;
  int out = 0;
  if (bits & TIOCM_DTR) out |= mlDTR;
  if (bits & TIOCM_RTS) out |= mlRTS;
  if (bits & TIOCM_CTS) out |= mlCTS;
  if (bits & TIOCM_DSR) out |= mlDSR;
  if (bits & TIOCM_CAR) out |= mlCD;
  if (bits & TIOCM_RNG) out |= mlRI;
  *lines = out;
  return 0;
}

// DTR and RTS are the lines that can be driven; other bits in line are ignored. The set and clear
// requests touch just the lines named, so the other one keeps its state.
int SetModemLine(int fd, int line, bool on) {
  int bit = 0;
  if (line & mlDTR) bit |= TIOCM_DTR;
  if (line & mlRTS) bit |= TIOCM_RTS;
  return call(ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit));
}

int SetExclusive(int fd, bool on) { return call(ioctl(fd, on ? TIOCEXCL : TIOCNXCL)); }

bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // st_rdev is the number of the device itself; st_dev would name the file system its node lies
  // on.
  const unsigned int m = major(st.st_rdev);
  // Unix98 terminal sides (majors 136 to 143) and the old BSD-style ones (major 3).
  return (m >= 136 && m <= 143) || m == 3;
}

int SetLowLatency(int fd) {
  serial_struct s{};
  // The whole structure is read first, because setting it writes every field back.
  if (ioctl(fd, TIOCGSERIAL, &s) < 0) return errno;
  if (s.flags & ASYNC_LOW_LATENCY) return 0;
  s.flags |= ASYNC_LOW_LATENCY;
  return call(ioctl(fd, TIOCSSERIAL, &s));
}

int TransmitterEmpty(int fd, bool* empty) {
  unsigned int lsr = 0;
  if (ioctl(fd, TIOCSERGETLSR, &lsr) < 0) return errno;
  *empty = (lsr & TIOCSER_TEMT) != 0;
  return 0;
}

int OutQueue(int fd, int* count) { return call(ioctl(fd, TIOCOUTQ, count)); }
// A nonzero argument makes TCSBRK wait for the output; 0 would send a break.
int Drain(int fd) { return call(ioctl(fd, TCSBRK, 1)); }

// Discards bytes not yet read or not yet sent. Neither direction chosen is a success without a
// call, as no selector stands for it.
int Flush(int fd, bool input, bool output) {
  if (!input && !output) return 0;
  const int what = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
  return call(ioctl(fd, TCFLSH, what));
}

int WriteAll(int fd, const uint8_t* data, size_t n, int64_t deadlineNs) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) return errno;
    // The deadline is looked at only when the device takes nothing, so a transfer that keeps
    // moving may run past it.
    if (Clock().NowNs() >= deadlineNs) return ETIMEDOUT;
    // Waits in slices of 10 ms, so the deadline is noticed soon after it passes. The poll result
    // is not needed: the next write shows what happened.
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 10);
  }
  return 0;
}

int SetBreak(int fd, bool on) { return call(ioctl(fd, on ? TIOCSBRK : TIOCCBRK)); }

int GetSerialInfo(int fd, int* type, int* baudBase) {
  serial_struct s{};
  if (ioctl(fd, TIOCGSERIAL, &s) < 0) return errno;
  if (type) *type = s.type;
  if (baudBase) *baudBase = s.baud_base;
  return 0;
}

int EnableKernelRs485(int fd, std::vector<uint8_t>* saved) {
  serial_rs485 old{};
  if (ioctl(fd, TIOCGRS485, &old) < 0) return errno;
  // Built on the former setting, so its delays and other fields are kept.
  serial_rs485 r = old;
  r.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
  r.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND | SER_RS485_RX_DURING_TX);
  if (ioctl(fd, TIOCSRS485, &r) < 0) return errno;
  // A driver may accept the request and still leave the mode off, so the flag is read back.
  serial_rs485 back{};
  if (ioctl(fd, TIOCGRS485, &back) < 0) return errno;
  if (!(back.flags & SER_RS485_ENABLED)) return EOPNOTSUPP;
  // Filled only on success; after a failure the caller's vector is as it was.
  if (saved) {
    saved->resize(sizeof old);
    std::memcpy(saved->data(), &old, sizeof old);
  }
  return 0;
}

int RestoreKernelRs485(int fd, const std::vector<uint8_t>& saved) {
  // Refuses a vector that EnableKernelRs485 never filled, such as an empty one.
  if (saved.size() != sizeof(serial_rs485)) return EINVAL;
  serial_rs485 old{};
  std::memcpy(&old, saved.data(), sizeof old);
  return call(ioctl(fd, TIOCSRS485, &old));
}

}  // namespace Toolbox37::tty
