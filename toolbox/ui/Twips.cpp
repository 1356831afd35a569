/*
 * Converts between twips, pixels and points. The factor is read from the primary screen at each
 * call, so a changed DPI counts at once, unless a positive override replaces it for both
 * directions.
 */
#include "toolbox/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Toolbox37::ui {

namespace {
double g_override = 0;

// 120 dpi gives 12 twips per pixel; an unusable DPI counts as 96 instead of dividing by zero.
double fromDpi(double dpi) { return dpi > 0 ? 1440.0 / dpi : 15.0; }
}  // namespace

QScreen* PrimaryScreen() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

double TwipsPerPixelX() {
  if (g_override > 0) return g_override;
  QScreen* s = PrimaryScreen();
  return s ? fromDpi(s->logicalDotsPerInchX()) : 15.0;
}

double TwipsPerPixelY() {
  if (g_override > 0) return g_override;
  QScreen* s = PrimaryScreen();
  return s ? fromDpi(s->logicalDotsPerInchY()) : 15.0;
}

void SetTwipsPerPixelOverride(double twipsPerPixel) { g_override = twipsPerPixel > 0 ? twipsPerPixel : 0; }

int ToPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int ToPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
double ToTwipsX(double pixels) { return pixels * TwipsPerPixelX(); }
double ToTwipsY(double pixels) { return pixels * TwipsPerPixelY(); }

// At 15 twips per pixel, 9 points are 180 twips, or 12 pixels.
int PointsToPixels(double points) { return ToPixelsY(points * 20); }
double PixelsToPoints(double pixels) { return ToTwipsY(pixels) / 20; }

}  // namespace Toolbox37::ui
