// The utility message dialog as the shell shows it (GUI's MessageDlg, modal): one function for every showing.
#pragma once

#include <cstdint>

#include "toolbox/core/Hooks.h"

namespace RZ5KTest {

// Shows the request modally; returns the pressed button's number counted from 1 (-1 after a close without one).
int16_t ShowMessageDlg(const Toolbox37::hooks::MsgDlgRequest& request);

}  // namespace RZ5KTest
