// The tester's access file on arbitrary bytes: the text parser, and the file read through the trust checks (a file
// of the harness's own in a folder of its own) with its verifiers used as a login uses them. Only stored strings
// with the parameters rz5k-access-hash writes are hashed with: the cost of a yescrypt string is set by the file's
// owner, who is trusted as much as the file itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tester/shell/AccessFile.h"

using namespace RZ5KTest;

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz_access_file.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [key, value] : ParseAccessText(text)) {
    // Only the three keys, their values trimmed.
    if (AccessKeyName(key)[0] == '\0' || (!value.empty() && (value.front() == ' ' || value.back() == ' ')))
      std::abort();
  }

  const std::string path = Folder() + "/access.ini";
  ::unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), 0444);
  const AccessVerifier access(path);
  if (!access.Refusal().empty() && size <= 64 * 1024) std::abort();  // a file of its own, read-only: always read
  for (AccessKey key : {AccessKey::DeveloperPassword, AccessKey::ServicePassword, AccessKey::ServiceGate}) {
    if (access.HasKey(key) != access.Unavailable(key).empty()) std::abort();
  }
  const auto keys = ParseAccessText(text);
  const auto developer = keys.find(AccessKey::DeveloperPassword);
  if (developer != keys.end() && developer->second.rfind("$y$j9T$", 0) == 0) {
    access.DeveloperPassword("QLM8241");
    access.ServiceGateForMenu(" xj ");
  }
  return 0;
}
