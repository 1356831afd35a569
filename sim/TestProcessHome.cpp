// Every test program is built with this file: before main it gives the process a home of its own, so tests that
// run in parallel (each test case is a process of its own) never share the user's folders. HOME, the XDG folders
// (configuration, data, cache, state, runtime) and TMPDIR name folders inside one private temporary folder, which
// goes when the process ends. The registry files, the port map's default place, the configuration folder, the
// instance lock and Qt's temporary files of one test are thereby its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateHome {
 public:
  PrivateHome() : owner_(::getpid()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz5k-test-XXXXXX";
    if (!::mkdtemp(root.data())) return;  // no private home: the test runs in the user's
    root_ = root;
    const struct {
      const char* variable;
      const char* folder;
    } places[] = {{"HOME", "home"},         {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_DATA_HOME", "home/.local/share"},
                  {"XDG_CACHE_HOME", "home/.cache"}, {"XDG_STATE_HOME", "home/.local/state"},
                  {"XDG_RUNTIME_DIR", "runtime"},   {"TMPDIR", "tmp"}};
    // The folders are the user's own (0700), but for the temporary folder, which is open to all as /tmp is, so a
    // test's child that gives up root still reaches what the test made there.
    ::chmod(root_.c_str(), 0755);
    for (const auto& place : places) {
      const std::string path = root_ + "/" + place.folder;
      std::error_code error;
      std::filesystem::create_directories(path, error);
      ::chmod(path.c_str(), std::string(place.variable) == "TMPDIR" ? 01777 : 0700);
      ::setenv(place.variable, path.c_str(), 1);
    }
  }
  ~PrivateHome() {
    // A forked child that ends without exec must not take its parent's home away.
    if (root_.empty() || ::getpid() != owner_) return;
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  pid_t owner_;
  std::string root_;
};

const PrivateHome home;

}  // namespace
