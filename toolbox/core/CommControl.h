// The serial communications control: one serial port on POSIX termios, with the properties, errors and comm
// events of the platform's serial control, shared by every library of the kit.
//
// Port numbers 1 to 16 go through the port map (toolbox/core/PortMap.h). Opening is exclusive (flock, plus
// TIOCEXCL except on a pseudo-terminal, where the mark would outlive a process that ends without a close). Received bytes are read into the control's own buffer whenever the control looks at its
// descriptor (InBufferCount, Input, WaitInput, the comm-event watcher), so InBufferCount costs one read call.
// Pseudo-terminals work: they carry no parity, stop bits or modem lines; a refused modem-line call is recorded
// (ModemLinesSupported) and not raised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/TtyIo.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

// The control's error numbers are CommErrorConstants (toolbox/core/Error.h).

// Comm events (CommEvent during OnComm).
enum OnCommConstants : int16_t {
  comEvSend = 1,
  comEvReceive = 2,
  comEvCTS = 3,
  comEvDSR = 4,
  comEvCD = 5,
  comEvRing = 6,
  comEvEOF = 7,
  comEventBreak = 1001,
  comEventFrame = 1004,
  comEventOverrun = 1006,
  comEventRxOver = 1008,
  comEventRxParity = 1009,
  comEventTxFull = 1010,
};

enum HandshakeConstants : int16_t { comNone = 0, comXOnXoff = 1, comRTS = 2, comRTSXOnXOff = 3 };
enum InputModeConstants : int16_t { comInputModeText = 0, comInputModeBinary = 1 };

class UartRegisterView;

class TOOLBOX37_API CommControl {
 public:
  CommControl();
  ~CommControl();  // closes an open port
  CommControl(const CommControl&) = delete;
  CommControl& operator=(const CommControl&) = delete;

  // Port number 1 to 16 (8002 otherwise; 8000 while open).
  int16_t CommPort() const { return commPort_; }
  void CommPort(int16_t value);

  // True opens (8005 when already open or in use, 8002 when the port does not exist, 8015 when the device
  // refuses the settings, 57 when it is gone); false closes (nothing happens when closed).
  // A pseudo-terminal whose other side ended while this control had it open never comes back: the kernel gives
  // its number to the next terminal any program makes. So its name is not opened again while it leads to a
  // terminal of that number (8002, "... has ended; the name now leads to another program's terminal").
  bool PortOpen() const { return fd_ >= 0; }
  void PortOpen(bool value);

  // "baud,parity,data bits,stop bits" (blanks around the fields accepted, read back without them and with the
  // parity letter in upper case). Baud rates 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800,
  // 38400, 56000, 57600, 115200, 128000, 256000; parity N, O, E, M, S; data bits 4 to 8; stop bits 1, 1.5,
  // 2. A text that does not parse raises 380; on an open port the settings are applied at once after earlier
  // output has left, and a refusal raises 8015 and keeps the former settings. A device that is gone (EIO,
  // ENXIO, ENODEV: an adapter pulled, the other end of a pseudo-terminal closed) raises 57 instead.
  std::string Settings() const;
  void Settings(const std::string& value);

  // Characters a read of Input takes, 0 = all (0 to 32767).
  int16_t InputLen() const { return inputLen_; }
  void InputLen(int16_t value);
  // comInputModeText (Input gives a text) or comInputModeBinary (a byte array).
  int16_t InputMode() const { return inputMode_; }
  void InputMode(int16_t value);
  // Character put in place of a byte received with a parity error; empty: bytes are passed as received.
  std::string ParityReplace() const { return parityReplace_; }
  void ParityReplace(const std::string& value);

  // Bytes waiting in the receive buffer (8012 when closed; 57 when the device is gone and none is left); writing
  // any value discards them.
  int16_t InBufferCount();
  void InBufferCount(int16_t value);
  // Bytes not yet sent by the device (8012 when closed); writing any value discards them.
  int16_t OutBufferCount();
  void OutBufferCount(int16_t value);

  // Takes waiting input: all of it or InputLen characters; an empty text or array when nothing waits (57 when
  // the device is gone and nothing is left).
  Variant Input();
  // Sends a text or a byte array (380 for other values; 8012 when closed). Returns when the device took it.
  void Output(const Variant& value);
  void Output(std::string_view bytes);
  void Output(const std::vector<uint8_t>& bytes);

  bool RTSEnable() const { return rtsEnable_; }
  void RTSEnable(bool value);
  bool DTREnable() const { return dtrEnable_; }
  void DTREnable(bool value);
  int16_t Handshaking() const { return handshaking_; }
  void Handshaking(int16_t value);
  int16_t InBufferSize() const { return inBufferSize_; }
  void InBufferSize(int16_t value);
  int16_t OutBufferSize() const { return outBufferSize_; }
  void OutBufferSize(int16_t value);
  // comEvEOF when an end-of-file character (26) arrives.
  bool EOFEnable() const { return eofEnable_; }
  void EOFEnable(bool value) { eofEnable_ = value; }
  // Received NUL bytes are dropped.
  bool NullDiscard() const { return nullDiscard_; }
  void NullDiscard(bool value) { nullDiscard_ = value; }
  // comEvReceive when at least this many bytes wait (0 = no event).
  int16_t RThreshold() const { return rThreshold_; }
  void RThreshold(int16_t value);
  // comEvSend when fewer than this many bytes are left to send (0 = no event).
  int16_t SThreshold() const { return sThreshold_; }
  void SThreshold(int16_t value);
  bool Break() const { return break_; }
  void Break(bool value);

  // Modem input lines (8012 when closed; false where the device has no modem lines).
  bool CTSHolding();
  bool DSRHolding();
  bool CDHolding();

  // The event code while OnComm runs, 0 otherwise.
  int16_t CommEvent() const { return commEvent_; }
  // Raised on the owner's thread: when the control looks at its descriptor during a member call, and from the
  // event loop while a Qt application object exists.
  Event<> OnComm;

  // --- Linux additions ---
  // Waits until at least count bytes wait or timeoutNs passed (on the clock of TimeSource.h); true when they
  // wait. Blocks on the descriptor (no spinning) with the real clock. 8012 when closed.
  bool WaitInput(int32_t count, int64_t timeoutNs);
  // Looks at the descriptor and raises pending comm events (what the event loop does while one runs).
  void Poll();
  // The device file of the open port (empty when closed).
  const std::string& DevicePath() const { return devicePath_; }
  // The open descriptor, -1 when closed (for the port helpers; never close it).
  int Fd() const { return fd_; }
  // False when the device refused a modem-line call (pseudo-terminals, some adapters).
  bool ModemLinesSupported() const { return modemLinesOk_; }
  // True when the device accepted the low-latency request at opening.
  bool LowLatency() const { return lowLatency_; }
  // The baud rate of Settings.
  int32_t Baudrate() const { return baud_; }
  // The register view of this port (COM1-4 while open), nullptr otherwise.
  UartRegisterView* RegisterView() const { return view_.get(); }

  // The accepted baud rates.
  static const std::vector<int32_t>& BaudRates();
  // Replaces the parity-error marks of the kernel (0xFF 0x00 c for a bad c, 0xFF 0xFF for 0xFF) in data
  // that may end inside a mark: state carries the open mark between calls (0 none, 1 after 0xFF, 2 after
  // 0xFF 0x00). replace: the replacement byte. errors: incremented per bad byte.
  static std::string UnmarkParityErrors(std::string_view data, int& state, uint8_t replace, int& errors);

 private:
  void CheckOpen() const;
  // 57 once the device is gone (a read or the settings failed with EIO, ENXIO or ENODEV, or it hung up) and no
  // received byte is left to take.
  void CheckDevice() const;
  void ApplyModemLines();
  void Service();
  void ReapplyLine();
  tty::LineParams Line(int32_t baud, char parity, int dataBits, int stopHalfBits) const;
  void QueueEvent(int16_t code);
  void RaiseEvents();
  void WriteAll(const uint8_t* data, size_t n);
  void CloseFd();
  void StartWatcher();
  void StopWatcher();
  bool ModemLine(int line);

  int16_t commPort_ = 1;
  int fd_ = -1;
  std::string devicePath_;
  std::string settings_ = "9600,N,8,1";
  int32_t baud_ = 9600;
  char parity_ = 'N';
  int dataBits_ = 8;
  int stopHalfBits_ = 2;
  int16_t inputLen_ = 0;
  int16_t inputMode_ = comInputModeText;
  std::string parityReplace_ = "?";
  bool rtsEnable_ = false;
  bool dtrEnable_ = false;
  int16_t handshaking_ = comNone;
  int16_t inBufferSize_ = 1024;
  int16_t outBufferSize_ = 512;
  bool eofEnable_ = false;
  bool nullDiscard_ = false;
  int16_t rThreshold_ = 0;
  int16_t sThreshold_ = 0;
  bool break_ = false;
  int16_t commEvent_ = 0;
  bool modemLinesOk_ = true;
  bool lowLatency_ = false;
  bool exclusive_ = false;   // the device carries the kernel's exclusive mark (not on a pseudo-terminal)

  std::string in_;           // received bytes not yet taken
  int markState_ = 0;        // parity-mark parser state
  bool marking_ = false;     // the device marks parity errors
  bool sendWatch_ = false;   // comEvSend armed
  int lastModem_ = -1;       // modem lines at the last look (events)
  std::vector<int16_t> pending_;
  bool raising_ = false;
  bool hangup_ = false;      // the device reported a hang-up (the other end of a pseudo-terminal closed)
  // The pseudo-terminal that ended while open here: the path it was opened by and its device number.
  std::string endedPath_;
  uint64_t endedDevice_ = 0;
  std::shared_ptr<UartRegisterView> view_;
  int viewBinding_ = 0;
  struct Watcher;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace Toolbox37
