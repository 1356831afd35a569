/*
 * Fills a menu from numbered INI entries and later opens the document behind a clicked item.
 * Initialize stores the menu, INI file, section and folder that Show works with, so it has to run
 * first. The INI file is loaded afresh by both, and Show finds the entry by comparing captions,
 * not by the item's index. Both build the path with DocumentPath, so the file checked when the
 * menu is filled is located in the same way when it is opened. INI and document problems end in a
 * dialog through Report.
 */
#include "toolbox/core/clsUtil_UserDoc.h"

#include <cstdio>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/clsUtil__System.h"

namespace Toolbox37 {

namespace {

// Entries run from 0 to 19; Show also uses 20 as its mark for "no entry matched".
constexpr int32_t kEntries = 20;
constexpr int32_t kIconCritical = 16;  // the message dialog's critical icon
constexpr const char* kInitCaption = "Error - Initialize UserDoc";
constexpr const char* kShowCaption = "Error - Show UserDoc";
constexpr const char* kContinue = "\n\nPress 'OK' to continue.";
constexpr const char* kDefaultViewer = "NotePad.Exe";

// Key("MenuCaption", 7) gives "MenuCaption-07". The longest key in use, "DocumentViewer-nn", has
// 17 characters; snprintf would cut a name that does not fit the buffer.
std::string Key(const char* name, int32_t nn) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s-%02d", name, static_cast<int>(nn));
  return buf;
}

// The INI object as the documentation menu reads it: no notification, no cache, loaded.
std::unique_ptr<clsUtil_IniFile> OpenIni(const std::string& file) {
  auto ini = std::make_unique<clsUtil_IniFile>();
  // Set before Load, so that the setting already applies to a failing load; callers then test the
  // result with Failed.
  ini->ErrorBehavior(INI_NoUserNotificationButContinue_);
  ini->CacheEnabled(false);
  ini->File(file);
  ini->Load();
  return ini;
}

bool Failed(const clsUtil_IniFile& ini) { return ini.LastError(ucErrNumber_).ToLong() != 0; }

// A value read with the text check; false when the INI object reports an error (missing or empty).
bool Read(clsUtil_IniFile& ini, const std::string& section, const std::string& key, std::string& value) {
  // Clears the error of an earlier read, so that Failed judges this one alone. On failure value
  // keeps what it held.
  ini.ClearError();
  Variant v = ini.GetValue(section, key, Variant::Missing(), INI_IsString_);
  if (Failed(ini)) return false;
  value = v.ToString();
  return true;
}

void Report(const char* caption, const std::string& text, const std::string& details) {
  detail::Internal<clsUtil__Sound>().Bip(3);
  hooks::MsgDlgRequest r;
  r.Caption = caption;
  r.Message = text + kContinue;
  r.Icon = kIconCritical;
  r.Details = details;
  hooks::ShowMsgDlg(r);
}

void ReportIni(const char* caption, const char* text, const char* procedure, const char* fileLabel,
               const clsUtil_IniFile& ini) {
  // Takes the error texts from the INI object, so it must run before another Read clears them.
  Report(caption, text,
         std::string("Procedure:  clsUtil_UserDoc.") + procedure + "\nSub-error: " +
             ini.LastError(ucErrDescription_).ToString() + "\nSub-error details: \n" +
             detail::Internal<clsUtil__String>().Indent("  ", ini.LastError(ucErrDetails_).ToString()) + "\n" +
             fileLabel + ini.File());
}

void ReportDocument(const char* caption, const char* procedure, const std::string& path) {
  Report(caption, "Unable to locate or open document file!",
         std::string("Procedure:  clsUtil_UserDoc.") + procedure + "\nDocument-file:  " + path);
}

}  // namespace

MenuArray::~MenuArray() = default;

std::string clsUtil_UserDoc::DocumentPath(const std::string& file) const {
  auto& f = detail::Internal<clsUtil__File>();
  // A folder resolved to "/opt/app" and the file " help.txt " are joined as "/opt/app/help.txt"
  // before UNC2Drive sees the path.
  std::string folder = f.ResolvePath(app_.get(), documentFolder_, "<AppPath>");
  return f.UNC2Drive(detail::Internal<clsUtil__String>().AppendTrailing(folder, "/") + detail::TrimSpaces(file));
}

void clsUtil_UserDoc::Initialize(std::shared_ptr<AppObject> AppObject_I, std::shared_ptr<MenuArray> MenuObject_I,
                                 const std::string& IniFile_I, const std::string& IniSection_I,
                                 const std::string& DocumentFolder_I) {
  app_ = std::move(AppObject_I);
  menu_ = std::move(MenuObject_I);
  iniFile_ = IniFile_I;
  iniSection_ = IniSection_I;
  documentFolder_ = DocumentFolder_I;
  if (!menu_) RaisePlatform(errObjectNotSet, "Initialize_");
  try {
    // Hides the items of an earlier call too, so entries no longer in the INI file do not stay
    // visible.
    for (int32_t i : menu_->Indices()) menu_->Visible(i, false);
  } catch (const Error&) {
    // Failures of the menu are ignored up to the creation of the items.
  }
  auto ini = OpenIni(iniFile_);
  if (Failed(*ini)) {
    ReportIni(kInitCaption, "Unable to initialize UserDoc due to error with INI-file!", "Initialize_", "INI-file:  ",
              *ini);
    return;
  }
  for (int32_t nn = 0; nn < kEntries; ++nn) {
    std::string file, caption;
    // An entry lacking its file or caption is skipped and leaves a gap: the numbers need not be
    // contiguous, and item nn keeps the number of entry nn.
    if (!Read(*ini, iniSection_, Key("DocumentFile", nn), file)) continue;
    if (!Read(*ini, iniSection_, Key("MenuCaption", nn), caption)) continue;
    // Element 0 exists from the start, and a repeated Initialize meets the items it created
    // before, so errInvalidIndex is expected here and passed over in silence.
    try {
      menu_->Create(nn);
    } catch (const Error& e) {
      if (e.Number() != errInvalidIndex)
        hooks::MsgBox("Rtm-err: " + std::to_string(e.Number()), hooks::mbOKOnly, detail::OwnFileStem());
    }
    // Comes after Create, because the menu raises an error for an element that does not exist.
    menu_->Caption(nn, detail::TrimSpaces(caption));
    menu_->Visible(nn, true);
    const std::string path = DocumentPath(file);
    if (!detail::Internal<clsUtil__File>().FileReadOK(path)) ReportDocument(kInitCaption, "Initialize_", path);
  }
}

void clsUtil_UserDoc::Show(int16_t DocumentIndex_I) {
  auto ini = OpenIni(iniFile_);
  // Serves both the failed load and the missing document name, reporting whichever error the INI
  // object holds at that moment.
  auto iniFailure = [&] {
    ReportIni(kShowCaption, "Unable to show document due to error with ini-file!", "Show_", "Ini-file:  ", *ini);
  };
  if (Failed(*ini)) return iniFailure();
  if (!menu_) RaisePlatform(errObjectNotSet, "Show_");
  const std::string clicked = menu_->Caption(DocumentIndex_I);
  int32_t entry = kEntries;
  for (int32_t nn = 0; nn < kEntries; ++nn) {
    std::string caption;
    // The caption is trimmed as Initialize trimmed it for the menu, otherwise one with outer
    // spaces would not match. Of two entries with equal captions the lower number wins.
    if (Read(*ini, iniSection_, Key("MenuCaption", nn), caption) &&
        cp1252::EqualsIgnoreCase(detail::TrimSpaces(caption), clicked)) {
      entry = nn;
      break;
    }
  }
  std::string file;
  // Without a match this asks for DocumentFile-20, outside the menu's range; if that key is
  // absent, the user gets the INI report.
  if (!Read(*ini, iniSection_, Key("DocumentFile", entry), file)) return iniFailure();
  const std::string path = DocumentPath(file);
  if (!detail::Internal<clsUtil__File>().FileReadOK(path)) return ReportDocument(kShowCaption, "Show_", path);
  std::string viewer;
  // The viewer is optional, so a failed read selects the default instead of ending in a report.
  if (!Read(*ini, iniSection_, Key("DocumentViewer", entry), viewer)) viewer = kDefaultViewer;
  const std::string program = detail::TrimSpaces(detail::Internal<clsUtil__System>().LocateExe(viewer));
  if (program.empty()) {
    detail::Internal<clsUtil__Sound>().Bip(3);
    hooks::MsgBox("Can't find application to view document file!\n\nTo view this document file '" + viewer +
                      "' must\nbe installed!",
                  hooks::mbOKOnly | hooks::mbCritical, kShowCaption);
    return;
  }
  // The document path is handed over as an argument of its own, apart from the program name.
  if (!detail::StartProgram(program, {path}))
    Report(kShowCaption, "Unable to show document file!",
           "Procedure:  clsUtil_UserDoc.Show_\nSub-error:  The program could not be started.\nViewer:  " + viewer +
               "\nDocument-file:  " + path);
}

}  // namespace Toolbox37
