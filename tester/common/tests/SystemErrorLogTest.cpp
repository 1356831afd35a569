// The append of the test-system error log: only an existing regular file of the log's folder is written, never
// through a link that leads out of the folder, and a FIFO or a folder is refused at once.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tester/common/SystemErrorLog.h"
#include "toolbox/core/tests/Unprivileged.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Whether the kernel resolves a name beneath a folder (openat2); without it no link is followed at all.
bool KernelResolvesBeneath() {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
  if (fd >= 0) ::close(static_cast<int>(fd));
  return fd >= 0 || errno != ENOSYS;
}

TEST(SystemErrorLog, AppendsToARegularFileOfItsFolderOnly) {
  const bool beneath = KernelResolvesBeneath();
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& outside)> make;
    bool written;           // the text goes to the file the log's name leads to
    const char* writtenTo;  // that file, relative to the folder (when written)
  };
  const std::vector<Case> cases = {
      {"a regular file", [](const fs::path& f, const fs::path&) { Write(f / "TSysErr.log", "old\r\n"); }, true,
       "TSysErr.log"},
      {"a link to a file beside it", [](const fs::path& f, const fs::path&) {
         Write(f / "kept.log", "old\r\n");
         fs::create_symlink("kept.log", f / "TSysErr.log");
       }, beneath, "kept.log"},
      {"a link into a subfolder and back", [](const fs::path& f, const fs::path&) {
         fs::create_directory(f / "sub");
         Write(f / "sub/kept.log", "old\r\n");
         fs::create_symlink("sub/../sub/kept.log", f / "TSysErr.log");
       }, beneath, "sub/kept.log"},
      {"a link out of the folder", [](const fs::path& f, const fs::path& o) {
         fs::create_symlink(o / "victim.log", f / "TSysErr.log");
       }, false, ""},
      {"a relative link out of the folder", [](const fs::path& f, const fs::path& o) {
         fs::create_symlink("../" + o.filename().string() + "/victim.log", f / "TSysErr.log");
       }, false, ""},
      {"a link beside it that leads on out", [](const fs::path& f, const fs::path& o) {
         fs::create_symlink(o / "victim.log", f / "hop.log");
         fs::create_symlink("hop.log", f / "TSysErr.log");
       }, false, ""},
      {"an absolute link to a file in the folder", [](const fs::path& f, const fs::path&) {
         Write(f / "kept.log", "old\r\n");
         fs::create_symlink(f / "kept.log", f / "TSysErr.log");
       }, false, ""},
      {"missing", [](const fs::path&, const fs::path&) {}, false, ""},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f / "TSysErr.log"); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir base;
    const fs::path folder = fs::path(base.path().toStdString()) / "station";
    const fs::path outside = fs::path(base.path().toStdString()) / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    Write(outside / "victim.log", "victim\n");
    c.make(folder, outside);
    const bool existed = fs::exists(fs::symlink_status(folder / "TSysErr.log"));
    const int err = AppendToExistingFile((folder / "TSysErr.log").string(), "line\r\n");
    EXPECT_EQ(Read(outside / "victim.log"), "victim\n");
    if (c.written) {
      EXPECT_EQ(err, 0);
      EXPECT_EQ(Read(folder / c.writtenTo), "old\r\nline\r\n");
    } else {
      EXPECT_NE(err, 0);
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
          EXPECT_EQ(Read(entry.path()).find("line"), std::string::npos) << entry.path();
        }
      }
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(folder / "TSysErr.log")), existed) << "a log is never made";
  }
}

// A FIFO in the log's place is refused at once, whether something reads it or not; nothing goes into it.
TEST(SystemErrorLog, AFifoIsRefusedWithoutWaiting) {
  QTemporaryDir base;
  const std::string fifo = base.path().toStdString() + "/TSysErr.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "with a reader" : "without a reader");
    const int in = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(in >= 0, reader);
    // In a child bounded in time: an append that waits fails instead of stopping the test run.
    const std::string answer = testutil::RunInChild(
        [&] { return std::to_string(AppendToExistingFile(fifo, "line\r\n")); }, testutil::ChildLimits{false, 60, 0});
    EXPECT_NE(answer, "0");
    EXPECT_EQ(answer.find("child failed"), std::string::npos) << answer;
    if (in >= 0) {
      char buffer[16];
      EXPECT_EQ(::read(in, buffer, sizeof buffer), 0) << "something went into the FIFO";
      ::close(in);
    }
  }
}

}  // namespace
}  // namespace RZ5KTest
