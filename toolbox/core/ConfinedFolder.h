// A folder whose files a program writes only inside it, whoever else may change its entries: the folder is opened
// once, and every write reaches its file from that descriptor, one name at a time. A link on the way is followed
// only while it stays inside the folder, judged as the write happens; a file is replaced through a new temporary
// file beside it (made exclusively, never through a link) renamed over its name, so a link swapped in at any moment
// is replaced, never written through. SaveFileSafely (FileOps.h) is the unconfined form for files the user chose;
// detail::SaveWithin confines the saves of a line buffer or an INI file (clsUtil_FileBuff.h, clsUtil_IniFile.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37::detail {

class TOOLBOX37_API ConfinedFolder {
 public:
  // Opens the folder (Windows-1252 path; a link naming it is followed here, once). Nothing when it cannot be
  // opened, the errno then in *err.
  static std::shared_ptr<const ConfinedFolder> Open(const std::string& path, int* err = nullptr);
  ~ConfinedFolder();
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;

  // The folder as it was named (without a trailing "/").
  const std::string& Path() const { return path_; }
  // The descriptor the writes start from (O_PATH), for checks made on the folder that was opened.
  int Descriptor() const { return fd_; }
  // Whether the path, as written, names an entry inside the folder (no link looked at).
  bool Holds(const std::string& path) const { return Relative(path).has_value(); }

  // Replaces (or creates) the file at path: the bytes go to a new temporary file beside it, synced, renamed over
  // the name; then its folder is synced. Raises the platform file error: 75 when the path is not inside the folder
  // or a link on the way leads out of it (or nowhere), 70 for a read-only file (also for root) or one the user may
  // not write; the old file then stays as it was.
  void SaveFile(const std::string& path, std::string_view bytes, const std::string& source) const;
  // Creates a new file at path (never one that exists, never through a link) with the bytes, synced; a file that
  // could not be written whole is removed again. The same errors; 58 when the name is taken.
  void CreateNewFile(const std::string& path, std::string_view bytes, const std::string& source) const;

  // Whether name is the name SaveFile gives the temporary file of a save of the file named file: "." "~" file
  // ".saving-" and six letters or digits (a name nobody gives a file of his own).
  static bool IsSaveTemporaryName(std::string_view name, std::string_view file);

 private:
  ConfinedFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::optional<std::string> Relative(const std::string& path) const;

  std::string path_;
  std::string real_;  // the folder's real path when it was opened, for absolute links
  int fd_;
};

}  // namespace Toolbox37::detail
