// Fuzz harness of the Linux-GPIB backends: what Linux-GPIB's user library returns (status words, error codes,
// counts, listener lists, received bytes, status bytes) comes from the input, through a library of our own loaded
// as the user's would be (fuzz/libgpib, named by GPIBBRIDGE15_LIBGPIB). The first byte picks the adapter; each
// adapter member then runs on whatever the library answers. Nothing may fail beyond the adapters' own refusals;
// a failed call always has a reason in words, the bus scan never addresses an end-of-list marker and lists at most
// 31 instruments, and a received text never exceeds the adapter's buffer.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gpib/Error.h"
#include "gpib/LinuxGpib.h"
#include "gpib/SiclAdapter.h"
#include "gpib/clsNI1284.h"
#include "gpib/sicl/Sicl.h"

namespace {

using FeedFn = void (*)(const uint8_t*, size_t);
using CountFn = int (*)();
FeedFn feed = nullptr;
CountFn noaddrSends = nullptr;

void check(bool condition) {
  if (!condition) std::abort();
}

// Runs one member; when it traced a failed call (a new trace entry with a nonzero error value), it says why.
template <typename Adapter, typename Member>
void member(Adapter& adapter, Member call) {
  const int16_t before = adapter.Trace().taskNo;
  call();
  if (adapter.Trace().taskNo != before && adapter.Error_() != 0) check(!adapter.FailureReason().empty());
}

template <typename Adapter>
void readInfo(Adapter& adapter) {
  for (int16_t subject = 200; subject <= 211; ++subject) {
    try {
      (void)adapter.Info_(subject);
    } catch (const GpibBridge15::Error&) {
      // "Unknown subject!"
    }
  }
}

// The members on a device, each on whatever the library answers.
template <typename Adapter>
void deviceMembers(Adapter& adapter, std::size_t receiveBuffer) {
  member(adapter, [&] { adapter.IBSend_(5, "*IDN?"); });
  member(adapter, [&] { check(adapter.IBReceive_(5).size() <= receiveBuffer); });
  member(adapter, [&] { (void)adapter.IBDeviceStatus_(5); });
  member(adapter, [&] { (void)adapter.IBDeviceAvailable_(5); });
  member(adapter, [&] { adapter.IBDeviceRemote_(5, true); });
  member(adapter, [&] { adapter.IBDeviceRemote_(5, false); });
  member(adapter, [&] { adapter.IBDeviceClear_(30); });
}

void runNi(uint8_t board) {
  GpibBridge15::clsNI1284 ni;
  ni.BoardAddress_(board);
  member(ni, [&] { ni.BoardOpen_(true); });
  bool failed = false;
  member(ni, [&] { failed = ni.FindDevices_(); });
  check(noaddrSends() == 0);
  check(ni.DeviceListCount_() >= 0 && ni.DeviceListCount_() <= 31);
  if (!failed) {
    for (int16_t n = ni.DeviceListCount_(); n <= 32; ++n) check(ni.DeviceListAddress_(n) == -1);
  }
  deviceMembers(ni, 4096);
  readInfo(ni);
  member(ni, [&] { ni.BoardOpen_(false); });
}

template <typename Adapter>
void runSicl(uint8_t board) {
  Adapter adapter;
  adapter.BoardAddress_(board);
  member(adapter, [&] { adapter.BoardOpen_(true); });
  if (adapter.BoardOpen_()) {
    deviceMembers(adapter, Adapter::kReceiveBufferSize);
    member(adapter, [&] { adapter.IBDeviceClear_(31); });
  }
  readInfo(adapter);
  member(adapter, [&] { adapter.BoardOpen_(false); });
  // A failed open or close leaves sessions open in the layer's table; every input starts with an empty one.
  for (GpibBridge15::sicl::INST id = 1; id <= 40; ++id) GpibBridge15::sicl::iclose(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv(GpibBridge15::linuxgpib::kLibraryVariable, FUZZ_LIBGPIB, 1);
  if (!GpibBridge15::linuxgpib::detail::LoadFromEnvironment()) std::abort();
  void* handle = dlopen(FUZZ_LIBGPIB, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) std::abort();
  feed = reinterpret_cast<FeedFn>(dlsym(handle, "fuzzgpib_feed"));
  noaddrSends = reinterpret_cast<CountFn>(dlsym(handle, "fuzzgpib_noaddr_sends"));
  if (feed == nullptr || noaddrSends == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  feed(data + 1, size - 1);
  const uint8_t board = static_cast<uint8_t>((data[0] >> 2) % 4);
  switch (data[0] % 3) {
    case 0: runNi(board); break;
    case 1: runSicl<GpibBridge15::clsA82350>(board); break;
    default: runSicl<GpibBridge15::clsNIUSBB>(board); break;
  }
  return 0;
}
