// Memory, flash, pattern and real-time-clock telegrams, the stepper-motor output and the clock's extended RAM.
#include <algorithm>

#include "tester/commandset/detail/CommandSetInternal.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {

using namespace commandset;

namespace {
// The clock registers in memory type 0.
constexpr int32_t kClockControlRegister = 0x180A;
// Address and data registers work as a pair: ReadClockRam writes the RAM address here, then reads
// that cell through kClockRamDataRegister.
constexpr int32_t kClockRamAddressRegister = 0x1850;
constexpr int32_t kClockRamDataRegister = 0x1853;
constexpr int32_t kStepMotorAddress = 0x0E00;
}  // namespace

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoReadByte_Query_(int32_t Page_I, int32_t Address_I) {
  Request r("Tlg_MemoReadByte_Query_");
  // The read and write telegrams begin alike: byte count, page, address. Request::Address puts the
  // low byte first, so 0x180A travels as 0x0A, 0x18.
  r.Byte(1).Byte(Page_I).Address(Address_I);
  const int32_t result = Execute(tlgMemoRead, r, 1);
  // ReadClockRam takes its data from memoByte_ straight after this call, so the member must be set
  // before returning. It is overwritten on a failed result too.
  memoByte_ = In(0);
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoReadWord_Query_(int32_t Page_I, int32_t Address_I) {
  Request r("Tlg_MemoReadWord_Query_");
  r.Byte(2).Byte(Page_I).Address(Address_I);
  const int32_t result = Execute(tlgMemoRead, r, 2);
  // The reply bytes are passed in the order they arrive, the reverse of Tlg_MemoPattCheck_Query_,
  // which passes the later byte first.
  memoWord_ = Conv().Bytes2ToLong(In(0), In(1));
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoRdMultiBytes_Query_(int32_t Page_I, int32_t Address_I,
                                                              int32_t NofBytes_I) {
  static constexpr const char* Src = "Tlg_MemoRdMultiBytes_Query_";
  Request r(Src);
  r.Byte(NofBytes_I).Byte(Page_I).Address(Address_I);
  const int32_t result = Execute(tlgMemoRead, r, NofBytes_I);
  // The store holds 113 bytes: a longer read fills it and then fails with subscript out of range.
  const int32_t stored = std::min(NofBytes_I, kStoreBytes);
  // Only the bytes just read are replaced. After a read of 10 bytes, a read of 4 leaves entries
  // 4..9 from the earlier one.
  for (int32_t i = 0; i < stored; ++i) memoBytes_[i] = In(i);
  if (NofBytes_I > kStoreBytes) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, Src);
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoWriteByte_Command_(int32_t Page_I, int32_t Address_I, int32_t DataByte_I) {
  Request r("Tlg_MemoWriteByte_Command_");
  r.Byte(1).Byte(Page_I).Address(Address_I).Byte(DataByte_I);
  return Execute(tlgMemoWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoWriteWord_Command_(int32_t Page_I, int32_t Address_I, int32_t DataByte_I) {
  Request r("Tlg_MemoWriteWord_Command_");
  // The data word goes high byte first, unlike the address: 0x1234 is sent as 0x12, 0x34.
  r.Byte(2).Byte(Page_I).Address(Address_I).Byte(DataByte_I / 256).Byte(DataByte_I & 255);
  return Execute(tlgMemoWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoWrMultiBytes_Command_(int32_t Page_I, int32_t Address_I,
                                                                int32_t NofBytes_I,
                                                                const std::vector<int32_t>& DataBytes_I) {
  Request r("Tlg_MemoWrMultiBytes_Command_");
  // Takes the first NofBytes_I entries of the vector. A shorter vector raises subscript out of
  // range while the request is being built, so nothing has been sent by then.
  r.Byte(NofBytes_I).Byte(Page_I).Address(Address_I).Bytes(DataBytes_I, NofBytes_I);
  return Execute(tlgMemoWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_FlashErase_Command_(int32_t Segment_I, int32_t SectorNo_I) {
  Request r("Tlg_FlashErase_Command_");
  r.Byte(Segment_I).Byte(SectorNo_I);
  return Execute(tlgFlashErase, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoPattFill_Command_(int32_t Page_I, int32_t Address_I, int32_t NofBlocks_I,
                                                            int32_t Pattern_I) {
  Request r("Tlg_MemoPattFill_Command_");
  // Tlg_MemoPattCheck_Query_ uses the same layout, so the arguments of a fill can be reused
  // unchanged to check it.
  r.Byte(Page_I).Address(Address_I).Byte(NofBlocks_I).Byte(Pattern_I);
  return Execute(tlgMemoPattFill, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoPattCheck_Query_(int32_t Page_I, int32_t Address_I, int32_t NofBlocks_I,
                                                           int32_t Pattern_I) {
  Request r("Tlg_MemoPattCheck_Query_");
  r.Byte(Page_I).Address(Address_I).Byte(NofBlocks_I).Byte(Pattern_I);
  const int32_t result = Execute(tlgMemoPattCheck, r, 5);
  // Five reply bytes become four values: bytes 1 and 2 are joined into value 1, and bytes 3 and 4
  // become values 2 and 3.
  pattCheck_ = {In(0), Conv().Bytes2ToLong(In(2), In(1)), In(3), In(4)};
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoReadByte_Value_() const { return memoByte_; }
int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoReadWord_Value_() const { return memoWord_; }

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoRdMultiBytes_Value_(int32_t ByteNo_I) const {
  // The check is against the size of the store, not the length of the last read, so the caller
  // must remember how many bytes it asked for.
  CheckSubscript(ByteNo_I, kStoreBytes, "Tlg_MemoRdMultiBytes_Value_");
  return memoBytes_[ByteNo_I];
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_MemoPattCheck_Value_(int32_t Value_I) const {
  if (Value_I < 0 || Value_I > 3) RaiseText("Tlg_MemoPattCheck_Value_", "Err: 105324");
  return pattCheck_[Value_I];
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RTCRead_Query_() {
  const int32_t result = Execute(tlgRTCRead, Request("Tlg_RTCRead_Query_"), 9);
  // The first two reply bytes hold the year as century and remainder: 20 and 24 give 2024. The
  // other seven follow shifted by one, so clock_[1] comes from In(2) and clock_[7] from In(8).
  clock_[0] = In(0) * 100 + In(1);
  for (int32_t i = 1; i < 8; ++i) clock_[i] = In(i + 1);
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RTCRead_Value_(int32_t ValueID_I) const {
  if (ValueID_I < 0 || ValueID_I > 7) RaiseText("Tlg_RTCRead_Value_", "Err: 105404");
  return clock_[ValueID_I];
}

// Values are staged in the same clock_ array that Tlg_RTCRead_Query_ fills, so a query between
// setting and Tlg_RTCSet_Command_ replaces them. Entry 7 can be read but not set, since the set
// telegram carries only entries 0..6.
void clsShareTlgRZ5KCtrl_V550::Tlg_RTCSet_Value_(int32_t ValueID_I, int32_t Value_I) {
  if (ValueID_I < 0 || ValueID_I > 6) RaiseText("Tlg_RTCSet_Value_", "Err: 105415");
  clock_[ValueID_I] = Value_I;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RTCSet_Command_() {
  static constexpr const char* Src = "Tlg_RTCSet_Command_";
  // 25599 is the largest value whose hundreds still fit one byte: 25599 / 100 is 255, with 99 left
  // over.
  if (clock_[0] < 0 || clock_[0] > 25599) Toolbox37::RaisePlatform(Toolbox37::errOverflow, Src);
  Request r(Src);
  r.Byte(clock_[0] / 100).Byte(clock_[0] % 100);
  for (int32_t i = 1; i <= 6; ++i) r.Byte(clock_[i]);
  return Execute(tlgRTCSet, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RTCAlarmSet_Command_(int32_t DD_I, int32_t HH_I, int32_t NN_I, int32_t SS_I) {
  Request r("Tlg_RTCAlarmSet_Command_");
  r.Byte(DD_I).Byte(HH_I).Byte(NN_I).Byte(SS_I);
  return Execute(tlgRTCAlarmSet, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RTCAlarmStop_Command_() {
  return Execute(tlgRTCAlarmStop, Request("Tlg_RTCAlarmStop_Command_"), 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_StepMotorOutput_Command_(int32_t StepMotorOutputs_I) {
  // The XOR inverts the upper four bits and leaves the lower four alone: 0x10 is written as 0xE0,
  // and 0 as 0xF0.
  return Tlg_MemoWrMultiBytes_Command_(0, kStepMotorAddress, 1, {StepMotorOutputs_I ^ 0xF0});
}

bool clsShareTlgRZ5KCtrl_V550::zReadRTC_ExtendedRAM(int32_t StartAddress_I, int32_t ByteCount_I,
                                                    std::vector<uint8_t>& DataBytes_O) {
  // True means the read failed: ReadClockRam returns 0 on success and the first nonzero telegram
  // result otherwise.
  return ReadClockRam(StartAddress_I, ByteCount_I, DataBytes_O) != 0;
}

// Reads the clock's extended RAM byte by byte through the address and data registers, with bit
// 0x10 of the control register set meanwhile. It runs on the ordinary memory telegrams, so
// memoByte_ is overwritten and Tlg_MemoReadByte_Value_ no longer returns the caller's own last
// read. The address check looks at the last byte: start 250 with 6 bytes ends at 255 and passes, 7
// bytes raise an overflow.
int32_t clsShareTlgRZ5KCtrl_V550::ReadClockRam(int32_t StartAddress_I, int32_t ByteCount_I,
                                               std::vector<uint8_t>& DataBytes_O) {
  // Every RAM address must fit the address register: checked before the control register is touched.
  if (ByteCount_I > 0 && (StartAddress_I < 0 || StartAddress_I + ByteCount_I - 1 > 255))
    Toolbox37::RaisePlatform(Toolbox37::errOverflow, "zReadRTC_ExtendedRAM");
  // The vector only grows. A larger one keeps its size and whatever lies behind the first
  // ByteCount_I bytes.
  if (ByteCount_I > 0 && DataBytes_O.size() < static_cast<size_t>(ByteCount_I)) DataBytes_O.resize(ByteCount_I);

  int32_t failure = Tlg_MemoReadByte_Query_(0, kClockControlRegister);
  if (failure != 0) return failure;
  // Copied because the reads in the loop overwrite memoByte_, and the original value is needed to
  // restore the register.
  const int32_t control = memoByte_;
  failure = Tlg_MemoWriteByte_Command_(0, kClockControlRegister, control | 0x10);
  // The first failure ends the loop; bytes already read stay in DataBytes_O.
  for (int32_t i = 0; failure == 0 && i < ByteCount_I; ++i) {
    failure = Tlg_MemoWriteByte_Command_(0, kClockRamAddressRegister, StartAddress_I + i);
    if (failure == 0) failure = Tlg_MemoReadByte_Query_(0, kClockRamDataRegister);
    if (failure == 0) DataBytes_O[i] = static_cast<uint8_t>(memoByte_);
  }
  // Runs after a failed loop as well, so the register gets its earlier value back. Its own result
  // is left out, and the caller sees the failure of the read itself.
  Tlg_MemoWriteByte_Command_(0, kClockControlRegister, control);
  return failure;
}

}  // namespace RZ5KTest
