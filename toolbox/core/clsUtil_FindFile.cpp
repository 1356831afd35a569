#include "toolbox/core/clsUtil_FindFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__File.h"

namespace Toolbox37 {

namespace {

bool Match(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with backtracking to the last "*".
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || cp1252::UpperChar(static_cast<uint8_t>(pattern[p])) ==
                                         cp1252::UpperChar(static_cast<uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool clsUtil_FindFile::MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  return Match(name, pattern);
}

void clsUtil_FindFile::Search(const std::string& FilePattern_I, const std::string& SearchFolder_I,
                              bool /*SearchSubFolders_I*/) {
  list_.clear();
  fileCount_ = 0;
  folderCount_ = 0;
  cancelled_ = false;
  SearchFolder(FilePattern_I, SearchFolder_I);
}

bool clsUtil_FindFile::SearchFolder(const std::string& pattern, const std::string& folder) {
  const std::string native = detail::NativePath(folder);
  struct stat folderStat {};
  if (::stat(native.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
    RaisePlatform(errPathNotFound, "Search");

  std::string shownFolder = folder;
  NewFolder.Raise(shownFolder, cancelled_);
  if (cancelled_) return false;

  DIR* dir = ::opendir(native.c_str());
  if (!dir) detail::RaiseFileError(errno, folder, "Search");
  std::vector<std::string> files, folders;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(detail::FromNativeName(name));
    } else {
      // A link is taken as what it points to, except that linked folders are never entered.
      if (S_ISLNK(st.st_mode) && (::fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode))) continue;
      files.push_back(detail::FromNativeName(name));
    }
  }
  ::closedir(dir);
  auto byName = [](const std::string& a, const std::string& b) { return cp1252::CompareIgnoreCase(a, b) < 0; };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);

  for (const auto& name : files) {
    if (!MatchesPattern(name, pattern)) continue;
    std::string path = detail::Internal<clsUtil__File>().BuildPath(folder, name);
    struct stat st {};
    if (::stat(detail::NativePath(path).c_str(), &st) != 0) detail::RaiseFileError(errno, path, "Search");
    ++fileCount_;
    list_[fileCount_] = path;
    std::string spec = path, where = folder;
    FileFound.Raise(spec, where, cancelled_);
    if (cancelled_) return false;
    hooks::PumpMessages();
  }
  ++folderCount_;
  for (const auto& name : folders) {
    hooks::PumpMessages();
    if (!SearchFolder(pattern, detail::Internal<clsUtil__File>().BuildPath(folder, name))) return false;
  }
  return true;
}

}  // namespace Toolbox37
