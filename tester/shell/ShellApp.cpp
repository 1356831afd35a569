/*
 * Gives the process its application object, its stored command line and its way of ending. The
 * application object answers for the program folder, title, version and two built-in sounds. The
 * command line and the installed end live in function-local statics, made on first use, so
 * SetCommandLine has to run before HasSwitch can find anything.
 */
#include "tester/shell/ShellApp.h"

#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "tester/common/ProgramVersion.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/WarningSound.h"
#include "tester/shell/ProgramFolder.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Misc.h"

namespace RZ5KTest {
namespace {

std::string& StoredCommandLine() {
  static std::string line;
  return line;
}

ProcessEnd& InstalledEnd() {
  static ProcessEnd end;
  return end;
}

int64_t& EndsAsked() {
  static int64_t asked = 0;
  return asked;
}

}  // namespace

std::string ShellAppObject::Path() const { return ProgramFolder().folder; }

std::string ShellAppObject::Title() const { return kAppTitle; }
int32_t ShellAppObject::Major() const { return kAppMajor; }
int32_t ShellAppObject::Minor() const { return kAppMinor; }
int32_t ShellAppObject::Revision() const { return kAppRevision; }
std::string ShellAppObject::ModuleFileName() const {
  // The program keeps the name as text: a folder without a Windows-1252 form is left out rather than named like
  // another one (the file name is what the library takes of it).
  const std::optional<std::string> folder = Toolbox37::detail::FromNativeName(ExecutableFolder());
  return folder ? *folder + "/" + EXEName() : EXEName();
}

namespace {
// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
// Writes the lowest byte first, as RIFF needs: 8000 (0x1F40) in four bytes becomes 40 1F 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

// Builds a complete WAV file in memory: two tones of 8000 * 18 / 100 = 1440 samples each, so 2880
// data bytes after a 44-byte header.
std::vector<uint8_t> WelcomeWave() {
  constexpr uint32_t kRate = 8000;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<uint8_t> samples;
  for (double frequency : {880.0, 1318.5}) {
    constexpr uint32_t kLength = kRate * 18 / 100;
    for (uint32_t i = 0; i < kLength; ++i) {
      const double fade = 1.0 - static_cast<double>(i) / kLength;
      // Eight-bit PCM is unsigned with silence at 128, and a swing of at most 90 stays within 38
      // to 218. The fade brings each tone down to near silence, so it ends without a click.
      samples.push_back(static_cast<uint8_t>(128 + 90 * fade * std::sin(2 * kPi * frequency * i / kRate)));
    }
  }
  std::vector<uint8_t> wave;
  wave.reserve(44 + samples.size());
  auto text = [&wave](const char* four) {
    for (int i = 0; i < 4; ++i) wave.push_back(static_cast<uint8_t>(four[i]));
  };
  text("RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes plus the
  // samples: 2916 here.
  PutLittleEndian(wave, static_cast<uint32_t>(36 + samples.size()), 4);
  text("WAVE");
  text("fmt ");
  PutLittleEndian(wave, 16, 4);
  PutLittleEndian(wave, 1, 2);  // PCM
  PutLittleEndian(wave, 1, 2);  // mono
  PutLittleEndian(wave, kRate, 4);
  PutLittleEndian(wave, kRate, 4);  // bytes per second
  PutLittleEndian(wave, 1, 2);      // block align
  PutLittleEndian(wave, 8, 2);      // bits per sample
  text("data");
  PutLittleEndian(wave, static_cast<uint32_t>(samples.size()), 4);
  for (uint8_t sample : samples) wave.push_back(sample);
  return wave;
}

std::optional<std::vector<uint8_t>> ShellAppObject::Resource(std::string_view type, std::string_view id) const {
  if (SameText(type, "WAVE") && SameText(id, "SOUND25")) return WelcomeWave();
  if (SameText(type, "WAVE") && SameText(id, "SOUND136")) return WarningSoundWave();
  return std::nullopt;
}

std::shared_ptr<Toolbox37::ClientGlobal> ShellGlobal() {
  static const auto global =
      std::make_shared<Toolbox37::SimpleClientGlobal>(std::make_shared<ShellAppObject>());
  return global;
}

Toolbox37::AppObject& App() { return *ShellGlobal()->App(); }

// Skips the program name in argv[0] and joins the rest with single spaces, adding no quotes: the
// arguments "/a" and "b c" give "/a b c". A null entry adds empty text but keeps its separator.
std::string CommandLineFromArgs(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i] ? argv[i] : "";
  }
  return line;
}

const std::string& CommandLine() { return StoredCommandLine(); }

void SetCommandLine(std::string commandLine) { StoredCommandLine() = std::move(commandLine); }

bool HasSwitch(const std::string& commandSwitch) {
  return Utl().Misc()->CommandArg(CommandLine(), commandSwitch);
}

// Returns the end installed before, so a caller can put it back later.
ProcessEnd SetProcessEnd(ProcessEnd end) { return std::exchange(InstalledEnd(), std::move(end)); }

int64_t ProcessEndsAsked() { return EndsAsked(); }

// The request is counted first, whichever way it ends. With an end installed, this returns to the
// caller once that end returns, so code after the call can still run. Otherwise the process stops
// at once: _Exit runs no destructors or atexit handlers, which is why the C streams are flushed
// before it.
void EndProcess(AppExitStatus status) {
  ++EndsAsked();
  if (InstalledEnd()) {
    InstalledEnd()(status);
    return;
  }
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(status));
}

}  // namespace RZ5KTest
