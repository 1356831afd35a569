// Unrelated small services: opening a web page, mapping through a from/to list, a repeating-key XOR, list and
// range tests, and reading switches and a file name from a command line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__Misc {
 public:
  explicit clsUtil__Misc(HelperKey) {}

  // Opens the page in the desktop's web browser. Never raises: failures are reported in message boxes (the
  // two "not found"/"start failed" boxes only when ErrorDialog_I is True). The address is handed to the
  // desktop's opener as one argument; no shell and no scratch file are involved. The screen object is not
  // needed on this system (the boxes have no owner window). Result: always Empty.
  Variant StartWebBrowser(const Variant& ScreenObject_I, const std::string& URL_I, bool ErrorDialog_I = true);
  // The to-value after the first from-value (elements 0, 2, 4, ...) equal to Variable_I; else the default
  // (the last element of an odd-sized list); else error 10000 "No exchange value to change to!".
  Variant Exchange(const Variant& Variable_I, const Variant& FromToValues_I);
  // Repeating-key XOR of the text's character codes. It hides nothing: never use it to protect passwords or
  // other secrets. Applying it twice with the same password restores the text.
  void Encrypt(const std::string& PassWord_I, std::string& String_IO);
  bool InList(const Variant& Value_I, const Variant& List_I);
  // A limit that is Missing or Empty counts as not given.
  bool StrOK(const Variant& Value_I, const Variant& MinLen_I = Variant::Missing(),
             const Variant& MaxLen_I = Variant::Missing());
  bool NumOK(const Variant& Value_I, const Variant& MinValue_I = Variant::Missing(),
             const Variant& MaxValue_I = Variant::Missing());
  bool CommandArg(const std::string& CommandStr_I, const std::string& SearchStr_I, std::string* CommandArg_IO = nullptr,
                  const std::string& DelimChar_I = "/", bool CaseSensitive_I = false);
  // The first drive-letter path ("X:\...") of the line, up to the next "/", trimmed.
  bool CommandFileArg(const std::string& CommandStr_I, std::string& CommandFileArg_IO);

  // How StartWebBrowser finds and starts the browser. Find returns the opener program ("" when there is none);
  // Start starts it with the address as its only argument and returns a code above 32 on success, else a
  // failure code. The default finds "xdg-open" on the PATH and starts it detached without a shell.
  struct BrowserLauncher {
    std::function<std::string()> Find;
    std::function<int32_t(const std::string& program, const std::string& url)> Start;
  };
  // Tests: installs another launcher (an empty one restores the default); returns the previous one.
  static BrowserLauncher SetBrowserLauncher(BrowserLauncher launcher);
};

}  // namespace Toolbox37
