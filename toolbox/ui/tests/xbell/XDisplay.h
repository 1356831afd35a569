// An X display of a test's own (an Xvfb server on the first free display number), and a listener that counts the
// bells the server rings (XKB bell notifications), whichever client asked for them. X11 stays out of this header.
#pragma once

#include <sys/types.h>

#include <string>

namespace Toolbox37::testsupport {

class XvfbServer {
 public:
  // Starts Xvfb and waits until it names its display; Failure() says why when it did not start.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !display_.empty(); }
  // ":N" while running.
  const std::string& Display() const { return display_; }
  const std::string& Failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};

class XBellListener {
 public:
  // Connects to the display and asks for its bell notifications; Failure() says why when it could not.
  explicit XBellListener(const std::string& display);
  ~XBellListener();
  XBellListener(const XBellListener&) = delete;
  XBellListener& operator=(const XBellListener&) = delete;

  const std::string& Failure() const { return failure_; }
  // The bells received so far (the events waiting are read first).
  int Count();
  // Reads events until `count` bells have come or `limitMs` passed without the server sending one (a bound for a
  // test that fails, not a timing); the count then.
  int WaitForCount(int count, int limitMs);

 private:
  void drain();

  void* display_ = nullptr;
  int xkbEventBase_ = 0;
  int bells_ = 0;
  std::string failure_;
};

}  // namespace Toolbox37::testsupport
