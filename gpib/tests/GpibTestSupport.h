// Shared pieces of the GPIB tests: a simulated bus attached for one test, recorders of boxes, of the hourglass and
// of owner callbacks, and the error of a call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "gpib/Error.h"
#include "gpib/GpibTypes.h"
#include "gpib/Hooks.h"
#include "sim/gpib/SimGpibBus.h"

namespace GpibBridge15::testsupport {

class BoxRecorder {
 public:
  BoxRecorder() {
    former_ = hooks::SetMsgBoxHandler([this](const hooks::BoxRequest& request) {
      boxes.push_back(request);
      return hooks::kAnswerOk;
    });
  }
  ~BoxRecorder() { hooks::SetMsgBoxHandler(former_); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  std::vector<hooks::BoxRequest> boxes;

 private:
  hooks::MsgBoxHandler former_;
};

class BusyRecorder {
 public:
  BusyRecorder() {
    former_ = hooks::SetBusyCursorHandler([this](bool busy) { states.push_back(busy); });
  }
  ~BusyRecorder() { hooks::SetBusyCursorHandler(former_); }
  BusyRecorder(const BusyRecorder&) = delete;
  BusyRecorder& operator=(const BusyRecorder&) = delete;

  std::vector<bool> states;

 private:
  hooks::BusyCursorHandler former_;
};

// Records the error values of the callbacks; `during` runs inside each callback.
class OwnerRecorder : public GpibEventOwner {
 public:
  void Event_TransmissionDone_(int16_t& GPIBError_I) override {
    errors.push_back(GPIBError_I);
    if (during) during();
  }

  std::vector<int16_t> errors;
  std::function<void()> during;
};

// A simulated bus behind both driver layers for the life of the test, and a box recorder.
struct SimBench {
  SimBench() { bus.Attach(); }

  GpibSim::SimGpibBus bus;
  BoxRecorder boxes;
};

// The error a call raises (nothing when it raises none).
template <typename Call>
std::optional<Error> ErrorOf(Call call) {
  try {
    call();
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace GpibBridge15::testsupport
