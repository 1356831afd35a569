// Digital inputs (three inverted words), the output-port telegram, the external output states and the two
// retriever members that work through them.
#include "tester/commandset/detail/CommandSetInternal.h"
#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"

namespace RZ5KTest {

using namespace commandset;

namespace {

// Decodes the controller's digital inputs and composes the telegram that sets its output ports. A
// query fills inputWords_, and the value methods only pick bits out of those cached words, so they
// show the state at the last query. External output states collect in externalOutputs_ and reach
// the controller only when Tlg_DigitalOutExternal_Command_ packs them into port values. The
// retriever members build on the same parts: reading runs a fresh query, writing sends a full
// output telegram.
struct InputBit {
  int word;
  int bit;
};

// Tlg_DigitalInput_Value_ 0..19.
constexpr InputBit kStdInputs[20] = {{0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4}, {0, 8}, {0, 9},
                                    {0, 10}, {0, 11}, {1, 0},  {1, 1},  {1, 2}, {1, 4}, {1, 5},
                                    {1, 6},  {1, 7},  {2, 0},  {2, 1},  {2, 2}, {2, 3}};
// Tlg_DigitalInput_Value_G2_ 0..4.
constexpr InputBit kG2Inputs[5] = {{1, 3}, {1, 14}, {1, 15}, {2, 12}, {2, 14}};

// The bit of each external output state in its port value (-1: not sent).
struct OutputBit {
  int port;
  int bit;
};
constexpr int kPort0 = 0, kPort1 = 1, kPort3 = 3, kPort5 = 5, kPort7 = 7;
// The index is the ValueID_I of Tlg_DigitalOutExternal_Value_, so reordering entries changes which
// pin a caller switches. The length must stay equal to the 19 used in the subscript checks and the
// command's loop.
constexpr OutputBit kExternalOutputs[19] = {
    {kPort1, 4}, {kPort1, 5}, {kPort1, 6}, {kPort1, 7}, {kPort7, 0}, {kPort7, 1}, {kPort7, 2},
    {kPort7, 3}, {kPort7, 4}, {kPort7, 5}, {kPort7, 6}, {kPort7, 7}, {kPort0, 5}, {kPort0, 6},
    {kPort0, 7}, {kPort5, 2}, {kPort5, 3}, {kPort3, 3}, {-1, 0}};

}  // namespace

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DigitalInput_Query_() {
  const int32_t result = Execute(tlgDigitalInput, Request("Tlg_DigitalInput_Query_"), 6);
  // The XOR flips all 16 bits, so an input reads true where the raw bit is 0: a raw word of 0xFFFE
  // is stored as 0x0001. The words are replaced whatever the result, so check it before using the
  // values.
  for (int32_t w = 0; w < 3; ++w) inputWords_[w] = Conv().Bytes2ToLong(In(2 * w + 1), In(2 * w)) ^ 0xFFFF;
  return result;
}

bool clsShareTlgRZ5KCtrl_V550::Tlg_DigitalInput_Value_(int32_t ValueID_I) const {
  if (ValueID_I < 0 || ValueID_I > 19) RaiseText("Tlg_DigitalInput_Value_", "Err: 110319");
  const InputBit& b = kStdInputs[ValueID_I];
  // The shift binds tighter than the mask: ID 5 maps to word 0, bit 8, which is moved down to bit
  // 0 and isolated there.
  return (inputWords_[b.word] >> b.bit & 1) != 0;
}

bool clsShareTlgRZ5KCtrl_V550::Tlg_DigitalInput_Value_G2_(int32_t ValueID_I) const {
  if (ValueID_I < 0 || ValueID_I > 4) RaiseText("Tlg_DigitalInput_Value_G2_", "Err: 110319");
  const InputBit& b = kG2Inputs[ValueID_I];
  return (inputWords_[b.word] >> b.bit & 1) != 0;
}

bool clsShareTlgRZ5KCtrl_V550::Tlg_DigitalInput_Value_G3_(int32_t ValueID_I) const {
  if (ValueID_I < 0 || ValueID_I > 3) RaiseText("Tlg_DigitalInput_Value_G3_", "Err: 105226");
  // These four inputs are adjacent, so no table is needed: IDs 0..3 are bits 4..7 of the third
  // word.
  return (inputWords_[2] >> (4 + ValueID_I) & 1) != 0;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DigOutStdWrite_Command_(int32_t Gr0_I, int32_t Gr1_I, int32_t Gr3_I,
                                                              int32_t Gr5_I, int32_t Gr6_I, int32_t Gr7_I) {
  Request r("Tlg_DigOutStdWrite_Command_");
  // Nine pairs of a group value and a fixed second byte. Group 2 goes out as 0 with 0x00 here;
  // Tlg_DigOutAllWrite_Command_ sends it with 0x1F.
  r.Byte(Gr0_I).Byte(0xE0).Byte(Gr1_I).Byte(0xF0).Byte(0).Byte(0x00).Byte(Gr3_I).Byte(0x08).Byte(0).Byte(0x00);
  r.Byte(Gr5_I).Byte(0x0E).Byte(Gr6_I).Byte(0x81).Byte(Gr7_I).Byte(0xFF).Byte(0).Byte(0x00);
  return Execute(tlgDigOutWrite, r, 0);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DigOutAllWrite_Command_(int32_t Gr0_I, int32_t Gr1_I, int32_t Gr2_I,
                                                              int32_t Gr3_I, int32_t Gr5_I, int32_t Gr6_I,
                                                              int32_t Gr7_I) {
  Request r("Tlg_DigOutAllWrite_Command_");
  r.Byte(Gr0_I).Byte(0xE0).Byte(Gr1_I).Byte(0xF0).Byte(Gr2_I).Byte(0x1F).Byte(Gr3_I).Byte(0x08).Byte(0).Byte(0x00);
  r.Byte(Gr5_I).Byte(0x0E).Byte(Gr6_I).Byte(0x81).Byte(Gr7_I).Byte(0xFF).Byte(0).Byte(0x00);
  return Execute(tlgDigOutWrite, r, 0);
}

void clsShareTlgRZ5KCtrl_V550::Tlg_DigitalOutExternal_Value_(int32_t ValueID_I, bool Value_I) {
  CheckSubscript(ValueID_I, 19, "Tlg_DigitalOutExternal_Value_");
  externalOutputs_[ValueID_I] = Value_I;
}

bool clsShareTlgRZ5KCtrl_V550::Tlg_DigitalOutExternal_Value_(int32_t ValueID_I) const {
  CheckSubscript(ValueID_I, 19, "Tlg_DigitalOutExternal_Value_");
  return externalOutputs_[ValueID_I];
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_DigitalOutExternal_Command_() {
  int32_t port[8] = {};
  for (int32_t i = 0; i < 19; ++i) {
    const OutputBit& b = kExternalOutputs[i];
    // States 0 and 1 together give port 1 the value 0x30. State 18 can be stored and read back but
    // has no port, so it is skipped.
    if (b.port >= 0 && externalOutputs_[i]) port[b.port] |= 1 << b.bit;
  }
  return Tlg_DigOutStdWrite_Command_(port[kPort0], port[kPort1], port[kPort3], port[kPort5], 0, port[kPort7]);
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RetrieverControlRead_(bool& StrobeHigh_O, bool& SelinHigh_O) {
  const int32_t result = Tlg_DigitalInput_Query_();
  // On a failed query the caller's variables keep their old values. The negation undoes the
  // inversion made by the query, so the outputs carry the raw level of word 2, bits 12 and 14.
  if (result == 0) {
    StrobeHigh_O = !Tlg_DigitalInput_Value_G2_(3);
    SelinHigh_O = !Tlg_DigitalInput_Value_G2_(4);
  }
  return result;
}

int32_t clsShareTlgRZ5KCtrl_V550::Tlg_RetrieverACKNWrite_(bool SetHigh_I) {
  // The signal is bit 4 of group 2, which only the full write can carry.
  return Tlg_DigOutAllWrite_Command_(0, 0, SetHigh_I ? 0x10 : 0, 0, 0, 0, 0);
}

}  // namespace RZ5KTest
