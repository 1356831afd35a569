/*
 * Examines, builds, checks, copies and deletes files and paths, partly by pure text handling and
 * partly through POSIX calls. Paths arrive as program text and pass through NativePath before they
 * reach the system; several methods first send them through UNC2Drive, which turns a network name
 * into "". CopyFile hands over to CopyNativeFile, which settles the target and the overwrite
 * question before copyOneFile does the work. Two things outlast a call: the version registry,
 * filled by RegisterFileVersion and read by FileInfo, and lastUniqueTime_, which keeps
 * MakeUniqueFileName from using the same second twice in a row.
 */
#include "toolbox/core/clsUtil__File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Version.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil__System.h"

namespace Toolbox37 {

namespace fs = std::filesystem;

namespace {

// The largest number that seven base-36 digits can hold. It exceeds 32 bits, but a double still
// holds it exactly.
constexpr double kMaxUniqueNumber = 78364164095.0;  // 36^7 - 1

using detail::TrimLeadingSpaces;
std::string trim(const std::string& s) { return detail::TrimSpaces(s); }

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

// Empty parts are kept, so "/a/b/" gives "", "a", "b" and "". CreatePath and IsValidFileSpec rely
// on this: an empty first part marks an absolute path, an empty last part a trailing slash.
std::vector<std::string> splitAt(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// The last part of a path after trailing separators are removed ("/a/b/" -> "b").
std::string lastPart(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  // In "/a/b/" end is 4, so the search starts at index 3, finds the slash at 2 and leaves "b". A
  // path made only of slashes has end 0 and gives "".
  size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  size_t start = slash == std::string::npos || slash >= end ? 0 : slash + 1;
  if (end == 0) return "";
  return path.substr(start, end - start);
}

// Follows symbolic links, so a link whose target is gone counts as missing. The result is
// meaningful only when ok is true.
struct stat StatOf(const std::string& path, bool& ok) {
  struct stat st {};
  ok = ::stat(detail::NativePath(path).c_str(), &st) == 0;
  return st;
}

// The date-time to whole seconds (truncated).
Date wholeSeconds(Date d) {
  double days = std::floor(d.Value());
  // A time of day stored as a binary fraction can land just below its whole second; the added
  // millionth of a second stops floor from losing that second.
  double secs = std::floor((d.Value() - days) * 86400.0 + 1e-6);
  return Date(days + secs / 86400.0);
}

std::string Hex(uint32_t v) { return detail::Internal<clsUtil__Hex>().HEX32DEC_Dec2Hex(static_cast<int32_t>(v), 0); }

std::string VersionText(uint32_t ms, uint32_t ls) {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

// Built on first use with an entry for this library itself. The keys are bare file names without a
// folder, because FileInfo looks them up that way.
std::map<std::string, FixedFileInfo>& versionRegistry() {
  static std::map<std::string, FixedFileInfo> registry = [] {
    std::map<std::string, FixedFileInfo> r;
    FixedFileInfo own;
    own.FileVersionMS = own.ProductVersionMS =
        (static_cast<uint32_t>(build::Major) << 16) | static_cast<uint32_t>(build::Minor);
    // The revision goes into the low half, so the library's version reads major.minor.0.revision
    // as long as the revision fits 16 bits.
    own.FileVersionLS = own.ProductVersionLS = static_cast<uint32_t>(build::Revision);
    own.FileOS = 0x40004;  // NT-Win32, the system the file versions were defined for
    own.FileType = 2;      // DLL
    r["lib" + detail::OwnFileStem() + ".so"] = own;
    return r;
  }();
  return registry;
}

// Octal escapes of the mount table ("\040" for a blank): the kernel writes a backslash only as the start of three
// octal digits of one byte (a backslash itself as "\134"); a field holding anything else is no mount table text.
std::optional<std::string> unescapeMountField(const std::string& s) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // Three characters must follow the backslash, so a field that ends in the middle of an escape
    // is refused before s is read past its end.
    if (i + 3 >= s.size()) return std::nullopt;
    // A first digit above 3 would give more than 255, which does not fit one byte.
    if (!octal(s[i + 1]) || !octal(s[i + 2]) || !octal(s[i + 3]) || s[i + 1] > '3') return std::nullopt;
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The loop's own increment then steps over the
    // last digit.
    out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
    i += 3;
  }
  return out;
}

bool blockDeviceRemovable(unsigned major, unsigned minor) {
  // Major number 0 belongs to file systems without a block device, such as tmpfs, so there is
  // nothing to look up.
  if (major == 0) return false;
  std::string dev = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A whole disk has its own "removable" entry. A partition has none, but its directory lies
  // inside that of its disk, so the entry one level up answers for it.
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream f(dev + rel);
    int v = 0;
    if (f >> v) return v == 1;
  }
  return false;
}

// Copies one file; both paths in the system's form.
void copyOneFile(const std::string& source, const std::string& target, bool overwrite) {
  std::error_code ec;
  fs::path from(source), to(target);
  // Two cases end here: something that exists but is no regular file, such as a folder, and a
  // source that cannot be found, whose error is derived from ENOENT and the path.
  if (!fs::is_regular_file(from, ec)) {
    if (fs::exists(from, ec)) RaisePlatform(errFileNotFound, "CopyFile");
    detail::RaiseNativeFileError(ENOENT, source, "CopyFile");
  }
  if (fs::exists(to, ec)) {
    // Source and target may be the same file under two names, for instance through a link. Copying
    // a file onto itself is refused even when overwriting is allowed, and so is replacing a
    // folder.
    if (fs::equivalent(from, to, ec) || fs::is_directory(to, ec)) RaisePlatform(errPermissionDenied, "CopyFile");
    if (!overwrite) RaisePlatform(errFileAlreadyExists, "CopyFile");
    struct stat st {};
    // The mode bits are read instead of trying to write, since root may write to a file that has
    // no write bit at all.
    if (::stat(target.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      RaisePlatform(errPermissionDenied, "CopyFile");  // read-only for every user, root included
  }
  // Overwriting can be switched on here without a condition because an unwanted overwrite has
  // already been refused above.
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
    detail::RaiseNativeFileError(ec.value(), target, "CopyFile");
}

// Clears the read-only state of a file (a path in the system's form).
void clearReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) detail::RaiseNativeFileError(errno, path, "CopyFile");
  // Only the owner's write bit is added and the other permissions stay. That one bit is enough to
  // pass the read-only test in copyOneFile.
  if (::chmod(path.c_str(), st.st_mode | S_IWUSR) != 0) detail::RaiseNativeFileError(errno, path, "CopyFile");
}

// Really opens the file instead of judging its permissions, so the answer covers whatever the
// system checks on opening. The error code is written only on failure; on success the caller's
// variable keeps its old value.
bool probeOpen(const std::string& file, int flags, int32_t* errorCode) {
  int32_t number = 0;
  int fd = ::open(detail::NativePath(file).c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    number = detail::FileErrorNumber(errno, file);
  } else {
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be recognised afterwards and turned into
    // an error.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) number = errPathFileAccess;
    ::close(fd);
  }
  if (number != 0 && errorCode) *errorCode = number;
  return number == 0;
}

}  // namespace

std::function<Date()> clsUtil__File::SetDateTimeSource(std::function<Date()> source) {
  return SetWallClock(std::move(source));
}

std::string clsUtil__File::MakeFileNameDuplicate(const std::string& FileSpec_I, const std::string& IndexFormat_I) {
  if (!FileExists(FileSpec_I)) return FileSpec_I;
  std::string ext = GetFileExtension(FileSpec_I);
  // Takes off the extension together with its dot: "/a/x.txt" has 8 characters, 8 - 3 - 1 = 4,
  // which leaves "/a/x".
  std::string base = ext.empty() ? FileSpec_I : FileSpec_I.substr(0, FileSpec_I.size() - ext.size() - 1);
  // Numbering starts at 2 because the existing file counts as the first. The loop ends only at a
  // free name, so IndexFormat_I must produce a different text for each number.
  for (int32_t i = 2;; ++i) {
    std::string candidate = base + Format(Variant(i), IndexFormat_I) + (ext.empty() ? "" : "." + ext);
    if (!FileExists(candidate)) return candidate;
  }
}

// Only regular files count, also when reached through a link; a folder or device of that name
// gives false.
bool clsUtil__File::FileExists(const std::string& FileSpec_I) {
  bool ok = false;
  struct stat st = StatOf(FileSpec_I, ok);
  return ok && S_ISREG(st.st_mode);
}

bool clsUtil__File::FolderExists(const std::string& FolderSpec_I) {
  bool ok = false;
  struct stat st = StatOf(FolderSpec_I, ok);
  return ok && S_ISDIR(st.st_mode);
}

// Trailing and doubled slashes do not count as levels: "/a/b/" and "/a//b" both give "/a", and
// "/a" gives "/". The root, a bare name and a network path have no parent here and give "".
std::string clsUtil__File::GetParentFolderName(const std::string& DriveSpec_I) {
  std::string p = UNC2Drive(DriveSpec_I);
  size_t end = p.size();
  while (end > 0 && p[end - 1] == '/') --end;
  if (end == 0) return "";
  size_t slash = p.rfind('/', end - 1);
  if (slash == std::string::npos) return "";
  while (slash > 0 && p[slash - 1] == '/') --slash;
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string clsUtil__File::GetFileName(const std::string& FileSpec_I) {
  // A path that ends in a slash names a folder and gives "". GetFileBaseName and GetFileExtension
  // have no such test and take the last part before the slash.
  if (endsWithSlash(trim(FileSpec_I))) return "";
  return lastPart(FileSpec_I);
}

std::string clsUtil__File::GetFileBaseName(const std::string& FileSpec_I) {
  std::string name = lastPart(FileSpec_I);
  // The last dot decides: "a.tar.gz" gives "a.tar", and ".profile" gives "" because its only dot
  // comes first.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string clsUtil__File::GetFileExtension(const std::string& FileSpec_I) {
  std::string name = lastPart(FileSpec_I);
  size_t dot = name.rfind('.');
  // "name" and "name." both give "", so the result does not tell whether there was a dot.
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string clsUtil__File::BuildPath(const std::string& ExistingPath_I, const std::string& AddPath_I) {
  if (ExistingPath_I.empty()) return AddPath_I;
  if (AddPath_I.empty()) return ExistingPath_I;
  bool endSep = endsWithSlash(ExistingPath_I), startSep = AddPath_I.front() == '/';
  // Both sides bring a slash, so one is dropped: "/a/" and "/b" give "/a/b".
  if (endSep && startSep) return ExistingPath_I + AddPath_I.substr(1);
  if (endSep || startSep) return ExistingPath_I + AddPath_I;
  return ExistingPath_I + "/" + AddPath_I;
}

// Works only on the mount table text and the removable test it is given, so it can be run with any
// table. The mount with the longest mount point that contains the path decides. The path must be
// absolute and already free of links, since it is compared as plain text.
cfib_FsoDriveTypes clsUtil__File::DriveTypeOfPath(std::string_view mountInfo, const std::string& absolutePath,
                                                  const std::function<bool(unsigned, unsigned)>& removable) {
  std::istringstream in{std::string(mountInfo)};
  std::string line, bestType;
  size_t bestLen = 0;
  unsigned bestMajor = 0, bestMinor = 0;
  bool found = false;
  for (size_t lineNo = 1; std::getline(in, line); ++lineNo) {
    std::istringstream f(line);
    std::vector<std::string> fields;
    for (std::string w; f >> w;) fields.push_back(w);
    // A varying number of optional fields precedes the "-", so the file system type can only be
    // found as the field after it. Major:minor and the mount point stand at fixed places, fields 2
    // and 4.
    size_t dash = 0;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 1 >= fields.size()) continue;
    const std::optional<std::string> unescaped = unescapeMountField(fields[4]);
    if (!unescaped)
      Raise(LibError, "DriveTypeOfPath",
            "Unreadable mount table: line " + std::to_string(lineNo) + " has the mount point \"" + fields[4] +
                "\" (a backslash must start an octal byte, \\000 to \\377)");
    const std::string& mountPoint = *unescaped;
    // The match must end at a whole path part: "/mnt/usb" contains "/mnt/usb/x" but not
    // "/mnt/usb2". The root needs its own test because no second slash follows it.
    bool inside = mountPoint == "/" || absolutePath == mountPoint ||
                  (absolutePath.size() > mountPoint.size() && absolutePath.compare(0, mountPoint.size(), mountPoint) == 0 &&
                   absolutePath[mountPoint.size()] == '/');
    // With equal lengths the later line wins, because a later mount on the same point hides the
    // earlier one.
    if (!inside || mountPoint.size() < bestLen) continue;
    bestLen = mountPoint.size();
    bestType = fields[dash + 1];
    std::sscanf(fields[2].c_str(), "%u:%u", &bestMajor, &bestMinor);
    found = true;
  }
  if (!found) return cfib_DriveUnknown_;
  static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph", "afs"};
  for (const char* r : kRemote)
    if (bestType == r) return cfib_DriveRemote_;
  // Tested before the removable check, since an optical drive can report itself as removable as
  // well.
  if (bestType == "iso9660" || bestType == "udf") return cfib_DriveCDRom_;
  if (bestType == "tmpfs" || bestType == "ramfs") return cfib_DriveRAMDisk_;
  if (removable && removable(bestMajor, bestMinor)) return cfib_DriveRemovable_;
  return cfib_DriveFixed_;
}

cfib_FsoDriveTypes clsUtil__File::GetDriveType(const std::string& DrivePath_I, std::string* Description_O) {
  std::string p = UNC2Drive(DrivePath_I);
  // A network path has become "" by now, so it ends in this error too.
  if (trim(p).empty()) RaisePlatform(errDeviceUnavailable, "GetDriveType");
  std::error_code ec;
  fs::path native = fs::absolute(fs::path(detail::NativePath(p)), ec);
  // Links are resolved because the path may lead to another mount than its text suggests. Parts
  // that do not exist yet are allowed; if resolving fails, the path is only tidied as text.
  fs::path resolved = fs::weakly_canonical(native, ec);
  if (ec) resolved = native.lexically_normal();
  std::ifstream mounts("/proc/self/mountinfo");
  std::stringstream text;
  // If the table cannot be read the text stays empty, no mount matches and the type is unknown.
  text << mounts.rdbuf();
  cfib_FsoDriveTypes type = DriveTypeOfPath(text.str(), resolved.string(), blockDeviceRemovable);
  // Indexed by the enum's value, so the order must follow cfib_FsoDriveTypes.
  static const char* const kNames[] = {"Unknown", "Removable", "Fixed", "Network", "CD-ROM", "RAM Disk"};
  if (Description_O) *Description_O = kNames[type];
  return type;
}

// Creates the missing folders from the top down: "/a/b/c" tries "/a", then "/a/b", then "/a/b/c".
// A text without any slash, and a network path, create nothing.
void clsUtil__File::CreatePath(const std::string& PathSpec_I) {
  std::string p = UNC2Drive(PathSpec_I);
  std::vector<std::string> parts = splitAt(p, '/');
  if (parts.size() < 2) return;
  std::string acc = parts[0];
  // A relative path has a folder in the place of the root: it is created like the others.
  if (!trim(acc).empty() && !FolderExists(acc) && ::mkdir(detail::NativePath(acc).c_str(), 0777) != 0)
    detail::RaiseFileError(errno, acc, "CreatePath");
  for (size_t i = 1; i < parts.size(); ++i) {
    // The first blank part ends the work. Normally that is the one after a trailing slash.
    if (trim(parts[i]).empty()) break;
    acc += "/" + parts[i];
    // An existing folder is skipped, but a file of that name makes mkdir fail and so raises the
    // error.
    if (!FolderExists(acc) && ::mkdir(detail::NativePath(acc).c_str(), 0777) != 0)
      detail::RaiseFileError(errno, acc, "CreatePath");
  }
}

// A missing file, a folder and a protected read-only file are passed over without an error, and
// the result of unlink is not reported. A caller who must know has to ask FileExists afterwards.
void clsUtil__File::DeleteFile(const std::string& FileSpec_I, bool DeleteReadOnlyAllowed_I) {
  bool ok = false;
  struct stat st = StatOf(FileSpec_I, ok);
  if (!ok || S_ISDIR(st.st_mode)) return;
  if (!DeleteReadOnlyAllowed_I && detail::IsReadOnlyFile(FileSpec_I)) return;
  ::unlink(detail::NativePath(FileSpec_I).c_str());
}

bool clsUtil__File::IsValidFileName(const std::string& FileName_I, bool OnlyShortNamesAccepted_I) {
  const std::string& n = FileName_I;
  if (n.empty() || n.size() > 256) return false;
  if (n.front() == ' ' || n.front() == '.' || n.back() == ' ' || n.back() == '.') return false;
  if (n.find_first_of("<>:\"/\\|*?") != std::string::npos) return false;
  if (OnlyShortNamesAccepted_I) {
    size_t dot = n.find('.');
    if (dot == std::string::npos) return n.size() <= 8;
    if (n.find('.', dot + 1) != std::string::npos) return false;
    // The 8.3 rule: in "README.TXT" the dot is at 6 and 10 - 6 - 1 = 3 characters follow, so it
    // passes.
    return dot <= 8 && n.size() - dot - 1 <= 3;
  }
  return true;
}

bool clsUtil__File::IsValidFileSpec(const std::string& FileSpec_I, bool OnlyShortNamesAccepted_I) {
  if (FileSpec_I.size() > 260) return false;
  std::vector<std::string> parts = splitAt(UNC2Drive(FileSpec_I), '/');
  // Only absolute paths pass. A network path has become "" and yields a single part, so it fails
  // here.
  if (parts.size() < 2 || !parts[0].empty()) return false;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (trim(parts[i]).empty()) {
      // A blank part is accepted only at the end, as a trailing slash: "/a/b/" passes, "/a//b"
      // does not.
      if (i != parts.size() - 1) return false;
    } else if (!IsValidFileName(parts[i], OnlyShortNamesAccepted_I)) {
      return false;
    }
  }
  return true;
}

std::string clsUtil__File::ShortToLongFilename(const std::string& FileSpec_I) {
  std::string p = UNC2Drive(FileSpec_I);
  if (p.empty()) return "";
  struct stat st {};
  // There are no separate short names here, so an existing path comes back unchanged. lstat looks
  // at the link itself, so a link with a missing target still counts, unlike in
  // LongToShortFilename.
  return ::lstat(detail::NativePath(p).c_str(), &st) == 0 ? p : "";
}

std::string clsUtil__File::LongToShortFilename(const std::string& FileSpec_I) {
  if (FileSpec_I.size() > 255) return "";
  struct stat st {};
  return ::stat(detail::NativePath(FileSpec_I).c_str(), &st) == 0 ? FileSpec_I : "";
}

std::string clsUtil__File::GetExistingPath(const std::string& FileSpec_I) {
  std::string result;
  if (FileExists(FileSpec_I)) result = GetParentFolderName(FileSpec_I);
  else if (FolderExists(FileSpec_I)) result = FileSpec_I;
  // The result ends in a slash so that a file name can be appended directly: the existing file
  // "/a/b.txt" gives "/a/". An empty result stays empty, as a lone slash would mean the root.
  if (!result.empty() && !endsWithSlash(result)) result += "/";
  return result;
}

bool clsUtil__File::IsUNCPath(const std::string& DriveFileSpec_I) {
  return TrimLeadingSpaces(DriveFileSpec_I).rfind("\\\\", 0) == 0;
}

bool clsUtil__File::IsRelativePath(const std::string& FileSpec_I) {
  std::string t = TrimLeadingSpaces(FileSpec_I);
  if (t.rfind("\\\\", 0) == 0) return false;
  // A leading "<" starts a placeholder that ResolvePath can replace by a folder, so it does not
  // count as relative. An empty text does.
  if (!t.empty() && (t[0] == '/' || t[0] == '<')) return false;
  if (t.size() >= 2 && t[1] == ':') return false;
  return true;
}

std::string clsUtil__File::MakeUniqueFileName(int32_t CodingType_I, double UniqueNumber_I) {
  if (CodingType_I != cfia_Mod36Dig7Res1SecBCDT_) Raise(LibError, "MakeUniqueFileName$", "Unknown coding-type!");
  clsUtil__Conv& conv = detail::Internal<clsUtil__Conv>();
  double n = UniqueNumber_I;
  // Zero asks for a number made from the clock; any other number is checked against the range and
  // used as given.
  if (n != 0) {
    if (n < 0 || n > kMaxUniqueNumber)
      Raise(LibError, "MakeUniqueFileName$", "Illegal unique number - Must be in the range 1 to 78.364.164.095!");
  } else {
    Date now = wholeSeconds(Date::Now());
    // The number has a resolution of one second, so a second call within the same second would
    // repeat the name. The loop sleeps a millisecond at a time until the second changes.
    while (now.Value() == lastUniqueTime_) {  // wait for the next whole second
      Clock().SleepNs(1000000);
      now = wholeSeconds(Date::Now());
    }
    lastUniqueTime_ = now.Value();
    // The packed date-time read as an unsigned 32-bit number.
    n = conv.LongToUnsigned(conv.DateToBCDT(now));
  }
  // A number from the clock is at most 4294967295, well below kMaxUniqueNumber, so it fits seven
  // digits as well.
  return conv.NumToMod36(n, 1);
}

std::string clsUtil__File::UNC2Drive(const std::string& UNCFileSpec_I) {
  if (!IsUNCPath(UNCFileSpec_I)) return UNCFileSpec_I;
  return "";  // no drive letter is mapped to a network name on this system
}

std::string clsUtil__File::Drive2UNC(const std::string& DriveSpec_I) {
  if (IsUNCPath(DriveSpec_I)) return DriveSpec_I;
  std::string t = trim(DriveSpec_I);
  uint8_t first = t.empty() ? 0 : cp1252::UpperChar(static_cast<uint8_t>(t[0]));
  bool letter = first >= 'A' && first <= 'Z';
  // Only the first character is checked. The error matters although a valid drive gives "" below:
  // it separates a malformed argument from a drive without a network name.
  if (!letter && first != '/') Raise(LibError, "Utility_System - DriveToUNCSpec$", "Illegal drive-letter!");
  return "";  // no network connection belongs to a drive here
}

bool clsUtil__File::IsValidFileNameLetter(int16_t FileNameLetter_I) {
  switch (FileNameLetter_I) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|':
      return false;
    default:
      return true;
  }
}

std::string clsUtil__File::ResolvePath(AppObject* AppObject_I, const std::string& Path_I,
                                       const std::string& /*RelativeTo_Path_I*/) {
  std::string t = trim(Path_I);
  size_t p1 = t.find('<');
  // Without a complete placeholder the path is returned exactly as given, blanks included; once
  // one is found, the trimmed text is used.
  if (p1 == std::string::npos) return Path_I;
  size_t p2 = t.find('>');
  if (p2 == std::string::npos || p2 < p1) return Path_I;
  std::string token = t.substr(p1, p2 - p1 + 1);
  std::string upper = cp1252::Upper(token);
  // An unknown placeholder replaces itself and so stays in the path.
  std::string replacement = token;
  if (upper == "<APPPATH>") {
    if (!AppObject_I) RaisePlatform(errObjectNotSet, "ResolvePath");
    replacement = AppObject_I->Path();
  } else if (upper == "<WINPATH>" || upper == "<WINDIR>") {
    replacement = detail::Internal<clsUtil__System>().GetWinDir();
  } else if (upper == "<WINSYSPATH>" || upper == "<WINSYSDIR>") {
    replacement = detail::Internal<clsUtil__System>().GetWinSysDir();
  }
  // A folder without a text form (its name has none in Windows-1252) resolves nothing: the path stays as written.
  if (replacement.empty()) return Path_I;
  std::string rest = t.substr(p2 + 1);
  // Ensures a slash after the folder: "<WINDIR>x.ini" becomes the folder followed by "/x.ini", and
  // a lone "<WINDIR>" ends in a slash.
  if (rest.empty() || rest[0] != '/') rest = "/" + rest;
  return t.substr(0, p1) + replacement + rest;
}

int32_t clsUtil__File::CopyFile(const std::string& Source_I, const std::string& Destination_I, int32_t Flags_I) {
  return detail::CopyNativeFile(detail::NativePath(Source_I), detail::NativePath(Destination_I), Flags_I);
}

int32_t detail::CopyNativeFile(const std::string& nativeSource, const std::string& nativeDestination,
                               int32_t flags) {
  // Only a trailing slash marks the destination as a folder: "/a/x.txt" to "/b/" writes
  // "/b/x.txt". An existing folder given without the slash is refused in copyOneFile.
  const bool intoFolder = endsWithSlash(nativeDestination);
  const std::string name = endsWithSlash(trim(nativeSource)) ? "" : lastPart(nativeSource);
  const std::string target = intoFolder ? nativeDestination + name : nativeDestination;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  bool confirmed = false;
  if ((flags & cprf_ConfirmOverwriteUI_) && exists) {
    int32_t answer = hooks::MsgBox("File already exists!\n\nOverwrite?", hooks::mbYesNo | hooks::mbQuestion,
                                   intoFolder ? "Copy File" : "Save File");
    // Declining returns 0, the same as a finished copy, so the caller cannot tell the two apart.
    if (answer == hooks::mrNo) return 0;
    confirmed = true;
  }
  try {
    // Must come before copyOneFile, which refuses a target without any write bit. Inside the try
    // block its errors are reported in the same way as those of the copy.
    if ((flags & cprf_AllowOverwriteReadOnly_) && exists) clearReadOnly(target);
    // Permission to replace a read-only file includes permission to overwrite, and so does a yes
    // to the question above.
    bool overwrite = (flags & (cprf_AllowOverwrite_ | cprf_AllowOverwriteReadOnly_)) != 0 || confirmed;
    copyOneFile(nativeSource, target, overwrite);
  } catch (const Error& e) {
    // Without the error flag the exception goes on to the caller; with it the user sees a message
    // and the caller gets the error number.
    if (!(flags & cprf_ErrorUI_)) throw;
    detail::RequestBip(2, 0);
    hooks::MsgBox(e.Description() + "!" + std::string(11, ' '), hooks::mbOKOnly | hooks::mbExclamation,
                  std::string("Error - ") + (intoFolder ? "Copying File" : "Saving File"));
    return e.Number();
  }
  return 0;
}

Variant clsUtil__File::DeleteFileToRecycleBin(const std::string& FileSpec_I, int32_t Flags_I) {
  if (Flags_I & cpre_WindowsConfirmationUI_) {
    int32_t answer = hooks::MsgBox("Are you sure you want to move '" + FileSpec_I + "' to the trash?",
                                   hooks::mbYesNo | hooks::mbQuestion, "Confirm File Delete");
    // Any answer other than yes aborts, including a closed box. The returned Variant is empty in
    // every case, so the outcome reaches only the user.
    if (answer != hooks::mrYes) {
      hooks::MsgBox("Could not delete file into recycle bin - Operation aborted ( 1 )!", hooks::mbOKOnly,
                    "Unexpected Error - ID: 202400");
      return Variant();
    }
  }
  std::string whyNoTrash;
  const int32_t code = detail::MoveFileToTrash(FileSpec_I, &whyNoTrash);
  if (code != 0) {
    if (Flags_I & cpre_WindowsErrorUI_)
      hooks::MsgBox("Cannot delete " + FileSpec_I + ": " + PlatformErrorText(code) + ".",
                    hooks::mbOKOnly | hooks::mbCritical, "Error Deleting File");
    // Shown on every failure; the error flag only adds the more detailed box before it.
    hooks::MsgBox("Could not delete file into recycle bin ( " + std::to_string(code) + " )!", hooks::mbOKOnly,
                  "Unexpected Error - ID: 202028");
    // Without a trash of the user's own the boxes above cannot say why: the reason follows them.
    if (!whyNoTrash.empty())
      hooks::MsgBox(whyNoTrash, hooks::mbOKOnly | hooks::mbExclamation, "Unexpected Error - ID: 202028");
  }
  return Variant();
}

void clsUtil__File::RegisterFileVersion(const std::string& fileName, const FixedFileInfo& info) {
  // A second registration under the same name replaces the first. The name must come without a
  // folder, or FileInfo will not find it.
  versionRegistry()[fileName] = info;
}

std::string clsUtil__File::FixedFileInfoText(int32_t ReqInfo_I, const FixedFileInfo& info) {
  switch (ReqInfo_I) {
    case cfic_FileVersion_:
      return VersionText(info.FileVersionMS, info.FileVersionLS);
    case cfic_ProductVersion_:
      return VersionText(info.ProductVersionMS, info.ProductVersionLS);
    case cfic_FileFlags_: {
      static const char* const kFlags[] = {"Debug, ", "PreRel, ", "Patched, ", "Private, ", "Info, ", "Special, "};
      std::string s;
      // Bits 0 to 5 have names, bits 6 to 14 appear as hexadecimal values and higher bits are
      // ignored. Flags 3 build "Debug, PreRel, ", from which the last separator is cut below.
      for (int bit = 0; bit <= 14; ++bit) {
        uint32_t value = 1u << bit;
        if (!(info.FileFlags & value)) continue;
        s += bit <= 5 ? std::string(kFlags[bit]) : "Unknown (" + Hex(value) + "h), ";
      }
      // The size test keeps the subtraction from wrapping around when no flag is set.
      if (s.size() > 2) s.resize(s.size() - 2);
      return s;
    }
    case cfic_FileOS_:
      switch (info.FileOS) {
        case 0x10004: return "DOS-Win32";
        case 0x10000: return "DOS";
        case 0x10001: return "DOS-Win16";
        case 4: return "Win32";
        case 1: return "Win16";
        case 2: return "PM-16";
        case 3: return "PM-32";
        case 0x30003: return "OS/2-16 PM-32";
        case 0x20000: return "OS/2-16";
        case 0x20002: return "OS/2-16 PM-16";
        case 0x30000: return "OS/2-32";
        case 0x40000: return "Win-NT";
        case 0x40004: return "NT-Win32";
        default: return "Unknown (" + Hex(info.FileOS) + "h)";
      }
    case cfic_FileType_: {
      static const char* const kDrivers[] = {"Printer drv", "Keyboard drv", "Language drv", "Display drv",
                                             "Mouse drv",   "Network drv",  "System drv",   "Installable",
                                             "Sound drv",   "Comm drv"};
      static const char* const kFonts[] = {"Raster Font", "Vector Font", "TrueType Font"};
      // The subtype matters only for drivers and fonts and counts from 1: type 3 with subtype 4
      // gives "Driver (Display drv)".
      uint32_t sub = info.FileSubtype;
      switch (info.FileType) {
        case 1: return "App";
        case 2: return "DLL";
        case 3: return std::string("Driver") + " (" + (sub >= 1 && sub <= 10 ? kDrivers[sub - 1] : "Unknown type") + ")";
        case 4: return std::string("Font") + " (" + (sub >= 1 && sub <= 3 ? kFonts[sub - 1] : "Unknown type") + ")";
        case 5: return "VxD";
        case 7: return "Lib";
        default: return "Unknown";
      }
    }
    default:
      return "";
  }
}

// The data comes from the registry and is not read from the file, though the file must exist. The
// lookup ignores the folder, so files of the same name share one entry. A missing or unregistered
// file gives an empty Variant, an unknown request an empty text.
Variant clsUtil__File::FileInfo(int32_t ReqInfo_I, const std::string& File_I) {
  if (!FileExists(File_I)) return Variant();
  const auto& registry = versionRegistry();
  auto it = registry.find(lastPart(File_I));
  if (it == registry.end()) return Variant();
  return Variant(FixedFileInfoText(ReqInfo_I, it->second));
}

bool clsUtil__File::FileReadOK(const std::string& File_I, int32_t* ErrorCode_O) {
  return probeOpen(File_I, O_RDONLY, ErrorCode_O);
}

bool clsUtil__File::FileWriteOK(const std::string& File_I, int32_t* ErrorCode_O) {
  if (detail::IsReadOnlyFile(File_I)) {  // the read-only state holds for every user, root included
    if (ErrorCode_O) *ErrorCode_O = errPermissionDenied;
    return false;
  }
  // Append mode leaves existing content untouched. A missing file is created by the test and stays
  // behind empty.
  return probeOpen(File_I, O_WRONLY | O_APPEND | O_CREAT, ErrorCode_O);
}

}  // namespace Toolbox37
