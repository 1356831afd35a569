// Test support for the file tests: a temporary folder, whole-file reads and writes, recorders for boxes,
// the message dialog and beeps.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

namespace filetest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tbx37-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Limits the size of files this process writes: a write beyond it fails with EFBIG, as on a full disk
// (root ignores permission bits, so a read-only folder would not stop a write in these tests).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

// Records plain message boxes and answers them from a script (the default answer when the script is empty).
using BoxRecorder = Toolbox37::testsupport::BoxRecorder;

// Records message dialogs and beeps; the dialog answers with `answer` (button numbers from 1).
class DialogRecorder {
 public:
  DialogRecorder() {
    oldDlg_ = Toolbox37::hooks::SetMsgDlgHandler([this](const Toolbox37::hooks::MsgDlgRequest& r) {
      dialogs.push_back(r);
      return answer;
    });
    oldBip_ = Toolbox37::detail::SetBipObserver([this](int16_t n, int32_t d) { beeps.emplace_back(n, d); });
  }
  ~DialogRecorder() {
    Toolbox37::hooks::SetMsgDlgHandler(oldDlg_);
    Toolbox37::detail::SetBipObserver(oldBip_);
  }
  std::vector<Toolbox37::hooks::MsgDlgRequest> dialogs;
  std::vector<std::pair<int16_t, int32_t>> beeps;
  int32_t answer = 1;

 private:
  Toolbox37::hooks::MsgDlgHandler oldDlg_;
  Toolbox37::detail::BipObserver oldBip_;
};

}  // namespace filetest
