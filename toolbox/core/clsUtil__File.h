// File and path helpers: existence tests and name parts, drive types, folder creation, name and path rules,
// path tokens, free names for copies, unique names from the clock, copying with overwrite prompts, deleting
// into the trash, version texts of the kit's own files, read and write probes.
// Paths are native paths ("/" separator, the root "/" in the place of a drive). Network (UNC) names have no
// drive-letter form on this system: UNC2Drive and Drive2UNC find no mapping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Date.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum cfib_FsoDriveTypes : int32_t {
  cfib_DriveUnknown_ = 0,
  cfib_DriveRemovable_ = 1,
  cfib_DriveFixed_ = 2,
  cfib_DriveRemote_ = 3,
  cfib_DriveCDRom_ = 4,
  cfib_DriveRAMDisk_ = 5,
};

enum cprf_CopyFileFlags : int32_t {
  cprf_ErrorUI_ = 1,
  cprf_AllowOverwrite_ = 2,
  cprf_AllowOverwriteReadOnly_ = 4,
  cprf_ConfirmOverwriteUI_ = 8,
};

enum cpre_DeleteFileFlags : int32_t {
  cpre_WindowsErrorUI_ = 1,
  cpre_WindowsConfirmationUI_ = 2,
};

enum cfia_FileNameCodingType : int32_t { cfia_Mod36Dig7Res1SecBCDT_ = 0 };

enum cfic_FileInfoID : int32_t {
  cfic_FileVersion_ = 0,
  cfic_ProductVersion_ = 1,
  cfic_FileFlags_ = 2,
  cfic_FileOS_ = 3,
  cfic_FileType_ = 4,
};

// The fixed part of a file's version information (the fields FileInfo reads).
struct FixedFileInfo {
  uint32_t FileVersionMS = 0;  // major << 16 | minor
  uint32_t FileVersionLS = 0;  // third << 16 | fourth part
  uint32_t ProductVersionMS = 0;
  uint32_t ProductVersionLS = 0;
  uint32_t FileFlags = 0;
  uint32_t FileOS = 0;
  uint32_t FileType = 0;
  uint32_t FileSubtype = 0;
};

class TOOLBOX37_API clsUtil__File {
 public:
  explicit clsUtil__File(HelperKey) {}

  // A free name for a copy: base & index (formatted with IndexFormat_I) & extension, from index 2 on.
  std::string MakeFileNameDuplicate(const std::string& FileSpec_I, const std::string& IndexFormat_I = "(0)");
  // True for an existing regular file (no wildcards).
  bool FileExists(const std::string& FileSpec_I);
  std::string GetParentFolderName(const std::string& DriveSpec_I);
  // Empty when the trimmed argument ends with "/"; else the last part of the path.
  std::string GetFileName(const std::string& FileSpec_I);
  // The type of the mounted file system that holds the path: network file systems are remote, optical media
  // CD-ROM, memory file systems RAM disks, removable block devices removable, the others fixed.
  cfib_FsoDriveTypes GetDriveType(const std::string& DrivePath_I, std::string* Description_O = nullptr);
  bool FolderExists(const std::string& FolderSpec_I);
  // Creates every missing folder of the path (a trailing "/" allowed; stops at the first empty part).
  void CreatePath(const std::string& PathSpec_I);
  std::string BuildPath(const std::string& ExistingPath_I, const std::string& AddPath_I);
  // Deletes one file; a read-only file (no write permission bits) only when allowed. Every error is ignored.
  void DeleteFile(const std::string& FileSpec_I, bool DeleteReadOnlyAllowed_I = false);
  std::string GetFileBaseName(const std::string& FileSpec_I);
  std::string GetFileExtension(const std::string& FileSpec_I);
  bool IsValidFileName(const std::string& FileName_I, bool OnlyShortNamesAccepted_I = false);
  // At most 260 characters, beginning at the root "/", every further part a valid file name; an empty part
  // only as the last one (a trailing "/").
  bool IsValidFileSpec(const std::string& FileSpec_I, bool OnlyShortNamesAccepted_I = false);
  // Names have one form on this system: the path when every part of it exists, else empty.
  std::string ShortToLongFilename(const std::string& FileSpec_I);
  // The path when it exists (and fits 255 characters), else empty.
  std::string LongToShortFilename(const std::string& FileSpec_I);
  // The existing folder of a file or folder path, ending with "/"; empty when neither exists.
  std::string GetExistingPath(const std::string& FileSpec_I);
  bool IsUNCPath(const std::string& DriveFileSpec_I);
  // False when the path (leading blanks removed) begins with "/", "<" or "\\" or has ":" as second character.
  bool IsRelativePath(const std::string& FileSpec_I);
  // Base-36 name of at most seven digits: of UniqueNumber_I, or (0) of the packed date-time of a new second.
  std::string MakeUniqueFileName(int32_t CodingType_I, double UniqueNumber_I = 0);
  // A UNC path has no mapped drive here: non-UNC paths come back unchanged, UNC paths give "".
  std::string UNC2Drive(const std::string& UNCFileSpec_I);
  // A UNC argument comes back unchanged; a path that begins with a drive letter or the root "/" gives ""
  // (no network mapping); anything else raises "Illegal drive-letter!".
  std::string Drive2UNC(const std::string& DriveSpec_I);
  bool IsValidFileNameLetter(int16_t FileNameLetter_I);
  // Replaces the first token "<APPPATH>", "<WINPATH>"/"<WINDIR>" or "<WINSYSPATH>"/"<WINSYSDIR>".
  std::string ResolvePath(AppObject* AppObject_I, const std::string& Path_I,
                          const std::string& RelativeTo_Path_I = "<AppPath>");
  // Copies a file (into the folder when Destination_I ends with "/"). The overwrite question comes before a
  // read-only target loses its read-only state, so answering No changes nothing. Returns 0 or, with
  // cprf_ErrorUI_, the error number after telling the user; without it errors raise.
  int32_t CopyFile(const std::string& Source_I, const std::string& Destination_I, int32_t Flags_I = 0);
  // Moves one file into the desktop's trash (undoable); failures are told to the user. Result always Empty.
  Variant DeleteFileToRecycleBin(const std::string& FileSpec_I, int32_t Flags_I = 0);
  // A field of the file's version information as text; Empty for a file that has none (every file but the
  // kit's own registered deliverables).
  Variant FileInfo(int32_t ReqInfo_I, const std::string& File_I);
  bool FileReadOK(const std::string& File_I, int32_t* ErrorCode_O = nullptr);
  // Opening for appending creates a missing file.
  bool FileWriteOK(const std::string& File_I, int32_t* ErrorCode_O = nullptr);

  // The version information of the kit's deliverables, keyed by file name ("libToolbox37.so" is registered
  // by the library itself); hosts register their own program and libraries.
  static void RegisterFileVersion(const std::string& fileName, const FixedFileInfo& info);
  // The text FileInfo gives for a field of version information.
  static std::string FixedFileInfoText(int32_t ReqInfo_I, const FixedFileInfo& info);
  // The drive type of a path by the mount table given (the text of /proc/self/mountinfo); removable tells
  // whether the block device major:minor is removable. A mount point whose backslash does not start an octal byte
  // (\000 to \377, as the kernel escapes) raises 10000 "Unreadable mount table: ..." naming the line.
  static cfib_FsoDriveTypes DriveTypeOfPath(std::string_view mountInfo, const std::string& absolutePath,
                                            const std::function<bool(unsigned, unsigned)>& removable);
  // Tests: the current date and time that MakeUniqueFileName reads: the process's one wall clock
  // (WallClock.h, SetWallClock); nullptr restores the system's clock.
  static std::function<Date()> SetDateTimeSource(std::function<Date()> source);

 private:
  double lastUniqueTime_ = 0;  // whole seconds, as a date value
};

}  // namespace Toolbox37
