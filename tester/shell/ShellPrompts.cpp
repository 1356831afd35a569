#include "tester/shell/ShellPrompts.h"

#include <optional>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest {

int16_t ShowMessageDlg(const Toolbox37::hooks::MsgDlgRequest& request) {
  Toolbox37::cls_frmUtil_MsgDlg dialog;
  const auto& b = request.Buttons;
  auto at = [&b](size_t i) { return i < b.size() ? b[i] : std::string(); };
  dialog.Buttons(Toolbox37::Variant(at(0)), at(1), at(2), at(3), at(4), at(5));
  dialog.DefaultButton(static_cast<int16_t>(request.DefaultButton + 1));
  dialog.CancelButton(static_cast<int16_t>(request.EscButton + 1));
  dialog.Show(Toolbox37::ucMsgDlg_Modal_, Toolbox37::Variant(request.Caption), request.Icon,
              Toolbox37::Variant(request.Message), -1,
              request.Details.empty() ? std::nullopt : std::optional<std::string>(request.Details));
  return dialog.ButtonPressed();
}

}  // namespace RZ5KTest
