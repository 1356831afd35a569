/*
 * Keeps the objects the validator library needs once per process behind accessor functions, each
 * created on first use. The application object reports the build constants and the folder of the
 * shared object, the global object wraps it, and the Utl object is initialised with that global
 * object. A validator's constructor calls initializeLibraryUtl itself, while libraryUtl calls it
 * only when no Utl object exists yet.
 */
#include "filecheck/detail/Library.h"

#include "filecheck/JWV_0001.h"
#include "filecheck/Version.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"

namespace Chk15_01::detail {

namespace {

// The path of the loaded shared object that holds this function, in the system's form.
std::string ownModulePath() { return Toolbox37::detail::NativeModuleFile(reinterpret_cast<void*>(&ownModulePath)); }

// The folder of a path in the system's form (without a trailing "/").
std::string folderOf(const std::string& path) {
  // "/opt/a.so" gives "/opt", "/a.so" gives "/" and a name without a slash gives ".".
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class LibraryAppObject : public Toolbox37::AppObject {
 public:
  std::string Path() const override { return libraryFolder(); }
  std::string EXEName() const override { return libraryTitle(); }
  std::string Title() const override { return libraryTitle(); }
  int32_t Major() const override { return build::Major; }
  int32_t Minor() const override { return build::Minor; }
  int32_t Revision() const override { return build::Revision; }
  std::string ModuleFileName() const override {
    return Toolbox37::detail::FromNativeName(ownModulePath()).value_or(std::string());
  }
};

// Hands out the pointer rather than the object, so that initializeLibraryUtl can tell whether it
// was created already.
std::unique_ptr<Toolbox37::Utl>& utlInstance() {
  static std::unique_ptr<Toolbox37::Utl> utl;
  return utl;
}

}  // namespace

std::string libraryTitle() { return build::Title; }

std::string libraryFolder() {
  return Toolbox37::detail::FromNativeName(folderOf(ownModulePath())).value_or(std::string());
}

std::string libraryFolderShown() { return Toolbox37::detail::NativeNameForMessage(folderOf(ownModulePath())); }

Toolbox37::AppObject& libraryApp() {
  static LibraryAppObject app;
  return app;
}

std::shared_ptr<Toolbox37::ClientGlobal> libraryGlobal() {
  // The application object is a static of libraryApp, so the shared pointer gets a deleter that
  // does nothing; the default one would delete an object that is not on the heap.
  static const auto global = std::make_shared<Toolbox37::SimpleClientGlobal>(
      std::shared_ptr<Toolbox37::AppObject>(&libraryApp(), [](Toolbox37::AppObject*) {}));
  return global;
}

void initializeLibraryUtl() {
  // Created once but initialised again on every call, so references from libraryUtl stay valid
  // when another validator is constructed.
  if (!utlInstance()) utlInstance() = std::make_unique<Toolbox37::Utl>();
  // The library's global object and no further options.
  utlInstance()->Initialize_HostProgram(libraryGlobal());
}

Toolbox37::Utl& libraryUtl() {
  if (!utlInstance()) initializeLibraryUtl();
  return *utlInstance();
}

JWV_0001& sharedValidator() {
  static JWV_0001 validator;
  return validator;
}

int32_t box(const std::string& text, int32_t style, const std::string& title) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only directly before an LF: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return Toolbox37::hooks::MsgBox(lines, style, title);
}

void raiseUsage(const std::string& description) { Toolbox37::Raise(kUsageError, libraryTitle(), description); }

}  // namespace Chk15_01::detail
