/*
 * Computes CRC-8 and CRC-16 check values over arrays or strings of bytes, decimal logarithms, and
 * points on a logarithmic frequency axis. The array and string CRC members start from register 0,
 * feed one element at a time to a step function and apply no final inversion; a count of zero or
 * less gives 0. Members for wider element types use only the low 8 bits of an element. CRC16Single
 * leaves the register with the caller, so a check value can be built up across calls.
 * PlotFrequency takes its logarithms from Log_10 and inherits its errors.
 */
#include "toolbox/core/clsUtil__Math.h"

#include <cmath>

#include "toolbox/core/Error.h"

namespace Toolbox37 {

namespace {

// CRC-16/XMODEM table: entry i is the register after the eight shift steps from i x 256.
constexpr uint16_t kCrc16Table[256] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
    0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF,
    0x1231, 0x0210, 0x3273, 0x2252, 0x52B5, 0x4294, 0x72F7, 0x62D6,
    0x9339, 0x8318, 0xB37B, 0xA35A, 0xD3BD, 0xC39C, 0xF3FF, 0xE3DE,
    0x2462, 0x3443, 0x0420, 0x1401, 0x64E6, 0x74C7, 0x44A4, 0x5485,
    0xA56A, 0xB54B, 0x8528, 0x9509, 0xE5EE, 0xF5CF, 0xC5AC, 0xD58D,
    0x3653, 0x2672, 0x1611, 0x0630, 0x76D7, 0x66F6, 0x5695, 0x46B4,
    0xB75B, 0xA77A, 0x9719, 0x8738, 0xF7DF, 0xE7FE, 0xD79D, 0xC7BC,
    0x48C4, 0x58E5, 0x6886, 0x78A7, 0x0840, 0x1861, 0x2802, 0x3823,
    0xC9CC, 0xD9ED, 0xE98E, 0xF9AF, 0x8948, 0x9969, 0xA90A, 0xB92B,
    0x5AF5, 0x4AD4, 0x7AB7, 0x6A96, 0x1A71, 0x0A50, 0x3A33, 0x2A12,
    0xDBFD, 0xCBDC, 0xFBBF, 0xEB9E, 0x9B79, 0x8B58, 0xBB3B, 0xAB1A,
    0x6CA6, 0x7C87, 0x4CE4, 0x5CC5, 0x2C22, 0x3C03, 0x0C60, 0x1C41,
    0xEDAE, 0xFD8F, 0xCDEC, 0xDDCD, 0xAD2A, 0xBD0B, 0x8D68, 0x9D49,
    0x7E97, 0x6EB6, 0x5ED5, 0x4EF4, 0x3E13, 0x2E32, 0x1E51, 0x0E70,
    0xFF9F, 0xEFBE, 0xDFDD, 0xCFFC, 0xBF1B, 0xAF3A, 0x9F59, 0x8F78,
    0x9188, 0x81A9, 0xB1CA, 0xA1EB, 0xD10C, 0xC12D, 0xF14E, 0xE16F,
    0x1080, 0x00A1, 0x30C2, 0x20E3, 0x5004, 0x4025, 0x7046, 0x6067,
    0x83B9, 0x9398, 0xA3FB, 0xB3DA, 0xC33D, 0xD31C, 0xE37F, 0xF35E,
    0x02B1, 0x1290, 0x22F3, 0x32D2, 0x4235, 0x5214, 0x6277, 0x7256,
    0xB5EA, 0xA5CB, 0x95A8, 0x8589, 0xF56E, 0xE54F, 0xD52C, 0xC50D,
    0x34E2, 0x24C3, 0x14A0, 0x0481, 0x7466, 0x6447, 0x5424, 0x4405,
    0xA7DB, 0xB7FA, 0x8799, 0x97B8, 0xE75F, 0xF77E, 0xC71D, 0xD73C,
    0x26D3, 0x36F2, 0x0691, 0x16B0, 0x6657, 0x7676, 0x4615, 0x5634,
    0xD94C, 0xC96D, 0xF90E, 0xE92F, 0x99C8, 0x89E9, 0xB98A, 0xA9AB,
    0x5844, 0x4865, 0x7806, 0x6827, 0x18C0, 0x08E1, 0x3882, 0x28A3,
    0xCB7D, 0xDB5C, 0xEB3F, 0xFB1E, 0x8BF9, 0x9BD8, 0xABBB, 0xBB9A,
    0x4A75, 0x5A54, 0x6A37, 0x7A16, 0x0AF1, 0x1AD0, 0x2AB3, 0x3A92,
    0xFD2E, 0xED0F, 0xDD6C, 0xCD4D, 0xBDAA, 0xAD8B, 0x9DE8, 0x8DC9,
    0x7C26, 0x6C07, 0x5C64, 0x4C45, 0x3CA2, 0x2C83, 0x1CE0, 0x0CC1,
    0xEF1F, 0xFF3E, 0xCF5D, 0xDF7C, 0xAF9B, 0xBFBA, 0x8FD9, 0x9FF8,
    0x6E17, 0x7E36, 0x4E55, 0x5E74, 0x2E93, 0x3EB2, 0x0ED1, 0x1EF0,
};

// One CRC8 byte step (feedback 0xD980) on a 16-bit register; only the low 8 bits of b count.
inline uint32_t crc8Step(uint32_t r, uint32_t b) {
  // The byte enters the high half, and each shift that pushes out a set top bit mixes in the
  // feedback. From register 0, byte 1 reaches 0x8000 after seven shifts and ends as 0xD980.
  r = (r ^ ((b & 0xFF) << 8)) & 0xFFFF;
  for (int i = 0; i < 8; ++i) r = ((r & 0x8000) ? ((r << 1) ^ 0xD980) : (r << 1)) & 0xFFFF;
  return r;
}

// One CRC16 byte step, bit by bit.
inline uint32_t crc16Step(uint32_t r, uint32_t b) {
  // The mask also drops register bits above 16, which matters for CRC16Single, where the caller
  // supplies the register. From 0, byte 1 gives 0x1021, the table's entry 1.
  r = (r ^ ((b & 0xFF) << 8)) & 0xFFFF;
  for (int i = 0; i < 8; ++i) r = ((r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1)) & 0xFFFF;
  return r;
}

// One CRC16 byte step through the table.
inline uint32_t crc16TableStep(uint32_t r, uint32_t b) {
  // The register must be at most 0xFFFF or the index leaves the table; the result again fits 16
  // bits. Register 0x1021 with byte 2 takes entry 0x12 (0x3273), and 0x2100 xor 0x3273 gives
  // 0x1373.
  return ((r & 0xFF) << 8) ^ kCrc16Table[(b & 0xFF) ^ (r >> 8)];
}

// The element at index i, or subscript out of range (9) when the array is too short.
template <class T>
T At(const std::vector<T>& data, int32_t i, const char* source) {
  // Tested per element, so a count beyond the array raises only when the loop reaches the first
  // missing one. Callers count up from 0, so the cast never sees a negative index.
  if (static_cast<size_t>(i) >= data.size()) RaisePlatform(errSubscriptOutOfRange, source);
  return data[static_cast<size_t>(i)];
}

// CRC8 with the low byte cleared between elements; check(element) may refuse an element.
template <class T, class Check>
int32_t crc8Cleared(const std::vector<T>& data, int32_t n, const char* source, Check check) {
  uint32_t r = 0, carried = 0;
  for (int32_t i = 0; i < n; ++i) {
    T b = At(data, i, source);
    check(b);
    r = crc8Step(carried, static_cast<uint32_t>(b));
    // Dropping the low byte is what separates this from CRC8_RZX: after a single element 1 the
    // register is 0xD980, but 0xD900 goes into the next step.
    carried = r & 0xFF00;
  }
  return static_cast<int32_t>((r & 0xFF00) >> 8);
}

template <class T>
int32_t crc16Table(const std::vector<T>& data, int32_t n, const char* source) {
  uint32_t r = 0;
  // Elements may be signed; the step masks them, so -1 counts as 0xFF.
  for (int32_t i = 0; i < n; ++i) r = crc16TableStep(r, static_cast<uint32_t>(At(data, i, source)));
  return static_cast<int32_t>(r);
}

}  // namespace

int16_t clsUtil__Math::CRC8_RZX(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const {
  uint32_t r = 0;
  // The full 16-bit register carries over between bytes, so results can differ from CRC8 from the
  // second byte on. Only the high byte is returned: the single byte 1 gives 0xD9, or 217.
  for (int32_t i = 0; i < NofBytes_I; ++i) r = crc8Step(r, At(bDataBytes_I, i, "CRC8_RZX"));
  return static_cast<int16_t>(r >> 8);
}

int32_t clsUtil__Math::CRC16Fast(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const {
  return crc16Table(bDataBytes_I, NofBytes_I, "CRC16Fast");
}

int32_t clsUtil__Math::CRC16IntegerByteFast(const std::vector<int16_t>& DataBytes_I, int32_t NofBytes_I) const {
  return crc16Table(DataBytes_I, NofBytes_I, "CRC16IntegerByteFast");
}

int32_t clsUtil__Math::CRC16LongByteFast(const std::vector<int32_t>& DataBytes_I, int32_t NofBytes_I) const {
  return crc16Table(DataBytes_I, NofBytes_I, "CRC16LongByteFast");
}

int32_t clsUtil__Math::CRC16UnicodeFast(std::string DataBytes_I, int32_t NofBytes_I) const {
  // The length is tested before the loop, with a different error than the array members raise for
  // a count that is too large. A negative count passes the test and gives 0.
  if (NofBytes_I > 0 && static_cast<size_t>(NofBytes_I) > DataBytes_I.size())
    RaisePlatform(errInvalidProcedureCall, "CRC16UnicodeFast");
  uint32_t r = 0;
  for (int32_t i = 0; i < NofBytes_I; ++i)
    r = crc16TableStep(r, static_cast<uint8_t>(DataBytes_I[static_cast<size_t>(i)]));
  return static_cast<int32_t>(r);
}

int16_t clsUtil__Math::CRC8(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const {
  return static_cast<int16_t>(crc8Cleared(bDataBytes_I, NofBytes_I, "CRC8", [](uint8_t) {}));
}

int16_t clsUtil__Math::CRC8IntegerByte(const std::vector<int16_t>& DataBytes_I, int32_t NofBytes_I) const {
  return static_cast<int16_t>(crc8Cleared(DataBytes_I, NofBytes_I, "CRC8IntegerByte", [](int16_t) {}));
}

int32_t clsUtil__Math::CRC8LongByte(const std::vector<int32_t>& DataBytes_I, int32_t NofBytes_I) const {
  // The register is a 32-bit signed number that is doubled with the element in its high byte: elements
  // beyond +/-2^22 overflow.
  return crc8Cleared(DataBytes_I, NofBytes_I, "CRC8LongByte", [](int32_t b) {
    // The whole element is tested although only its low 8 bits enter the CRC. The limit follows
    // from 4194304 x 256 x 2 = 2^31, the first value beyond int32_t.
    if (b < -4194304 || b > 4194303) RaisePlatform(errOverflow, "CRC8LongByte");
  });
}

// Gives the same result as CRC16Fast, working out the eight shifts each time instead of looking
// them up.
int32_t clsUtil__Math::CRC16(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const {
  uint32_t r = 0;
  for (int32_t i = 0; i < NofBytes_I; ++i) r = crc16Step(r, At(bDataBytes_I, i, "CRC16"));
  return static_cast<int32_t>(r);
}

// Start the register at 0 and pass each byte in order with the same variable to get the value
// CRC16 gives. The result comes back only through CRC16Single_IO; the return value is an empty
// Variant. On overflow the register is left unchanged.
Variant clsUtil__Math::CRC16Single(const uint8_t& bDataByte_I, int32_t& CRC16Single_IO) const {
  // The register is doubled as a 32-bit signed number: values beyond +/-2^30 overflow.
  if (CRC16Single_IO < -1073741824 || CRC16Single_IO > 1073741823) RaisePlatform(errOverflow, "CRC16Single");
  CRC16Single_IO = static_cast<int32_t>(crc16Step(static_cast<uint32_t>(CRC16Single_IO), bDataByte_I));
  return Variant();
}

Variant clsUtil__Math::Log_10(const Variant& Val_I) const {
  if (Val_I.IsNull()) RaisePlatform(errTypeMismatch, "Log_10");
  double x = Val_I.ToDouble();
  // Written as a negation so that NaN is refused along with zero and negative numbers.
  if (!(x > 0.0)) RaisePlatform(errInvalidProcedureCall, "Log_10");
  return Variant(std::log(x) / std::log(10.0));
}

float clsUtil__Math::PlotFrequency(float StartFreq_I, float StopFreq_I, int32_t TotalPoints_I,
                                   int32_t CurrentPoint_I) const {
  // The logarithms come before the range check, so a zero or negative frequency raises Log_10's
  // invalid procedure call and not the library error below.
  float a = static_cast<float>(Log_10(Variant(StartFreq_I)).ToDouble());
  float s = static_cast<float>(Log_10(Variant(StopFreq_I)).ToDouble() - a);
  // At least two points are needed, as TotalPoints_I - 1 is the divisor below.
  if (TotalPoints_I < 2 || !(StartFreq_I < StopFreq_I) || CurrentPoint_I > TotalPoints_I)
    Raise(LibError, "PlotFrequency!", "Invalid value!");
  // Points are counted from 1 and spaced evenly in the exponent: from 10 to 1000 with 3 points,
  // point 2 gives 2 x 1 / 2 + 1 = 2, hence 100.
  double x = static_cast<double>(s) * (static_cast<double>(CurrentPoint_I) - 1.0) /
                 (static_cast<double>(TotalPoints_I) - 1.0) +
             static_cast<double>(a);
  return static_cast<float>(std::pow(10.0, x));
}

}  // namespace Toolbox37
