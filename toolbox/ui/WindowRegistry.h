// Window handles of this process: stable 32-bit numbers for QWidgets (never winId(), which would make
// every child a native window), the active-window tracking the quasi-modal dialogs rely on, and the
// application-wide filter that keeps disabled windows from being closed by the window manager.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>

#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37::ui {

// The pseudo-handle of the desktop window.
inline constexpr int32_t kDesktopWindow = 0x00010010;

// The handle of a widget, assigned on first use and kept for its life; 0 for nullptr.
TOOLBOX37_API int32_t HandleOf(const QWidget* widget);
// The widget of a handle; nullptr for 0, the desktop, unknown handles and destroyed widgets.
TOOLBOX37_API QWidget* WidgetOf(int32_t hWnd);

// The active window of the application; when none is active, the top-level window activated last that is
// still visible (so that an owner is found while the application is in the background); nullptr when none.
TOOLBOX37_API QWidget* ActiveWindow();
// Installs the application-wide event filter (activation tracking; spontaneous close requests on disabled
// top-level windows are ignored, as a disabled window cannot be closed by the user). Idempotent; nothing
// without a QApplication.
TOOLBOX37_API void InstallWindowTracking();

// Enabled, and not blocked by an application-modal window (one it does not stand above as a transient).
TOOLBOX37_API bool EffectivelyEnabled(const QWidget* widget);
// Brings a window to the top of the window order and activates it.
TOOLBOX37_API void BringToTop(QWidget* window);

}  // namespace Toolbox37::ui
