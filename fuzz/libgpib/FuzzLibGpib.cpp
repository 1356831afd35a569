// A Linux-GPIB user library for the fuzz harness of the Linux-GPIB backends (gpib_linuxgpib_fuzz): every routine
// answers from the bytes the harness feeds it (`fuzzgpib_feed`), in call order: the status word, the error code
// and the count the routine leaves behind, and what it writes back (listener entries, a listen flag, a status byte,
// received bytes, at most as many as the caller's buffer holds). Past the end of the bytes every routine succeeds
// with nothing. It records where the bus scan's Send went, so the harness can check that no end-of-list marker
// (NOADDR) was ever addressed. Built as libgpib.so.0 in a folder of its own; loaded by the harness only.
#include <cstddef>
#include <cstdint>

namespace {

// Linux-GPIB's documented values.
using Addr4882_t = unsigned short;
constexpr Addr4882_t NOADDR = 0xFFFF;

const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_at = 0;
int g_status = 0;
int g_error = 0;
long g_count = 0;
int g_noaddrSends = 0;

uint32_t take(size_t bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = (value << 8) | (g_at < g_size ? g_data[g_at++] : 0u);
  return value;
}

// The status, error and count of one routine; returns the status.
int outcome() {
  g_status = static_cast<int>(take(2));
  g_error = static_cast<int>(take(1));
  // Counts are mostly small; a marker byte picks a wide (possibly negative) one.
  const uint32_t kind = take(1);
  g_count = (kind & 0x80) != 0 ? static_cast<long>(static_cast<int32_t>(take(4))) : static_cast<long>(kind);
  return g_status;
}

}  // namespace

#define FUZZGPIB_EXPORT extern "C" __attribute__((visibility("default")))

FUZZGPIB_EXPORT void fuzzgpib_feed(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  g_at = 0;
  g_status = g_error = 0;
  g_count = 0;
  g_noaddrSends = 0;
}

FUZZGPIB_EXPORT int fuzzgpib_noaddr_sends() { return g_noaddrSends; }

FUZZGPIB_EXPORT int ibonl(int, int) { return outcome(); }
FUZZGPIB_EXPORT int ibln(int, int, int, short* found_listener) {
  *found_listener = static_cast<short>(take(1));
  return outcome();
}
FUZZGPIB_EXPORT int ibtmo(int, int) { return outcome(); }
FUZZGPIB_EXPORT int ibsre(int, int) { return outcome(); }
FUZZGPIB_EXPORT void SendIFC(int) { outcome(); }
FUZZGPIB_EXPORT void FindLstn(int, const Addr4882_t padList[], Addr4882_t resultList[], int maxNumResults) {
  // The address list ends with NOADDR (a list without its end is the caller's fault).
  int listed = 0;
  while (padList[listed] != NOADDR)
    if (++listed > 1024) __builtin_trap();
  // The entries written: as many as the input says, at most the limit.
  const int written = static_cast<int>(take(1)) % (maxNumResults + 1);
  for (int i = 0; i < written; ++i) resultList[i] = static_cast<Addr4882_t>(take(2));
  outcome();
}
FUZZGPIB_EXPORT void Send(int, Addr4882_t address, const void* data, long count, int) {
  if (address == NOADDR) ++g_noaddrSends;
  volatile char sink = 0;
  for (long i = 0; i < count; ++i) sink = static_cast<const char*>(data)[i];
  (void)sink;
  outcome();
}
FUZZGPIB_EXPORT void Receive(int, Addr4882_t, void* buffer, long count, int) {
  const long n = static_cast<long>(take(2)) % (count + 1);
  for (long i = 0; i < n; ++i) static_cast<char*>(buffer)[i] = static_cast<char>(take(1));
  outcome();
}
FUZZGPIB_EXPORT void DevClear(int, Addr4882_t) { outcome(); }
FUZZGPIB_EXPORT void SetRWLS(int, const Addr4882_t[]) { outcome(); }
FUZZGPIB_EXPORT void EnableRemote(int, const Addr4882_t[]) { outcome(); }
FUZZGPIB_EXPORT void EnableLocal(int, const Addr4882_t[]) { outcome(); }
FUZZGPIB_EXPORT void ReadStatusByte(int, Addr4882_t, short* result) {
  *result = static_cast<short>(take(2));
  outcome();
}
FUZZGPIB_EXPORT int ThreadIbsta() { return g_status; }
FUZZGPIB_EXPORT int ThreadIberr() { return g_error; }
FUZZGPIB_EXPORT long ThreadIbcntl() { return g_count; }
