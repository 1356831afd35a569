// Twips (1/1440 inch) to pixels and back: the one place where the conversion happens.
// Twips per pixel = 1440 / the logical DPI of the primary screen (15 at 96 dpi); tests may fix the value.
#pragma once

#include <QtCore/qglobal.h>

#include "toolbox/core/Export.h"

QT_BEGIN_NAMESPACE
class QScreen;
QT_END_NAMESPACE

namespace Toolbox37::ui {

// The primary screen of the GUI application; nullptr without one.
TOOLBOX37_API QScreen* PrimaryScreen();
// Twips per pixel of the primary screen, or the override; 15 (96 dpi) when there is no screen.
TOOLBOX37_API double TwipsPerPixelX();
TOOLBOX37_API double TwipsPerPixelY();
// Fixes twips per pixel for both directions (tests); 0 returns to the screen's own value.
TOOLBOX37_API void SetTwipsPerPixelOverride(double twipsPerPixel);

// Twips to whole pixels (rounded) and pixels to twips.
TOOLBOX37_API int ToPixelsX(double twips);
TOOLBOX37_API int ToPixelsY(double twips);
TOOLBOX37_API double ToTwipsX(double pixels);
TOOLBOX37_API double ToTwipsY(double pixels);

// Font sizes (a point is 20 twips, measured vertically): points to whole pixels (rounded) and pixels to points.
TOOLBOX37_API int PointsToPixels(double points);
TOOLBOX37_API double PixelsToPoints(double pixels);

}  // namespace Toolbox37::ui
