#include "toolbox/core/BipRequest.h"

namespace Toolbox37::detail {

namespace {
BipObserver& Observer() {
  static BipObserver o;
  return o;
}
}  // namespace

void RequestBip(int16_t beeps, int32_t duration) {
  if (Observer()) Observer()(beeps, duration);
  // WIRE: Internal<clsUtil__Sound>().Bip(beeps, duration) once the sound helper offers Bip.
}

BipObserver SetBipObserver(BipObserver observer) {
  BipObserver old = std::move(Observer());
  Observer() = std::move(observer);
  return old;
}

}  // namespace Toolbox37::detail
