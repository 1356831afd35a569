// An event handler as Qt calls it: what the handler throws is caught here, before it reaches Qt's frames (which
// have no clean-ups: an exception through them would leak what they hold), and goes to the program's error
// reporter (hooks::ReportHandlerError). Connect handlers through it:
//   connect(button, &QPushButton::clicked, this, ui::Handler([this] { cmdTest_Click(); }));
// and run the body of an overridden event function (closeEvent, reject, an event filter) through ui::Guard:
//   void reject() override { ui::Guard([this] { owner_.cmdCancel_Click(); }); }
#pragma once

#include <concepts>
#include <exception>
#include <utility>

#include "toolbox/core/Hooks.h"

namespace Toolbox37::ui {

// Runs the handler now; what it throws goes to the error reporter.
template <class F>
void Guard(F&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    hooks::ReportHandlerError(std::current_exception());
  }
}

// The same for a handler with a result (an event filter's "handled"): `ifRaised` when the handler threw.
template <class F, class R>
R Guard(F&& handler, R ifRaised) noexcept {
  try {
    return handler();
  } catch (...) {
    hooks::ReportHandlerError(std::current_exception());
    return ifRaised;
  }
}

template <class F>
struct GuardedHandler {
  F handler;
  // Takes as many of the signal's arguments as the handler does (Qt tries the longest list first).
  template <class... Args>
    requires std::invocable<F&, Args...>
  void operator()(Args&&... args) noexcept {
    Guard([&] { handler(std::forward<Args>(args)...); });
  }
};

template <class F>
GuardedHandler<F> Handler(F handler) {
  return GuardedHandler<F>{std::move(handler)};
}

}  // namespace Toolbox37::ui
