#include "toolbox/core/ConfinedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"

namespace Toolbox37::detail {
namespace {

namespace fs = std::filesystem;

constexpr char kTemporaryMark[] = ".saving-";
constexpr int kMostLinks = 40;  // as the system's own path walk

// Closes the descriptors it holds when it goes.
class Descriptors {
 public:
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (int fd : fds_) ::close(fd);
  }
  void Push(int fd) { fds_.push_back(fd); }
  void Pop() {
    ::close(fds_.back());
    fds_.pop_back();
  }
  int Top() const { return fds_.back(); }
  size_t Size() const { return fds_.size(); }

 private:
  std::vector<int> fds_;
};

void Split(const std::string& path, std::deque<std::string>& into) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  into.insert(into.begin(), parts.begin(), parts.end());
}

std::string ReadLink(int dir, const std::string& name, int& err) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n < 0) {
      err = errno;
      return "";
    }
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Where a file below the folder is: the descriptor of the folder holding it (inside the folder) and its name there.
// Each name is looked at without following it; a link is read and its text walked in its place, a ".." goes back to
// the folder it came from, so nothing outside the folder is ever reached (a link as the last name is followed only
// with followLast). err: EXDEV when the way leads out.
struct Place {
  int err = 0;
  std::string name;
};

Place Resolve(int root, const std::string& rootReal, const std::string& relative, bool followLast, Descriptors& dirs) {
  const int first = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  if (first < 0) return {errno, ""};
  dirs.Push(first);
  std::deque<std::string> parts;
  Split(relative, parts);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (dirs.Size() == 1) return {EXDEV, ""};
      dirs.Pop();
      continue;
    }
    const bool last = parts.empty();
    struct stat st {};
    if (::fstatat(dirs.Top(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) return {0, part};
      return {errno, ""};
    }
    if (S_ISLNK(st.st_mode) && (followLast || !last)) {
      if (++links > kMostLinks) return {ELOOP, ""};
      int err = 0;
      std::string target = ReadLink(dirs.Top(), part, err);
      if (err != 0) return {err, ""};
      if (!target.empty() && target[0] == '/') {
        // An absolute link stays inside only when it names the folder by its own real path.
        const bool inside = rootReal == "/" ||
                            (!rootReal.empty() && target.compare(0, rootReal.size(), rootReal) == 0 &&
                             (target.size() == rootReal.size() || target[rootReal.size()] == '/'));
        if (!inside) return {EXDEV, ""};
        if (rootReal != "/") target.erase(0, rootReal.size());
        while (dirs.Size() > 1) dirs.Pop();
      }
      Split(target, parts);
      if (parts.empty()) return {EISDIR, ""};
      continue;
    }
    if (last) return {0, part};
    const int next = ::openat(dirs.Top(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return {errno, ""};
    dirs.Push(next);
  }
  return {EISDIR, ""};
}

// The name where path lies, its folder the top of dirs; raises 75 when path is not inside the folder (relative is
// nothing) or its way leads out, the file error of anything else that stops the walk.
std::string Locate(int root, const std::string& rootReal, const std::optional<std::string>& relative,
                   const std::string& path, bool followLast, Descriptors& dirs, const std::string& source) {
  if (!relative) RaisePlatform(errPathFileAccess, source);
  const Place place = Resolve(root, rootReal, *relative, followLast, dirs);
  if (place.err != 0) RaiseFileError(place.err, path, source);
  return place.name;
}

std::string TemporaryName(const std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string temporary = ".~" + name + kTemporaryMark;
  for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
  return temporary;
}

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

void SyncFolder(int dir) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // file systems that cannot sync a folder are no failure of the write
  ::close(fd);
}

}  // namespace

std::shared_ptr<const ConfinedFolder> ConfinedFolder::Open(const std::string& path, int* err) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const int fd = ::open(NativePath(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (err) *err = errno;
    return nullptr;
  }
  auto folder = std::shared_ptr<ConfinedFolder>(new ConfinedFolder(name, fd));
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  char real[4096];
  const ssize_t n = ::readlink(self.c_str(), real, sizeof real - 1);
  if (n > 0 && real[0] == '/') folder->real_.assign(real, static_cast<size_t>(n));
  return folder;
}

ConfinedFolder::~ConfinedFolder() { ::close(fd_); }

std::optional<std::string> ConfinedFolder::Relative(const std::string& path) const {
  const fs::path folder = fs::path(NativePath(path_)).lexically_normal();
  const fs::path file = fs::path(NativePath(path)).lexically_normal();
  if (folder.is_absolute() != file.is_absolute()) return std::nullopt;
  const fs::path relative = file.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  return relative.string();
}

void ConfinedFolder::SaveFile(const std::string& path, std::string_view bytes, const std::string& source) const {
  Descriptors dirs;
  const std::string located = Locate(fd_, real_, Relative(path), path, true, dirs, source);
  const int dir = dirs.Top();
  const char* name = located.c_str();

  struct stat st {};
  const bool exists = ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) RaisePlatform(errPathFileAccess, source);
    // A read-only file stays as it is for every user (root would otherwise replace it).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) RaisePlatform(errPermissionDenied, source);
    if (::faccessat(dir, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) RaiseFileError(errno, path, source);
  }
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(located);
    // A new file the folder's kernel made for this save alone: never an existing one, never through a link.
    fd = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) RaiseFileError(errno, path, source);
  int err = exists && ::fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
  if (err == 0) err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = errno;
  // The rename replaces whatever has the name now (a link swapped in included): nothing is written through it.
  if (err == 0 && ::renameat(dir, temporary.c_str(), dir, name) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(dir, temporary.c_str(), 0);
    RaiseFileError(err, path, source);
  }
  SyncFolder(dir);
}

void ConfinedFolder::CreateNewFile(const std::string& path, std::string_view bytes, const std::string& source) const {
  Descriptors dirs;
  const std::string name = Locate(fd_, real_, Relative(path), path, false, dirs, source);
  const int dir = dirs.Top();
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) RaiseFileError(errno, path, source);
  int err = WriteAll(fd, bytes);
  struct stat made {}, named {};
  const bool statted = ::fstat(fd, &made) == 0;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    // Only the file made here goes again, not one another process put under the name since.
    if (statted && ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == made.st_dev && named.st_ino == made.st_ino)
      ::unlinkat(dir, name.c_str(), 0);
    RaiseFileError(err, path, source);
  }
  SyncFolder(dir);
}

bool ConfinedFolder::IsSaveTemporaryName(std::string_view name, std::string_view file) {
  const std::string prefix = ".~" + std::string(file) + kTemporaryMark;
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace Toolbox37::detail
