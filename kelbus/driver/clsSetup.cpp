#include "kelbus/driver/clsSetup.h"

namespace Kelbus55 {

clsSetup::clsSetup() = default;
clsSetup::~clsSetup() = default;

void clsSetup::Visible(bool /*value*/) {}
bool clsSetup::Visible() const { return false; }

}  // namespace Kelbus55
