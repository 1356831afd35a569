// An event handler as Qt calls it: what the handler throws is caught here, before it reaches Qt's frames (which
// have no clean-ups: an exception through them would leak what they hold), and goes to the program's error
// reporter (hooks::ReportHandlerError). Connect handlers through it:
//   connect(button, &QPushButton::clicked, this, ui::Handler([this] { cmdTest_Click(); }));
#pragma once

#include <concepts>
#include <exception>
#include <utility>

#include "toolbox/core/Hooks.h"

namespace Toolbox37::ui {

template <class F>
struct GuardedHandler {
  F handler;
  // Takes as many of the signal's arguments as the handler does (Qt tries the longest list first).
  template <class... Args>
    requires std::invocable<F&, Args...>
  void operator()(Args&&... args) noexcept {
    try {
      handler(std::forward<Args>(args)...);
    } catch (...) {
      hooks::ReportHandlerError(std::current_exception());
    }
  }
};

template <class F>
GuardedHandler<F> Handler(F handler) {
  return GuardedHandler<F>{std::move(handler)};
}

}  // namespace Toolbox37::ui
