// kelbus-client: opens the Kelbus on a serial port, runs one bus cycle and executes one telegram, as a program of
// another project uses the bus libraries.
//
//   kelbus-client [PORT [SLAVE]]     PORT: the serial port's number (1 = COM1, default 1); SLAVE: the controller's
//                                    bus address (default 1)
//
// The port's device comes from the port map (~/.config/Toolbox37/serial-ports.ini, or the file that
// TOOLBOX37_SERIAL_PORTS names): point COM1 at the adapter, or at the terminal that kelbus-sim prints.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "kelbus/driver/Main.h"
#include "kelbus/msghandler/Main.h"
#include "toolbox/core/Error.h"

namespace {

// The driver asks for its 17 settings while Initialize runs, by name; every one must be answered. These are their
// usual values, the slave's time-outs (character periods) with room for a USB adapter or a pseudo-terminal.
const std::map<std::string, int32_t> kDriverSettings = {
    {"UseUartBuffer", 0},     {"CheckCRC", -1},     {"TanswerMaxCommand", 99},       {"TanswerMaxToken", 99},
    {"TacknowledgeMax", 99},  {"TmessageMax", 99},  {"TslaveSyncMax", 99},           {"TbusFreeMax", 99},
    {"TbyteMax", 2},          {"TstartSyncMin", 1}, {"TdelayMin", 1},                {"TstartMin", 1},
    {"TfreeMin", 9},          {"MasterAddress", 126}, {"Stopbits", 2},               {"StopbitProlongationDelay", 0},
    {"CRCScheme", 0},
};

// The message handler's eight settings (retries and extra tokens), at their usual values but for the repetitions of
// an unanswered command or poll and of a failed exchange: twice, as over a USB adapter or a pseudo-terminal an
// answer can come too late now and then (a simulated slave runs beside the client on the same processors).
const std::map<std::string, int32_t> kHandlerSettings = {
    {"ErrorRetryMaxCount", 2},          {"CommandRejectRetryMaxCount", 3}, {"CommandNoResponseRetryMaxCount", 2},
    {"TokenRejectRetryMaxCount", 3},    {"TokenNoResponseRetryMaxCount", 2}, {"PreTokens", 1},
    {"PostTokens", 1},                  {"ErrorTokens", 1},
};

// The controller's device information: telegram 0x011B, a request of the 10-byte message header only, a reply of
// the header and at least 9 bytes.
constexpr int32_t kDeviceInfo = 0x011B;
constexpr int32_t kHeaderBytes = 10;
constexpr int32_t kDeviceInfoBytes = 9;

}  // namespace

int main(int argc, char** argv) {
  const int32_t port = argc > 1 ? std::atoi(argv[1]) : 1;
  const int32_t slave = argc > 2 ? std::atoi(argv[2]) : 1;
  try {
    // The library's top object: its driver has the serial line (a clsDriver made on its own has none).
    Kelbus55::Main kelbus;
    kelbus.QuerySetting.Connect([](Kelbus55::cdrb_SettingID, const std::string& name, Toolbox37::Variant& value) {
      value = Toolbox37::Variant(kDriverSettings.at(name));
    });
    std::shared_ptr<Kelbus55::clsDriver> driver = kelbus.Driver();
    driver->Initialize();
    driver->LineMode(Kelbus55::cdri_RS232_);
    driver->SlaveAddress(slave);
    driver->BaudRate(19200);
    driver->ComPort(port);
    driver->Open_(true);  // calibrates the receive timer: about two seconds
    std::printf("COM%d open at %d baud\n", port, driver->BaudRate());

    // One bus cycle: a token to the slave, which answers or rejects it when it is there.
    std::printf("slave %d present: %s\n", slave, driver->SlavePresent() ? "yes" : "no");

    // The message handler on top of the driver: one telegram, with its retries and tokens.
    Telh55::Main telh;
    telh.SettingRequested.Connect([](Telh55::cmhd_MsgSettingsID, const std::string& name, Toolbox37::Variant& value) {
      value = Toolbox37::Variant(kHandlerSettings.at(name));
    });
    std::shared_ptr<Telh55::clsHandler> handler = telh.Handler();
    handler->Initialize(driver);
    handler->MsgTelegram(kDeviceInfo);
    handler->MsgOutputCount(kHeaderBytes);
    handler->MsgInputCountExp(-(kHeaderBytes + kDeviceInfoBytes));  // negative: at least
    if (handler->MsgExecute() != Telh55::cmhb_OK_) {
      std::printf("device information: failed: %s\n", handler->TransmErrorDescription().c_str());
      driver->Open_(false);
      return 1;
    }
    std::printf("device information:");
    for (int32_t i = kHeaderBytes; i < handler->MsgInputCount(); ++i) std::printf(" %02X", handler->MsgInput(i));
    std::printf("\n");
    driver->Open_(false);
    return 0;
  } catch (const Toolbox37::Error& e) {
    std::fprintf(stderr, "error %d (%s):\n%s\n", static_cast<int>(e.Number()), e.Source().c_str(),
                 e.Description().c_str());
    return 1;
  }
}
