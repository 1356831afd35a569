// cls_frmUtil_FolderDialog (GUI.FolderDlg): lets the user pick a folder in the system's folder browser (modal over
// the active window, starting at the desktop, folders only) and hands back its path ending in "/". It has no
// window of its own. A folder whose path Windows-1252 cannot hold is refused with a message and the browser shown
// again.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API cls_frmUtil_FolderDialog {
 public:
  // The folder of the last Show with a trailing "/" ("" after Cancel).
  std::string Path() const { return path_; }
  // Runs the folder browser with the prompt as its title.
  void Show();
  // The prompt.
  void Text(const std::string& value) { prompt_ = value; }

  // Tests: a responder is the folder browser (given the prompt, it returns the chosen folder, nullopt for Cancel).
  using Responder = std::function<std::optional<std::string>(const std::string& prompt)>;
  static Responder SetResponder(Responder responder);

 private:
  std::string prompt_;
  std::string path_;
};

}  // namespace Toolbox37
