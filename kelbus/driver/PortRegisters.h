// Byte-wide access to the UART registers through the kit's port-I/O layer.
#pragma once

#include <cstdint>

namespace Kelbus55::detail {

uint8_t ReadPortRegister(int32_t address);
void WritePortRegister(int32_t address, uint8_t value);

}  // namespace Kelbus55::detail
