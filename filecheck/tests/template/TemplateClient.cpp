// A host of the validator's window for the test of "Create Template File" in the folder the library is loaded from
// (a copy of the build's files under a prefix of the test's own): it chooses Create Template File once, answers the
// question with Yes, writes each box's title and text (Windows-1252, one box a line) to stdout and ends.
#include <QApplication>
#include <cstdio>
#include <string>

#include "filecheck/frm__Main.h"
#include "toolbox/core/Hooks.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  namespace hooks = Toolbox37::hooks;
  hooks::SetMsgBoxHandler([](const hooks::MsgBoxRequest& box) {
    std::string text = box.Text;
    for (char& c : text)
      if (c == '\r' || c == '\n') c = '|';
    std::printf("%s: %s\n", box.Title.c_str(), text.c_str());
    return (box.Style & 7) == hooks::mbYesNo ? hooks::mrYes : hooks::mrOK;
  });
  Chk15_01::frm__Main::SetResponder([](Chk15_01::frm__Main& form) { form.mnuCreateTemplateFile_Click(); });
  Chk15_01::frm__Main form;
  form.Show_("", "", "", "");
  return 0;
}
