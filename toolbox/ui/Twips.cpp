#include "toolbox/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Toolbox37::ui {

namespace {
double g_override = 0;

QScreen* Primary() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return app ? QGuiApplication::primaryScreen() : nullptr;
}

double FromDpi(double dpi) { return dpi > 0 ? 1440.0 / dpi : 15.0; }
}  // namespace

bool HasScreen() { return Primary() != nullptr; }

double TwipsPerPixelX() {
  if (g_override > 0) return g_override;
  QScreen* s = Primary();
  return s ? FromDpi(s->logicalDotsPerInchX()) : 15.0;
}

double TwipsPerPixelY() {
  if (g_override > 0) return g_override;
  QScreen* s = Primary();
  return s ? FromDpi(s->logicalDotsPerInchY()) : 15.0;
}

void SetTwipsPerPixelOverride(double twipsPerPixel) { g_override = twipsPerPixel > 0 ? twipsPerPixel : 0; }

int ToPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int ToPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
double ToTwipsX(double pixels) { return pixels * TwipsPerPixelX(); }
double ToTwipsY(double pixels) { return pixels * TwipsPerPixelY(); }

}  // namespace Toolbox37::ui
