#include "toolbox/core/BipRequest.h"

#include "toolbox/core/clsUtil__Sound.h"

namespace Toolbox37::detail {

namespace {
BipObserver& Observer() {
  static BipObserver o;
  return o;
}
}  // namespace

void RequestBip(int16_t beeps, int32_t duration) {
  if (Observer()) {
    Observer()(beeps, duration);
    return;
  }
  Internal<clsUtil__Sound>().Bip(beeps, duration);
}

BipObserver SetBipObserver(BipObserver observer) {
  BipObserver old = std::move(Observer());
  Observer() = std::move(observer);
  return old;
}

}  // namespace Toolbox37::detail
