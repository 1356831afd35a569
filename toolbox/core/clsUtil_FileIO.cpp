/*
 * Appends to and reads from one file through two separate streams, so reading keeps its own
 * position while text is added. The path must be set before opening. Errors raised inside the
 * public operations are caught there and passed to one handler, which notifies and then throws
 * only if allowed.
 */
#include "toolbox/core/clsUtil_FileIO.h"

#include <cerrno>

#include "toolbox/core/FileOps.h"

namespace Toolbox37 {

clsUtil_FileIO::~clsUtil_FileIO() { CloseStreams(); }

void clsUtil_FileIO::CloseStreams() {
  if (write_) std::fclose(write_);
  if (read_) std::fclose(read_);
  write_ = read_ = nullptr;
}

std::FILE* clsUtil_FileIO::OpenStream(const char* mode, const std::string& source) {
  std::FILE* f = std::fopen(detail::NativePath(file_).c_str(), mode);
  if (!f) detail::RaiseFileError(errno, file_, source);
  return f;
}

// Prefixes the source with the class name and raises a copy through the Error member, so changes
// made to that copy do not affect what is thrown. With throwing disabled the failed operation
// simply returns, ReadEnd with false and ReadLine with an empty text.
void clsUtil_FileIO::HandleFileIOError(const ::Toolbox37::Error& e) {
  ::Toolbox37::Error routed(e.Number(), "clsUtil_FileIO - " + e.Source(), e.Description());
  {
    ::Toolbox37::Error forHandlers = routed;
    Error.Raise(forHandlers);
  }
  if (errRaiseAllowed_) throw routed;
}

void clsUtil_FileIO::File(const std::string& value) {
  try {
    // Flush and ReadStart reopen by path, so a change while open would switch files midway.
    if (open_) Raise(ChangeOfPropertyNotAllowed_, "File_", "Change of property not allowed when open = True!");
    file_ = value;
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
}

void clsUtil_FileIO::Open_(bool value) {
  if (value == open_) return;
  try {
    if (value) {
      write_ = OpenStream("ab", "Open_");
      read_ = OpenStream("rb", "Open_");
      open_ = true;
    } else {
      open_ = false;
      std::FILE* w = write_;
      write_ = nullptr;
      // Closing writes out buffered text and can therefore fail. The error number is saved before
      // the second close can overwrite it, and both streams are released before raising.
      bool written = !w || std::fclose(w) == 0;
      int err = errno;
      if (read_) std::fclose(read_);
      read_ = nullptr;
      if (!written) detail::RaiseFileError(err, file_, "Open_");
    }
  } catch (const ::Toolbox37::Error& e) {
    // If the second open fails, the first stream is still open and is released here; open_ was
    // never set.
    if (value) CloseStreams();
    HandleFileIOError(e);
  }
}

void clsUtil_FileIO::Flush() {
  try {
    if (!write_) RaisePlatform(errObjectNotSet, "Flush");
    std::FILE* w = write_;
    // Cleared before closing because a stream is unusable after fclose even when that fails.
    write_ = nullptr;
    if (std::fclose(w) != 0) detail::RaiseFileError(errno, file_, "Flush");
    write_ = OpenStream("ab", "Flush");
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
}

void clsUtil_FileIO::Write_(const std::string& String_I) {
  try {
    if (!write_) RaisePlatform(errObjectNotSet, "Write_");
    if (std::fwrite(String_I.data(), 1, String_I.size(), write_) != String_I.size())
      detail::RaiseFileError(errno, file_, "Write_");
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
}

void clsUtil_FileIO::ReadStart() {
  try {
    if (!read_) RaisePlatform(errObjectNotSet, "ReadStart");
    std::fclose(read_);
    read_ = nullptr;
    read_ = OpenStream("rb", "ReadStart");
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
}

bool clsUtil_FileIO::ReadEnd() {
  try {
    if (!read_) RaisePlatform(errObjectNotSet, "ReadEnd");
    // Looks one byte ahead and pushes it back, so the next read still sees it.
    int c = std::fgetc(read_);
    if (c == EOF) {
      std::clearerr(read_);  // a later write may add more
      return true;
    }
    std::ungetc(c, read_);
    return false;
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
  return false;
}

std::string clsUtil_FileIO::ReadLine() {
  try {
    if (!read_) RaisePlatform(errObjectNotSet, "ReadLine");
    std::string line;
    for (int c = std::fgetc(read_); c != EOF; c = std::fgetc(read_)) {
      if (c == '\n') break;
      if (c == '\r') {
        // CR LF counts as one line end: "a\r\nb" gives "a", then "b". After a lone CR the byte
        // read ahead is put back.
        int next = std::fgetc(read_);
        if (next != '\n' && next != EOF) std::ungetc(next, read_);
        break;
      }
      line += static_cast<char>(c);
    }
    std::clearerr(read_);
    return line;
  } catch (const ::Toolbox37::Error& e) {
    HandleFileIOError(e);
  }
  return "";
}

}  // namespace Toolbox37
