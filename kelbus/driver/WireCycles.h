// The Kelbus wire cycles: the command cycle (a message from the master to one slave) and the token cycle (the
// master hands the bus to one slave), with the codings of the call block and the answer byte and the two CRC8
// schemes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelbus/driver/Export.h"
#include "kelbus/driver/LineAccess.h"
#include "kelbus/driver/clsDriver.h"

namespace Kelbus55::detail {

// The 17 settings, indexed by cdrb_SettingID (element 0 unused).
using SettingValues = std::array<int32_t, 18>;

// CRC8 of bytes[0..n-1] in scheme 0 (low register byte cleared between bytes) or 1 (register kept whole). Any other
// scheme raises 10000 without a source, with the text "SW Error: " and swErrorNo.
KELBUS55_API uint8_t KelbusCrc8(int32_t scheme, const std::vector<uint8_t>& bytes, int32_t n, const char* swErrorNo);

// Address byte of a call block: 2S + 1 (message to S) or 2S (token for S); overflow error outside a byte.
KELBUS55_API uint8_t AddressByte(int32_t slave, bool message);
// Length byte of a call block: 2N for N < 128, 2(N - 128) + 1 for 128..255; overflow error otherwise.
KELBUS55_API uint8_t LengthByte(int32_t n);
// The message length of a length byte.
KELBUS55_API int32_t LengthOfLengthByte(uint8_t lengthByte);
// The message length announced by a token's answer byte A >= 2.
KELBUS55_API int32_t LengthOfAnswerByte(uint8_t answer);

// The command cycle: sends bytes[0..n-1] to the slave and writes their CRC16 into bytes[n] and bytes[n + 1].
KELBUS55_API cdrd_TransmError RunCommandCycle(LineAccess& line, const SettingValues& settings, int32_t slave,
                                              std::vector<uint8_t>& bytes, int32_t n);
// The token cycle: on success the slave's message is in rx from element 0 and received holds its length; on every
// error received is 0.
KELBUS55_API cdrd_TransmError RunTokenCycle(LineAccess& line, const SettingValues& settings, int32_t slave,
                                            std::vector<uint8_t>& rx, int32_t& received);

}  // namespace Kelbus55::detail
