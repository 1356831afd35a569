// Questions about a client application, answered from its application object: support-file folder, program
// file name, caption and version text, the development copy's version folder check, and the standard text of
// error reports.
#pragma once

#include <string>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Appl {
 public:
  explicit clsUtil__Appl(HelperKey) {}

  // The application's folder; in the development environment its "AddFiles" subfolder.
  std::string SupportFilePath(AppObject* AppObject_I);
  // The file name (no folder) of the application's program or library file. In the development environment
  // the first that exists of the program EXEName and the library "lib" EXEName ".so" in its folder, else
  // EXEName ".???"; otherwise the running module's file name.
  std::string AppFullExeName(AppObject* AppObject_I);
  // In the development environment only: the first digit run of the folder's name must be the version
  // (37 for 3.70 when the run ends at "x", else 370); a mismatch beeps twice and shows a message box.
  void CheckExeVersion(AppObject* AppObject_I);
  // Title & "  V" & AppVersion.
  std::string AppCaption(AppObject* AppObject_I);
  // Major & "." & Minor with at least two digits ("3.70", "1.05").
  std::string AppVersion(AppObject* AppObject_I);
  // Two lines (procedure, description), or three when Details_I is passed (also when it is empty).
  std::string ErrDescription(const std::string& Procedure_I, const std::string& Description_I,
                             const Variant& Details_I = Variant::Missing());
};

}  // namespace Toolbox37
