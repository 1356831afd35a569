// The library's hooks to the screen: message boxes and the busy pointer. The defaults show a QMessageBox and set
// the wait cursor when a QApplication runs on the calling thread, otherwise they print the box to stderr and answer
// OK. Hosts and tests may install their own handlers.
#pragma once

#include <functional>
#include <string>

#include "gpib/Export.h"

namespace GpibBridge15::hooks {

enum BoxIcon { kBoxPlain, kBoxCritical };

// The answer of a box with the OK button only.
inline constexpr int kAnswerOk = 1;

// The title of the library's boxes when the caller gives none.
inline constexpr const char* kDefaultTitle = "GpibBridge15";

struct BoxRequest {
  std::string prompt;
  BoxIcon icon = kBoxPlain;
  std::string title;
};

using MsgBoxHandler = std::function<int(const BoxRequest&)>;
using BusyCursorHandler = std::function<void(bool busy)>;

// Shows a box with the OK button only and returns the answer.
GPIBBRIDGE15_API int MsgBox(const std::string& prompt, BoxIcon icon = kBoxPlain);
// Sets (true) or resets (false) the hourglass pointer.
GPIBBRIDGE15_API void BusyCursor(bool busy);

// Installs a handler (an empty one brings the default back); returns the former one.
GPIBBRIDGE15_API MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);
GPIBBRIDGE15_API BusyCursorHandler SetBusyCursorHandler(BusyCursorHandler handler);

}  // namespace GpibBridge15::hooks
