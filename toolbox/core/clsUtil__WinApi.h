// clsUtil__WinApi (Utl.WAPI): window and process wrappers. Window handles are the 32-bit handles of the
// process's own window registry (toolbox/ui/WindowRegistry.h): the members act on this process's windows
// only; windows of other processes are not reachable. Processes are read from /proc.
// The header is free of Qt so that core code can create the helper; the members live in toolbox/ui.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__WinApi {
 public:
  explicit clsUtil__WinApi(HelperKey) {}

  // The pseudo-handle of the desktop.
  int32_t API_GetDesktopWindow();
  // Full path of the running program (at most 254 characters).
  std::string API_GetModuleFileName();
  bool API_IsWindowVisible(int32_t hWnd_I);
  bool API_IsWindowEnabled(int32_t hWnd_I);
  // The one library-wide dictionary, emptied and refilled with the descendant windows of hWnd_I
  // (keys 1, 2, 3, ... in depth-first order, items the handles); an earlier result changes with it.
  std::shared_ptr<Dictionary> ChildWindowDict(int32_t hWnd_I);
  // The window's class (the widget's class name), at most 254 characters.
  std::string API_GetClassName(int32_t hWnd_I);
  // Walks the descendants of hWnd_I reading their class names and texts; returns Empty.
  Variant Spy_FindWindow(int32_t hWnd_I);
  // LF, name, " ( ", hexadecimal process ID, "h )" for every running process.
  std::string Spy_RunningProcesses();
  // LF, ".." per level, text, " (", class, ")" for every window of this process, depth first.
  std::string Spy_WindowNamesAndClasses();
  // An empty reference.
  std::shared_ptr<Collection> WindowCollection();
  // Enables or disables a window; non-zero when it was disabled before.
  int32_t API_EnableWindow(int32_t hWnd_I, bool Enable_I);
  // The active window (the last activated visible one while the application is in the background), 0 when none.
  int32_t API_GetActiveWindow();
  // Activates the window; returns the window that was active.
  int32_t API_SetActiveWindow(int32_t hWnd_I);
  // Gives the window the keyboard focus; returns the window that had it.
  int32_t API_SetFocus(int32_t hWnd_I);
  // There are no window styles here: the window's Qt window flags.
  int32_t API_GetWindowStyle(int32_t hWnd_I);
  // This process's ID for its own windows, 0 for other handles.
  int32_t API_GetProcessID(int32_t hWnd_I);
  // The cursor position in screen pixels.
  void API_GetMouseCursorPosition(int32_t& X_O, int32_t& Y_O);
  // The window's title (a control's text), at most 254 characters.
  std::string API_GetWindowText(int32_t hWnd_I);
  // The first top-level window whose owning process ID equals hInstance_I, or 0.
  int32_t API_GetWindowHandle(int32_t hInstance_I);
  // The window's class name, at most 99 characters.
  std::string API_GetWindowClassName(int32_t hWnd_I);
  // The window at a point of the screen, 0 when none of this process is there.
  int32_t API_GetWindowHandleFromPointXY(int32_t X_I, int32_t Y_I);
  // Handle, text, class, style, ID and parent, module; lines separated by LF.
  std::string Spy_GeneralWindowInformation(int32_t hWnd_I);
};

}  // namespace Toolbox37
