#include "tester/common/SystemErrorLog.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "tester/common/TesterTime.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"

namespace RZ5KTest {
namespace {

// Opens the existing file name of the folder for appending, resolved inside the folder only: a link is followed
// where it leads to a place in the folder and refused (EXDEV) where it would lead out of it or is absolute. Where the
// kernel cannot resolve that way, no link is followed at all (ELOOP). Never waits: a FIFO without a reader fails at
// once (ENXIO). The descriptor, or -errno.
int OpenInsideFolder(int folder, const char* name) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  open_how how{};
  how.flags = kFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, folder, name, &how, sizeof how);
  if (fd < 0 && errno == ENOSYS) fd = ::openat(folder, name, kFlags | O_NOFOLLOW);
  return fd < 0 ? -errno : static_cast<int>(fd);
}

}  // namespace

int AppendToExistingFile(const std::string& path, const std::string& text) {
  const std::string native = Toolbox37::detail::NativePath(path);
  const size_t slash = native.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int fd = OpenInsideFolder(folder, name.c_str());
  ::close(folder);
  if (fd < 0) return -fd;
  // Only a regular file is written: a FIFO with a reader, a device or a socket is left alone.
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  for (size_t done = 0; done < text.size() && err == 0;) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n >= 0)
      done += static_cast<size_t>(n);
    else if (errno != EINTR)
      err = errno;
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

std::string SystemErrorLogHeading(const std::string& heading) {
  return "\r\n[" + Toolbox37::Format(Toolbox37::Variant(Now()), "yyyy-mm-dd hh:nn:ss") + " " + heading + "]\r\n";
}

std::string SystemErrorLogLine(const std::string& line) {
  return Toolbox37::Format(Toolbox37::Variant(Now()), "hh:nn:ss") + "= " + line + "\r\n";
}

}  // namespace RZ5KTest
