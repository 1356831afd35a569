/*
 * Runs a serial port on a terminal device: properties are stored while the port is closed and
 * applied when it opens, or at once if it is open already. Received bytes move from the device
 * into in_ through Service, which also queues event codes in pending_; RaiseEvents then delivers
 * them one by one through OnComm. That pair is driven by a Qt notifier where an application object
 * exists, by Poll, and by the calls that read or wait. fd_ is the mark of an open port, and
 * hangup_ remembers that the device has gone while unread bytes can still be fetched.
 */
#include "toolbox/core/CommControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/TtyIo.h"
#include "toolbox/core/UartRegisterView.h"

namespace Toolbox37 {

namespace {

constexpr const char* kSource = "CommControl";
constexpr uint8_t kEofChar = 26;

[[noreturn]] void raiseComm(int32_t number, const std::string& detail = "") {
  std::string text = PlatformErrorText(number);
  if (!detail.empty()) text += " (" + detail + ")";
  Raise(number, kSource, text);
}

// A settings text's blanks include tabs.
std::string trim(std::string_view s) { return detail::TrimSpaces(s, " \t"); }

// The limit of nine digits keeps std::stoi from overflowing: 999999999 still fits an int.
bool allDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Stop bits are counted in halves so that 1.5 stays an integer: "1" is 2, "1.5" is 3 and "2" is 4.
struct ParsedSettings {
  int32_t Baud = 0;
  char Parity = 'N';
  int DataBits = 8;
  int StopHalfBits = 2;
  std::string Text;
};

// Expects exactly four comma-separated fields and rewrites them in a uniform way: " 9600, n,8,1"
// gives 9600, 'N', 8, 2 half bits and the text "9600,N,8,1". On false, out may be partly filled
// and must not be used.
bool parseSettings(const std::string& text, ParsedSettings& out) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    f.push_back(trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (f.size() != 4) return false;
  if (!allDigits(f[0])) return false;
  out.Baud = std::stoi(f[0]);
  const auto& rates = CommControl::BaudRates();
  if (std::find(rates.begin(), rates.end(), out.Baud) == rates.end()) return false;
  if (f[1].size() != 1) return false;
  out.Parity = static_cast<char>(std::toupper(static_cast<unsigned char>(f[1][0])));
  if (std::string("NOEMS").find(out.Parity) == std::string::npos) return false;
  if (f[2].size() != 1 || f[2][0] < '4' || f[2][0] > '8') return false;
  out.DataBits = f[2][0] - '0';
  if (f[3] == "1") {
    out.StopHalfBits = 2;
  } else if (f[3] == "1.5") {
    out.StopHalfBits = 3;
  } else if (f[3] == "2") {
    out.StopHalfBits = 4;
  } else {
    return false;
  }
  out.Text = std::to_string(out.Baud) + "," + out.Parity + "," + f[2] + "," + f[3];
  return true;
}

// An error number that says the device itself is gone (an adapter pulled, the other end of a pseudo-terminal
// closed), not that it refuses something.
bool deviceGone(int e) { return e == EIO || e == ENXIO || e == ENODEV; }

// Why line parameters were not applied: the error number (0 when the device took them, also when it only missed
// the speed) and the reason ("" when they were applied). A speed read back within 2 % of the requested one counts
// as set (drivers may report the rate they reached).
struct ApplyResult {
  int Errno = 0;
  std::string Reason;
};

ApplyResult tryApply(int fd, const tty::LineParams& p, bool drain) {
  int32_t actual = 0;
  const int e = tty::ApplyLine(fd, p, drain, &actual);
  if (e != 0) return {e, std::strerror(e)};
  // For 9600 the tolerance is 192, so a speed of 9700 read back passes and 9800 does not. Errno
  // stays 0 here, which keeps a missed speed from being reported as a lost device.
  if (std::abs(static_cast<double>(actual) - p.Baud) > p.Baud * 0.02) return {0, "baud rate not taken"};
  return {};
}

// Settings that were not applied: 57 when the device is gone, 8015 when it refuses them.
[[noreturn]] void raiseNotApplied(const ApplyResult& result, const std::string& where) {
  if (deviceGone(result.Errno)) raiseComm(errDeviceIO, where + "the device is gone: " + result.Reason);
  raiseComm(comSetCommStateFailed, where + result.Reason);
}

}  // namespace

struct CommControl::Watcher {
  std::unique_ptr<QSocketNotifier> Notifier;
  bool Busy = false;  // its signal is running
};

CommControl::CommControl() = default;

CommControl::~CommControl() { CloseFd(); }

const std::vector<int32_t>& CommControl::BaudRates() {
  static const std::vector<int32_t> rates = {110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                             19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};
  return rates;
}

void CommControl::CheckOpen() const {
  if (fd_ < 0) raiseComm(comNoOpen);
}

// The number may change only while closed, because PortOpen derives the device path and the
// register view's binding from it.
void CommControl::CommPort(int16_t value) {
  if (fd_ >= 0) raiseComm(comPortOpen);
  if (value < 1 || value > portmap::MaxSerialPort) raiseComm(comPortInvalid);
  commPort_ = value;
}

// Opens in stages and leaves the members alone until every check has passed, so a failure closes
// the local descriptor and the control stays closed. Closing an already closed port does nothing,
// while opening an open one is an error.
void CommControl::PortOpen(bool value) {
  if (!value) {
    CloseFd();
    return;
  }
  if (fd_ >= 0) raiseComm(comPortAlreadyOpen);
  if (const std::string mapError = portmap::MapError(); !mapError.empty())
    Raise(LibError, kSource, "Unable to open COM-port! (" + mapError + ")");
  const std::string path = portmap::SerialDevice(commPort_);
  const std::string port = "COM" + std::to_string(commPort_);
  if (path.empty()) raiseComm(comPortInvalid, port + " is not in the port map");
  // The device as the messages name it (its bytes are what is opened).
  const std::string device = port + " " + detail::NativeNameForMessage(path);
  // The terminal that ended here is gone for good; a terminal of its number is another program's.
  const auto isEndedTerminal = [&](const struct stat& st) {
    return !endedPath_.empty() && path == endedPath_ && S_ISCHR(st.st_mode) &&
           static_cast<uint64_t>(st.st_rdev) == endedDevice_;
  };
  const std::string endedReason =
      device + ": the pseudo-terminal that was open here has ended; the name now leads to another "
      "program's terminal";
  // Looking at the path first avoids opening a terminal that now belongs to another program.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && isEndedTerminal(st)) raiseComm(comPortInvalid, endedReason);
  // Without O_NONBLOCK the open could wait for a carrier, and the reads in Service would block
  // once the input runs dry. O_NOCTTY keeps the port from becoming the process's controlling
  // terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since building the message may change errno.
    const int e = errno;
    std::string detail = device + ": " + std::strerror(e);
    if (e == EBUSY) raiseComm(comPortAlreadyOpen, detail);
    if (e == EACCES || e == EPERM) detail += "; is the user in the group dialout?";
    raiseComm(comPortInvalid, detail);
  }
  if (!::isatty(fd)) {
    ::close(fd);
    raiseComm(comPortInvalid, device + ": not a serial device");
  }
  // (The number may have been given out between the look above and the open.)
  if (struct stat st {}; ::fstat(fd, &st) == 0 && isEndedTerminal(st)) {
    ::close(fd);
    raiseComm(comPortInvalid, endedReason);
  }
  // LOCK_NB makes a port locked elsewhere fail here instead of waiting for its holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    raiseComm(comPortAlreadyOpen, device + ": in use");
  }
  // The kernel's exclusive mark keeps out programs that do not lock, but only where it ends with the last close:
  // on a pseudo-terminal it would stay after a process that ends without taking it off (File > Exit ends the
  // process at once, a crash, kill -9) and keep every unprivileged user out until the other end closes. There the
  // lock alone keeps the port to one program.
  const bool exclusive = !tty::IsPseudoTerminal(fd);
  if (exclusive) tty::SetExclusive(fd);
  const tty::LineParams p = Line(baud_, parity_, dataBits_, stopHalfBits_);
  const ApplyResult applied = tryApply(fd, p, false);
  if (!applied.Reason.empty()) {
    if (exclusive) tty::SetExclusive(fd, false);
    ::close(fd);
    raiseNotApplied(applied, device + ": ");
  }
  lowLatency_ = tty::SetLowLatency(fd) == 0;
  // Drops input that reached the device before this opening, so the program starts with fresh
  // data.
  tty::Flush(fd, true, false);

  // From here on the port counts as open; the calls below work on fd_ and the state of the last
  // session is reset.
  fd_ = fd;
  exclusive_ = exclusive;
  devicePath_ = path;
  endedPath_.clear();
  in_.clear();
  markState_ = 0;
  marking_ = p.MarkParityErrors && parity_ != 'N';
  hangup_ = false;
  sendWatch_ = false;
  // -1 means that no modem state is known yet, so the first look in Service only records the lines
  // and reports no change.
  lastModem_ = -1;
  modemLinesOk_ = true;
  ApplyModemLines();
  // A break asked for while the port was closed takes effect now.
  if (break_) tty::SetBreak(fd_, true);
  if (portio::UartBase(commPort_) != 0) {
    view_ = std::make_shared<UartRegisterView>(fd_, portio::UartBase(commPort_));
    viewBinding_ = portio::detail::BindSerialView(commPort_, view_);
  }
  // Started last, when the descriptor, buffer and modem state that its signal uses are in place.
  StartWatcher();
}

// Undoes PortOpen in an order that matters: whatever uses the descriptor is stopped or unbound
// before the close, because the system may hand the same number to the next file opened. Stored
// properties such as break_ survive for the next opening.
void CommControl::CloseFd() {
  if (fd_ < 0) return;
  // A pseudo-terminal whose other side closed has ended (its name is gone, its number goes to the next terminal).
  if (tty::IsPseudoTerminal(fd_)) {
    pollfd p{fd_, POLLIN, 0};
    struct stat st {};
    // Poll with a zero timeout only asks whether the other side has hung up. The device number has
    // to be read now, while the descriptor is still open; PortOpen compares it later.
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) && ::fstat(fd_, &st) == 0) {
      endedPath_ = devicePath_;
      endedDevice_ = static_cast<uint64_t>(st.st_rdev);
    }
  }
  StopWatcher();
  if (viewBinding_) portio::Unbind(viewBinding_);
  viewBinding_ = 0;
  view_.reset();
  if (break_) tty::SetBreak(fd_, false);
  if (exclusive_) tty::SetExclusive(fd_, false);
  ::close(fd_);  // also gives up the lock
  fd_ = -1;
  devicePath_.clear();
  in_.clear();
  // Dropping the queued events also ends the loop in RaiseEvents when a handler closes the port.
  pending_.clear();
  sendWatch_ = false;
}

std::string CommControl::Settings() const { return settings_; }

// An open device has to accept the new values before the members take them. On a refusal the
// members therefore still hold the old settings, and ReapplyLine uses them to put the line back;
// if that fails too, its error is the one raised. With the port closed the values are only stored.
void CommControl::Settings(const std::string& value) {
  ParsedSettings s;
  if (!parseSettings(value, s)) raiseComm(comInvalidPropertyValue);
  if (fd_ >= 0) {
    const tty::LineParams p = Line(s.Baud, s.Parity, s.DataBits, s.StopHalfBits);
    const ApplyResult applied = tryApply(fd_, p, true);
    if (!applied.Reason.empty()) {
      if (deviceGone(applied.Errno)) {
        hangup_ = true;
        raiseNotApplied(applied, detail::NativeNameForMessage(devicePath_) + ": ");
      }
      ReapplyLine();
      raiseNotApplied(applied, "");
    }
    marking_ = p.MarkParityErrors && s.Parity != 'N';
  }
  baud_ = s.Baud;
  parity_ = s.Parity;
  dataBits_ = s.DataBits;
  stopHalfBits_ = s.StopHalfBits;
  settings_ = s.Text;
}

// Sends the stored settings to the device again after a change to something Line() adds to them,
// such as handshaking or parity marking.
void CommControl::ReapplyLine() {
  if (fd_ < 0) return;
  const tty::LineParams p = Line(baud_, parity_, dataBits_, stopHalfBits_);
  const ApplyResult applied = tryApply(fd_, p, false);
  if (!applied.Reason.empty()) {
    if (deviceGone(applied.Errno)) hangup_ = true;
    raiseNotApplied(applied, deviceGone(applied.Errno) ? detail::NativeNameForMessage(devicePath_) + ": " : "");
  }
  marking_ = p.MarkParityErrors && parity_ != 'N';
}

tty::LineParams CommControl::Line(int32_t baud, char parity, int dataBits, int stopHalfBits) const {
  tty::LineParams p;
  p.Baud = baud;
  p.Parity = parity;
  p.DataBits = dataBits;
  p.StopHalfBits = stopHalfBits;
  p.Handshaking = handshaking_;
  // Parity errors are marked in the input only when there is a replacement character to put in
  // their place.
  p.MarkParityErrors = !parityReplace_.empty();
  return p;
}

void CommControl::InputLen(int16_t value) {
  if (value < 0) raiseComm(comInvalidPropertyValue);
  // Zero makes Input return everything that is waiting.
  inputLen_ = value;
}

void CommControl::InputMode(int16_t value) {
  if (value != comInputModeText && value != comInputModeBinary) raiseComm(comInvalidPropertyValue);
  inputMode_ = value;
}

void CommControl::ParityReplace(const std::string& value) {
  if (value.size() > 1) raiseComm(comInvalidPropertyValue);
  // The device only needs to know whether marking is on. Going from "?" to "#" leaves the line
  // alone, and Service picks up the new character with its next read.
  const bool changed = value.empty() != parityReplace_.empty();
  parityReplace_ = value;
  if (changed) ReapplyLine();
}

void CommControl::Handshaking(int16_t value) {
  if (value < comNone || value > comRTSXOnXOff) raiseComm(comInvalidPropertyValue);
  handshaking_ = value;
  if (fd_ >= 0) {
    ReapplyLine();
    // The new mode may have handed RTS back to the program, so the stored DTR and RTS values are
    // set again.
    ApplyModemLines();
  }
}

void CommControl::InBufferSize(int16_t value) {
  if (fd_ >= 0) raiseComm(comPortOpen);
  // The int16_t parameter caps the size at 32767, which lets InBufferCount return the fill level
  // in the same type.
  if (value < 1) raiseComm(comInvalidPropertyValue);
  inBufferSize_ = value;
}

void CommControl::OutBufferSize(int16_t value) {
  if (fd_ >= 0) raiseComm(comPortOpen);
  if (value < 1) raiseComm(comInvalidPropertyValue);
  outBufferSize_ = value;
}

void CommControl::RThreshold(int16_t value) {
  if (value < 0) raiseComm(comInvalidPropertyValue);
  rThreshold_ = value;
}

void CommControl::SThreshold(int16_t value) {
  if (value < 0) raiseComm(comInvalidPropertyValue);
  sThreshold_ = value;
}

void CommControl::Break(bool value) {
  if (fd_ >= 0 && value != break_) tty::SetBreak(fd_, value);
  break_ = value;
}

void CommControl::RTSEnable(bool value) {
  rtsEnable_ = value;
  // Under RTS handshaking the line isn't set by hand; the value is kept and takes effect when
  // ApplyModemLines runs under another mode.
  if (fd_ >= 0 && handshaking_ != comRTS && handshaking_ != comRTSXOnXOff) {
    // After a failed modem call Service stops asking for the lines until the port is opened again.
    if (tty::SetModemLine(fd_, tty::mlRTS, value) != 0) modemLinesOk_ = false;
  }
}

void CommControl::DTREnable(bool value) {
  dtrEnable_ = value;
  if (fd_ >= 0 && tty::SetModemLine(fd_, tty::mlDTR, value) != 0) modemLinesOk_ = false;
}

void CommControl::ApplyModemLines() {
  if (fd_ < 0) return;
  if (tty::SetModemLine(fd_, tty::mlDTR, dtrEnable_) != 0) modemLinesOk_ = false;
  if (handshaking_ != comRTS && handshaking_ != comRTSXOnXOff) {
    if (tty::SetModemLine(fd_, tty::mlRTS, rtsEnable_) != 0) modemLinesOk_ = false;
  }
}

bool CommControl::ModemLine(int line) {
  CheckOpen();
  int lines = 0;
  if (tty::GetModemLines(fd_, &lines) != 0) {
    modemLinesOk_ = false;
    return false;
  }
  return (lines & line) != 0;
}

bool CommControl::CTSHolding() { return ModemLine(tty::mlCTS); }
bool CommControl::DSRHolding() { return ModemLine(tty::mlDSR); }
bool CommControl::CDHolding() { return ModemLine(tty::mlCD); }

// Undoes the terminal's marking, where 0xFF 0x00 precedes a byte with a parity error and a real
// 0xFF arrives doubled. With '?' as replacement, 41 FF 00 42 43 becomes "A?C" and counts one
// error. The state belongs to the caller because a mark may be split between two reads.
std::string CommControl::UnmarkParityErrors(std::string_view data, int& state, uint8_t replace, int& errors) {
  std::string out;
  out.reserve(data.size());
  for (char ch : data) {
    const auto c = static_cast<uint8_t>(ch);
    switch (state) {
      case 0:
        if (c == 0xFF) {
          state = 1;
        } else {
          out.push_back(ch);
        }
        break;
      case 1:
        if (c == 0xFF) {  // a real 0xFF
          out.push_back(ch);
          state = 0;
        } else if (c == 0x00) {
          state = 2;
        } else {  // not a mark: pass both bytes on
          out.push_back('\xFF');
          out.push_back(ch);
          state = 0;
        }
        break;
      default:  // the byte that had the error
        out.push_back(static_cast<char>(replace));
        ++errors;
        state = 0;
        break;
    }
  }
  return out;
}

// Takes in what the device has ready without blocking, then queues events for what it found. It
// raises none itself, so callers can finish their own work before handlers run.
void CommControl::Service() {
  if (fd_ < 0) return;
  size_t added = 0;
  int parityErrors = 0;
  bool eof = false;
  char buf[4096];
  // Reading stops at the buffer size; further bytes stay with the device until the program takes
  // some out.
  while (in_.size() < static_cast<size_t>(inBufferSize_)) {
    const size_t want = std::min(sizeof buf, static_cast<size_t>(inBufferSize_) - in_.size());
    const ssize_t n = ::read(fd_, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN only means that nothing is waiting. Other errors, like a read of zero bytes below,
      // are taken as the device having gone.
      if (errno != EAGAIN && errno != EWOULDBLOCK) hangup_ = true;
      break;
    }
    if (n == 0) {
      hangup_ = true;
      break;
    }
    std::string_view chunk(buf, static_cast<size_t>(n));
    std::string unmarked;
    if (marking_) {
      unmarked = UnmarkParityErrors(chunk, markState_, static_cast<uint8_t>(parityReplace_[0]), parityErrors);
      chunk = unmarked;
    }
    for (char ch : chunk) {
      if (nullDiscard_ && ch == '\0') continue;
      // The end-of-file character sets off its event but stays in the data.
      if (eofEnable_ && static_cast<uint8_t>(ch) == kEofChar) eof = true;
      in_.push_back(ch);
      ++added;
    }
    // A short read has emptied the device's queue, so another call is spared.
    if (static_cast<size_t>(n) < want) break;
  }
  if (parityErrors > 0) QueueEvent(comEventRxParity);
  if (eof) QueueEvent(comEvEOF);
  // Queued at most once per pass, not per byte: with a threshold of 1, ten bytes read together
  // give one event. Without new bytes there is none, even if the buffer is still above the
  // threshold.
  if (added > 0 && rThreshold_ > 0 && in_.size() >= static_cast<size_t>(rThreshold_)) QueueEvent(comEvReceive);
  if (sendWatch_) {
    int queued = 0;
    // With a threshold of 512 the event comes once 511 or fewer bytes are left. Clearing the watch
    // makes it one event until the next write, and a queue that can't be read counts as drained.
    if (tty::OutQueue(fd_, &queued) != 0 || queued < sThreshold_) {
      sendWatch_ = false;
      QueueEvent(comEvSend);
    }
  }
  if (OnComm.HasHandlers() && modemLinesOk_) {
    int lines = 0;
    if (tty::GetModemLines(fd_, &lines) == 0) {
      if (lastModem_ >= 0) {
        // The exclusive or leaves just the lines that differ from the last look. CTS, DSR and CD
        // report both directions, whereas the ring line counts only when it goes on.
        const int changed = lines ^ lastModem_;
        if (changed & tty::mlCTS) QueueEvent(comEvCTS);
        if (changed & tty::mlDSR) QueueEvent(comEvDSR);
        if (changed & tty::mlCD) QueueEvent(comEvCD);
        if ((changed & tty::mlRI) && (lines & tty::mlRI)) QueueEvent(comEvRing);
      }
      lastModem_ = lines;
    } else {
      modemLinesOk_ = false;
    }
  }
}

void CommControl::QueueEvent(int16_t code) {
  if (OnComm.HasHandlers()) pending_.push_back(code);
}

// Handlers may call back into the control, for instance Input, which ends up here again. The
// nested call returns at once and the outer loop delivers what was queued meanwhile, so handlers
// never nest through this path.
void CommControl::RaiseEvents() {
  if (raising_) return;
  if (!OnComm.HasHandlers()) {
    pending_.clear();
    return;
  }
  // Resets the flag also when a handler throws; otherwise no event would be raised again.
  struct Guard {
    CommControl* c;
    ~Guard() {
      c->raising_ = false;
      c->commEvent_ = 0;
    }
  } guard{this};
  raising_ = true;
  while (!pending_.empty()) {
    commEvent_ = pending_.front();
    // Removed before the handler runs, so an event whose handler throws is not delivered a second
    // time.
    pending_.erase(pending_.begin());
    OnComm.Raise();
    commEvent_ = 0;
  }
}

// Bytes received before the hangup can still be read; the error comes only when the buffer is
// empty.
void CommControl::CheckDevice() const {
  if (hangup_ && in_.empty()) raiseComm(errDeviceIO, detail::NativeNameForMessage(devicePath_) + ": the device is gone (hung up)");
}

int16_t CommControl::InBufferCount() {
  CheckOpen();
  Service();
  RaiseEvents();
  CheckDevice();
  return static_cast<int16_t>(in_.size());
}

// The value assigned is ignored: any assignment empties both the device's input queue and in_, and
// forgets a half-read parity mark.
void CommControl::InBufferCount(int16_t) {
  CheckOpen();
  tty::Flush(fd_, true, false);
  in_.clear();
  markState_ = 0;
  // The notifier switches itself off on a full buffer and has to be woken now that there is room.
  if (watcher_ && watcher_->Notifier && !hangup_) watcher_->Notifier->setEnabled(true);
}

int16_t CommControl::OutBufferCount() {
  CheckOpen();
  int queued = 0;
  if (tty::OutQueue(fd_, &queued) != 0) return 0;
  // Capped so that a longer queue doesn't wrap to a negative count.
  return static_cast<int16_t>(std::min(queued, 32767));
}

void CommControl::OutBufferCount(int16_t) {
  CheckOpen();
  tty::Flush(fd_, false, true);
}

Variant CommControl::Input() {
  CheckOpen();
  Service();
  CheckDevice();
  size_t n = in_.size();
  if (inputLen_ > 0) n = std::min(n, static_cast<size_t>(inputLen_));
  std::string taken = in_.substr(0, n);
  // The bytes leave the buffer before RaiseEvents below, so a handler that calls Input gets the
  // following ones and not the same again.
  in_.erase(0, n);
  if (watcher_ && watcher_->Notifier && !hangup_) watcher_->Notifier->setEnabled(true);
  RaiseEvents();
  if (inputMode_ == comInputModeBinary) return Variant::FromBytes(std::vector<uint8_t>(taken.begin(), taken.end()));
  return Variant(std::move(taken));
}

void CommControl::Output(const Variant& value) {
  // Only text and arrays are sent; a number is refused, not converted to its digits.
  if (!value.IsString() && !value.IsArray()) raiseComm(comInvalidPropertyValue);
  Output(value.ToBytes());
}

void CommControl::Output(std::string_view bytes) {
  CheckOpen();
  WriteAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void CommControl::Output(const std::vector<uint8_t>& bytes) {
  CheckOpen();
  WriteAll(bytes.data(), bytes.size());
}

void CommControl::WriteAll(const uint8_t* data, size_t n) {
  // The device normally takes everything at once; a full buffer (flow control, slow line) is waited out,
  // bounded by twice the line time of the data plus two seconds.
  const int64_t lineNs = static_cast<int64_t>(static_cast<double>(n) * 11.0 * 1e9 / std::max(baud_, 1));
  // Each byte is reckoned as 11 bit times: 960 bytes at 9600 baud take 1.1 s, so the limit is 4.2
  // s.
  const int e = tty::WriteAll(fd_, data, n, Clock().NowNs() + 2 * lineNs + 2'000'000'000LL);
  if (e == ETIMEDOUT) raiseComm(errDeviceIO, "the device takes no more output");
  if (e != 0) raiseComm(errDeviceIO, std::strerror(e));
  // Arms the send event, which Service queues when the output has drained below the threshold.
  if (sThreshold_ > 0 && n > 0) sendWatch_ = true;
}

// Services the port before looking at the time, so bytes already waiting satisfy even a timeout of
// zero. It returns false on timeout, on a full buffer or when a handler has closed the port, and
// raises an error when the device is gone with nothing left to read.
bool CommControl::WaitInput(int32_t count, int64_t timeoutNs) {
  CheckOpen();
  // Waiting on the device itself makes sense only in real time; with another time source the wait
  // goes through its SleepNs, so that its clock can advance.
  const bool realClock = dynamic_cast<RealTimeSource*>(&Clock()) != nullptr;
  const int64_t deadline = Clock().NowNs() + std::max<int64_t>(timeoutNs, 0);
  for (;;) {
    Service();
    if (in_.size() >= static_cast<size_t>(std::max(count, 0))) {
      RaiseEvents();
      return true;
    }
    RaiseEvents();
    // Checked after the handlers have run, since one of them may have closed the port. A full
    // buffer can't grow to the count, so waiting on would be useless.
    if (fd_ < 0 || in_.size() >= static_cast<size_t>(inBufferSize_)) return false;
    CheckDevice();
    const int64_t now = Clock().NowNs();
    if (now >= deadline) return false;
    const int64_t rest = deadline - now;
    // After a hangup poll would return immediately each time and the loop would spin, so the rest
    // is slept through.
    if (realClock && !hangup_) {
      pollfd p{fd_, POLLIN, 0};
      // Rounded up to whole milliseconds: 1.5 ms left becomes 2, and the last fraction becomes 1
      // instead of a busy loop of zero waits.
      const int64_t ms = std::min<int64_t>((rest + 999'999) / 1'000'000, INT_MAX);
      ::poll(&p, 1, static_cast<int>(ms));
      if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) hangup_ = true;
    } else {
      Clock().SleepNs(rest);
    }
  }
}

void CommControl::Poll() {
  if (fd_ < 0) return;
  Service();
  RaiseEvents();
}

void CommControl::StartWatcher() {
  // Qt's notifier needs an application object; without one the program has to call Poll or one of
  // the reading calls to get its events.
  if (!QCoreApplication::instance()) return;
  watcher_ = std::make_unique<Watcher>();
  watcher_->Notifier = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  // What the port's service or an event handler raises is caught here, before Qt's frames, and reported.
  QObject::connect(watcher_->Notifier.get(), &QSocketNotifier::activated, [this] {
    Watcher* self = nullptr;
    try {
      Service();
      // The notifier keeps firing while unread bytes or a hangup remain, so it is switched off
      // here. Input and the clearing of the input buffer switch it on again unless the device has
      // hung up.
      if (hangup_ || in_.size() >= static_cast<size_t>(inBufferSize_)) watcher_->Notifier->setEnabled(false);
      watcher_->Busy = true;
      // Remembered because a handler may close the port and destroy the watcher; Busy is cleared
      // below only if this one is still in place.
      self = watcher_.get();
      RaiseEvents();
    } catch (...) {
      hooks::ReportHandlerError(std::current_exception());
    }
    if (self && watcher_.get() == self) watcher_->Busy = false;
  });
}

// Does nothing when no watcher was started. Otherwise the Watcher goes at once, but a notifier
// whose signal is still running is released first and left to Qt's event loop, since deleting the
// sender inside its own signal would pull it away from under the running call.
void CommControl::StopWatcher() {
  if (!watcher_) return;
  if (watcher_->Busy) {
    // A handler closed the port inside the notifier's own signal: the notifier goes when the signal is done.
    QSocketNotifier* n = watcher_->Notifier.release();
    n->setEnabled(false);
    n->deleteLater();
  }
  watcher_.reset();
}

}  // namespace Toolbox37
