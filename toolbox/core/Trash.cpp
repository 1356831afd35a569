// The desktop's trash (the freedesktop.org trash layout), worked by the bytes of the path given: a name is never
// decoded and encoded again, so the file moved is exactly the file named, whatever bytes its name holds.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/WallClock.h"

namespace Toolbox37::detail {
namespace {

// A trash folder, and how its info files name the trashed file (absolute in the home trash, relative to the top
// folder of the mount in a trash there).
struct TrashFolder {
  std::string path;
  std::string topFolder;  // empty: the home trash
};

bool IsFolder(const std::string& path, bool followLinks = true) {
  struct stat st {};
  const int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return rc == 0 && S_ISDIR(st.st_mode);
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

// A trash folder with its "files" and "info" folders, made where missing; a link never stands for one.
bool SetUpTrash(const std::string& trash) {
  if (!MakeFolder(trash, 0700) || !IsFolder(trash, false)) return false;
  return MakeFolder(trash + "/files", 0700) && MakeFolder(trash + "/info", 0700);
}

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') home = env;
  else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.local/share";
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

// The trash for a file in a folder (an absolute, resolved path): the home trash when the folder is on the data
// folder's mount; else $top/.Trash/$uid when an administrator made $top/.Trash (a real folder with the sticky bit),
// else $top/.Trash-$uid.
std::optional<TrashFolder> TrashFor(const std::string& folder) {
  const std::string data = DataHome();
  // The data folder must exist first: the home trash is set up there.
  if (data.empty() || !MakeFolders(data, 0700)) return std::nullopt;
  if (DeviceOf(data) == DeviceOf(folder)) {
    const std::string trash = data + "/Trash";
    if (!SetUpTrash(trash)) return std::nullopt;
    return TrashFolder{trash, ""};
  }
  const std::string top = TopFolder(folder);
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(::getuid());
  struct stat st {};
  if (::lstat((base + "/.Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
      SetUpTrash(base + "/.Trash/" + uid))
    return TrashFolder{base + "/.Trash/" + uid, top};
  if (SetUpTrash(base + "/.Trash-" + uid)) return TrashFolder{base + "/.Trash-" + uid, top};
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

int32_t MoveFileToTrash(const std::string& path) { return MoveNativeFileToTrash(NativePath(path)); }

int32_t MoveNativeFileToTrash(const std::string& nativePath) {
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

  const std::optional<TrashFolder> trash = TrashFor(folder);
  if (!trash) return errPathFileAccess;
  std::string infoPath = source;
  if (!trash->topFolder.empty() && trash->topFolder != "/") infoPath = source.substr(trash->topFolder.size() + 1);
  else if (!trash->topFolder.empty()) infoPath = source.substr(1);
  const std::string info =
      "[Trash Info]\nPath=" + PercentEncoded(infoPath) + "\nDeletionDate=" + DeletionDate() + "\n";

  // The info file is made first, exclusively: two moves of files of the same name never take the same place.
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string trashName = TrashName(name, attempt);
    const std::string infoFile = trash->path + "/info/" + trashName + ".trashinfo";
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errPathFileAccess;
    }
    const bool written = WriteAll(fd, info);
    ::close(fd);
    const std::string target = trash->path + "/files/" + trashName;
    struct stat taken {};
    const bool free = ::lstat(target.c_str(), &taken) != 0 && errno == ENOENT;
    if (written && free && ::rename(source.c_str(), target.c_str()) == 0) return 0;
    ::unlink(infoFile.c_str());
    if (written && !free) continue;  // a file of that name without its info file: the next name
    return errPathFileAccess;
  }
  return errPathFileAccess;
}

}  // namespace Toolbox37::detail
