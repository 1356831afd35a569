// The state of one message handler, shared by its object members and its exchange.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelbus/msghandler/HandlerBus.h"
#include "kelbus/msghandler/clsHandler.h"
#include "kelbus/msghandler/frmSetup.h"

namespace Telh55 {

namespace detail {
// The output and the input buffer hold bytes 0 to 256.
inline constexpr int32_t kMsgBufferSize = 257;
}  // namespace detail

struct clsHandler::Impl {
  // Indexed by cmhd_MsgSettingsID (element 0 unused).
  std::array<int32_t, 9> settings{};
  bool initialized = false;
  std::string settingFile;
  std::shared_ptr<Kelbus55::clsDriver> driver;
  std::shared_ptr<detail::HandlerBus> bus;
  std::shared_ptr<frmSetup> window;

  // Never cleared: bytes stay until they are written again.
  std::vector<uint8_t> out = std::vector<uint8_t>(detail::kMsgBufferSize);
  std::vector<uint8_t> in = std::vector<uint8_t>(detail::kMsgBufferSize);
  // Extra tokens receive into this; what they bring is discarded.
  std::vector<uint8_t> scratch = std::vector<uint8_t>(detail::kMsgBufferSize);
  int32_t telegram = 0;
  int32_t outputCount = 0;
  int32_t inputCount = 0;
  int32_t inputCountExp = 0;
  cmhe_MsgProtocol protocol = cmhe_MessageSystem_;
  // MessageSystem task counters A and B (0 to 255), advanced before each header.
  int32_t counterA = 0;
  int32_t counterB = 0;
  // A poll has been made in the current exchange.
  bool inputDone = false;

  cmhb_TransmErrors error = cmhb_OK_;
  cmha_TransmStatus status = cmha_Online_;
  bool hasPrevious = false;
  cmha_TransmStatus previous = cmha_Online_;
  int32_t onlineCount = 0;
  int32_t offlineCount = 0;
  int32_t errorCount = 0;
  // The record of the last exchange.
  struct {
    int32_t slave = 0;
    std::vector<uint8_t> out;
    std::vector<uint8_t> in;
    int32_t outputCount = 0;
    int32_t inputCount = 0;
    int32_t inputCountExp = 0;
  } last;
};

}  // namespace Telh55
