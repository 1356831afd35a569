// Small descriptor helpers of the simulated peers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Writes all bytes to a (non-blocking) descriptor, waiting while it is full.
void WriteFully(int fd, std::string_view bytes);
// Reads what is there now (at most max bytes), without waiting.
std::string ReadNow(int fd, size_t max = SIZE_MAX);
// The monotonic clock of the machine in milliseconds (peer threads run on real time).
int64_t MonotonicMs();
int64_t MonotonicNs();

}  // namespace sim
