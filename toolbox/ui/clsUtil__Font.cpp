/*
 * Answers questions about the installed font families, adds and removes font files for this
 * process and measures texts in twips. The family list is fetched from QFontDatabase at each
 * check, so a file that LoadFont adds is seen by the FontAvailable call that follows it. LoadFont
 * and RemoveFont share a process-wide map from path to font id, and RemoveFont must get the same
 * path text that LoadFont got. The measuring methods for widgets reduce the widget's font to a
 * StdFont and go on through the StdFont overloads.
 */
#include "toolbox/ui/clsUtil__Font.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

#include <cmath>
#include <map>
#include <vector>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/Twips.h"

namespace Toolbox37 {

namespace {

// qobject_cast gives null for a null instance too, so a process with no application object at all
// also counts as having no GUI.
bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::vector<std::string> fontList(int32_t medium, const char* source) {
  // The medium is checked before the GUI, so an unknown medium raises even in a headless process;
  // a valid one gives an empty list there.
  if (medium != cfoa_Screen_ && medium != cfoa_Printer_) Raise(LibError, source, "SW-Err");
  std::vector<std::string> names;
  if (!haveGui()) return names;
  for (const QString& f : QFontDatabase::families()) names.push_back(cp1252::FromQString(f));
  return names;
}

bool InList(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (cp1252::EqualsIgnoreCase(n, name)) return true;
  return false;
}

// Font files added by this process: path -> the ids of its additions.
std::multimap<std::string, int>& Added() {
  // A multimap, because the same path can be added more than once and each addition has its own
  // id.
  static std::multimap<std::string, int> m;
  return m;
}

StdFont fromWidget(const QWidget* w, const char* source) {
  if (!w) RaisePlatform(errObjectNotSet, source);
  QFont f = w->font();
  double size = f.pointSizeF();
  // QFont gives -1 as point size when the font was set in pixels; the size is then derived from
  // the pixels.
  if (size <= 0) size = ui::PixelsToPoints(f.pixelSize());
  return StdFont{cp1252::FromQString(f.family()), static_cast<float>(size), f.bold()};
}

// CR, LF and the pair CR LF each end one line. "a\r\nb" gives "a" and "b", "a\n" gives "a" and an
// empty line, and an empty text gives one empty line, so the result is never empty. The views
// point into the caller's text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

hooks::FontSpec Spec(const StdFont& f) {
  hooks::FontSpec s;
  s.Name = f.Name;
  s.Size = f.Size;
  s.Bold = f.Bold;
  return s;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2, 3.5 becomes 4.
int32_t Whole(double twips) { return static_cast<int32_t>(std::nearbyint(twips)); }

}  // namespace

bool clsUtil__Font::FontAvailable(int32_t OutputMedia_I, const std::string& FontName_I) {
  return InList(fontList(OutputMedia_I, "Vrk_Toolbox37"), FontName_I);
}

void clsUtil__Font::LoadFont(const std::string& FontFaceName_I, const std::string& FontFileSpec_I) {
  auto screen = fontList(cfoa_Screen_, "LoadFont");
  QFileInfo file(cp1252::ToQString(FontFileSpec_I));
  if (InList(screen, cp1252::FromQString(file.completeBaseName())) || InList(screen, FontFaceName_I)) return;
  int id = haveGui() ? QFontDatabase::addApplicationFont(file.filePath()) : -1;
  // Recorded before the checks below, so a file that loads but fails one of them can still be
  // taken out with RemoveFont.
  if (id >= 0) Added().emplace(FontFileSpec_I, id);
  // The file must bring exactly one family; one that holds several is refused like one that does
  // not load.
  if (id < 0 || QFontDatabase::applicationFontFamilies(id).size() != 1)
    Raise(LibError, "LoadFont", file.isFile() ? "Could not load fontfile!" : "Fontfile missing!");
  if (!FontAvailable(cfoa_Screen_, FontFaceName_I))
    Raise(LibError, "LoadFont", "Loaded font did not contain expected font facename!");
}

float clsUtil__Font::RealFontSize(const std::string&, float FontSize_I) {
  // The name plays no part; only the round trip through pixels changes the size. At 96 dpi 8
  // points are 10.67 pixels, and 11 whole pixels come back as 8.25 points.
  return static_cast<float>(ui::PixelsToPoints(ui::PointsToPixels(FontSize_I)));
}

cuca_StdReturnError clsUtil__Font::RemoveFont(const std::string& FontFile_I) {
  auto it = Added().find(FontFile_I);
  if (it == Added().end() || !haveGui()) return cuca_ERR_;
  bool ok = QFontDatabase::removeApplicationFont(it->second);
  // The entry goes even when Qt refuses the removal, so each call uses up one addition; a path
  // added twice takes two calls.
  Added().erase(it);
  return ok ? cuca_OK_ : cuca_ERR_;
}

void clsUtil__Font::xShowAllFonts(int32_t OutputMedia_I) {
  auto names = fontList(OutputMedia_I, "Vrk_Toolbox37");
  std::string text;
  for (const auto& n : names) text += n + "\n";
  text += "  Fontcount: " + std::to_string(names.size());
  hooks::MsgBox(text, hooks::mbOKOnly, "All Fonts Available");
}

int32_t clsUtil__Font::TextHeight(const std::string& Text_I, const StdFont& TextOrFontObject_I) {
  auto spec = Spec(TextOrFontObject_I);
  // Measuring an empty text gives the height of one line, which is then multiplied by the number
  // of lines and rounded once. An empty text is therefore one line high, not 0.
  double lineHeight = hooks::MeasureText(spec, "").Height;
  return Whole(lineHeight * static_cast<double>(Lines(Text_I).size()));
}

int32_t clsUtil__Font::TextHeight(const std::string& Text_I, const QWidget* TextOrFontObject_I) {
  return TextHeight(Text_I, fromWidget(TextOrFontObject_I, "TextHeight"));
}

int32_t clsUtil__Font::TextWidth(const std::string& Text_I, const StdFont& TextOrFontObject_I) {
  auto spec = Spec(TextOrFontObject_I);
  double widest = 0;
  for (auto line : Lines(Text_I)) widest = std::max(widest, hooks::MeasureText(spec, line).Width);
  return Whole(widest);
}

int32_t clsUtil__Font::TextWidth(const std::string& Text_I, const QWidget* TextOrFontObject_I) {
  return TextWidth(Text_I, fromWidget(TextOrFontObject_I, "TextWidth"));
}

}  // namespace Toolbox37
