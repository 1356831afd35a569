#include "tester/common/SystemErrorLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tester/common/TesterTime.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Format.h"

namespace RZ5KTest {

int AppendToExistingFile(const std::string& path, const std::string& text) {
  const int fd = ::open(Toolbox37::detail::NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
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
