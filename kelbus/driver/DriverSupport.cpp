#include <atomic>

#include "kelbus/driver/DriverState.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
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
    setting = answer.ToLong();
    return;
  }
  Toolbox37::detail::RequestBip(1, 0);
  Toolbox37::hooks::MsgBox("Non-numeric value loaded!\n\nSetting-name: " + key + ".\n\n" + texts.BoxLastLine,
                           Toolbox37::hooks::mbCritical, texts.BoxTitle);
}

void SetFixedReceiveTimerTicks(int32_t ticks) { g_fixedTicks = ticks; }
int32_t FixedReceiveTimerTicks() { return g_fixedTicks; }

}  // namespace Kelbus55::detail
