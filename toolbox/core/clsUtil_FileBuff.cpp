/*
 * Moves a text file between disk and a shared line list, writing through a confined folder when
 * one is set.
 */
#include "toolbox/core/clsUtil_FileBuff.h"

#include "toolbox/core/ConfinedFolder.h"
#include "toolbox/core/FileOps.h"

namespace Toolbox37 {

clsUtil_FileBuff::clsUtil_FileBuff() : list_(std::make_shared<clsUtil_LinkedList>()) {}

void clsUtil_FileBuff::Load() {
  // Read before the list is cleared, so a failed read loses no lines.
  std::string bytes = detail::ReadFileBytes(file_, "Load");
  list_->Clear();
  for (const auto& line : detail::SplitLines(bytes)) list_->Insert(line);
}

void clsUtil_FileBuff::Save() {
  std::string bytes;
  // Saving walks the list's own cursor, so the caller's position is not kept.
  list_->Reset();
  for (int32_t i = 1; i <= list_->Count(); ++i) {
    list_->Next_();
    bytes += list_->Line();
    bytes += "\r\n";
  }
  if (within_) within_->SaveFile(file_, bytes, "Save");
  else detail::SaveFileSafely(file_, bytes, "Save");
}

void detail::SaveWithin(clsUtil_FileBuff& file, std::shared_ptr<const ConfinedFolder> folder) {
  file.within_ = std::move(folder);
}

}  // namespace Toolbox37
