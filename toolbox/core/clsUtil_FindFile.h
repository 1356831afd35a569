// A search for files matching a name pattern in a folder and all its subfolders, reported file by file and
// folder by folder through events that can cancel it; the found paths are kept in a numbered list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_FindFile {
 public:
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // The path of found file number Index_I (from 1). A number without entry gives "" and adds an empty entry.
  std::string ListItem(int32_t Index_I) { return list_[Index_I]; }
  int32_t ListCount() const { return static_cast<int32_t>(list_.size()); }
  // Searches the folder and all its subfolders (SearchSubFolders_I does not limit the search). Files and
  // folders are taken in name order (case ignored), hidden ones included; linked folders are not entered.
  // A missing or unreadable folder or a file that vanishes raises its file error; files found so far stay. A
  // matching file or a subfolder whose name Windows-1252 cannot hold is never handed on changed: it ends the
  // search with 52 "Bad file name or number", its name written out in the description.
  void Search(const std::string& FilePattern_I, const std::string& SearchFolder_I, bool SearchSubFolders_I = true);

  // FileSpec_I, Folder_I, CancelSearch_O (the object's Cancelled flag itself).
  Event<std::string&, std::string&, bool&> FileFound;
  // Folder_I, CancelSearch_O.
  Event<std::string&, bool&> NewFolder;

  // The name pattern rule: "*" any run of characters, "?" one character, case ignored; "*.*" matches every
  // name, also names without a dot.
  static bool MatchesPattern(std::string_view name, std::string_view pattern);

 private:
  // False when the search was cancelled.
  bool SearchFolder(const std::string& pattern, const std::string& folder);

  int32_t fileCount_ = 0;
  int32_t folderCount_ = 0;
  bool cancelled_ = false;
  std::map<int32_t, std::string> list_;
};

}  // namespace Toolbox37
