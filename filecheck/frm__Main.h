// frm__Main: the validator window. A person opens a validated data file, reads its "[AboutFile]" values, edits
// the descriptive ones and stamps the file (new release date and checksum); the window also writes an empty
// template and shows the about box. Every file operation goes through the library's shared validator object.
// The object keeps the caller texts; its window (a modal dialog) is built at each showing and destroyed when
// it closes.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>

#include "filecheck/Export.h"

QT_BEGIN_NAMESPACE
class QDialog;
class QFileDialog;
QT_END_NAMESPACE

namespace Chk15_01 {

class frm__MainView;

class CHK15_01_API frm__Main {
 public:
  frm__Main();
  ~frm__Main();
  frm__Main(const frm__Main&) = delete;
  frm__Main& operator=(const frm__Main&) = delete;

  // Stores the caller texts, sets the caption, loads the file when one is given and shows the window modally;
  // returns when it closes. A showing while the window is up raises 400; in a program without a QApplication it
  // raises 10000 "No window system: the validator window can't be shown!".
  void Show_(const std::string& FileSpec_I, const std::string& CallerAppExeName_I, const std::string& CallerAppPath_I,
             const std::string& CallerAppVersion_I);
  std::string CallerAppVersion_() const { return callerVersion_; }
  std::string CallerAppExeName_() const { return callerExeName_; }
  std::string CallerAppPath_() const { return callerPath_; }

  // The handlers of the window's menus and button (the controls call them). No error leaves a handler (it would
  // cross Qt's event loop): it is shown in a box "Error - Chk15_01" after the error tones and the window stays;
  // an open that ended in an error leaves the window cleared, as a failed open does.
  void mnuOpen_Click();
  void mnuCreateTemplateFile_Click();
  void mnuExit_Click();
  void mnuAbout_Click();
  void cmdValidateDataFile_Click();

  // The version information the about box gets: the caller texts as "Host Application:" lines joined by CR LF,
  // empty when all three are empty.
  std::string AboutVersionInfo() const;

  // The window while it is shown, else nullptr.
  QDialog* Window() const;

  // Tests: runs in place of the modal showing, with the window built and filled; the showing ends when it returns.
  using Responder = std::function<void(frm__Main&)>;
  static Responder SetResponder(Responder responder);
  // Tests: answers the open-file dialog (prepared, not shown) with the chosen path; "" is Cancel.
  using OpenFileResponder = std::function<std::string(QFileDialog&)>;
  static OpenFileResponder SetOpenFileResponder(OpenFileResponder responder);

 private:
  friend class frm__MainView;
  // Runs a handler's action; an error is shown (after `afterError`, while the window stands) and goes no further.
  // An error without a source names the handler ("frm__Main.mnuOpen_Click").
  void guarded(const char* handler, const std::function<void()>& action,
               const std::function<void()>& afterError = {});
  void openFile();
  void validateDataFile();
  void createTemplateFile();
  void showAboutBox(const std::string& versionInfo);

  std::string callerExeName_, callerPath_, callerVersion_;
  frm__MainView* view_ = nullptr;
};

namespace detail {
// Tests: the folder the template is created in instead of the library's own folder ("" restores it); returns
// the previous setting.
CHK15_01_API std::string SetTemplateFolderOverride(std::string folder);
}  // namespace detail

}  // namespace Chk15_01
