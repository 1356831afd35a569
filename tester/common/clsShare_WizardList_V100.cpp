/*
 * Raises the wizard list's two platform errors out of line, so the template's header needs no
 * error header.
 */
#include "tester/common/clsShare_WizardList_V100.h"

#include "toolbox/core/Error.h"

namespace RZ5KTest::detail {

void RaiseWizardKeyInUse() { Toolbox37::RaisePlatform(Toolbox37::errDuplicateKey, "AddDefinitionItem"); }

void RaiseWizardInvalidArgument(const char* member) {
  Toolbox37::RaisePlatform(Toolbox37::errInvalidProcedureCall, member);
}

}  // namespace RZ5KTest::detail
