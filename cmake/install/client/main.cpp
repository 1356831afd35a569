// Uses each installed library once: the utility library's version, a bus driver and a message handler.
#include <iostream>
#include <memory>

#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Utl.h"

int main() {
  Toolbox37::Utl utl;
  auto driver = std::make_shared<Kelbus55::clsDriver>();
  Telh55::clsHandler handler;
  std::cout << "Toolbox37 " << utl.Version() << ", port open: " << driver->Open_()
            << ", telegram: " << handler.MsgTelegram() << "\n";
  return driver->Open_() ? 1 : 0;
}
