#include "toolbox/core/clsUtil__Misc.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"

namespace Toolbox37 {

namespace {

// Failure codes of the browser start, in the numbering the error boxes add 1000 or 2000 to.
constexpr int32_t kNoAssociation = 31;  // no program opens web pages
// Must stay at or below 32, because StartWebBrowser takes a higher start result as success.
constexpr int32_t kFileNotFound = 2;    // the opener could not be started

// Find yields an empty string both when xdg-open is not on the PATH and when its path cannot be
// converted by FromQtName, so either case ends in the "not found" box.
clsUtil__Misc::BrowserLauncher defaultLauncher() {
  clsUtil__Misc::BrowserLauncher l;
  l.Find = [] {
    return detail::FromQtName(QStandardPaths::findExecutable(QStringLiteral("xdg-open"))).value_or(std::string());
  };
  l.Start = [](const std::string& program, const std::string& url) -> int32_t {
    bool ok = QProcess::startDetached(cp1252::ToQString(program), QStringList{cp1252::ToQString(url)});
    // 33 is the lowest code that counts as success. It says only that the opener was started, not
    // that a page appeared, since the process is detached and not waited for.
    return ok ? 33 : kFileNotFound;
  };
  return l;
}

// The launcher is built on first use and handed out by reference, so that SetBrowserLauncher can
// assign through it.
clsUtil__Misc::BrowserLauncher& Launcher() {
  static clsUtil__Misc::BrowserLauncher l = defaultLauncher();
  return l;
}

// A limit counts when it was passed and is not Empty.
bool given(const Variant& v) { return !v.IsMissing() && !v.IsEmpty(); }

}  // namespace

clsUtil__Misc::BrowserLauncher clsUtil__Misc::SetBrowserLauncher(BrowserLauncher launcher) {
  // The copy has to be taken before the assignment below overwrites the launcher, so that a caller
  // can put it back later.
  BrowserLauncher old = Launcher();
  // Both functions must be set. A launcher with just one of them also restores the default,
  // because StartWebBrowser calls both without testing them.
  Launcher() = (launcher.Find && launcher.Start) ? std::move(launcher) : defaultLauncher();
  return old;
}

Variant clsUtil__Misc::StartWebBrowser(const Variant& /*ScreenObject_I*/, const std::string& URL_I,
                                       bool ErrorDialog_I) {
  const int32_t style = hooks::mbOKOnly | hooks::mbExclamation;
  try {
    // The launcher's functions run inside the try block, so an exception from a replaced launcher
    // is reported as well.
    std::string program = Launcher().Find();
    if (program.empty()) {
      if (ErrorDialog_I)
        hooks::MsgBox("Could not find a web browser application on this computer to show the page:" +
                          std::string(9, ' ') + "\n\n" + URL_I,
                      style,
                      "Error - Web Browser Not Found  ( Error: " + std::to_string(kNoAssociation + 1000) + " )");
      return Variant();
    }
    int32_t code = Launcher().Start(program, URL_I);
    // The box title shows the code plus 2000: a failed default start (2) appears as 2002, while a
    // missing opener (31 plus 1000) appears as 1031.
    if (code <= 32 && ErrorDialog_I)
      hooks::MsgBox("Could not start web browser to show the page:" + std::string(9, ' ') + "\n\n" + URL_I, style,
                    "Error - Starting Web Browser Failed  ( Error: " + std::to_string(code + 2000) + " )");
  } catch (const Error& e) {
    // Unexpected errors are shown even when ErrorDialog_I is False.
    hooks::MsgBox("Cannot show the page:" + std::string(11, ' ') + "\n\n" + URL_I + "\n\nError " +
                      std::to_string(e.Number()) + ": " + e.Description(),
                  style, "Unexpected Error");
  } catch (const std::exception& e) {
    hooks::MsgBox("Cannot show the page:" + std::string(11, ' ') + "\n\n" + URL_I + "\n\nError " +
                      std::to_string(errExternalException) + ": " + e.what(),
                  style, "Unexpected Error");
  }
  return Variant();
}

Variant clsUtil__Misc::Exchange(const Variant& Variable_I, const Variant& FromToValues_I) {
  const auto& items = FromToValues_I.ToArray().Items;
  // Integer division leaves a trailing default out of the pairs: 5 items give 2 pairs (0-1 and
  // 2-3), and item 4 is the default.
  size_t pairs = items.size() / 2;
  for (size_t i = 0; i < pairs; ++i)
    if (CompareVariants(Variable_I, items[2 * i], true) == 0) return items[2 * i + 1];
  if (items.size() % 2 == 1) return items.back();
  Raise(LibError, "Exchange", "No exchange value to change to!");
}

// Works in place, byte by byte. The division by zero error for an empty password arises inside the
// loop before any change, so an empty text passes even with an empty password.
void clsUtil__Misc::Encrypt(const std::string& PassWord_I, std::string& String_IO) {
  for (size_t i = 1; i <= String_IO.size(); ++i) {
    if (PassWord_I.empty()) RaisePlatform(errDivisionByZero, "Encrypt");
    // The position counts from 1, so a remainder of 0 means the last password character. With
    // "abc", positions 1, 2, 3, 4 use a, b, c, a.
    size_t k = i % PassWord_I.size();
    char key = k == 0 ? PassWord_I.back() : PassWord_I[k - 1];
    String_IO[i - 1] = static_cast<char>(static_cast<uint8_t>(String_IO[i - 1]) ^ static_cast<uint8_t>(key));
  }
}

bool clsUtil__Misc::InList(const Variant& Value_I, const Variant& List_I) {
  for (const auto& item : List_I.ToArray().Items)
    if (CompareVariants(Value_I, item, true) == 0) return true;
  return false;
}

bool clsUtil__Misc::StrOK(const Variant& Value_I, const Variant& MinLen_I, const Variant& MaxLen_I) {
  if (!Value_I.IsString()) return false;
  const double len = static_cast<double>(Value_I.Get<std::string>().size());
  bool hasMin = given(MinLen_I), hasMax = given(MaxLen_I);
  // Without limits an empty text fails, but with a minimum of 0 it passes, because then just the
  // limits decide.
  if (!hasMin && !hasMax) return len > 0;
  if (hasMin && len < MinLen_I.ToDouble()) return false;
  if (hasMax && len > MaxLen_I.ToDouble()) return false;
  return true;
}

// Both limits are inclusive, and a value that is not numeric fails before any limit is converted.
bool clsUtil__Misc::NumOK(const Variant& Value_I, const Variant& MinValue_I, const Variant& MaxValue_I) {
  if (!Value_I.IsNumeric()) return false;
  const double v = Value_I.ToDouble();
  if (given(MinValue_I) && v < MinValue_I.ToDouble()) return false;
  if (given(MaxValue_I) && v > MaxValue_I.ToDouble()) return false;
  return true;
}

bool clsUtil__Misc::CommandArg(const std::string& CommandStr_I, const std::string& SearchStr_I,
                               std::string* CommandArg_IO, const std::string& DelimChar_I, bool CaseSensitive_I) {
  size_t pos = CaseSensitive_I ? CommandStr_I.find(SearchStr_I) : cp1252::FindIgnoreCase(CommandStr_I, SearchStr_I);
  if (pos == std::string::npos) return false;
  size_t start = pos + SearchStr_I.size();
  // The delimiter is searched without regard to case even when CaseSensitive_I is True. For
  // "/O=file /P" and "/O=", the start is 3 and the delimiter is at 8, giving "file " with its
  // trailing blank.
  size_t delim = cp1252::FindIgnoreCase(CommandStr_I, DelimChar_I, start);
  std::string arg;
  if (start >= CommandStr_I.size() || delim == start) arg.clear();
  else if (delim != std::string::npos) arg = CommandStr_I.substr(start, delim - start);
  else arg = CommandStr_I.substr(start);
  // Written only when the switch was found; otherwise the caller's text keeps its old value, which
  // can serve as a default.
  if (CommandArg_IO) *CommandArg_IO = arg;
  return true;
}

bool clsUtil__Misc::CommandFileArg(const std::string& CommandStr_I, std::string& CommandFileArg_IO) {
  size_t colon = CommandStr_I.find(":\\");
  // A ":\" at position 0 has no drive letter before it, and colon - 1 would wrap around.
  if (colon == std::string::npos || colon < 1) return false;
  size_t start = colon - 1;
  size_t slash = CommandStr_I.find('/', colon + 2);
  // Blanks inside the path are kept, since only a slash ends it: "app C:\a b.txt /q" gives "C:\a
  // b.txt" after trimming.
  std::string arg = CommandStr_I.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  CommandFileArg_IO = detail::TrimSpaces(arg);
  return true;
}

}  // namespace Toolbox37
