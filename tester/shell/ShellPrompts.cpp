/*
 * Shows the shell's two modal prompts: the toolbox message dialog filled from a request, and an
 * input box put together from Qt widgets. Each call builds its dialog on the stack and hands back
 * just the answer. An installed responder replaces the input box's window; the message dialog does
 * not consult it.
 */
#include "tester/shell/ShellPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <optional>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest {

int16_t ShowMessageDlg(const Toolbox37::hooks::MsgDlgRequest& request) {
  Toolbox37::cls_frmUtil_MsgDlg dialog;
  const auto& b = request.Buttons;
  // Labels the request does not have become empty strings: two labels give two texts and four
  // empty ones. Labels after the sixth are not passed on.
  auto at = [&b](size_t i) { return i < b.size() ? b[i] : std::string(); };
  dialog.Buttons(Toolbox37::Variant(at(0)), at(1), at(2), at(3), at(4), at(5));
  // The request's index is raised by one to match the dialog's numbering from 1, so 0 becomes
  // button 1.
  dialog.DefaultButton(static_cast<int16_t>(request.DefaultButton + 1));
  dialog.CancelButton(static_cast<int16_t>(request.EscButton + 1));
  dialog.Show(Toolbox37::ucMsgDlg_Modal_, Toolbox37::Variant(request.Caption), request.Icon,
              Toolbox37::Variant(request.Message), -1,
              request.Details.empty() ? std::nullopt : std::optional<std::string>(request.Details));
  return dialog.ButtonPressed();
}

namespace {
InputBoxResponder& InputResponder() {
  static InputBoxResponder responder;
  return responder;
}
}  // namespace

InputBoxResponder SetInputBoxResponder(InputBoxResponder responder) {
  InputBoxResponder old = std::move(InputResponder());
  InputResponder() = std::move(responder);
  return old;
}

std::string ShowInputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer) {
  if (InputResponder()) return InputResponder()(InputBoxShowing{prompt, title, defaultAnswer}).value_or("");
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("frmInputBox");
  dialog.setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(QString::fromStdString(prompt), &dialog);
  label->setWordWrap(true);
  label->setMinimumWidth(420);
  auto* edit = new QLineEdit(QString::fromStdString(defaultAnswer), &dialog);
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return "";
  // The edit belongs to the stack dialog and is destroyed with it, so its text is copied out
  // before the return.
  return edit->text().toStdString();
}

}  // namespace RZ5KTest
