// A text file kept open for appending and for reading at the same time: written piece by piece, read line by
// line. Every error goes to the Error event and, unless ErrRaiseAllowed is False, back to the caller.
#pragma once

#include <cstdio>
#include <string>

#include "toolbox/core/Error.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_FileIO {
 public:
  clsUtil_FileIO() = default;
  ~clsUtil_FileIO();
  clsUtil_FileIO(const clsUtil_FileIO&) = delete;
  clsUtil_FileIO& operator=(const clsUtil_FileIO&) = delete;

  std::string File() const { return file_; }
  // While open: error 10100 "Change of property not allowed when open = True!"; the path stays.
  void File(const std::string& value);
  bool Open_() const { return open_; }
  // True: opens the write stream (appending, creating the file) and then the read stream (from the start).
  // False: closes both. The same value as before does nothing.
  void Open_(bool value);
  Variant Tag() const { return tag_; }
  void Tag(const Variant& value) { tag_ = value; }
  bool ErrRaiseAllowed() const { return errRaiseAllowed_; }
  void ErrRaiseAllowed(bool value) { errRaiseAllowed_ = value; }
  // Closes the write stream and opens it again for appending: everything written is in the file.
  void Flush();
  // Writes the text unchanged (bytes), without a line end.
  void Write_(const std::string& String_I);
  // Reading starts again at the first line.
  void ReadStart();
  // The next line without its line end (CR LF, CR or LF); the empty text at the end of the stream.
  std::string ReadLine();
  bool ReadEnd();

  // Raised with every error (source "clsUtil_FileIO - " & member) before it is passed on.
  Event<::Toolbox37::Error&> Error;

 private:
  void HandleFileIOError(const ::Toolbox37::Error& e);
  std::FILE* OpenStream(const char* mode, const std::string& source);
  void CloseStreams();

  std::string file_;
  bool open_ = false;
  Variant tag_;
  bool errRaiseAllowed_ = true;
  std::FILE* write_ = nullptr;
  std::FILE* read_ = nullptr;
};

}  // namespace Toolbox37
