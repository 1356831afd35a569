// The utility message dialog as the shell shows it (GUI's MessageDlg, modal): one function for every showing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolbox/core/Hooks.h"

namespace RZ5KTest {

// Shows the request modally; returns the pressed button's number counted from 1 (-1 after a close without one).
int16_t ShowMessageDlg(const Toolbox37::hooks::MsgDlgRequest& request);

// The input box: a prompt, a title and a line edit holding the default answer, with OK and Cancel. Returns the
// answer; Cancel answers "" (the caller cannot tell it from an empty answer).
std::string ShowInputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer);
// What a showing of the input box asks (handed to a test's responder).
struct InputBoxShowing {
  std::string Prompt;
  std::string Title;
  std::string DefaultAnswer;
};
// Tests: a responder answers the showings instead of a window (nullopt = Cancel). Returns the previous one.
using InputBoxResponder = std::function<std::optional<std::string>(const InputBoxShowing&)>;
InputBoxResponder SetInputBoxResponder(InputBoxResponder responder);

}  // namespace RZ5KTest
