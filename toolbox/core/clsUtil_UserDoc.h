// clsUtil_UserDoc: a documentation menu filled from an INI section. Entry nn (00 to 19) names a document file
// (DocumentFile-nn, relative to the document folder), its menu caption (MenuCaption-nn) and optionally its
// viewer (DocumentViewer-nn, default "NotePad.Exe", which LocateExe takes as the desktop opener). Show opens
// the document of a clicked menu item with its viewer, started without a shell and without waiting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

// An indexed array of menu items (element 0 exists from the start, others are created as needed). The
// user-interface part implements it on a Qt menu (ui::QtMenuArray).
class TOOLBOX37_API MenuArray {
 public:
  virtual ~MenuArray();
  // The indices of the elements that exist, in order.
  virtual std::vector<int32_t> Indices() const = 0;
  // Creates element i; error 360 when it exists already.
  virtual void Create(int32_t index) = 0;
  // Error 340 for an element that does not exist.
  virtual std::string Caption(int32_t index) const = 0;
  virtual void Caption(int32_t index, const std::string& caption) = 0;
  virtual void Visible(int32_t index, bool visible) = 0;
};

class TOOLBOX37_API clsUtil_UserDoc {
 public:
  // Keeps the arguments, hides every menu item, then shows item nn for every entry with a document file and a
  // caption and reports documents that cannot be read (the item stays). An INI file that cannot be loaded is
  // reported and no item is shown. Failures are told to the user, never raised.
  void Initialize(std::shared_ptr<AppObject> AppObject_I, std::shared_ptr<MenuArray> MenuObject_I,
                  const std::string& IniFile_I, const std::string& IniSection_I = "Documents",
                  const std::string& DocumentFolder_I = "<AppPath>");
  // Opens the document of the entry whose caption equals the caption of menu item DocumentIndex_I (case
  // ignored) with its viewer.
  void Show(int16_t DocumentIndex_I);

 private:
  std::string DocumentPath(const std::string& file) const;

  std::shared_ptr<AppObject> app_;
  std::shared_ptr<MenuArray> menu_;
  std::string iniFile_;
  std::string iniSection_ = "Documents";
  std::string documentFolder_ = "<AppPath>";
};

}  // namespace Toolbox37
