// What the library's dialog windows share: the quasi-modal owner, placement, the window-manager hints,
// plain display texts, colour values and the interval of their timers (tests may stretch it).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <string>

#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37::ui {

// True when a QApplication exists (windows can be made).
TOOLBOX37_API bool HaveApplication();
// A rectangle given in twips, in pixels.
TOOLBOX37_API QRect PixelRect(double left, double top, double width, double height);
// True when a title is empty once blanks are trimmed (it is then shown as one blank).
TOOLBOX37_API bool IsBlankTitle(const std::string& title);

// The interval a dialog timer runs with: its design value, or the override (tests).
TOOLBOX37_API int DialogTimerInterval(int designMs);
// Every dialog timer started afterwards runs with this interval (ms); 0 returns to the design values.
TOOLBOX37_API void SetDialogTimerIntervalOverride(int ms);

// The owner of a quasi-modal showing: the active window, unless that is the dialog itself (a re-showing of
// an open dialog), in which case the previous owner stays.
TOOLBOX37_API QWidget* QuasiModalOwner(const QWidget* dialog, QWidget* previousOwner);
// Shown above its owner by the window manager (a transient window, kept out of the task bar); the dialog
// is never a child of its owner, because disabling the owner would disable the dialog too.
TOOLBOX37_API void SetTransientOwner(QWidget* dialog, QWidget* owner);
// Moves the dialog so that it is centred on the owner's frame, or on the screen when there is no owner.
TOOLBOX37_API void PlaceCentred(QWidget* dialog, const QWidget* owner);

// A caller's Windows-1252 text for display: CR LF (and CR CR LF) and lone CRs become line feeds.
TOOLBOX37_API QString DisplayText(const std::string& text);
// A colour value: 0x00BBGGRR, or a system colour 0x800000nn (the palette's matching role).
TOOLBOX37_API QColor ToQColor(int32_t color);

}  // namespace Toolbox37::ui
