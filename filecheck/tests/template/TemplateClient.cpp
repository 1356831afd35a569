// A host of the validator's window for the test of "Create Template File" in the folder the library is loaded from
// (a copy of the build's files under a prefix of the test's own): it chooses Create Template File once, answers the
// question with Yes, writes each box's title and text (Windows-1252, one box a line) to stdout, then chooses About and
// writes the about box's information text ("About: ...") and ends.
#include <QApplication>
#include <cstdio>
#include <string>

#include "filecheck/frm__Main.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/cls_frmUtil_About.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  namespace hooks = Toolbox37::hooks;
  const auto print = [](const std::string& title, std::string text) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = '|';
    std::printf("%s: %s\n", title.c_str(), text.c_str());
  };
  hooks::SetMsgBoxHandler([&](const hooks::MsgBoxRequest& box) {
    print(box.Title, box.Text);
    return (box.Style & 7) == hooks::mbYesNo ? hooks::mrYes : hooks::mrOK;
  });
  Toolbox37::cls_frmUtil_About::SetResponder([&](const Toolbox37::AboutShowing& about) { print("About", about.Info); });
  Chk15_01::frm__Main::SetResponder([](Chk15_01::frm__Main& form) {
    form.mnuCreateTemplateFile_Click();
    form.mnuAbout_Click();
  });
  Chk15_01::frm__Main form;
  form.Show_("", "", "", "");
  return 0;
}
