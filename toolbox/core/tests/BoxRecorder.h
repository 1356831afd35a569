// Records the plain message boxes shown while it lives and answers them from a script: the next answer of
// `answers`, or the box's default button once the script is used up.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "toolbox/core/Hooks.h"

namespace Toolbox37::testsupport {

struct BoxRecorder {
  std::vector<hooks::MsgBoxRequest> boxes;
  std::deque<int32_t> answers;
  hooks::MsgBoxHandler old;
  BoxRecorder() {
    old = hooks::SetMsgBoxHandler([this](const hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      if (answers.empty()) return hooks::DefaultAnswer(r.Style);
      int32_t a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  ~BoxRecorder() { hooks::SetMsgBoxHandler(old); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
};

}  // namespace Toolbox37::testsupport
