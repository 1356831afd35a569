// The outer size (frame included) of the shell's sizable windows and their size rule: a minimum width and
// height, and a height of at most the screen's height less 1000 twips. The rule works on whole pixels (a
// minimum rounds up, the maximum down), so a ruled size stays within its bounds and is never re-ruled.
#pragma once

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "toolbox/ui/Twips.h"

namespace RZ5KTest::detail {

// The frame's share of the outer size in pixels (none before the window has a frame).
inline QSize FrameExtent(const QWidget* window) { return window->frameGeometry().size() - window->size(); }

inline QSize OuterPixels(const QWidget* window) { return window->size() + FrameExtent(window); }

// Twips (whole) of an outer size in pixels: width, height.
inline int32_t WidthTwips(const QSize& outer) {
  return static_cast<int32_t>(std::lround(Toolbox37::ui::ToTwipsX(outer.width())));
}
inline int32_t HeightTwips(const QSize& outer) {
  return static_cast<int32_t>(std::lround(Toolbox37::ui::ToTwipsY(outer.height())));
}

// The outer size in pixels of a size in twips.
inline QSize OuterFromTwips(double widthTwips, double heightTwips) {
  return {Toolbox37::ui::ToPixelsX(widthTwips), Toolbox37::ui::ToPixelsY(heightTwips)};
}

// The size rule on an outer size in pixels.
inline QSize RuledOuter(QSize outer, double minWidthTwips, double minHeightTwips) {
  auto minW = static_cast<int>(std::ceil(minWidthTwips / Toolbox37::ui::TwipsPerPixelX() - 1e-9));
  auto minH = static_cast<int>(std::ceil(minHeightTwips / Toolbox37::ui::TwipsPerPixelY() - 1e-9));
  outer.setHeight(std::max(outer.height(), minH));
  outer.setWidth(std::max(outer.width(), minW));
  if (QScreen* screen = Toolbox37::ui::PrimaryScreen()) {
    double capTwips = Toolbox37::ui::ToTwipsY(screen->geometry().height()) - 1000;
    auto cap = static_cast<int>(std::floor(capTwips / Toolbox37::ui::TwipsPerPixelY() + 1e-9));
    outer.setHeight(std::min(outer.height(), cap));
  }
  return outer;
}

// Resizes the window so that its outer size is `outer` (pixels) with the frame given.
inline void ResizeOuter(QWidget* window, const QSize& outer, const QSize& frame) {
  window->resize(std::max(1, outer.width() - frame.width()), std::max(1, outer.height() - frame.height()));
}

// Resizes the window so that its outer size is `outer` (pixels) with the frame it has now.
inline void ResizeOuter(QWidget* window, const QSize& outer) { ResizeOuter(window, outer, FrameExtent(window)); }

// A window's resize: applies the size rule (unless a ruled resize is running) and remembers the outer size in
// twips for the next showing, with the frame it was measured with. A showing takes the remembered size with that
// frame (ResizeOuter), so it gets the same window again: the frame a window manager adds is known only some time
// after a window is shown, and may be unknown again after it was hidden.
inline void RuleResize(QWidget* window, bool& resizing, double minWidthTwips, double minHeightTwips, int32_t& width,
                       int32_t& height, QSize& frame) {
  if (resizing) return;
  QSize outer = OuterPixels(window);
  QSize ruled = RuledOuter(outer, minWidthTwips, minHeightTwips);
  if (ruled != outer) {
    resizing = true;
    ResizeOuter(window, ruled);
    resizing = false;
    outer = OuterPixels(window);
  }
  width = WidthTwips(outer);
  height = HeightTwips(outer);
  frame = FrameExtent(window);
}

}  // namespace RZ5KTest::detail
