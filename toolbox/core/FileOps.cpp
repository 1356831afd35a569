/*
 * Turns Windows-1252 paths into the system's form and back, finds the user's folders, maps errno
 * values to platform error numbers, and reads and replaces whole files. The members taking a
 * Windows-1252 path convert it with NativePath, and for reading and for error numbers a twin then
 * works on the system's bytes. Failures run through NativeFileErrorNumber into RaisePlatform,
 * which does not come back to the caller. SaveFileSafely has a fixed order: read-only check,
 * temporary file, sync, rename, sync of the folder.
 */
#include "toolbox/core/FileOps.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace Toolbox37::detail {

std::string NativePath(std::string_view path) { return cp1252::ToUtf8(path); }

std::optional<std::string> FromNativeName(std::string_view name) { return cp1252::FromUtf8Exactly(name); }

std::string NativeNameForMessage(std::string_view nativeName) {
  if (std::optional<std::string> text = FromNativeName(nativeName)) return *text;
  std::string shown;
  size_t at = 0;
  // Each turn takes the shortest run of one to four bytes that is valid UTF-8. Where there is
  // none, a single byte is written as its code and the search goes on at the next byte, so one bad
  // byte does not swallow the good characters behind it.
  while (at < nativeName.size()) {
    // The shortest well-formed piece from here is one character; a byte that starts none is shown as a byte.
    size_t length = 1;
    while (length <= 4 && at + length <= nativeName.size() && !cp1252::IsUtf8(nativeName.substr(at, length))) ++length;
    if (length > 4 || at + length > nativeName.size()) {
      char code[8];
      std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned>(static_cast<uint8_t>(nativeName[at])));
      shown += code;
      ++at;
      continue;
    }
    const std::string_view piece = nativeName.substr(at, length);
    shown += cp1252::ForMessage(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
    at += length;
  }
  return shown;
}

std::optional<std::string> NativeNameOf(const QString& name) {
  if (name.contains(QChar::ReplacementCharacter)) return std::nullopt;
  return QFile::encodeName(name).toStdString();
}

std::optional<std::string> FromQtName(const QString& name) {
  const std::optional<std::string> native = NativeNameOf(name);
  if (!native) return std::nullopt;
  return FromNativeName(*native);
}

std::string NativeModuleFile(const void* symbol) {
  Dl_info info{};
  if (::dladdr(symbol, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::string file = info.dli_fname;
  // A relative name is put behind the current directory, as callers are promised an absolute path.
  if (file.front() != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return {};
    file = std::string(cwd) + "/" + file;
  }
  return file;
}

std::string NativeHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') return user->pw_dir;
  return {};
}

namespace {

// $variable when it names an absolute path, else the home's folder below (empty without a home).
std::string UserFolder(const char* variable, const char* belowHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const std::string home = NativeHomeFolder();
  if (home.empty()) return {};
  // A home of "/" is dropped before joining, so the result is "/.config" and not "//.config".
  return (home == "/" ? "" : home) + belowHome;
}

}  // namespace

std::string NativeConfigHome() { return UserFolder("XDG_CONFIG_HOME", "/.config"); }

std::string NativeDataHome() { return UserFolder("XDG_DATA_HOME", "/.local/share"); }

namespace {

bool isFolder(const std::string& nativePath) {
  struct stat st {};
  return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a native path ("." when it has none).
std::string nativeParent(const std::string& p) {
  // Trailing slashes are skipped first so that none of them is taken for the separator: "/a/b/"
  // gives "/a", just as "/a/b" does, and "/a" gives "/".
  size_t end = p.size();
  while (end > 1 && p[end - 1] == '/') --end;
  size_t slash = p.rfind('/', end - (end > 0 ? 1 : 0));
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

int32_t FileErrorNumber(int err, std::string_view path) { return NativeFileErrorNumber(err, NativePath(path)); }

void RaiseNativeFileError(int err, const std::string& nativePath, const std::string& source) {
  RaisePlatform(NativeFileErrorNumber(err, nativePath), source);
}

int32_t NativeFileErrorNumber(int err, const std::string& nativePath) {
  switch (err) {
    case ENOENT:
      // ENOENT does not tell which part is missing, so the parent is looked up. With "/a" present
      // and "/a/b" missing, "/a/b" gives errFileNotFound and "/a/b/c" gives errPathNotFound.
      return isFolder(nativeParent(nativePath)) ? errFileNotFound : errPathNotFound;
    case ENOTDIR:
      return errPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return errPermissionDenied;
    case EEXIST:
      return errFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errDiskFull;
    case EIO:
      return errDeviceIO;
    case EMFILE:
    case ENFILE:
      return errTooManyFiles;
    case ENAMETOOLONG:
      return errBadFileNameOrNumber;
    case ENXIO:
    case ENODEV:
      return errDeviceUnavailable;
    default:
      return errPathFileAccess;
  }
}

void RaiseFileError(int err, std::string_view path, const std::string& source) {
  RaisePlatform(FileErrorNumber(err, path), source);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  // A path that cannot be examined counts as not read-only, so a file yet to be created passes the
  // check in SaveFileSafely.
  if (::stat(NativePath(path).c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string ReadFileBytes(const std::string& path, const std::string& source) {
  return ReadNativeFileBytes(NativePath(path), source);
}

std::string ReadNativeFileBytes(const std::string& native, const std::string& source) {
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseNativeFileError(errno, native, source);
  struct stat st {};
  // Opening a folder with O_RDONLY succeeds, so folders are sorted out here before the first read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    RaisePlatform(errPathFileAccess, source);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal that interrupts the read is no failure; the read is repeated.
      if (errno == EINTR) continue;
      // errno is kept before close, which may overwrite it.
      int e = errno;
      ::close(fd);
      RaiseNativeFileError(e, native, source);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is stepped over as one line end; taken singly, the LF would add an empty line.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // After a closing line end, start equals the size and nothing is added.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void SaveFileSafely(const std::string& path, std::string_view bytes, const std::string& source) {
  // A read-only file stays as it is for every user (root would otherwise replace it).
  if (IsReadOnlyFile(path)) RaisePlatform(errPermissionDenied, source);
  QSaveFile file(cp1252::ToQString(path));
  // No direct write into the old file, ever: without a temporary file in its folder the save fails.
  file.setDirectWriteFallback(false);
  // Qt's calls need not set errno, so each step clears it first and brings its own fallback. errno
  // is read before cancelWriting, which may change it. RaiseFileError leaves the function, so no
  // step runs after a failed one.
  auto fail = [&](int fallbackErr) {
    int e = errno != 0 ? errno : fallbackErr;
    file.cancelWriting();
    RaiseFileError(e, path, source);
  };
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) fail(EACCES);
  errno = 0;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file.flush())
    fail(EIO);
  errno = 0;
  // The content must be on disk before commit renames the file, or a crash could leave the new
  // name on incomplete data. The flush comes earlier because fsync does not see bytes still held
  // in Qt's buffer.
  if (::fsync(file.handle()) != 0) fail(EIO);
  errno = 0;
  if (!file.commit()) {
    int e = errno != 0 ? errno : EIO;
    RaiseFileError(e, path, source);
  }
  // Make the rename itself durable (in the folder of the file a link leads to, as the save followed the link).
  // File systems that cannot sync a folder are no failure of the save.
  std::string native = NativePath(path);
  // realpath allocates its result, hence the free. When it fails, native keeps the path as given
  // and that path's folder is synced.
  if (char* real = ::realpath(native.c_str(), nullptr)) {
    native = real;
    std::free(real);
  }
  std::string folder = nativeParent(native);
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace Toolbox37::detail
