/*
 * Walks a folder tree depth first and reports the files whose names fit a wildcard pattern. Search
 * clears the results and the cancel flag, then SearchFolder calls itself for each subfolder,
 * adding to the same list and count. Within a folder the order is fixed: announce it, read and
 * sort the names, report matching files, then descend. The event handlers receive the cancel flag
 * by reference, and a false result carries a cancellation up through all levels.
 */
#include "toolbox/core/clsUtil_FindFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/clsUtil__File.h"

namespace Toolbox37 {

namespace {

// Iterative wildcard match with backtracking to the last "*". A character of the name that has no Windows-1252
// form (held[n] false) is matched by the wildcards only.
bool Match(std::string_view name, std::string_view pattern, const std::vector<bool>* held = nullptr) {
  // For "abcbd" and "a*bd", the star first takes nothing and "b" matches, but "c" against "d"
  // fails. The star then grows to "b" and to "bc", after which "bd" matches the rest.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  auto same = [&](size_t pi, size_t ni) {
    if (pattern[pi] == '?') return true;
    if (held && !(*held)[ni]) return false;
    return cp1252::UpperChar(static_cast<uint8_t>(pattern[pi])) == cp1252::UpperChar(static_cast<uint8_t>(name[ni]));
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && same(p, n)) {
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

// A name read from the folder: its Windows-1252 form, or (held false) the name with '?' standing for every
// character that has none, and which characters those are.
struct Entry {
  std::string name;
  bool held = true;
  std::vector<bool> heldChars;
  QString native;
};

Entry ReadEntry(const char* nativeName) {
  Entry entry;
  if (std::optional<std::string> name = detail::FromNativeName(nativeName)) {
    entry.name = *name;
    return entry;
  }
  entry.held = false;
  entry.native = QString::fromUtf8(nativeName);
  // Going by code points keeps name and heldChars equally long, as Match needs, and makes a
  // character outside the 16-bit range one "?" instead of two.
  for (char32_t cp : entry.native.toUcs4()) {
    bool ok = false;
    entry.name += static_cast<char>(cp1252::FromUnicode(cp, &ok));
    entry.heldChars.push_back(ok);
  }
  return entry;
}

// A name the search cannot hand on: it ends the search, as any other file error does.
[[noreturn]] void RefuseName(const std::string& folder, const Entry& entry) {
  Raise(errBadFileNameOrNumber, "Search",
        "Bad file name or number: the name " + cp1252::ForMessage(entry.native) + " in " + folder +
            " holds characters that Windows-1252 cannot hold");
}

}  // namespace

bool clsUtil_FindFile::MatchesPattern(std::string_view name, std::string_view pattern) {
  // Only the exact pattern is special: "a*.*" still needs a dot in the name.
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

  // Handlers get a copy, so changing the text does not redirect the search.
  std::string shownFolder = folder;
  NewFolder.Raise(shownFolder, cancelled_);
  if (cancelled_) return false;

  DIR* dir = ::opendir(native.c_str());
  if (!dir) detail::RaiseFileError(errno, folder, "Search");
  // All names are collected and the handle closed before any file is reported, so nested folders
  // do not pile up open handles.
  std::vector<Entry> files, folders;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(ReadEntry(e->d_name));
    } else {
      // A link is taken as what it points to, except that linked folders are never entered.
      if (S_ISLNK(st.st_mode) && (::fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode))) continue;
      files.push_back(ReadEntry(e->d_name));
    }
  }
  ::closedir(dir);
  auto byName = [](const Entry& a, const Entry& b) { return cp1252::CompareIgnoreCase(a.name, b.name) < 0; };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);

  for (const Entry& entry : files) {
    if (pattern != "*.*" && !Match(entry.name, pattern, entry.held ? nullptr : &entry.heldChars)) continue;
    // Checked after the match, so an unrepresentable name that does not fit the pattern is passed
    // over.
    if (!entry.held) RefuseName(folder, entry);
    const std::string& name = entry.name;
    std::string path = detail::Internal<clsUtil__File>().BuildPath(folder, name);
    struct stat st {};
    if (::stat(detail::NativePath(path).c_str(), &st) != 0) detail::RaiseFileError(errno, path, "Search");
    // Counting first makes numbers start at 1. The path is listed before the event, so a file
    // whose handler cancels stays in the list.
    ++fileCount_;
    list_[fileCount_] = path;
    std::string spec = path, where = folder;
    FileFound.Raise(spec, where, cancelled_);
    if (cancelled_) return false;
    hooks::PumpMessages();
  }
  ++folderCount_;
  for (const Entry& entry : folders) {
    hooks::PumpMessages();
    // The pattern plays no part here, since every subfolder has to be entered by its name.
    if (!entry.held) RefuseName(folder, entry);
    if (!SearchFolder(pattern, detail::Internal<clsUtil__File>().BuildPath(folder, entry.name))) return false;
  }
  return true;
}

}  // namespace Toolbox37
