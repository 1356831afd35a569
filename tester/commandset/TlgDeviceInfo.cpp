// Device information and controller model detection: the device-information telegram and, by option bits, the
// digital input, memory and clock-RAM reads that complete it.
#include <algorithm>
#include <string_view>

#include "kelbus/msghandler/clsHandler.h"
#include "tester/commandset/detail/CommandSetInternal.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__Math.h"

namespace RZ5KTest {

using namespace commandset;
using Toolbox37::Variant;

namespace {

// Identifies the connected controller and keeps the findings in member fields for the value
// getters. Tlg_DeviceInfo_Query_ first derives the model from the length and content of the
// device-information reply, then uses that model to decide where and how the details asked for by
// the option bits are read. The model must therefore be settled before any option is handled. The
// first read that fails ends the query with its result code, and fields set up to then keep their
// new values. Tlg_DeviceInfo_Value_ and DeviceInfoText send nothing and only present what the last
// query left.
constexpr uint8_t kOptContainerID = 0x01;
constexpr uint8_t kOptADConverterType = 0x02;
constexpr uint8_t kOptApplicationRelease = 0x04;
constexpr uint8_t kOptControllerType = 0x08;

constexpr int32_t kMarkerBlockAddress = 0xEF80;
// The release ends at byte 22, but the count must be even and include byte 23: with swapped pairs,
// byte 22 of the text arrives as byte 23.
constexpr int32_t kMarkerBlockBytes = 24;
constexpr std::string_view kMarker = "K&T_DEF_BLOCK:";
constexpr int32_t kContainerIDAddress = 0xB002;
constexpr int32_t kContainerIDBytes = 11;
constexpr int32_t kControllerTypeAddressA = 0xB024;
constexpr int32_t kControllerTypeAddressB = 0xB070;
constexpr int32_t kADConverterAddress = 0x0014;
// Layout as used below: bytes 0 and 1 hold the CRC, 2 to 12 the container ID, 13 and 14 the
// controller type; byte 15 only counts towards the CRC.
constexpr int32_t kClockRamBlockBytes = 16;
constexpr const char* DataError = ">>> Data Error <<<";

// The first four characters of a controller ID that mark the listed hardware.
constexpr std::string_view kHardwareCodes[] = {"0528", "0532", "0534", "0535", "0543", "0545",
                                              "0546", "0549", "0602", "0603", "0609", "0612",
                                              "0707", "0708", "0709", "0710", "0714", "0715"};

std::string bcd(const std::vector<uint8_t>& Bytes_I) {
  return Conv().BCDArrayToString(Variant::FromBytes(Bytes_I));
}

// Container ID characters: a code below 32 or above 128 shows as "?".
std::string idText(const std::vector<uint8_t>& Bytes_I, size_t From_I, size_t Count_I) {
  std::string s;
  for (size_t i = From_I; i < From_I + Count_I; ++i) {
    const uint8_t c = Bytes_I[i];
    s += (c < 32 || c > 128) ? '?' : static_cast<char>(c);
  }
  return s;
}

}  // namespace

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DeviceInfo_Query_(uint8_t Flags_I) {
  static constexpr const char* Src = "Tlg_DeviceInfo_Query_";
  int32_t result = Execute(tlgDeviceInfo, Request(Src), -9);
  if (result != 0) return result;
  // MsgInputCount is at least 19 here; only data bytes 0..11 are ever read.
  const bool shortReply = handler_->MsgInputCount() - kHeaderBytes == 9;
  // A short reply has data in bytes 0 to 8 only; bytes 9 to 11 are used solely in the branch for
  // longer replies.
  std::vector<uint8_t> reply(12);
  for (int32_t k = 0; k < 12; ++k) reply[k] = static_cast<uint8_t>(In(k));

  item0_ = reply[4];
  item1_ = bcd({reply.begin(), reply.begin() + 4});
  std::string forcedID;
  std::string forcedRevision;
  // A connected handler may replace the controller ID and the hardware revision; a string left
  // empty keeps the value from the device. A forced ID also decides the hardware code lookup
  // below.
  GetDevelopmentModeValues.Raise(forcedID, forcedRevision);
  item2_ = !forcedID.empty() ? forcedID : bcd({reply.begin() + 5, reply.begin() + 9});

  if (shortReply) {
    const std::string release = item1_.substr(0, 6);
    detectedModel_ = (release == "990617" || release == "980825") ? 1 : 2;
    // -1 means that no hardware revision is known; value 8 then shows "N/A".
    item6_ = -1;
    item7_ = -1;
  } else {
    // Queried first because the revision bits and items 13 and 14 are taken from the digital
    // inputs.
    result = Tlg_DigitalInput_Query_();
    if (result != 0) return result;
    const std::string code = item2_.substr(0, 4);
    item12_ = std::find(std::begin(kHardwareCodes), std::end(kHardwareCodes), code) != std::end(kHardwareCodes);
    item6_ = 0;
    item7_ = 0;
    if (!forcedRevision.empty()) {
      item7_ = Variant(forcedRevision).ToLong();
    } else {
      // The inputs count inverted: one that is off sets its bit. With inputs 0 and 3 off and 1 and
      // 2 on, item7_ is 9, item6_ is 1 and the model is 4.
      for (int32_t i = 0; i < 4; ++i)
        if (!Tlg_DigitalInput_Value_G3_(i)) item7_ += 1 << i;
    }
    item6_ = item7_ & 7;
    // Items 13 and 14 follow the real input 3 even when the revision is forced.
    item13_ = !Tlg_DigitalInput_Value_G3_(3);
    item14_ = item12_ && Tlg_DigitalInput_Value_G3_(3);
    detectedModel_ = item6_ == 0 ? 3 : item6_ == 1 ? 4 : 5;
    item3_ = bcd({reply[10], reply[9], reply[11]});
  }

  if (Flags_I & kOptApplicationRelease) {
    result = Tlg_MemoRdMultiBytes_Query_(0, kMarkerBlockAddress, kMarkerBlockBytes);
    if (result != 0) return result;
    std::vector<uint8_t> block(kMarkerBlockBytes);
    // Copied out because the pairs are swapped in place and memoBytes_ serves the container ID
    // read as well.
    for (int32_t i = 0; i < kMarkerBlockBytes; ++i) block[i] = static_cast<uint8_t>(memoBytes_[i]);
    // Models 3 and 4 keep the block as 16-bit words with the bytes of each pair swapped.
    if (detectedModel_ == 3 || detectedModel_ == 4)
      for (int32_t j = 0; j < kMarkerBlockBytes / 2; ++j) std::swap(block[2 * j], block[2 * j + 1]);
    // A missing marker is no failure: the release stays empty and the query goes on.
    if (std::string_view(reinterpret_cast<const char*>(block.data()), kMarker.size()) == kMarker)
      item4_ = bcd({block.begin() + 19, block.begin() + 23});
    else
      item4_.clear();
  }

  // Model 4 keeps container ID and controller type in the clock's extended RAM, guarded by a CRC-16.
  std::vector<uint8_t> clockRam(kClockRamBlockBytes);
  bool goodBlock = false;
  // One read serves both options, and goodBlock stays false for other models, which do not use it.
  if (detectedModel_ == 4 && (Flags_I & (kOptContainerID | kOptControllerType))) {
    result = ReadClockRam(0, kClockRamBlockBytes, clockRam);
    if (result != 0) return result;
    int32_t crc = 0;
    auto& math = Toolbox37::detail::Internal<Toolbox37::clsUtil__Math>();
    for (int32_t i = 2; i < kClockRamBlockBytes; ++i) math.CRC16Single(clockRam[i], crc);
    // The CRC starts at 0, runs over bytes 2 to 15 and is stored low byte first: 0x34, 0x12 stands
    // for 0x1234.
    goodBlock = clockRam[0] + 256 * clockRam[1] == crc;
  }

  if (Flags_I & kOptContainerID) {
    item9_.clear();
    if (detectedModel_ != 4) {
      result = Tlg_MemoRdMultiBytes_Query_(0, kContainerIDAddress, kContainerIDBytes);
      if (result != 0) return result;
      std::vector<uint8_t> id(kContainerIDBytes);
      for (int32_t i = 0; i < kContainerIDBytes; ++i) id[i] = static_cast<uint8_t>(memoBytes_[i]);
      item9_ = idText(id, 0, kContainerIDBytes);
    } else {
      item9_ = goodBlock ? idText(clockRam, 2, kContainerIDBytes) : DataError;
    }
  }

  if (Flags_I & kOptADConverterType) {
    if (detectedModel_ == 2) {
      result = Tlg_MemoReadByte_Query_(0, kADConverterAddress);
      if (result != 0) return result;
      // Bit 7 set means type 0, clear means type 1; models other than 2 get type 0 without a read.
      detectedADType_ = (memoByte_ & 0x80) ? 0 : 1;
    } else {
      detectedADType_ = 0;
    }
  }

  if (Flags_I & kOptControllerType) {
    item10_.clear();
    item11_.clear();
    int32_t a = 0;
    int32_t b = 0;
    bool pair = true;
    if (detectedModel_ != 4) {
      result = Tlg_MemoReadByte_Query_(0, kControllerTypeAddressA);
      if (result != 0) return result;
      // Saved at once, since the second read delivers its byte in memoByte_ too.
      a = memoByte_;
      result = Tlg_MemoReadByte_Query_(0, kControllerTypeAddressB);
      if (result != 0) return result;
      b = memoByte_;
    } else if (goodBlock) {
      a = clockRam[13];
      b = clockRam[14];
    } else {
      // The error text goes to item 10 only; item 11 stays empty.
      item10_ = DataError;
      pair = false;
    }
    if (pair) {
      // The type counts only if both copies agree and are below 16. Bytes 5 and 5 give "5" and
      // "5,5"; 5 and 6 leave item 10 empty but still show "5,6".
      if (a == b && a < 16) item10_ = std::to_string(a);
      item11_ = std::to_string(a) + "," + std::to_string(b);
    }
  }
  return 0;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DeviceInfo_Val_ControllerModel_() const { return detectedModel_; }
int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DeviceInfo_Val_ADConverterType_() const { return detectedADType_; }

Variant clsShareTlgRZ5KCtrl_V550::Tlg_DeviceInfo_Value_(int32_t ValueID_I) const {
  switch (ValueID_I) {
    case 0:
      return Variant(item0_);
    case 6:
      return Variant(item6_);
    case 7:
      return Variant(item7_);
    case 12:
      return Variant(item12_);
    case 13:
      return Variant(item13_);
    case 14:
      return Variant(item14_);
    default:
      // With this check only IDs 1 to 5 and 8 to 11 go on to DeviceInfoText, so its default case
      // stands for 11.
      if (ValueID_I < 0 || ValueID_I > 14) RaiseText("Tlg_DeviceInfo_Value_", "Err: 105353");
      return Variant(DeviceInfoText(ValueID_I));
  }
}

std::string clsShareTlgRZ5KCtrl_V550::DeviceInfoText(int32_t ValueID_I) const {
  switch (ValueID_I) {
    case 1:
      return item1_;
    case 2:
      return item2_;
    case 3:
      return item3_;
    case 4:
      return item4_;
    case 5:
      switch (detectedModel_) {
        case 1:
          return "RZV1500ID";
        case 2:
          return "RZ-5000";
        case 3:
        case 4:
        case 5:
          return "RZ-5000a (HW " + std::to_string(item6_) + ")";
        default:
          return "";
      }
    case 8: {
      if (item6_ < 0) return "N/A";
      // Width 4, 12, 20 or 28 bits: the least that holds the value.
      int32_t width = 4;
      // Revision 9 fits 4 bits and shows as "1001", while 16 takes 12 bits. The four inputs give
      // at most 15, so wider values come only from a forced revision; above 268435455 the overflow
      // error is raised.
      while ((int64_t{1} << width) - 1 < item7_) {
        width += 8;
        if (width > 28) Toolbox37::RaisePlatform(Toolbox37::errOverflow, "Tlg_DeviceInfo_Value_");
      }
      std::string bits;
      for (int32_t i = width - 1; i >= 0; --i) bits += (item7_ >> i & 1) ? '1' : '0';
      return bits;
    }
    case 9:
      return item9_;
    case 10:
      return item10_;
    default:
      return item11_;
  }
}

}  // namespace RZ5KTest
