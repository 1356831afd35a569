/*
 * Takes a snapshot of the screen and its font families in the constructor; the accessors answer
 * from that snapshot and do not query the screen again. The fonts are enumerated once for the
 * process and copied into each object, so families added later do not appear. The mode list holds
 * one entry built from the screen's own values. Item numbers start at 0, and ChangeDisplayMode
 * runs SetDisplayMode first and then reports its result.
 */
#include "toolbox/ui/clsUtil__Screen.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>

#include <cmath>
#include <cstdlib>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/Twips.h"

namespace Toolbox37 {

namespace {

// The process-wide font list, enumerated once.
const std::vector<FontRecord>& processFonts() {
  // Filled at the first call, which the constructor makes only after it has found a screen.
  static const std::vector<FontRecord> list = [] {
    std::vector<FontRecord> out;
    for (const QString& family : QFontDatabase::families()) {
      FontRecord r;
      // The style nearest to a regular weight stands for the face.
      QString best;
      // The distance is the gap to weight 400, plus 500 for italic. An upright bold of 700 scores
      // 300 and beats a regular italic at 500. On a tie the first style stays. A family with
      // nothing but an italic of weight 900 scores 1000, which is not below the start value, so no
      // style is chosen and it is listed as upright 400.
      int bestDistance = 1000;
      for (const QString& style : QFontDatabase::styles(family)) {
        int d = std::abs(QFontDatabase::weight(family, style) - 400) + (QFontDatabase::italic(family, style) ? 500 : 0);
        if (d < bestDistance) {
          bestDistance = d;
          best = style;
        }
      }
      // The metrics belong to the size Qt gives a font made from a family name alone, and to its
      // plain style, not to the style chosen above.
      QFont font(family);
      QFontMetrics fm(font);
      r.Height = fm.height();
      r.Width = fm.averageCharWidth();
      r.Weight = best.isEmpty() ? 400 : QFontDatabase::weight(family, best);
      r.Italic = !best.isEmpty() && QFontDatabase::italic(family, best) ? 255 : 0;
      bool scalable = QFontDatabase::isSmoothlyScalable(family);
      r.OutPrecision = scalable ? 3 : 1;
      r.ClipPrecision = 2;
      r.Quality = 1;
      r.PitchAndFamily = QFontDatabase::isFixedPitch(family) ? 1 : 2;
      // Cut to 31 characters after the conversion to Windows-1252, where each character is one
      // byte.
      r.FaceName = cp1252::FromQString(family).substr(0, 31);
      r.FontType = scalable ? 4 : 1;
      out.push_back(r);
    }
    return out;
  }();
  return list;
}

// The sign is tested before the cast to unsigned; with an empty list no item is in range.
bool inRange(int16_t item, size_t size) { return item >= 0 && static_cast<size_t>(item) < size; }

}  // namespace

namespace detail {

std::string DisplayModeText(const DisplayModeRecord& m) {
  std::string s = std::to_string(m.PelsWidth) + " by " + std::to_string(m.PelsHeight) + " pixels, ";
  // Both branches start with a space after the one already there, hence the double space: "800 by
  // 600 pixels,  65536 colors, 60Hz" for 16 bits. 32 bits are named instead of counted.
  if (m.BitsPerPel == 32) {
    s += " True Color, ";
  } else {
    double colors = std::pow(2.0, m.BitsPerPel);
    s += " " + std::to_string(static_cast<long long>(colors)) + " colors, ";
  }
  return s + std::to_string(m.DisplayFrequency) + "Hz";
}

void ReportDisplayModeChange(int32_t result) {
  if (result >= -5 && result <= -1) hooks::MsgBox("Unable to change to the selected mode.", hooks::mbOKOnly, "");
  else if (result == 1)
    hooks::MsgBox("The new display settings won't take effect until you restart Windows.",
                  hooks::mbOKOnly | hooks::mbInformation, "");
}

}  // namespace detail

clsUtil__Screen::clsUtil__Screen(HelperKey) {
  QScreen* screen = ui::PrimaryScreen();
  // Leaves the lists empty and the current mode at -1.
  if (!screen) return;
  widthPx_ = static_cast<int16_t>(screen->size().width());
  heightPx_ = static_cast<int16_t>(screen->size().height());
  bits_ = static_cast<int16_t>(screen->depth());
  // Rounded rather than cut, so 59.94 is reported as 60.
  refresh_ = static_cast<int16_t>(std::lround(screen->refreshRate()));
  twipsX_ = static_cast<float>(ui::TwipsPerPixelX());
  twipsY_ = static_cast<float>(ui::TwipsPerPixelY());
  fonts_ = processFonts();
  // The list holds the mode in use only, so that is the current one.
  modes_.push_back(DisplayModeRecord{bits_, widthPx_, heightPx_, 0, refresh_});
  current_ = 0;
}

std::string clsUtil__Screen::DisplayModesText(int16_t Item) const {
  return inRange(Item, modes_.size()) ? detail::DisplayModeText(modes_[static_cast<size_t>(Item)]) : "";
}

Variant clsUtil__Screen::FontInfo(int16_t Item, int32_t lfi) const {
  // Tested before the field, so an item outside the list gives a text of length 0 even for an
  // unknown field, and not Empty.
  if (!inRange(Item, fonts_.size())) return Variant("");
  const FontRecord& f = fonts_[static_cast<size_t>(Item)];
  switch (lfi) {
    case lfiHeight: return Variant(f.Height);
    case lfiWidth: return Variant(f.Width);
    case lfiEscapement: return Variant(f.Escapement);
    case lfiOrientation: return Variant(f.Orientation);
    case lfiWeight: return Variant(f.Weight);
    case lfiItalic: return Variant(f.Italic);
    case lfiUnderline: return Variant(f.Underline);
    case lfiStrikeOut: return Variant(f.StrikeOut);
    case lfiCharSet: return Variant(f.CharSet);
    case lfiOutPrecision: return Variant(f.OutPrecision);
    case lfiClipPrecision: return Variant(f.ClipPrecision);
    case lfiQuality: return Variant(f.Quality);
    case lfiPitchAndFamily: return Variant(f.PitchAndFamily);
    case lfiName: return Variant(f.FaceName);
    case lfiType: return Variant(f.FontType);
    default: return Variant();
  }
}

std::string clsUtil__Screen::Fonts(int16_t Item) const {
  return inRange(Item, fonts_.size()) ? fonts_[static_cast<size_t>(Item)].FaceName : "";
}

int32_t clsUtil__Screen::ChangeDisplayMode(int16_t Item) {
  // An item outside the list raises here, so no box follows. The result 0 shows no box either.
  int32_t result = SetDisplayMode(Item);
  detail::ReportDisplayModeChange(result);
  return result;
}

int32_t clsUtil__Screen::SetDisplayMode(int16_t Item) {
  // Without a screen the list is empty and each item number raises.
  if (!inRange(Item, modes_.size())) RaisePlatform(errSubscriptOutOfRange, "SetDisplayMode");
  // The list holds only the mode in use: "changing" to it is done at once and changes nothing.
  return 0;
}

}  // namespace Toolbox37
