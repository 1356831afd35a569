// clsUtil__Font (Utl.Font): font availability, font files, realised sizes and text measuring.
// The header is free of Qt Widgets so that core code can create the helper.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <string>

#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

enum cfoa_OutputMedia : int32_t { cfoa_Screen_ = 0, cfoa_Printer_ = 1 };

// The platform's standard font object: the members the library reads.
struct StdFont {
  std::string Name = "MS Sans Serif";
  float Size = 8.25f;  // points
  bool Bold = false;
};

class TOOLBOX37_API clsUtil__Font {
 public:
  explicit clsUtil__Font(HelperKey) {}

  // True when the medium's font list holds the name (case ignored). Screen and printer share the installed
  // font families. Another medium: error 10000 "SW-Err".
  bool FontAvailable(int32_t OutputMedia_I, const std::string& FontName_I);
  // Adds a font file for this process unless a screen font named like the file's base name or the face
  // exists. Errors 10000 (source "LoadFont"): "Could not load fontfile!", "Fontfile missing!",
  // "Loaded font did not contain expected font facename!".
  void LoadFont(const std::string& FontFaceName_I, const std::string& FontFileSpec_I);
  // The size a font of that name really gets: whole pixels at the screen's logical DPI (8 -> 8.25 at 96 dpi).
  float RealFontSize(const std::string& FontName_I, float FontSize_I);
  // Removes a font file added by LoadFont: cuca_OK_, or cuca_ERR_ when it was not added.
  cuca_StdReturnError RemoveFont(const std::string& FontFile_I);
  // A message box listing the medium's fonts.
  void xShowAllFonts(int32_t OutputMedia_I);
  // Height (all lines) and width (widest line) of a text in twips, in the font's name, size and boldness.
  int32_t TextHeight(const std::string& Text_I, const StdFont& TextOrFontObject_I);
  int32_t TextHeight(const std::string& Text_I, const QWidget* TextOrFontObject_I);
  int32_t TextWidth(const std::string& Text_I, const StdFont& TextOrFontObject_I);
  int32_t TextWidth(const std::string& Text_I, const QWidget* TextOrFontObject_I);
};

}  // namespace Toolbox37
