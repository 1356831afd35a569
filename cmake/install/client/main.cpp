// Uses each installed library once: the utility library's version, a bus driver and a message handler, the RQ-Bus
// port, frame driver and both masters, the GPIB adapter handler and the data file validator.
#include <iostream>
#include <memory>

#include "filecheck/JWV_0001.h"
#include "gpib/clsGpibBridge.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "rqbus/frame/Main.h"
#include "rqbus/master/Main.h"
#include "rqbus/master221/Main.h"
#include "rqbus/port/Main.h"
#include "toolbox/core/Utl.h"

int main() {
  Toolbox37::Utl utl;
  auto driver = std::make_shared<Kelbus55::clsDriver>();
  Telh55::clsHandler handler;
  PortZ15::Main port;
  RQBDrv25::Main frames;
  RQBusM45::Main master;
  RQBusM221::Main master221;
  GpibBridge15::clsGpibBridge gpib;
  Chk15_01::JWV_0001 validator;
  std::cout << "Toolbox37 " << utl.Version() << ", port open: " << driver->Open_()
            << ", telegram: " << handler.MsgTelegram() << ", RQ-Bus port open: " << port.PortOpen()
            << ", frame port: " << frames.Comm()->Port() << ", master to: " << master.Message()->ToAddress()
            << ", older master to: " << master221.Handler()->ToAddress_()
            << ", GPIB adapters: " << gpib.AdaptersSupported_().size()
            << ", validator error: \"" << validator.GetLastError_() << "\"\n";
  return driver->Open_() || port.PortOpen() ? 1 : 0;
}
