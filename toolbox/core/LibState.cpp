/*
 * Keeps the process-wide state in one lazily created object and checks that three statements of
 * the library's version agree: the build numbers, the hidden window's caption and the digits at
 * the end of the library's file name. The check turns each of them into a float and compares it
 * with the build's value. A mismatch leads to a message box and nothing else, so the caller
 * carries on either way.
 */
#include "toolbox/core/LibState.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>

#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Version.h"

namespace Toolbox37::detail {

LibState& LibState::Get() {
  static LibState s;
  return s;
}

// Creates the window once and then returns the same one. The reference stays valid until
// ResetForTests destroys the window, so it must not be kept across that call.
HiddenMain& LibState::EnsureFrmMain() {
  if (!frmMain_) frmMain_ = std::make_unique<HiddenMain>();
  return *frmMain_;
}

AppObject* LibState::ClientApp() { return ClientGlobalObject ? ClientGlobalObject->App() : nullptr; }

void LibState::ResetForTests() {
  frmMain_.reset();
  Win9x = false;
  PerfCounter = false;
  OsCheckRequested = false;
  ClientGlobalObject.reset();
}

// Major 3 and minor 70 give 3 + 0.70 = 3.7. The minor number counts hundredths, so 3.07 has minor
// 7. Narrowing to float matters: both values compared with this one are narrowed too, which makes
// the exact comparison work.
float ExpectedVersion() { return static_cast<float>(build::Major + build::Minor / 100.0); }

// Looks for the first V or v that is followed by a number, with blanks allowed between. "Toolbox37
// V3.70" skips the 37, finds the V, reads "3.70" and gives 3.7. A v inside a word, as in "Server
// V2.1", is passed over because no digit follows it.
float CaptionVersion(std::string_view caption) {
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != 'V' && caption[i] != 'v') continue;
    if (i + 1 >= caption.size()) break;
    std::string_view rest = caption.substr(i + 1);
    size_t b = rest.find_first_not_of(' ');
    if (b == std::string_view::npos) continue;
    rest = rest.substr(b);
    if (!std::isdigit(static_cast<unsigned char>(rest[0]))) continue;
    // A decimal number read from the start: digits, optionally a point and more digits.
    size_t k = 0;
    while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k;
    if (k < rest.size() && rest[k] == '.') {
      ++k;
      while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k;
    }
    double value = 0;
    ParseNumber(rest.substr(0, k), value);  // locale-free: the point is the decimal separator
    return static_cast<float>(value);
  }
  return 0.0f;
}

// Asks the dynamic loader which file holds a function of this library, so the answer is the
// library's file and not the program's when the two differ. "/usr/lib/libToolbox37.so.3" becomes
// "Toolbox37": the directory, the "lib" prefix and everything from ".so" on are cut.
std::string OwnFileStem() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CaptionVersion), &info) == 0 || !info.dli_fname) return "";
  std::string name = info.dli_fname;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.rfind("lib", 0) == 0) name = name.substr(3);
  size_t so = name.find(".so");
  if (so != std::string::npos) name = name.substr(0, so);
  return name;
}

// A null window skips the caption check only; the file name is checked in both cases, so one call
// can show two boxes.
void CheckCaptionVersion(const HiddenMain* window, std::string fileStem) {
  const float expected = ExpectedVersion();
  const std::string expectedText = NumberText(expected);
  if (window) {
    float cv = CaptionVersion(window->Caption);
    if (cv != expected) {
      hooks::MsgBox("Invalid version-registration!\n\nMismatch between form-caption and project-properties version.\n\n"
                    "Form-caption: " + window->Caption + "\nProject-properties version: " + expectedText,
                    hooks::mbOKOnly | hooks::mbCritical, "Program Error");
    }
  }
  if (fileStem.empty()) fileStem = OwnFileStem();
  // The last two characters hold the version in tenths: "Toolbox37" gives "37", and 37 / 10 = 3.7.
  // Renaming the library file therefore triggers the second message.
  std::string tail = fileStem.size() >= 2 ? fileStem.substr(fileStem.size() - 2) : fileStem;
  double tailValue = 0;
  ParseNumber(tail, tailValue);
  if (static_cast<float>(tailValue / 10.0) != expected) {
    hooks::MsgBox("Invalid version-registration!\n\nMismatch between DLL-filename and project-properties version.\n\n"
                  "DLL-filename: " + fileStem + "\nProject-properties version: " + expectedText,
                  hooks::mbOKOnly | hooks::mbCritical, "Program Error");
  }
}

}  // namespace Toolbox37::detail
