/*
 * Derives names, folders and version texts from the application object passed to each call; the
 * class keeps no state. Whether the design mode is on decides between the development layout and
 * the installed one. AppVersion is the common source of the version text: AppCaption shows it and
 * CheckExeVersion turns it back into a number to compare with the folder name.
 */
#include "toolbox/core/clsUtil__Appl.h"

#include <cmath>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__System.h"

namespace Toolbox37 {

namespace {

AppObject& Checked(AppObject* app, const char* source) {
  // The caller's name goes into the error as its source, so a null object is reported under the
  // method that was called.
  if (!app) RaisePlatform(errObjectNotSet, source);
  return *app;
}

bool inDesignMode(AppObject* app) { return detail::Internal<clsUtil__System>().DesignMode(app); }

}  // namespace

std::string clsUtil__Appl::SupportFilePath(AppObject* AppObject_I) {
  AppObject& app = Checked(AppObject_I, "SupportFilePath");
  return inDesignMode(&app) ? app.Path() + "/AddFiles" : app.Path();
}

std::string clsUtil__Appl::AppFullExeName(AppObject* AppObject_I) {
  AppObject& app = Checked(AppObject_I, "AppFullExeName");
  if (inDesignMode(&app)) {
    auto& file = detail::Internal<clsUtil__File>();
    if (file.FileExists(app.Path() + "/" + app.EXEName())) return app.EXEName();
    if (file.FileExists(app.Path() + "/lib" + app.EXEName() + ".so")) return "lib" + app.EXEName() + ".so";
    return app.EXEName() + ".???";
  }
  std::string module = app.ModuleFileName();
  if (module.size() > 255) module.resize(255);
  return detail::Internal<clsUtil__File>().GetFileName(detail::TrimSpaces(module));
}

void clsUtil__Appl::CheckExeVersion(AppObject* AppObject_I) {
  AppObject& app = Checked(AppObject_I, "CheckExeVersion");
  if (!inDesignMode(&app)) return;
  // A trailing slash would leave the folder name empty; the size test keeps the root "/" itself.
  std::string path = app.Path();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string digits;
  // Stays the folder's last character when the digits run to the end: "Tool370" leaves '0' here,
  // while "Tool37x" sets 'x' in the loop.
  char end = folder.empty() ? '\0' : folder.back();
  for (char c : folder) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (!digits.empty()) {
      end = c;
      break;
    }
  }
  double version = 0, found = 0;
  ParseNumber(AppVersion(&app), version);  // locale-free: "3.70" is 3.7
  // Rounded because a product such as 3.7 * 100 need not be exact in binary. Version 3.70 gives 37
  // for "Tool37x" and 370 for "Tool370".
  double expected = std::nearbyint(version * ((end == 'x' || end == 'X') ? 10.0 : 100.0));
  if (!digits.empty()) ParseNumber(digits, found);
  // A folder name without digits leaves found at 0, which matches only version 0.
  if (found != expected) {
    detail::RequestBip(2, 0);
    hooks::MsgBox("Invalid internal version-registration!", hooks::mbOKOnly | hooks::mbCritical, "Program Error");
  }
}

std::string clsUtil__Appl::AppCaption(AppObject* AppObject_I) {
  AppObject& app = Checked(AppObject_I, "AppCaption");
  return app.Title() + "  V" + AppVersion(&app);
}

std::string clsUtil__Appl::AppVersion(AppObject* AppObject_I) {
  AppObject& app = Checked(AppObject_I, "AppVersion");
  // The two digits matter to CheckExeVersion: Minor 5 must read "1.05" and count as 105, since
  // "1.5" would count as 150.
  return std::to_string(app.Major()) + "." + Format(Variant(app.Minor()), "00");
}

std::string clsUtil__Appl::ErrDescription(const std::string& Procedure_I, const std::string& Description_I,
                                          const Variant& Details_I) {
  std::string s = "Procedure:     " + Procedure_I + "\nDescription:    " + Description_I;
  // A missing argument drops the line, whereas Null keeps the label with nothing after it.
  if (!Details_I.IsMissing()) s += "\nDetails:           " + (Details_I.IsNull() ? std::string() : Details_I.ToString());
  return s;
}

}  // namespace Toolbox37
