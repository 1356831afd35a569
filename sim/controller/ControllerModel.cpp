/*
 * Simulates a controller that answers telegrams from a message layer. Attach routes each id of the
 * table to Answer, which tries the queued overrides, checks the request length, runs the handler
 * and calls the hooks around it. Handlers work on state_, the paged memory and the clock RAM,
 * which InstallIdentity fills from the identity. The public methods that touch this data take
 * mutex_, while the private helpers expect it to be held. Hooks run under the lock too, so they
 * must use the state passed to them and not call back into a locking method.
 */
#include "sim/controller/ControllerModel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/controller/MessageLayer.h"
#include "sim/kelbus/BusSim.h"
#include "sim/kelbus/KeepLatest.h"

namespace ControllerSim {

namespace {

constexpr int32_t kHeaderBytes = 10;
// Message lengths a slave cannot announce on the bus (answer byte 0 is the reject).
bool carriable(size_t dataBytes) {
  // With the 10 header bytes, 117 data bytes make 127 and pass, 118 make 128 and fail, and 245
  // make 255, the longest that passes.
  const size_t total = kHeaderBytes + dataBytes;
  return total <= 255 && total != 128;
}

constexpr int32_t kMarkerBlockAddress = 0xEF80;
constexpr int32_t kContainerIDAddress = 0xB002;
constexpr int32_t kTypeAddressA = 0xB024;
constexpr int32_t kTypeAddressB = 0xB070;
constexpr int32_t kADConverterAddress = 0x0014;
// The clock register value a controller starts with.
constexpr uint8_t kClockControlDefault = 0x02;
// With this bit set in the control register, the data register reads the extended RAM.
constexpr uint8_t kClockRamAccess = 0x10;

// Low byte first, and bits above 16 are dropped: 0x1234 becomes {0x34, 0x12}.
std::vector<uint8_t> word(uint32_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8 & 0xFF)}; }

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Adds an entry to one of the state's records, which keep the latest kRecordLimit entries.
template <class T>
void Record(std::vector<T>& record, T entry) {
  KelbusSim::AppendKeepingLatest(record, std::move(entry), ControllerModel::kRecordLimit);
}

}  // namespace

// A number outside 1 to 4 gets the values of the default branch but keeps its own model number,
// which the model checks elsewhere go by. The hardware revision is set only from model 3 on, where
// InstallIdentity uses it.
Identity PresetIdentity(int32_t model) {
  Identity id;
  id.model = model;
  id.infoByte = static_cast<uint8_t>(0x20 + model);
  id.applicationRelease = {0x01, 0x23, 0x45, 0x67};
  id.extra = {0x11, 0x22, 0x33};
  id.typeA = id.typeB = static_cast<uint8_t>(model == 4 ? 4 : 3);
  switch (model) {
    case 1:
      id.release = {0x99, 0x06, 0x17, 0x00};
      id.controllerID = {0x05, 0x28, 0x00, 0x01};
      id.containerID = "RZVU1000001";
      break;
    case 2:
      id.release = {0x99, 0x06, 0x18, 0x00};
      id.controllerID = {0x05, 0x46, 0x12, 0x34};
      id.containerID = "RZCU2000002";
      break;
    case 3:
      id.release = {0x20, 0x05, 0x01, 0x00};
      id.controllerID = {0x06, 0x12, 0x34, 0x56};
      id.containerID = "RZAU3000003";
      id.hardwareRevision = 0;
      break;
    case 4:
      id.release = {0x20, 0x07, 0x02, 0x00};
      id.controllerID = {0x07, 0x08, 0x00, 0x42};
      id.containerID = "RZAU4000004";
      id.hardwareRevision = 1;
      break;
    default:
      id.release = {0x20, 0x09, 0x03, 0x00};
      id.controllerID = {0x09, 0x99, 0x00, 0x01};
      id.containerID = "RZAU5000005";
      id.hardwareRevision = 2;
      break;
  }
  return id;
}

// One row of the telegram table: the id, the request length the controller accepts (a fixed count, or a base plus
// the count in data byte `countAt`) and the answer.
struct ControllerModel::Row {
  int32_t telegram;
  int32_t length;
  int32_t countAt;  // -1: fixed length
  // Null sends the telegram to Simple, which then needs a case for the id; without one the request
  // is left unanswered.
  Reply (ControllerModel::*answer)(const std::vector<uint8_t>&);
};

// Attach registers the ids listed here and Answer looks up their lengths here, so a new telegram
// needs a row before it can reach a handler.
const std::vector<ControllerModel::Row>& ControllerModel::Table() {
  using M = ControllerModel;
  static const std::vector<Row> table = {
      {0x0100, 1, -1, nullptr},  {0x0101, 1, -1, nullptr}, {0x0102, 0, -1, nullptr},
      {0x0103, 0, -1, nullptr},  {0x0104, 0, -1, nullptr}, {0x0105, 1, -1, nullptr},
      {0x0106, 0, -1, nullptr},  {0x0107, 4, -1, &M::MemoryRead},
      {0x0108, 1, -1, nullptr},  {0x0109, 1, -1, nullptr}, {0x010A, 2, 1, nullptr},
      {0x010B, 5, -1, nullptr},  {0x010C, 1, -1, nullptr}, {0x010D, 0, -1, nullptr},
      {0x010E, 0, -1, &M::DigitalInputs},                  {0x0110, 0, -1, nullptr},
      {0x0111, 1, -1, nullptr},  {0x0112, 0, -1, &M::AnalogG2},
      {0x0115, 0, -1, nullptr},  {0x0116, 8, -1, nullptr}, {0x0117, 4, -1, nullptr},
      {0x0118, 0, -1, nullptr},  {0x011B, 0, -1, &M::DeviceInfo},
      {0x011C, 0, -1, nullptr},  {0x011D, 1, -1, &M::AnalogG3},
      {0x011F, 1, -1, nullptr},  {0x0120, 3, 1, nullptr},  {0x0121, 0, -1, nullptr},
      {0x0501, 4, 0, &M::MemoryWrite},                     {0x0502, 2, -1, nullptr},
      {0x0508, 18, -1, nullptr}, {0x050A, 5, -1, nullptr}, {0x050B, 5, -1, nullptr},
  };
  return table;
}

std::vector<int32_t> ControllerModel::Telegrams() {
  std::vector<int32_t> ids;
  for (const Row& r : Table()) ids.push_back(r.telegram);
  return ids;
}

// Gives the page and address of the word that an erase sets to 0xFF: sector 3 gives page 12 at
// 0xC000, sector 10 gives page 64 at 0xB800, sector 16 gives page 0xF0 at 0xB800. Other numbers
// give nullopt.
std::optional<std::array<int32_t, 2>> ControllerModel::FlashSectorCheckWord(int32_t sector) {
  if (sector >= 0 && sector <= 7) return std::array<int32_t, 2>{4 * sector, 0xC000};
  if (sector >= 8 && sector <= 14) return std::array<int32_t, 2>{32 * (sector - 8), 0xB800};
  static constexpr int32_t kTopPages[] = {0xE0, 0xF0, 0xF4, 0xF8};  // sectors 15 to 18
  if (sector >= 15 && sector <= 18) return std::array<int32_t, 2>{kTopPages[sector - 15], 0xB800};
  return std::nullopt;
}

ControllerModel::ControllerModel() {
  identity_ = PresetIdentity(2);
  InstallIdentity();
}

void ControllerModel::Attach(MessageLayer& layer) {
  // The handler captures this, so the model must outlive the layer's use of it.
  for (int32_t id : Telegrams())
    layer.OnTelegram(id, [this, id](const Request& request) { return Answer(id, request.data); });
}

std::optional<std::vector<uint8_t>> ControllerModel::Answer(int32_t telegram, const std::vector<uint8_t>& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the front override counts: it first lets `skip` requests through to normal handling, then
  // replaces `times` replies. With skip 1 and times 2, the first request is handled normally, the
  // second and third get the override, and the fourth is normal again. A replaced request reaches
  // neither the length check nor the handler nor a hook, so the state stays as it was.
  if (auto it = overrides_.find(telegram); it != overrides_.end() && !it->second.empty()) {
    OverrideKnob& knob = it->second.front();
    if (knob.skip > 0) {
      --knob.skip;
    } else {
      // Copied first, because the erase below destroys the entry that knob refers to. A count of 0
      // or less still replaces one reply.
      Reply reply = knob.reply;
      if (--knob.times <= 0) it->second.erase(it->second.begin());
      return reply;
    }
  }
  const auto& table = Table();
  const auto row = std::find_if(table.begin(), table.end(), [&](const Row& r) { return r.telegram == telegram; });
  if (row == table.end()) return std::nullopt;
  // The length must match exactly. For a counted row the size is tested before the count byte is
  // read: 0x0501 has base 4 and its count in byte 0, so a count of 2 needs 6 data bytes.
  bool wellFormed = data.size() == size_t(row->length);
  if (row->countAt >= 0)
    wellFormed = data.size() > size_t(row->countAt) && data.size() == size_t(row->length) + data[row->countAt];
  if (!wellFormed) {
    ++state_.malformed;
    return std::nullopt;
  }
  const bool measured = telegram == 0x0112 || telegram == 0x011D || telegram == 0x0106 || telegram == 0x010D;
  if (telegram == 0x010D) ++state_.keyScanReads;
  // Runs before the handler, so values the hook sets go into this very answer. The port snapshot
  // is taken afterwards, so port changes made by this hook do not trigger outputsHook_.
  if (measured && measurementsHook_) measurementsHook_(state_);
  const std::array<uint8_t, 9> portsBefore = state_.ports;
  Reply reply = row->answer ? (this->*(row->answer))(data) : Simple(telegram, data);
  if (state_.ports != portsBefore && outputsHook_) outputsHook_(state_);
  // Called for every well-formed request that was not overridden, even when the handler gave no
  // reply.
  if (commandsHook_) commandsHook_(telegram, state_);
  // Only the reply is dropped; what the handler changed stays. A memory read of 118 bytes ends
  // here, for example.
  if (reply && !carriable(reply->size())) return std::nullopt;
  return reply;
}

// Telegrams whose answer is a few state fields.
ControllerModel::Reply ControllerModel::Simple(int32_t telegram, const std::vector<uint8_t>& d) {
  ControllerState& s = state_;
  std::vector<uint8_t> r;
  switch (telegram) {
    case 0x0100:
      s.nodeNumber = d[0];
      break;
    case 0x0101:
      s.baudCode = d[0];
      break;
    case 0x0102:
      r = word(s.bootCounter);
      break;
    case 0x0103:
      s.bootCounter = 0;
      break;
    case 0x0104:
      ++s.watchdogStops;
      break;
    case 0x0105:
      s.batteryControl = d[0];
      break;
    case 0x0106:
      r = word(s.batteryRaw1);
      append(r, word(s.batteryRaw2));
      r.push_back(s.batteryStatus);
      break;
    case 0x0108:
      s.contrast = d[0];
      Record(s.contrastSet, d[0]);
      break;
    case 0x0109:
      s.backlight = d[0];
      Record(s.backlightSet, d[0]);
      break;
    case 0x010A: {
      // Byte 0 is the first cell, byte 1 the count, and the text follows; cells past the end of
      // the display are ignored.
      for (size_t i = 0; i < d[1]; ++i)
        if (d[0] + i < s.lcd.size()) s.lcd[d[0] + i] = d[2 + i];
      const auto line = [&](size_t from) { return std::string(s.lcd.begin() + from, s.lcd.begin() + from + 20); };
      // The second and third displayed lines are stored in swapped order: cells 40 to 59 come
      // before cells 20 to 39. LcdLines uses the same order.
      Record(s.lcdShown, line(0) + line(40) + line(20) + line(60));
      break;
    }
    case 0x010B:
      std::copy(d.begin(), d.end(), s.leds.begin());
      Record(s.ledWrites, s.leds);
      break;
    case 0x010C:
      s.keyboardScan = d[0];
      break;
    case 0x010D: {
      // Keys read as released unless scanning was switched on by telegram 0x010C, whatever
      // keyStates holds.
      const uint32_t keys = s.keyboardScan == kKeyboardScanOn ? s.keyStates : 0u;
      r = {static_cast<uint8_t>(keys), static_cast<uint8_t>(keys >> 8), static_cast<uint8_t>(keys >> 16)};
      break;
    }
    case 0x0110:
      r = {s.retrieverValue, s.retrieverFlags};
      break;
    case 0x0111:
      s.retrieverWritten = d[0];
      r = {s.retrieverWriteReply};
      break;
    case 0x0115:
      r.assign(s.clock.begin(), s.clock.end());
      break;
    case 0x0116:
      std::copy(d.begin(), d.end(), s.clock.begin());
      break;
    case 0x0117:
      std::copy(d.begin(), d.end(), s.alarm.begin());
      s.alarmActive = true;
      break;
    case 0x0118:
      s.alarmActive = false;
      break;
    case 0x011C:
      r = {s.miscInput};
      break;
    case 0x011F:
      s.rs485Control = d[0];
      break;
    case 0x0120:
      // The table demands 3 bytes plus the count in byte 1, so the range cannot be negative: {7,
      // 2, a, b, x} records 7, the payload a, b and the last byte x.
      Record(s.rs485Sent,
             ControllerState::Transmission{d[0], std::vector<uint8_t>(d.begin() + 2, d.end() - 1), d.back()});
      break;
    case 0x0121:
      // Reading does not empty the buffer, so the same bytes come again until the state is edited.
      // More than 244 received bytes make the reply too long, and Answer drops it.
      r.push_back(static_cast<uint8_t>(s.rs485Received.size()));
      append(r, s.rs485Received);
      break;
    case 0x0502:
      Record(s.flashErased, std::array<uint8_t, 2>{d[0], d[1]});
      // Only the check word is changed, not the whole sector. The sector named by unerasedSector
      // keeps its word, which lets a test play an erase without effect.
      if (const auto check = FlashSectorCheckWord(d[1]); check && d[1] != s.unerasedSector) {
        WriteByte((*check)[0], (*check)[1], 0xFF);
        WriteByte((*check)[0], ((*check)[1] + 1) & 0xFFFF, 0xFF);
      }
      break;
    case 0x0508:
      // Nine pairs of value and mask; only bits set in the mask change. A port at 0xF0 with value
      // 0x05 and mask 0x0F becomes 0xF5.
      for (size_t k = 0; k < 9; ++k) {
        const uint8_t value = d[2 * k], mask = d[2 * k + 1];
        s.ports[k] = static_cast<uint8_t>((s.ports[k] & ~mask) | (value & mask));
      }
      break;
    case 0x050A: {
      Record(s.patternFills, std::array<uint8_t, 5>{d[0], d[1], d[2], d[3], d[4]});
      const int32_t address = d[1] | d[2] << 8;
      // Page in byte 0, address in bytes 1 and 2 with the low byte first, then the number of
      // blocks and the fill byte. Addresses wrap within the 64 KiB page.
      for (int32_t i = 0; i < d[3] * kPatternBlockBytes; ++i) WriteByte(d[0], (address + i) & 0xFFFF, d[4]);
      break;
    }
    case 0x050B:
      // The request's five bytes are not evaluated; the state decides the outcome.
      r.assign(s.patternCheckReply.begin(), s.patternCheckReply.end());
      break;
    default:
      return std::nullopt;
  }
  return r;
}

ControllerModel::Reply ControllerModel::DigitalInputs(const std::vector<uint8_t>&) {
  // Runs first so that the hook can set the inputs this answer reports.
  if (inputsHook_) inputsHook_(state_);
  std::vector<uint8_t> r;
  for (uint16_t w : state_.inputs) append(r, word(w));
  return r;
}

// Models 1 and 2 only: 25 words and the low byte of the last channel, 51 bytes in all. Other
// models do not answer.
ControllerModel::Reply ControllerModel::AnalogG2(const std::vector<uint8_t>&) {
  if (identity_.model != 1 && identity_.model != 2) return std::nullopt;
  std::vector<uint8_t> r;
  for (int ch = 0; ch < 25; ++ch) append(r, word(static_cast<uint32_t>(state_.analog[ch])));
  r.push_back(static_cast<uint8_t>(state_.analog[25]));
  return r;
}

// From model 3 on: 22 words, then four 32-bit values with the low word first, 44 + 16 = 60 bytes.
// The mode byte is kept in the state and does not alter the values.
ControllerModel::Reply ControllerModel::AnalogG3(const std::vector<uint8_t>& d) {
  if (identity_.model < 3) return std::nullopt;
  state_.ntcMode = d[0];
  std::vector<uint8_t> r;
  for (int ch = 0; ch < 22; ++ch) append(r, word(static_cast<uint32_t>(state_.analog[ch])));
  for (int ch = 22; ch < 26; ++ch) {
    const auto v = static_cast<uint32_t>(state_.analog[ch]);
    append(r, word(v & 0xFFFF));
    append(r, word(v >> 16));
  }
  return r;
}

ControllerModel::Reply ControllerModel::DeviceInfo(const std::vector<uint8_t>&) {
  const Identity& id = identity_;
  std::vector<uint8_t> r(id.release.begin(), id.release.end());
  r.push_back(id.infoByte);
  r.insert(r.end(), id.controllerID.begin(), id.controllerID.end());
  // Models 1 and 2 answer without these bytes, so the length of the reply depends on the model.
  if (id.model >= 3) r.insert(r.end(), id.extra.begin(), id.extra.end());
  return r;
}

ControllerModel::Reply ControllerModel::MemoryRead(const std::vector<uint8_t>& d) {
  std::vector<uint8_t> r;
  const int32_t address = d[2] | d[3] << 8;
  for (int32_t i = 0; i < d[0]; ++i) {
    const int32_t at = (address + i) & 0xFFFF;
    // The byte is inverted only in this answer; the stored value stays intact, and Memory still
    // returns it.
    const bool corrupt = d[1] == state_.corruptReadPage && at == state_.corruptReadAddress;
    r.push_back(static_cast<uint8_t>(corrupt ? ~ReadByte(d[1], at) : ReadByte(d[1], at)));
  }
  return r;
}

// Same request layout as MemoryRead (count, page, address low byte first), with the bytes to write
// from index 4. Going through WriteByte keeps the register effects of page 0.
ControllerModel::Reply ControllerModel::MemoryWrite(const std::vector<uint8_t>& d) {
  const int32_t address = d[2] | d[3] << 8;
  for (int32_t i = 0; i < d[0]; ++i) WriteByte(d[1], (address + i) & 0xFFFF, d[4 + i]);
  return std::vector<uint8_t>{};
}

// Pages come into being on first use, filled with zeros. ReadByte is const and cannot create one,
// so it reads a missing page as 0.
std::vector<uint8_t>& ControllerModel::Page(int32_t page) {
  auto& p = memory_[page];
  if (p.empty()) p.assign(65536, 0);
  return p;
}

uint8_t ControllerModel::ReadByte(int32_t page, int32_t address) const {
  auto it = memory_.find(page);
  const auto cell = [&](int32_t a) -> uint8_t { return it == memory_.end() ? 0 : it->second[a]; };
  // To read the clock RAM, a master writes the cell number to the address register and sets bit
  // 0x10 in the control register. The starting value 0x02 has that bit clear, so the data register
  // gives 0xFF until then.
  if (page == 0 && address == kClockRamDataRegister)
    return (cell(kClockControlRegister) & kClockRamAccess) ? clockRam_[clockRamAddress_] : 0xFF;
  return cell(address);
}

void ControllerModel::WriteByte(int32_t page, int32_t address, uint8_t value) {
  // The raw value is stored before any register effect, so it can be read back as written. The
  // step motor state holds it with the upper four bits inverted: 0xF5 is stored, 0x05 reported.
  Page(page)[address] = value;
  if (page != 0) return;
  if (address == kClockRamAddressRegister) clockRamAddress_ = value;
  if (address == kStepMotorAddress) {
    state_.stepMotor = value ^ 0xF0;
    ++state_.stepMotorWrites;
  }
}

void ControllerModel::Identify(const Identity& identity) {
  std::lock_guard<std::mutex> lock(mutex_);
  identity_ = identity;
  InstallIdentity();
}

Identity ControllerModel::CurrentIdentity() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return identity_;
}

void ControllerModel::BadClockRamCrc(bool bad) {
  std::lock_guard<std::mutex> lock(mutex_);
  badCrc_ = bad;
  InstallIdentity();
}

// Overwrites only the cells that carry the identity and clears the whole clock RAM; other memory
// keeps its content. Bytes that SetMemory placed in those cells are lost when it runs again.
void ControllerModel::InstallIdentity() {
  const Identity& id = identity_;
  auto& page0 = Page(0);
  page0[kClockControlRegister] = kClockControlDefault;

  // Marker block: the marker, five filler bytes, the application release and one spare byte; models 3 and 4
  // store it as words with the bytes of each pair swapped.
  std::vector<uint8_t> block(24, 0);
  // Both texts are 14 characters long, so the filler at 14 and the release at 19 keep their
  // places. After the swap for models 3 and 4 the first release byte sits at offset 18.
  const std::string marker = id.markerBlock ? "K&T_DEF_BLOCK:" : "NO_MARKER_HERE";
  std::copy(marker.begin(), marker.end(), block.begin());
  std::fill(block.begin() + 14, block.begin() + 19, 0x2E);
  std::copy(id.applicationRelease.begin(), id.applicationRelease.end(), block.begin() + 19);
  if (id.model == 3 || id.model == 4)
    for (size_t j = 0; j < 12; ++j) std::swap(block[2 * j], block[2 * j + 1]);
  std::copy(block.begin(), block.end(), page0.begin() + kMarkerBlockAddress);

  std::string container = id.containerID;
  // Cut or padded to exactly 11 characters, so the copies below cannot run into neighbouring
  // cells.
  container.resize(11, ' ');
  clockRam_.fill(0);
  if (id.model == 4) {
    // Model 4 keeps container ID and type in the clock RAM; memory holds something else.
    const std::string elsewhere = "NOT-IN-RAM!";
    std::copy(elsewhere.begin(), elsewhere.end(), page0.begin() + kContainerIDAddress);
    page0[kTypeAddressA] = page0[kTypeAddressB] = 0xEE;
    // Bytes 0 and 1 hold the checksum, low byte first, 2 to 12 the container ID, 13 and 14 the
    // types, and 15 stays zero. The checksum covers bytes 2 to 15.
    std::vector<uint8_t> ram(16, 0);
    std::copy(container.begin(), container.end(), ram.begin() + 2);
    ram[13] = id.typeA;
    ram[14] = id.typeB;
    uint16_t crc = KelbusSim::Crc16(std::vector<uint8_t>(ram.begin() + 2, ram.end()));
    // XOR with a value other than zero gives a different checksum in every case. Only model 4
    // stores one, so the flag has no effect on the others.
    if (badCrc_) crc ^= 0x5A5A;
    ram[0] = static_cast<uint8_t>(crc & 0xFF);
    ram[1] = static_cast<uint8_t>(crc >> 8);
    std::copy(ram.begin(), ram.end(), clockRam_.begin());
  } else {
    std::copy(container.begin(), container.end(), page0.begin() + kContainerIDAddress);
    page0[kTypeAddressA] = id.typeA;
    page0[kTypeAddressB] = id.typeB;
  }
  page0[kADConverterAddress] = id.adConverterByte;
  // The revision occupies bits 4 to 7 of the third input word, so revision 2 appears as 0x0020;
  // the other bits are kept.
  if (id.model >= 3)
    state_.inputs[2] = static_cast<uint16_t>((state_.inputs[2] & ~0x00F0) | (id.hardwareRevision & 0x0F) << 4);
}

void ControllerModel::Override(int32_t telegram, std::optional<std::vector<uint8_t>> reply, int32_t times,
                               int32_t skip) {
  // Checked before queueing, so a refused reply leaves the queue unchanged. A nullopt reply is
  // allowed and makes the controller stay silent.
  if (reply && !carriable(reply->size()))
    throw std::invalid_argument("override reply of " + std::to_string(reply->size()) +
                                " data bytes: header and data must be 1 to 127 or 129 to 255 bytes");
  std::lock_guard<std::mutex> lock(mutex_);
  overrides_[telegram].push_back({std::move(reply), times, skip});
}

void ControllerModel::InputsHook(std::function<void(ControllerState&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  inputsHook_ = std::move(hook);
}

void ControllerModel::MeasurementsHook(std::function<void(ControllerState&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  measurementsHook_ = std::move(hook);
}

void ControllerModel::OutputsHook(std::function<void(const ControllerState&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputsHook_ = std::move(hook);
}

void ControllerModel::CommandsHook(std::function<void(int32_t, const ControllerState&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  commandsHook_ = std::move(hook);
}

// Returns a copy, which later telegrams do not change.
ControllerState ControllerModel::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void ControllerModel::Edit(const std::function<void(ControllerState&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::array<uint8_t, 9> portsBefore = state_.ports;
  change(state_);
  // A port change made by a test reaches the hook just as one made by a telegram does.
  if (state_.ports != portsBefore && outputsHook_) outputsHook_(state_);
}

uint8_t ControllerModel::Memory(int32_t page, int32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reads as a telegram would, register rules included: the clock RAM data register gives 0xFF
  // while access is off.
  return ReadByte(page, address & 0xFFFF);
}

void ControllerModel::SetMemory(int32_t page, int32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& p = Page(page);
  // Writes the cells directly and wraps at the end of the page. Unlike WriteByte it triggers no
  // register effects: the step motor counter and the clock RAM address stay as they are.
  for (size_t i = 0; i < bytes.size(); ++i) p[(address + i) & 0xFFFF] = bytes[i];
}

std::array<uint8_t, 256> ControllerModel::ClockRam() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clockRam_;
}

std::array<std::string, 4> ControllerModel::LcdLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto line = [&](size_t from) { return std::string(state_.lcd.begin() + from, state_.lcd.begin() + from + 20); };
  return {line(0), line(40), line(20), line(60)};
}

}  // namespace ControllerSim
