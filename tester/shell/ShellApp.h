// The program's frame as the shell's modules share it: the application object handed to the utility library,
// the command line and its switches, and the end of the process (a seam: tests record it and never exit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>
#include <string>

#include "toolbox/core/AppObject.h"

namespace RZ5KTest {

// The program's application object: title, version and file name of the program; Path() is the program
// folder (ProgramFolder.h: the folder RZ5KTEST_APP_DIR names, an installed tester's per-user folder, or the
// executable's folder); ModuleFileName() the program file (its file name alone when its folder's name has no
// Windows-1252 form).
class ShellAppObject : public Toolbox37::AppObject {
 public:
  std::string Path() const override;
  std::string EXEName() const override { return "RZ5KTest"; }
  std::string Title() const override;
  int32_t Major() const override;
  int32_t Minor() const override;
  int32_t Revision() const override;
  std::string ModuleFileName() const override;
  // "WAVE" "SOUND25" (letter case ignored): the welcome chime of the first start; "WAVE" "SOUND136": the warning
  // wave of the high-voltage banner and the high power warning.
  std::optional<std::vector<uint8_t>> Resource(std::string_view type, std::string_view id) const override;
};

// The welcome chime as a wave file (8 kHz, 8-bit mono: two rising tones).
std::vector<uint8_t> WelcomeWave();

// The program's global object (what the utility library asks for the application object).
std::shared_ptr<Toolbox37::ClientGlobal> ShellGlobal();
// The application object of ShellGlobal().
Toolbox37::AppObject& App();

// The command line: the program's arguments (never the program path) joined with one blank.
std::string CommandLineFromArgs(int argc, const char* const* argv);
const std::string& CommandLine();
void SetCommandLine(std::string commandLine);
// A switch ("/NoSplash") anywhere in the command line, letter case ignored, text after it ignored.
bool HasSwitch(const std::string& commandSwitch);

// The process's exit status.
enum AppExitStatus : int32_t {
  kExitNormal = 0,   // after the command-line help and File > Exit
  kExitRefused = 1,  // second instance, no serial port, support file, abnormal termination
};

// Ends the process with the status (never returns in the program). Tests install a recorder; returns the
// previous one (an empty function restores the real end).
using ProcessEnd = std::function<void(AppExitStatus)>;
ProcessEnd SetProcessEnd(ProcessEnd end);
void EndProcess(AppExitStatus status);
// How many times EndProcess was called. In the program the first call never returns; an error that escapes after a
// call that a test's recorder answered is that end's own.
int64_t ProcessEndsAsked();

}  // namespace RZ5KTest
