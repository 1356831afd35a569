/*
 * Holds the one shared responder in a static made on first use; installing swaps it, so callers
 * can restore the old one.
 */
#include "tester/common/Prompts.h"

#include <utility>

namespace RZ5KTest {
namespace {

WindowResponder& Installed() {
  static WindowResponder responder;
  return responder;
}

}  // namespace

WindowResponder SetWindowResponder(WindowResponder responder) {
  return std::exchange(Installed(), std::move(responder));
}

const WindowResponder& InstalledWindowResponder() { return Installed(); }

}  // namespace RZ5KTest
