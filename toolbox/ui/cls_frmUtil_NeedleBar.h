// cls_frmUtil_NeedleBar (GUI.NeedleBar): a quasi-modal window showing a value as a needle on a scale from ScaleMin
// to ScaleMax, with the value, the scale ends, a message, an optional acceptance strip (green while the value lies
// within AcceptMin..AcceptMax, red outside) and Cancel. Show disables the active window; the caller sets Value and
// polls ButtonPressed, whose first poll enables Cancel. Only Quit enables the disabled window again, so every use
// ends with Quit. An empty scale (ScaleMin = ScaleMax) fails at Show and Value with division by zero (11).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum conNeedleStyles : int32_t { ucStandardNeedle_ = 1 };

// What a showing of the needle bar puts on the screen (handed to a test's responder).
struct NeedleBarShowing {
  std::string Caption;
  std::string Text;
  float ScaleMin = 0, ScaleMax = 0, AcceptMin = 0, AcceptMax = 0;
};

class frmUtil_NeedleBar;

class TOOLBOX37_API cls_frmUtil_NeedleBar {
 public:
  cls_frmUtil_NeedleBar();
  ~cls_frmUtil_NeedleBar();
  cls_frmUtil_NeedleBar(const cls_frmUtil_NeedleBar&) = delete;
  cls_frmUtil_NeedleBar& operator=(const cls_frmUtil_NeedleBar&) = delete;

  void Caption(const std::string& value);
  // Colour values (0x00BBGGRR or a system colour 0x800000nn) of the scale and of the needle.
  void NeedleBackColor(int32_t value);
  void NeedleForeColor(int32_t value);
  // Twips.
  void NeedleWidth(int32_t value);
  void ScaleMin(float value);
  void ScaleMax(float value);
  // NeedleStyle_I is not consulted; Caption_I, Text_I and ShowValue_I apply when given.
  void Show(std::optional<int32_t> NeedleStyle_I = std::nullopt, const Variant& Caption_I = Variant::Missing(),
            const Variant& Text_I = Variant::Missing(), const Variant& ShowValue_I = Variant::Missing());
  void ShowScaleMinMax(bool value);
  // The strip is shown while either limit is not 0.
  void AcceptMax(float value);
  void AcceptMin(float value);
  // Ends the use: ButtonPressed 0, the disabled window enabled again.
  void Quit();
  void ShowValue(bool value);
  void NeedleStyle(conNeedleStyles value);
  void Text(const std::string& value);
  // Pumps messages once while the window is enabled and enables Cancel; 1 after Cancel (until Quit), else 0.
  int16_t ButtonPressed();
  void Value(float value);

  // Tests: a responder takes every showing instead of a window; its answer is what ButtonPressed reports.
  using Responder = std::function<int16_t(const NeedleBarShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_NeedleBar& Form();
  std::unique_ptr<frmUtil_NeedleBar> form_;
};

namespace detail {
// The needle's left inside the scale (twips): (value - min) x (container width - needle width - 60) / (max - min).
TOOLBOX37_API float NeedleLeft(float value, float scaleMin, float scaleMax, float containerWidth, float needleWidth);
// The acceptance strip's left (from the scale's left, 30 twips before the minimum) and width (twips).
struct StripPlace {
  float Left = 0, Width = 0;
};
TOOLBOX37_API StripPlace AcceptStrip(float acceptMin, float acceptMax, float scaleMin, float scaleMax,
                                     float containerLeft, float containerWidth);
}  // namespace detail

}  // namespace Toolbox37
