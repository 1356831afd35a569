#include <atomic>

#include "kelbus/driver/DriverState.h"

namespace Kelbus55::detail {

namespace {
std::function<void(int32_t)>& BeepHandler() {
  static std::function<void(int32_t)> handler;
  return handler;
}
std::atomic<int32_t> g_fixedTicks{0};
}  // namespace

int32_t UartBaseOfPort(int32_t comPort) {
  switch (comPort) {
    case 1: return 0x3F8;
    case 2: return 0x2F8;
    case 3: return 0x3E8;
    case 4: return 0x2E8;
    default: return 0;
  }
}

std::string ErrDescription(const std::string& procedure, const std::string& description) {
  return "Procedure:     " + procedure + "\nDescription:    " + description;
}

std::string ErrDescription(const std::string& procedure, const std::string& description, const std::string& details) {
  return ErrDescription(procedure, description) + "\nDetails:           " + details;
}

void Beep(int32_t count) {
  if (BeepHandler()) BeepHandler()(count);
}

void SetBeepHandler(std::function<void(int32_t)> handler) { BeepHandler() = std::move(handler); }

void SetFixedReceiveTimerTicks(int32_t ticks) { g_fixedTicks = ticks; }
int32_t FixedReceiveTimerTicks() { return g_fixedTicks; }

}  // namespace Kelbus55::detail
