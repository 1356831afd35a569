/*
 * Holds the one application context of the process and creates the engine's outside objects
 * through checked factories. SetAppContext fills the slot that MainApp reads; the reference
 * MainApp returns owns nothing and is valid only while the context lives.
 */
#include "tester/common/AppContext.h"

#include <utility>

#include "tester/common/TesterError.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

// A static inside the function is built on first use, so the slot is ready whichever file's
// initialisers run first.
std::shared_ptr<IAppContext>& Installed() {
  static std::shared_ptr<IAppContext> context;
  return context;
}

// An empty factory and a factory that returns null raise the same error, so callers need no null
// check.
template <class Result, class Factory, class... Args>
Result Make(const Factory& factory, const char* source, Args... args) {
  if (!factory) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, source);
  Result made = factory(args...);
  if (!made) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, source);
  return made;
}

}  // namespace

void RaiseSwErr(const std::string& digits, const std::string& source) {
  Toolbox37::Raise(kTesterError, source, "SW-Err " + digits);
}

std::shared_ptr<ITestSequence> ObjectFactories::CreateSequence(SequenceKind kind) const {
  return Make<std::shared_ptr<ITestSequence>>(Sequence, "CreateSequence", kind);
}

std::shared_ptr<IReportViewer> ObjectFactories::CreateReportViewer() const {
  return Make<std::shared_ptr<IReportViewer>>(ReportViewer, "CreateReportViewer");
}

std::shared_ptr<IPrintPreview> ObjectFactories::CreatePrintPreview() const {
  return Make<std::shared_ptr<IPrintPreview>>(PrintPreview, "CreatePrintPreview");
}

IAppContext& MainApp() {
  if (!Installed()) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "MainApp");
  return *Installed();
}

bool HaveAppContext() { return static_cast<bool>(Installed()); }

std::shared_ptr<IAppContext> SetAppContext(std::shared_ptr<IAppContext> context) {
  return std::exchange(Installed(), std::move(context));
}

}  // namespace RZ5KTest
