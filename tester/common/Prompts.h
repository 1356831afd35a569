// How tests answer the tester's windows. Plain message boxes go through the utility library's hooks
// (hooks::SetMsgBoxHandler), message dialogs through cls_frmUtil_MsgDlg::SetResponder; every tester window
// has a SetResponder of its own and, when that is not set, asks the one window responder installed here
// (ScriptedOperator of the test support installs all of them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace RZ5KTest {

// A showing of a tester window as a responder sees it.
struct WindowShowing {
  std::string Window;   // the window's name ("frm_DebugOptions")
  std::string Caption;  // its title
};

// Returns the window's answer (the button index the window documents; -1 its close box).
using WindowResponder = std::function<int32_t(const WindowShowing&)>;

// Installs the responder of every tester window without one of its own (nullptr removes it); returns the
// previous one.
WindowResponder SetWindowResponder(WindowResponder responder);
// The installed responder (empty when none).
const WindowResponder& InstalledWindowResponder();

}  // namespace RZ5KTest
