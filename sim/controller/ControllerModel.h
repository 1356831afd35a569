// The simulated controller, application layer: the controller's state and a table-driven answer to every
// application telegram (memory pages with the real-time clock's register protocol, LCD buffer, output ports,
// inputs, analog channels, keyboard, battery, clock, RS-485 port, device information), with identity presets for
// the controller models 1 to 5 and knobs for the failures the tester must survive.
//
// The model knows nothing of its transport: Answer() takes a telegram id and its request data and gives the reply
// data (nullopt: the controller does not answer). Attach() serves every telegram of the table on a message layer.
// State is kept until changed, so the controller serves repeated queries (the tester's periodic identification)
// for as long as it runs. Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ControllerSim {

class MessageLayer;

// What the controller shows to the device-information query and to the reads that complete it.
struct Identity {
  int32_t model = 2;                          // 1..5
  std::array<uint8_t, 4> release{};           // testware release, packed BCD (reply data bytes 0..3)
  uint8_t infoByte = 0;                       // reply data byte 4
  std::array<uint8_t, 4> controllerID{};      // packed BCD (reply data bytes 5..8)
  std::array<uint8_t, 3> extra{};             // reply data bytes 9..11 (long replies of models 3..5)
  uint8_t hardwareRevision = 0;               // models 3..5: the reply bits 4..7 of input word 2 (0..15)
  bool markerBlock = true;                    // the memory marker block is present
  std::array<uint8_t, 4> applicationRelease{};  // marker block bytes 19..22, packed BCD
  std::string containerID;                    // 11 characters
  uint8_t typeA = 3;                          // the two stored copies of the controller type
  uint8_t typeB = 3;
  uint8_t adConverterByte = 0x80;             // model 2: the byte at 0x0014 (bit 7 set: A/D converter type 0)
};

// The preset identity of a controller model 1..5: models 1 and 2 answer the device-information query with 9 data
// bytes, models 3 to 5 with 12 and hardware revisions 0, 1 and 2; model 4 keeps container ID and controller type
// in the clock's extended RAM.
Identity PresetIdentity(int32_t model);

// The controller's state apart from memory. Digital inputs are the raw reply words (a set bit reads as 0 for the
// tester); ports are the nine output ports.
struct ControllerState {
  int32_t nodeNumber = 1;
  int32_t baudCode = -1;          // last code set (-1: none)
  uint16_t bootCounter = 7;
  int32_t watchdogStops = 0;
  int32_t batteryControl = -1;    // last control mask (-1: none)
  uint16_t batteryRaw1 = 0;
  uint16_t batteryRaw2 = 0;
  uint8_t batteryStatus = 0;
  uint8_t contrast = 0;
  uint8_t backlight = 0;
  std::array<uint8_t, 80> lcd;    // linear display memory; rendered as lines [0..19], [40..59], [20..39], [60..79]
  std::array<uint8_t, 5> leds{};
  uint8_t keyboardScan = 0;       // the last scan enable byte; keys are scanned only with kKeyboardScanOn
  uint32_t keyStates = 0;         // 24 bits, what the keyboard has pressed (a read reports them while scanning)
  int32_t keyScanReads = 0;       // key scan reads answered, this one included while it is being answered
  std::array<uint16_t, 3> inputs{0xFFFF, 0xFFFF, 0xFFFF};
  std::array<uint8_t, 9> ports{};
  uint8_t retrieverValue = 0;
  uint8_t retrieverFlags = 0;     // bit 4 and bit 6
  int32_t retrieverWritten = -1;  // last byte written (-1: none)
  uint8_t retrieverWriteReply = 0;
  uint8_t miscInput = 0;
  std::array<int32_t, 26> analog{};
  int32_t ntcMode = -1;           // last NTC flag of the model 3..5 analog telegram (-1: none)
  std::array<uint8_t, 9> clock{20, 24, 1, 2, 3, 4, 5, 6, 7};  // century, year, values 1..7
  std::array<uint8_t, 4> alarm{};
  bool alarmActive = false;
  int32_t stepMotor = -1;         // the outputs of the last write to 0x0E00 (-1: none)
  int32_t stepMotorWrites = 0;    // writes to 0x0E00 (the same outputs written again count too)
  uint8_t rs485Control = 0;
  struct Transmission {
    uint8_t flag = 0;
    std::vector<uint8_t> data;
    uint8_t trailer = 0;          // the byte behind the data
  };
  std::vector<Transmission> rs485Sent;
  std::vector<uint8_t> rs485Received;  // bytes the next receive telegram reports
  std::vector<std::array<uint8_t, 2>> flashErased;  // segment, sector
  std::vector<std::array<uint8_t, 5>> patternFills;
  std::array<uint8_t, 5> patternCheckReply{1, 0x34, 0x12, 0, 0};
  // What the front panel was told, one entry per telegram: the LCD as shown after each write (lines 1 to 4, 80
  // characters), the contrast and backlight bytes, the five LED bytes.
  std::vector<std::string> lcdShown;
  std::vector<uint8_t> contrastSet;
  std::vector<uint8_t> backlightSet;
  std::vector<std::array<uint8_t, 5>> ledWrites;
  // A flash erase leaves this sector as it was (-1: every sector erases).
  int32_t unerasedSector = -1;
  // A memory read answers this byte with its bits inverted (page, address; -1: none).
  int32_t corruptReadPage = -1;
  int32_t corruptReadAddress = -1;
  // Requests of a known telegram whose data length was wrong (not answered).
  int32_t malformed = 0;
  ControllerState() { lcd.fill(' '); }
};

class ControllerModel {
 public:
  // Memory type 0 registers of the real-time clock.
  static constexpr int32_t kClockControlRegister = 0x180A;
  static constexpr int32_t kClockRamAddressRegister = 0x1850;
  static constexpr int32_t kClockRamDataRegister = 0x1853;
  static constexpr int32_t kStepMotorAddress = 0x0E00;
  // The scan enable byte that switches the keyboard scan on (the tester's True); any other byte leaves it off,
  // and a key scan read then reports no key.
  static constexpr uint8_t kKeyboardScanOn = 0xFF;
  // The records of the state (RS-485 blocks sent, flash sectors erased, pattern fills) keep the latest entries only,
  // so that a controller that runs for days stays bounded.
  static constexpr size_t kRecordLimit = 1000;
  // A pattern fill writes this many bytes per block.
  static constexpr int32_t kPatternBlockBytes = 256;
  // The page and address of the word that reads FFFFh once the flash sector is erased (nullopt: no such sector).
  static std::optional<std::array<int32_t, 2>> FlashSectorCheckWord(int32_t sector);

  // Preset identity of model 2.
  ControllerModel();

  // The reply data to a request; nullopt when the controller does not answer: a telegram it does not know (or
  // that its model lacks), a request of the wrong length, a reply the bus cannot carry.
  std::optional<std::vector<uint8_t>> Answer(int32_t telegram, const std::vector<uint8_t>& data);
  // Serves every telegram of the table on the layer.
  void Attach(MessageLayer& layer);
  // The telegram ids the controller knows.
  static std::vector<int32_t> Telegrams();

  // Installs an identity: device-information reply, hardware revision inputs, marker block, container ID,
  // controller type bytes, A/D byte and (model 4) the clock-RAM block.
  void Identify(const Identity& identity);
  Identity CurrentIdentity() const;
  // The clock-RAM block carries a CRC that does not match its bytes.
  void BadClockRamCrc(bool bad);

  // The next `times` requests of the telegram after `skip` more are answered with `reply` instead of the table
  // (nullopt: not answered). A reply the bus cannot carry (header and data of 128 or above 255 bytes) is refused
  // here with std::invalid_argument.
  void Override(int32_t telegram, std::optional<std::vector<uint8_t>> reply, int32_t times = 1, int32_t skip = 0);
  // Computes the inputs (for example from the output ports) before each digital-input reply.
  void InputsHook(std::function<void(ControllerState&)> hook);
  // Computes the measured values (analog channels, battery values, key states; the stepper current is analog
  // channel 9) before each analog-input, battery-status and key-scan reply, for example from the battery control.
  void MeasurementsHook(std::function<void(ControllerState&)> hook);
  // Sees the state whenever the output ports have changed (by a telegram or an Edit), whether or not a reply
  // that reads the inputs follows: hardware behind the outputs keeps its own time.
  void OutputsHook(std::function<void(const ControllerState&)> hook);
  // Sees every request the table answered (the telegram id and the state after it), so hardware behind the
  // controller can note when a command reached it.
  void CommandsHook(std::function<void(int32_t telegram, const ControllerState&)> hook);

  ControllerState State() const;
  void Edit(const std::function<void(ControllerState&)>& change);
  uint8_t Memory(int32_t page, int32_t address) const;
  void SetMemory(int32_t page, int32_t address, const std::vector<uint8_t>& bytes);
  std::array<uint8_t, 256> ClockRam() const;
  // The four display lines as shown.
  std::array<std::string, 4> LcdLines() const;

 private:
  using Reply = std::optional<std::vector<uint8_t>>;
  struct Row;
  static const std::vector<Row>& Table();
  struct OverrideKnob {
    Reply reply;
    int32_t times;
    int32_t skip;
  };

  uint8_t ReadByte(int32_t page, int32_t address) const;
  void WriteByte(int32_t page, int32_t address, uint8_t value);
  std::vector<uint8_t>& Page(int32_t page);
  void InstallIdentity();

  Reply DeviceInfo(const std::vector<uint8_t>& d);
  Reply MemoryRead(const std::vector<uint8_t>& d);
  Reply MemoryWrite(const std::vector<uint8_t>& d);
  Reply DigitalInputs(const std::vector<uint8_t>& d);
  Reply AnalogG2(const std::vector<uint8_t>& d);
  Reply AnalogG3(const std::vector<uint8_t>& d);
  Reply Simple(int32_t telegram, const std::vector<uint8_t>& d);

  mutable std::mutex mutex_;
  ControllerState state_;
  Identity identity_;
  bool badCrc_ = false;
  std::map<int32_t, std::vector<uint8_t>> memory_;
  std::array<uint8_t, 256> clockRam_{};
  uint8_t clockRamAddress_ = 0;
  std::map<int32_t, std::vector<OverrideKnob>> overrides_;
  std::function<void(ControllerState&)> inputsHook_;
  std::function<void(ControllerState&)> measurementsHook_;
  std::function<void(const ControllerState&)> outputsHook_;
  std::function<void(int32_t, const ControllerState&)> commandsHook_;
};

}  // namespace ControllerSim
