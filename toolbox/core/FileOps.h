// File-system plumbing shared by the file helpers, the line buffer, the INI file and the text streams:
// native path form, platform file error numbers, line splitting and the safe replacement of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Export.h"

class QString;

namespace Toolbox37::detail {

// The operating system's (UTF-8) form of a Windows-1252 path, and back for names read from the system. A name
// without a Windows-1252 form (a character Windows-1252 cannot hold, or no valid UTF-8) has none: such a name is
// never handed on changed, so a caller keeps the native name or refuses it.
TOOLBOX37_API std::string NativePath(std::string_view path);
TOOLBOX37_API std::optional<std::string> FromNativeName(std::string_view name);
// A name or path in the system's form as a message (Windows-1252) shows it: its exact Windows-1252 form where it has
// one; else each character Windows-1252 cannot hold written "<U+03A9>" and each byte that is no UTF-8 "<0xFC>", so a
// name is never shown as a look-alike of another ("?" for what it cannot show).
TOOLBOX37_API std::string NativeNameForMessage(std::string_view nativeName);

// A name or path as Qt gives it (a standard location, a found program, a dialog's answer): its system form, and its
// exact Windows-1252 form (FromNativeName of that). Nothing where Qt could not decode the system's bytes (its mark
// U+FFFD stands in for them, so they are unknown); a path read from the system as bytes never goes through these.
TOOLBOX37_API std::optional<std::string> NativeNameOf(const QString& name);
TOOLBOX37_API std::optional<std::string> FromQtName(const QString& name);

// The file of the loaded program or library that holds symbol, an absolute path in the system's form (empty when
// unknown).
TOOLBOX37_API std::string NativeModuleFile(const void* symbol);

// The user's folders in the system's form, their bytes as the environment or the user database gives them (never
// decoded): the home ($HOME when it is an absolute path, else the user database's), the configuration folder
// ($XDG_CONFIG_HOME when absolute, else ~/.config) and the data folder ($XDG_DATA_HOME when absolute, else
// ~/.local/share). Empty when the user has no home.
TOOLBOX37_API std::string NativeHomeFolder();
TOOLBOX37_API std::string NativeConfigHome();
TOOLBOX37_API std::string NativeDataHome();

// The platform file error number (53, 58, 61, 70, 75, 76, ...) for an errno of an operation on path.
// A missing file in an existing folder is 53 "File not found", a missing folder 76 "Path not found".
TOOLBOX37_API int32_t FileErrorNumber(int err, std::string_view path);
[[noreturn]] TOOLBOX37_API void RaiseFileError(int err, std::string_view path, const std::string& source);
// The same for a path in the system's form.
TOOLBOX37_API int32_t NativeFileErrorNumber(int err, const std::string& nativePath);
[[noreturn]] TOOLBOX37_API void RaiseNativeFileError(int err, const std::string& nativePath, const std::string& source);

// True when a file has no write permission bit at all (the read-only attribute of this system).
TOOLBOX37_API bool IsReadOnlyFile(const std::string& path);

// Reads a whole file as bytes; a failure raises its platform file error with the source given.
TOOLBOX37_API std::string ReadFileBytes(const std::string& path, const std::string& source);
// The same for a path in the system's form.
TOOLBOX37_API std::string ReadNativeFileBytes(const std::string& nativePath, const std::string& source);

// Moves one file (or link) into the desktop's trash without telling the user anything: 0 when it went, else the
// platform file error number (53 / 76 when missing, 75 when it could not be moved). DeleteFileToRecycleBin is this
// with its boxes. Only a trash of the user's own is used (its folders real folders the user owns, never reached
// through a link); where there is none the file stays, 75 is returned and whyNoTrash (when given) gets the reason
// as a sentence for the user (Windows-1252); it is empty after every other outcome.
TOOLBOX37_API int32_t MoveFileToTrash(const std::string& path, std::string* whyNoTrash = nullptr);
// The same for a path in the system's form. Like every member here that takes a path in the system's form, it acts
// on exactly the bytes given, which need not be UTF-8: a name is never decoded and encoded again.
TOOLBOX37_API int32_t MoveNativeFileToTrash(const std::string& nativePath, std::string* whyNoTrash = nullptr);

// CopyFile of the file helpers (flags, questions and error box alike) for paths in the system's form (their bytes).
TOOLBOX37_API int32_t CopyNativeFile(const std::string& nativeSource, const std::string& nativeDestination,
                                     int32_t flags);

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line; a line end at the very end of the
// text makes no extra empty line, and an empty text has no lines.
TOOLBOX37_API std::vector<std::string> SplitLines(std::string_view text);

// Replaces (or creates) a file with the bytes given: they go to a temporary file in the same folder, which is
// synced and renamed over the file; then the folder is synced. Any failure raises its platform file error and
// leaves the old file as it was; a read-only file (IsReadOnlyFile) is refused with 70, also for root.
TOOLBOX37_API void SaveFileSafely(const std::string& path, std::string_view bytes, const std::string& source);

}  // namespace Toolbox37::detail
