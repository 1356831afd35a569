/*
 * Helpers around the line access: the UART lookup and its port check, error texts, the handling of
 * a loaded setting, and the reading of how long a thread has waited for a processor. That reading
 * comes from a replaced source if one is set, is 0 on a clock that is not the real one, and
 * otherwise comes from the system's statistics. The replaced source and the fixed ticks are shared
 * by the whole process, while the statistics file is held per thread.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>

#include "kelbus/driver/DriverState.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil__Appl.h"

namespace Kelbus55::detail {

namespace {
std::atomic<int32_t> g_fixedTicks{0};
}  // namespace

int32_t UartBaseOfPort(int32_t comPort) {
  switch (comPort) {
    case 1: return 0x3F8;
    case 2: return 0x2F8;
    case 3: return 0x3E8;
    case 4: return 0x2E8;
    // 0 can mark "no UART" because none of the four bases is 0; CheckRs485Port relies on it, so
    // port 5 raises.
    default: return 0;
  }
}

void CheckRs485Port(int32_t comPort) {
  if (UartBaseOfPort(comPort) == 0)
    Toolbox37::Raise(Toolbox37::LibError, kDriverClass,
                     ErrDescription(Toolbox37::detail::ProcedureName(kDriverClass, "ComPort_"), "Invalid COM-port no.!"));
}

std::string ErrDescription(const std::string& procedure, const std::string& description) {
  return Toolbox37::detail::Internal<Toolbox37::clsUtil__Appl>().ErrDescription(procedure, description);
}

std::string ErrDescription(const std::string& procedure, const std::string& description, const std::string& details) {
  return Toolbox37::detail::Internal<Toolbox37::clsUtil__Appl>().ErrDescription(procedure, description,
                                                                                Toolbox37::Variant(details));
}

void TakeLoadedSetting(const Toolbox37::Variant& answer, const std::string& key, int32_t& setting,
                       const SettingsLoadTexts& texts) {
  // An empty holder: the fixed text names no setting, so the key follows it, as in the box below.
  if (answer.IsEmpty())
    Toolbox37::Raise(Toolbox37::UsageError, texts.NoValueSource,
                     std::string(texts.NoValueText) + "\n\nSetting-name: " + key + ".");
  if (answer.IsNull()) return;
  if (answer.IsNumeric()) {
    // If the conversion throws, the assignment does not happen and the setting keeps its old
    // value.
    setting = answer.ToLong();
    return;
  }
  Toolbox37::detail::RequestBip(1, 0);
  Toolbox37::hooks::MsgBox("Non-numeric value loaded!\n\nSetting-name: " + key + ".\n\n" + texts.BoxLastLine,
                           Toolbox37::hooks::mbCritical, texts.BoxTitle);
}

namespace {
std::function<int64_t()>& runDelaySource() {
  // Built at the first call, so it is ready even when used during static initialization.
  static std::function<int64_t()> source;
  return source;
}
}  // namespace

int64_t ThreadRunDelayNs() {
  // Asked before the clock is looked at, so a test can supply delays on a simulated clock too.
  if (const auto& source = runDelaySource()) return source();
  if (dynamic_cast<Toolbox37::RealTimeSource*>(&Toolbox37::Clock()) == nullptr) return 0;
  return SystemThreadRunDelayNs();
}

int64_t SystemThreadRunDelayNs() {
  // The second number of the thread's scheduler statistics: the time it spent waiting on a run queue. The file is
  // opened once per thread and read again from its start at every reading.
  struct Stats {
    // The path resolves to the thread that opens it, so a descriptor shared between threads would
    // report the wrong one.
    int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ~Stats() {
      if (fd >= 0) ::close(fd);
    }
  };
  thread_local const Stats stats;
  if (stats.fd < 0) return 0;
  char text[128];
  // Reading at offset 0 needs no seek; one byte is left for the terminator that sscanf needs.
  const ssize_t n = ::pread(stats.fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  text[n] = '\0';
  unsigned long long run = 0, waited = 0;
  // "5000 1200 7" gives 1200; text without two numbers gives 0, so no delay is subtracted from a
  // time-out.
  return std::sscanf(text, "%llu %llu", &run, &waited) == 2 ? static_cast<int64_t>(waited) : 0;
}

void SetThreadRunDelaySource(std::function<int64_t()> source) { runDelaySource() = std::move(source); }

void SetFixedReceiveTimerTicks(int32_t ticks) { g_fixedTicks = ticks; }
int32_t FixedReceiveTimerTicks() { return g_fixedTicks; }

}  // namespace Kelbus55::detail
