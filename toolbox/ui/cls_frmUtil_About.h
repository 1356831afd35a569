// cls_frmUtil_About (GUI.About, also creatable): the modal about box of a program: title, icon, version,
// program file and date, installation path, version texts, optional extra version text, time since the
// system started, copyright line. The icon's click, double-click and mouse-down are relayed as events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

// What a showing of the about box puts on the screen (handed to a test's responder).
struct AboutShowing {
  std::string Caption;    // window caption
  std::string Title;      // lblTitle
  std::string Info;       // txtInfo, lines joined by CR LF
  std::string Copyright;  // lbl_Copyright
  bool HasIcon = false;
};

class frmUtil_About;

class TOOLBOX37_API cls_frmUtil_About {
 public:
  cls_frmUtil_About();
  ~cls_frmUtil_About();
  cls_frmUtil_About(const cls_frmUtil_About&) = delete;
  cls_frmUtil_About& operator=(const cls_frmUtil_About&) = delete;

  // Fills the window and shows it modally; returns when it was closed (OK, Enter or Esc). AppIcon_I holds a
  // QIcon or QPixmap object (Empty or Nothing: no icon); any other value: type mismatch (13) before the window
  // is shown. OptVerInfo_I, when given and not empty, is shown between two dashed lines.
  void Show(AppObject* AppObject_I, const std::string& AppCaption_I, const Variant& AppIcon_I,
            int32_t CopyrightYear_I, const Variant& OptVerInfo_I = Variant::Missing());

  Event<> IconClick;
  Event<> IconDblClick;
  // Button mask (left 1, right 2, middle 4), shift mask (Shift 1, Ctrl 2, Alt 4), position in twips.
  Event<int16_t&, int16_t&, float&, float&> IconMouseDown;

  // Tests: a responder answers every showing of every about box instead of a window.
  using Responder = std::function<void(const AboutShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  std::unique_ptr<frmUtil_About> AboutForm;
};

namespace detail {
// The information text of the about box. nameLine: the "Name: ..." line, nullopt when it could not be built;
// uptimeSeconds: time since the system started.
TOOLBOX37_API std::string AboutInfoText(const AppObject& app, const std::string& installPath,
                                        const std::optional<std::string>& nameLine, const std::string& optVerInfo,
                                        double uptimeSeconds);
// The copyright line: "Copyright © <year>", followed by the company name when there is one.
TOOLBOX37_API std::string AboutCopyrightLine(const AppObject& app, int32_t copyrightYear);
}  // namespace detail

}  // namespace Toolbox37
