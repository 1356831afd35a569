// clsUtil__Screen (Utl.Scrn): the display's size, depth, refresh rate, pixel density, display modes and
// screen fonts, read once when the object is made. Display modes cannot be switched here: the list holds
// the current mode only, and setting it changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum LogFontInfo : int32_t {
  lfiHeight = 0,
  lfiWidth = 1,
  lfiEscapement = 2,
  lfiOrientation = 3,
  lfiWeight = 4,
  lfiItalic = 5,
  lfiUnderline = 6,
  lfiStrikeOut = 7,
  lfiCharSet = 8,
  lfiOutPrecision = 9,
  lfiClipPrecision = 10,
  lfiQuality = 11,
  lfiPitchAndFamily = 12,
  lfiName = 13,
  lfiType = 14,
};

// A display mode: bits per pixel, width, height, display flags, frequency.
struct DisplayModeRecord {
  int32_t BitsPerPel = 0;
  int32_t PelsWidth = 0;
  int32_t PelsHeight = 0;
  int32_t DisplayFlags = 0;
  int32_t DisplayFrequency = 0;
};

// A screen font: the fields of a logical font and the font type (4 scalable, 1 raster).
struct FontRecord {
  int32_t Height = 0, Width = 0, Escapement = 0, Orientation = 0, Weight = 0;
  uint8_t Italic = 0, Underline = 0, StrikeOut = 0, CharSet = 0, OutPrecision = 0, ClipPrecision = 0, Quality = 0,
          PitchAndFamily = 0;
  std::string FaceName;  // at most 31 characters
  int32_t FontType = 0;
};

class TOOLBOX37_API clsUtil__Screen {
 public:
  // Takes the snapshot; without a screen every value stays 0 or empty (no error).
  explicit clsUtil__Screen(HelperKey);

  int16_t BitsPerPixel() const { return bits_; }
  int16_t VerticalRefresh() const { return refresh_; }
  int16_t DisplayModesCount() const { return static_cast<int16_t>(modes_.size()); }
  int16_t FontCount() const { return static_cast<int16_t>(fonts_.size()); }
  // "<w> by <h> pixels,  True Color, <f>Hz" or "... pixels,  <2^bits> colors, <f>Hz"; "" outside the list.
  std::string DisplayModesText(int16_t Item) const;
  // A field of font Item (lfiName: the face name); Empty for another field; "" outside the list.
  Variant FontInfo(int16_t Item, int32_t lfi) const;
  // The face name of font Item; "" outside the list.
  std::string Fonts(int16_t Item) const;
  float Height() const { return static_cast<float>(heightPx_ * twipsY_); }
  float Width() const { return static_cast<float>(widthPx_ * twipsX_); }
  int32_t HeightInPixels() const { return heightPx_; }
  int32_t WidthInPixels() const { return widthPx_; }
  float TwipsPerPixelX() const { return twipsX_; }
  float TwipsPerPixelY() const { return twipsY_; }
  int16_t CurrentDisplayMode() const { return current_; }
  // SetDisplayMode, then the message for its result (see detail::ReportDisplayModeChange); returns the result.
  int32_t ChangeDisplayMode(int16_t Item);
  // 0 (done) for the current mode, which changes nothing; an Item outside the list fails with error 9.
  int32_t SetDisplayMode(int16_t Item);

 private:
  int16_t widthPx_ = 0, heightPx_ = 0, bits_ = 0, refresh_ = 0;
  float twipsX_ = 0, twipsY_ = 0;
  std::vector<DisplayModeRecord> modes_;
  int16_t current_ = -1;
  std::vector<FontRecord> fonts_;
};

namespace detail {
// The description of a display mode as DisplayModesText gives it.
TOOLBOX37_API std::string DisplayModeText(const DisplayModeRecord& mode);
// The box ChangeDisplayMode shows for a result of the display-settings change: -5..-1 "Unable to change to the
// selected mode.", 1 (restart needed) an information box; nothing for other results.
TOOLBOX37_API void ReportDisplayModeChange(int32_t result);
}  // namespace detail

}  // namespace Toolbox37
