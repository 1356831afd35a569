// Fuzz harness of the data file validator's reading of outside files: the input is written to a data file, which
// is validated, loaded, checksummed, read key by key and stamped (the stamp rewrites the temporary file); a stamp
// reported as done must check, and be the one the file object's lookups define. The seeds (fuzz/corpus) are data
// files whose "[AboutFile]" section passes the format check, so the checksum is reached from the start.
// Boxes and the file object's dialogs are answered at once (go on), tones take no time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "filecheck/JWV_0001.h"
#include "filecheck/tests/ChecksumByLookups.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"

namespace {

// The data file of this process, removed at its end.
struct TempFile {
  TempFile() {
    char name[] = "/tmp/filecheck_fuzz_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempFile temp = [] {
    Toolbox37::SetClock(std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000));
    Toolbox37::sound::SetSink(std::make_shared<Toolbox37::sound::SilentSink>());
    Toolbox37::hooks::SetMsgBoxHandler([](const Toolbox37::hooks::MsgBoxRequest&) { return int32_t{6}; });  // Yes
    Toolbox37::hooks::SetMsgDlgHandler([](const Toolbox37::hooks::MsgDlgRequest&) { return int32_t{1}; });
    return TempFile();
  }();
  const std::string& file = temp.path;
  static Chk15_01::JWV_0001 validator;
  static Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);

  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    (void)validator.IsValidCur_(&app, file);
    if (validator.File_(file)) {
      (void)validator.ChecksumValidCur_();
      for (int32_t id = Chk15_01::cvaa_Format_; id <= Chk15_01::cvaa_CompatibleAppVersions_; ++id)
        (void)validator.GetValidationData_(static_cast<Chk15_01::cvaa_InfoID>(id));
      if (validator.MakeValidCur_()) {
        // A stamp reported as done checks, and it is the one the file object's lookups define.
        if (!validator.ChecksumValidCur_()) std::abort();
        const std::optional<uint32_t> expected = Chk15_01::testsupport::ChecksumByLookups(file);
        if (expected && std::stoul(validator.GetValidationData_(Chk15_01::cvaa_Checksum_), nullptr, 16) != *expected)
          std::abort();
      }
    }
  } catch (const Toolbox37::Error&) {
    // A refused argument or a file error is an answer, not a fault.
  }
  return 0;
}
