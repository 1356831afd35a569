// Checksums of the bus protocols (CRC8 with feedback 0xD980 in a 16-bit register, CRC-16/XMODEM) and
// logarithms (reached through Utl's Math property). Stateless.
//
// Arrays are read at indices 0 to NofBytes_I - 1; a shorter array fails with subscript out of range (9).
// Every element counts with its low 8 bits: the bitwise routines shift the higher bits out by themselves,
// and the table-driven ones reduce the element to its low 8 bits before the lookup, so all routines agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Math {
 public:
  explicit clsUtil__Math(HelperKey) {}

  // CRC8 with the register kept whole between bytes (the older controller family); 0..255.
  int16_t CRC8_RZX(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const;
  // CRC-16/XMODEM, table-driven; 0..65535.
  int32_t CRC16Fast(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const;
  int32_t CRC16IntegerByteFast(const std::vector<int16_t>& DataBytes_I, int32_t NofBytes_I) const;
  int32_t CRC16LongByteFast(const std::vector<int32_t>& DataBytes_I, int32_t NofBytes_I) const;
  // Over the characters 1 to NofBytes_I of a text (Windows-1252 bytes); invalid procedure call (5) when
  // the text is shorter.
  int32_t CRC16UnicodeFast(std::string DataBytes_I, int32_t NofBytes_I) const;
  // CRC8 with the register's low byte cleared after each byte; 0..255.
  int16_t CRC8(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const;
  int16_t CRC8IntegerByte(const std::vector<int16_t>& DataBytes_I, int32_t NofBytes_I) const;
  // Overflow (6) for an element outside -4,194,304..4,194,303.
  int32_t CRC8LongByte(const std::vector<int32_t>& DataBytes_I, int32_t NofBytes_I) const;
  // CRC-16/XMODEM, bit by bit; 0..65535.
  int32_t CRC16(const std::vector<uint8_t>& bDataBytes_I, int32_t NofBytes_I) const;
  // One CRC-16/XMODEM byte step applied to the caller's register in place; returns an empty Variant.
  // Overflow (6) for a register outside -1,073,741,824..1,073,741,823 (the register is then left as it was).
  Variant CRC16Single(const uint8_t& bDataByte_I, int32_t& CRC16Single_IO) const;
  // Common logarithm as a Variant holding a double; invalid procedure call (5) for 0 or below,
  // the conversion's error (type mismatch, 13) for a value that is no number.
  Variant Log_10(const Variant& Val_I) const;
  // The frequency of point CurrentPoint_I (1-based) of TotalPoints_I points spaced evenly on a
  // logarithmic axis from StartFreq_I to StopFreq_I.
  float PlotFrequency(float StartFreq_I, float StopFreq_I, int32_t TotalPoints_I, int32_t CurrentPoint_I) const;
};

}  // namespace Toolbox37
