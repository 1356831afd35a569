/*
 * Starts an Xvfb server as a child process and counts the XKB bell events seen on a connection to
 * it. The server object reads the display name from a pipe, and a listener opened with that name
 * collects bells until it is asked for the count. Constructors report problems through failure_
 * instead of throwing.
 */
#include "toolbox/ui/tests/xbell/XDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Toolbox37::testsupport {

namespace {

// How long Xvfb may take to name its display on a loaded machine.
constexpr int kStartLimitMs = 60000;

Display* dpy(void* p) { return static_cast<Display*>(p); }

}  // namespace

XvfbServer::XvfbServer() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    failure_ = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid == 0) {
    // The child: the write end stays open across exec for Xvfb to name its display on; no terminal output.
    if (fds[1] == 3) ::fcntl(3, F_SETFD, 0);
    else ::dup2(fds[1], 3);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
    }
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The parent drops its own write end next; while it stayed open, read could not report end of
  // file when Xvfb dies.
  pid_ = pid;
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, kStartLimitMs);
    if (ready <= 0) {
      if (ready < 0 && errno == EINTR) continue;
      failure_ = "Xvfb named no display within " + std::to_string(kStartLimitMs / 1000) + " s";
      break;
    }
    char c = 0;
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int status = 0;
      const bool ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      // Already reaped, so the destructor must not signal this number, which may by then belong to
      // another process.
      if (ended) pid_ = -1;
      failure_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "Xvfb is not installed (the package xvfb)"
                     : "Xvfb ended without naming a display";
      break;
    }
    // The number ends at the line break: "99\n" gives ":99".
    if (c == '\n') {
      if (!number.empty()) display_ = ":" + number;
      else failure_ = "Xvfb named an empty display";
      break;
    }
    number += c;
  }
  ::close(fds[0]);
}

XvfbServer::~XvfbServer() {
  // Also protects kill, for which -1 would mean every process it may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

XBellListener::XBellListener(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) {
    failure_ = "cannot connect to " + display;
    return;
  }
  // Stored before the XKB checks, so the destructor closes the connection even if one fails.
  display_ = d;
  int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
    failure_ = "the X server has no XKB extension";
    return;
  }
  if (!XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
    failure_ = "XKB bell notifications refused";
    return;
  }
  // Waits until the server has handled the selection, so bells rung after construction are
  // counted.
  XSync(d, False);
}

XBellListener::~XBellListener() {
  if (display_) XCloseDisplay(dpy(display_));
}

void XBellListener::drain() {
  Display* d = dpy(display_);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    // All XKB events share one event type; the subtype tells bells apart.
    if (event.type == xkbEventBase_ && reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) ++bells_;
  }
}

int XBellListener::Count() {
  if (!display_) return 0;
  XSync(dpy(display_), False);
  drain();
  return bells_;
}

int XBellListener::WaitForCount(int count, int limitMs) {
  if (!display_) return 0;
  Display* d = dpy(display_);
  // Xlib may already have queued events, which poll on the socket would not show.
  drain();
  while (bells_ < count) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    // The limit applies to each wait, not to the whole call.
    const int ready = ::poll(&p, 1, limitMs);
    if (ready == 0) break;
    if (ready < 0 && errno != EINTR) break;
    drain();
  }
  return bells_;
}

}  // namespace Toolbox37::testsupport
