// Records the plain message boxes shown while it lives (each answered with OK).
#pragma once

#include <vector>

#include "toolbox/core/Hooks.h"

namespace Toolbox37::test {

struct BoxRecorder {
  std::vector<hooks::MsgBoxRequest> boxes;
  hooks::MsgBoxHandler old;
  BoxRecorder() {
    old = hooks::SetMsgBoxHandler([this](const hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      return int32_t{hooks::mrOK};
    });
  }
  ~BoxRecorder() { hooks::SetMsgBoxHandler(old); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
};

}  // namespace Toolbox37::test
