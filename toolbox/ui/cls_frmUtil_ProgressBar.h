// cls_frmUtil_ProgressBar (GUI.ProgressBar): a quasi-modal progress window (message, bar 0..100 with an optional
// percent figure, Cancel). Show disables the active window and returns; the caller sets Value as its work goes on
// and polls ButtonPressed, which pumps messages. Every close (Cancel, Quit) enables that window again and puts
// bar style, percent figure and movability back to their defaults. The window keeps itself in front of the
// program's other windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum conProgBarStyles : int32_t { ucBarBoxes_ = 0, ucBarSolid_ = 1 };

// What a showing of the progress bar puts on the screen (handed to a test's responder).
struct ProgressBarShowing {
  int32_t BarStyle = ucBarBoxes_;
  std::string Caption;
  std::string Text;
  bool ShowPercent = false;
  bool Movable = true;
};

class frmUtil_ProgressBar;

class TOOLBOX37_API cls_frmUtil_ProgressBar {
 public:
  cls_frmUtil_ProgressBar();
  ~cls_frmUtil_ProgressBar();
  cls_frmUtil_ProgressBar(const cls_frmUtil_ProgressBar&) = delete;
  cls_frmUtil_ProgressBar& operator=(const cls_frmUtil_ProgressBar&) = delete;

  // The message, at once.
  void Text(const std::string& value);
  // With a title bar (True) or fixed with a caption strip; used by the next Show.
  void Movable(bool value);
  // Given arguments replace the stored settings. A bar style other than 0 and 1: error 10000 "Illegal progressbar
  // showstyle!" (source "Show_") before anything is disabled.
  void Show(std::optional<int32_t> BarStyle_I = std::nullopt, const Variant& Caption_I = Variant::Missing(),
            const Variant& Text_I = Variant::Missing(), std::optional<bool> ShowPercent_I = std::nullopt);
  // Used by the next Show unless it gives BarStyle_I.
  void BarStyle(conProgBarStyles value);
  void ShowPercent(bool value);
  // Ends the showing: ButtonPressed 0.
  void Quit();
  // Percent: above 100 shows 100; below 0: invalid property value (380).
  void Value(int32_t value);
  // Used by the next Show.
  void Caption(const std::string& value);
  // 0 while open and after Quit, 1 after Cancel, -1 after a close through the window frame. Pumps messages once
  // while the window is enabled.
  int16_t ButtonPressed();

  // Tests: a responder takes every showing instead of a window; its answer is what ButtonPressed reports (0: the
  // showing stays open without a window).
  using Responder = std::function<int16_t(const ProgressBarShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_ProgressBar& Form();
  std::unique_ptr<frmUtil_ProgressBar> form_;
};

}  // namespace Toolbox37
