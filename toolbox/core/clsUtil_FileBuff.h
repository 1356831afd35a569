// A text file held in memory as a line list: Load reads it, Save writes it back, the cursor members are the
// list's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolbox/core/Export.h"
#include "toolbox/core/clsUtil_LinkedList.h"

namespace Toolbox37 {

class clsUtil_FileBuff;
namespace detail {
class ConfinedFolder;
TOOLBOX37_API void SaveWithin(clsUtil_FileBuff& file, std::shared_ptr<const ConfinedFolder> folder);
}  // namespace detail

class TOOLBOX37_API clsUtil_FileBuff {
 public:
  clsUtil_FileBuff();

  void Clear() { list_->Clear(); }
  // The path that Load reads and Save writes (used unchanged).
  void File(const std::string& value) { file_ = value; }
  std::string Find(const std::string& SearchText_I) { return list_->Find(SearchText_I); }
  std::string GetNext() { return list_->GetNext(); }
  // Reads the file into the list: CR LF, CR and LF end a line. A file that cannot be read raises its platform
  // file error and leaves the lines as they were. The cursor ends on the last line.
  void Load();
  void Next_() { list_->Next_(); }
  void Previous() { list_->Previous(); }
  int32_t LineNo() const { return list_->LineNo(); }
  void Reset() { list_->Reset(); }
  // Writes every line followed by CR LF. The old file is replaced only once the new one is complete on disk,
  // so a failed save (full disk, no permission) raises its file error and leaves the old file whole.
  void Save();
  void Insert(const std::string& Line_I = "") { list_->Insert(Line_I); }
  void Delete() { list_->Delete(); }
  std::string Line() const { return list_->Line(); }
  void Line(const std::string& value) { list_->Line(value); }
  int32_t Count() const { return list_->Count(); }
  int32_t MaxCount() const { return list_->MaxCount(); }
  void MaxCount(int32_t value) { list_->MaxCount(value); }
  // The owned list itself (the same object every time): edits through it are what Save writes.
  std::shared_ptr<clsUtil_LinkedList> xGetLListObjectRef() const { return list_; }

 private:
  // Save writes through the folder's SaveFile (ConfinedFolder.h) while one is set.
  friend void detail::SaveWithin(clsUtil_FileBuff& file, std::shared_ptr<const detail::ConfinedFolder> folder);
  std::string file_;
  std::shared_ptr<clsUtil_LinkedList> list_;
  std::shared_ptr<const detail::ConfinedFolder> within_;  // where Save writes, when it is confined to a folder
};

}  // namespace Toolbox37
