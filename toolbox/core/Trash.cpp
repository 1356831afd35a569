// The desktop's trash (the freedesktop.org trash layout), worked by the bytes of the path given: a name is never
// decoded and encoded again, so the file moved is exactly the file named, whatever bytes its name holds.
// A trash is used only where it is the user's own: every folder of it is opened by descriptor, never through a
// link, and checked for its owner before anything is written there, so a folder another user made (or swapped in
// while the move runs) never receives the file or its info file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/WallClock.h"

namespace Toolbox37::detail {
namespace {

// A descriptor closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A trash folder's "files" and "info" folders, opened, and how its info files name the trashed file (absolute in
// the home trash, relative to the top folder of the mount in a trash there).
struct TrashFolder {
  Descriptor files;
  Descriptor info;
  std::string topFolder;  // empty: the home trash
};

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one folder (an existing one is fine).
bool MakeFolder(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && IsFolder(path));
}

// Makes a folder and every missing folder above it.
bool MakeFolders(const std::string& path, mode_t mode) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (!MakeFolder(path.substr(0, slash), mode)) return false;
  return MakeFolder(path, mode);
}

Descriptor OpenFolder(int parent, const char* name) {
  return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder `name` in the folder open as `parent` (shown as `path` in a reason), made with mode 0700 where missing,
// opened when it is a real folder (a link is never followed) that the user owns; else nothing, and `why` says why.
// A private one (a trash folder of the user's on a shared mount) is made 0700 when others have access to it.
Descriptor OwnFolder(int parent, const std::string& name, const std::string& path, bool makePrivate, std::string& why) {
  Descriptor folder = OpenFolder(parent, name.c_str());
  if (!folder && errno == ENOENT) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
      why = NativeNameForMessage(path) + " could not be made (" + std::strerror(errno) + ")";
      return Descriptor();
    }
    folder = OpenFolder(parent, name.c_str());
  }
  struct stat st {};
  if (!folder) {
    const int err = errno;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      why = NativeNameForMessage(path) + " is a link";
    else if (err == ENOTDIR)
      why = NativeNameForMessage(path) + " is not a folder";
    else
      why = NativeNameForMessage(path) + " could not be opened (" + std::strerror(err) + ")";
    return Descriptor();
  }
  if (::fstat(folder.Get(), &st) != 0) {
    why = NativeNameForMessage(path) + " could not be examined (" + std::strerror(errno) + ")";
    return Descriptor();
  }
  if (st.st_uid != ::geteuid()) {
    why = NativeNameForMessage(path) + " belongs to another user (user ID " + std::to_string(st.st_uid) + ")";
    return Descriptor();
  }
  if (makePrivate && (st.st_mode & 07777) != 0700 && ::fchmod(folder.Get(), 0700) != 0) {
    why = NativeNameForMessage(path) + " could not be made private (" + std::strerror(errno) + ")";
    return Descriptor();
  }
  return folder;
}

// The "files" and "info" folders of the trash folder `name` in `parent` (shown as `path`), each the user's own.
std::optional<TrashFolder> OwnTrash(int parent, const std::string& name, const std::string& path, bool makePrivate,
                                    std::string topFolder, std::string& why) {
  const Descriptor trash = OwnFolder(parent, name, path, makePrivate, why);
  if (!trash) return std::nullopt;
  TrashFolder folder{OwnFolder(trash.Get(), "files", path + "/files", false, why), Descriptor(), std::move(topFolder)};
  if (!folder.files) return std::nullopt;
  folder.info = OwnFolder(trash.Get(), "info", path + "/info", false, why);
  if (!folder.info) return std::nullopt;
  return folder;
}

dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : static_cast<dev_t>(-1);
}

// The top folder of the mount a folder (an absolute, resolved path) lies on.
std::string TopFolder(const std::string& folder) {
  const dev_t device = DeviceOf(folder);
  std::string top = folder;
  while (top != "/") {
    const size_t slash = top.rfind('/');
    const std::string parent = slash == 0 ? "/" : top.substr(0, slash);
    if (DeviceOf(parent) != device) break;
    top = parent;
  }
  return top;
}

// The trash for a file in a folder (an absolute, resolved path), or nothing with the reason in `why`. The home trash
// when the folder is on the data folder's mount (the data folder itself may be reached through a link: it is the
// user's own setting); else $top/.Trash/$uid when an administrator made $top/.Trash (a real folder with the sticky
// bit), else $top/.Trash-$uid. Every folder of a trash is a real folder the user owns; the user's folder on a
// mount is private (0700).
std::optional<TrashFolder> TrashFor(const std::string& folder, std::string& why) {
  const std::string data = NativeDataHome();
  // The data folder must exist first: the home trash is set up there.
  if (data.empty() || !MakeFolders(data, 0700)) {
    why = "the data folder " + NativeNameForMessage(data) + " could not be made";
    return std::nullopt;
  }
  if (DeviceOf(data) == DeviceOf(folder)) {
    const Descriptor dataFolder(::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dataFolder) {
      why = NativeNameForMessage(data) + " could not be opened (" + std::strerror(errno) + ")";
      return std::nullopt;
    }
    return OwnTrash(dataFolder.Get(), "Trash", data + "/Trash", false, "", why);
  }
  const std::string top = TopFolder(folder);
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(::getuid());
  const Descriptor topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!topFolder) {
    why = NativeNameForMessage(top) + " could not be opened (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string whyNotShared;
  struct stat st {};
  if (const Descriptor shared = OpenFolder(topFolder.Get(), ".Trash"); shared) {
    if (::fstat(shared.Get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
      if (auto trash = OwnTrash(shared.Get(), uid, base + "/.Trash/" + uid, true, top, whyNotShared)) return trash;
    } else {
      whyNotShared = NativeNameForMessage(base + "/.Trash") + " has no sticky bit";
    }
  } else if (errno != ENOENT) {
    whyNotShared = NativeNameForMessage(base + "/.Trash") + (::fstatat(topFolder.Get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                                      S_ISLNK(st.st_mode)
                                                  ? " is a link"
                                                  : " is not a folder");
  }
  if (auto trash = OwnTrash(topFolder.Get(), ".Trash-" + uid, base + "/.Trash-" + uid, true, top, why)) return trash;
  if (!whyNotShared.empty()) why = whyNotShared + "; " + why;
  return std::nullopt;
}

// The Path of an info file: every byte percent-encoded but the unreserved characters and "/".
std::string PercentEncoded(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The name in the trash: the file's own, then "stem.2.ext", "stem.3.ext", ... (a leading dot is no extension).
std::string TrashName(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  return stem + "." + std::to_string(attempt) + (hasExtension ? name.substr(dot) : "");
}

std::string DeletionDate() {
  const Variant now(WallClockNow());
  return Format(now, "yyyy-mm-dd") + "T" + Format(now, "hh:nn:ss");
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int32_t MoveFileToTrash(const std::string& path, std::string* whyNoTrash) {
  return MoveNativeFileToTrash(NativePath(path), whyNoTrash);
}

int32_t MoveNativeFileToTrash(const std::string& nativePath, std::string* whyNoTrash) {
  if (whyNoTrash) whyNoTrash->clear();
  struct stat st {};
  if (::lstat(nativePath.c_str(), &st) != 0) return NativeFileErrorNumber(errno, nativePath);

  // The file's name and its folder, resolved (the file itself, a link included, is what moves).
  size_t end = nativePath.size();
  while (end > 1 && nativePath[end - 1] == '/') --end;
  const size_t slash = nativePath.rfind('/', end - 1);
  const std::string name = nativePath.substr(slash == std::string::npos ? 0 : slash + 1,
                                             end - (slash == std::string::npos ? 0 : slash + 1));
  const std::string folderGiven =
      slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
  if (name.empty() || name == "." || name == ".." || name == "/") return errPathFileAccess;
  char resolved[PATH_MAX];
  if (!::realpath(folderGiven.c_str(), resolved)) return errPathFileAccess;
  const std::string folder = resolved;
  const std::string source = (folder == "/" ? "" : folder) + "/" + name;
  const Descriptor sourceFolder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sourceFolder) return errPathFileAccess;

  std::string why;
  const std::optional<TrashFolder> trash = TrashFor(folder, why);
  if (!trash) {
    if (whyNoTrash)
      *whyNoTrash = "There is no trash of your own for this file, so it stays where it is: " + why + ".";
    return errPathFileAccess;
  }
  std::string infoPath = source;
  if (!trash->topFolder.empty() && trash->topFolder != "/") infoPath = source.substr(trash->topFolder.size() + 1);
  else if (!trash->topFolder.empty()) infoPath = source.substr(1);
  const std::string info =
      "[Trash Info]\nPath=" + PercentEncoded(infoPath) + "\nDeletionDate=" + DeletionDate() + "\n";

  // The info file is made first, exclusively: two moves of files of the same name never take the same place. The
  // file then goes into the trash's "files" folder by the descriptors checked, never replacing a file there.
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string trashName = TrashName(name, attempt);
    const std::string infoName = trashName + ".trashinfo";
    const int fd = ::openat(trash->info.Get(), infoName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errPathFileAccess;
    }
    const bool written = WriteAll(fd, info);
    ::close(fd);
    int moved = -1;
    if (written) {
      moved = ::renameat2(sourceFolder.Get(), name.c_str(), trash->files.Get(), trashName.c_str(), RENAME_NOREPLACE);
      if (moved != 0 && errno == EINVAL) {  // a file system without the exclusive rename: looked at first
        struct stat taken {};
        if (::fstatat(trash->files.Get(), trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
        else moved = ::renameat(sourceFolder.Get(), name.c_str(), trash->files.Get(), trashName.c_str());
      }
    }
    if (moved == 0) return 0;
    const bool taken = written && errno == EEXIST;
    ::unlinkat(trash->info.Get(), infoName.c_str(), 0);
    if (taken) continue;  // a file of that name without its info file: the next name
    return errPathFileAccess;
  }
  return errPathFileAccess;
}

}  // namespace Toolbox37::detail
