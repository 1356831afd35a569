// Start-up and shutdown: the command line, the support-file rule and its reports, the orderly end with windows
// that close and windows that refuse, the single-instance lock and the early refusals of SubMain.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "tester/testsupport/Fakes.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"
#include "tester/shell/frmShareStartUp_Vrk_V110.h"
#include "tester/shell/tests/ProgramOnSimulator.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/tests/Unprivileged.h"

namespace RZ5KTest {
namespace {

using testsupport::EndStatusOf;
using testsupport::ProcessEnded;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

TEST(CommandLine, ArgumentsAreJoinedWithoutTheProgramPath) {
  const char* argv[] = {"/home/h/bin/RZ5KTest", "/NoSplash", "/FirstRun"};
  EXPECT_EQ(CommandLineFromArgs(3, argv), "/NoSplash /FirstRun");
  EXPECT_EQ(CommandLineFromArgs(1, argv), "");
}

TEST(CommandLine, SwitchesAreFoundAnywhereLetterCaseIgnored) {
  struct Case {
    std::vector<const char*> argv;
    bool help, noSplash, development;
  };
  const Case cases[] = {
      {{"/home/h/RZ5KTest"}, false, false, false},  // "/h" of the program path is not the command line
      {{"RZ5KTest", "/h"}, true, false, false},
      {{"RZ5KTest", "/NoSplash", "/H"}, true, true, false},
      {{"RZ5KTest", "/?"}, true, false, false},
      {{"RZ5KTest", "/nosplashX", "/developmentmodeenabled"}, false, true, true},
      {{"RZ5KTest", "/NoSplas"}, false, false, false},
  };
  for (const Case& c : cases) {
    SetCommandLine(CommandLineFromArgs(static_cast<int>(c.argv.size()), c.argv.data()));
    SCOPED_TRACE(CommandLine());
    EXPECT_EQ(HasSwitch("/H") || HasSwitch("/?"), c.help);
    EXPECT_EQ(HasSwitch("/NoSplash"), c.noSplash);
    EXPECT_EQ(HasSwitch("/DevelopmentModeEnabled"), c.development);
  }
  SetCommandLine("");
}

TEST(SupportFiles, FolderRule) {
  struct Case {
    bool design, remote, useAppFolder;
    const char* folder;
  };
  const Case cases[] = {
      {false, false, false, "/prog"}, {false, false, true, "/prog"},
      {false, true, false, "/config"}, {false, true, true, "/prog"},
      {true, false, false, "/prog/AddFiles"}, {true, true, false, "/prog/AddFiles"},
      {true, true, true, "/prog/AddFiles"}, {true, false, true, "/prog/AddFiles"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SupportFolderFor(c.design, c.remote, c.useAppFolder, "/prog", "/prog/AddFiles", "/config"), c.folder)
        << c.design << c.remote << c.useAppFolder;
}

TEST(SupportFiles, ReportTexts) {
  const auto missing = SupportFileErrorRequest("/p/RZ5KTest.ini", false, 0, false);
  EXPECT_EQ(missing.Caption, "Support-file Error");
  EXPECT_EQ(missing.Icon, 16);
  EXPECT_EQ(missing.Message, "Support-file not found!\n\nCorrect the error and restart application.");
  EXPECT_EQ(missing.Details, "Expected path and filename:\n  /p/RZ5KTest.ini");
  EXPECT_EQ(missing.Buttons, (std::vector<std::string>{"OK"}));

  const auto locked = SupportFileErrorRequest("/p/IUT_Ctl.dat", true, EACCES, true);
  EXPECT_EQ(locked.Message, "Unable to access support-file!");
  EXPECT_EQ(locked.Details, std::string("Internal error-description:\n  ") + std::strerror(EACCES));
  EXPECT_EQ(locked.Buttons, (std::vector<std::string>{"Continue", "End"}));
}

TEST(SupportFiles, FoundMissingContinuedAndEnded) {
  ShellTestGuard guard;
  Toolbox37::sound::ScopedSink sink(std::make_shared<sim::RecordingSink>());
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
  guard.WriteAppFile("IUT_Ctl.dat", "[x]\r\n");
  EXPECT_EQ(GetSupportFilePath("IUT_Ctl.dat", true, false), guard.AppDir() + "/IUT_Ctl.dat");

  // Inside the development environment the support files come from "AddFiles".
  {
    ScriptedOperator op;
    op.Answer("Support-file Error", 1);  // Continue
    std::string path;
    {
      Toolbox37::ScopedDesignMode design(true);
      path = GetSupportFilePath("IUT_Ctl.dat", true, true);
    }
    EXPECT_EQ(path, guard.AppDir() + "/AddFiles/IUT_Ctl.dat");
    ASSERT_EQ(op.Transcript().size(), 1u);
    EXPECT_EQ(op.Transcript()[0], "dialog Support-file Error: Support-file not found! -> 1");
  }

  ScriptedOperator op;
  op.Answer("Support-file Error", 2);  // End
  EXPECT_EQ(EndStatusOf([&] { GetSupportFilePath("IUT_Rlb.dat", true, true); }), kExitRefused);
  EXPECT_EQ(guard.ends, 1);
}

// A top-level window that refuses to close a number of times (counting the requests).
class StubbornWindow : public QWidget {
 public:
  StubbornWindow(const char* name, int refusals) : refusals_(refusals) {
    setObjectName(name);
    show();
  }
  int closeRequests = 0;
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closeRequests;
    if (onClose) onClose();
    if (closeRequests <= refusals_) event->ignore();
    else event->accept();
  }

 private:
  int refusals_;
};

TEST(EndApp, UnloadsTheWindowsAndEndsOnce) {
  ShellTestGuard guard;
  StubbornWindow main("frm__Main", 0);
  StubbornWindow other("frm_Other", 0);
  main.onClose = [] { EndApp(kExitRefused); };  // re-entered from an unloading window: does nothing
  EXPECT_THROW(EndApp(kExitNormal), ProcessEnded);
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(main.closeRequests, 1);
  EXPECT_EQ(guard.ends, 1);
  EndApp(kExitNormal);  // a shutdown under way
  EXPECT_EQ(guard.ends, 1);
}

TEST(EndApp, OneRefusingWindowGetsTheOrdinaryAndTheFinalPass) {
  ShellTestGuard guard;
  StubbornWindow options("frm_DevelopmentModeOptions", 100);
  ScriptedOperator op;  // no warning expected
  EXPECT_EQ(EndStatusOf([&] { EndApp(kExitNormal); }), kExitNormal);
  EXPECT_EQ(options.closeRequests, 2);
}

TEST(EndApp, WindowsThatRefuseAreListedAfterTheEleventhPass) {
  ShellTestGuard guard;
  StubbornWindow first("frm_First", 100);
  StubbornWindow second("frm_Second", 100);
  StubbornWindow third("frm_Third", 0);
  ScriptedOperator op;
  op.Answer("Warning - EndApp", Toolbox37::hooks::mrOK);
  EXPECT_THROW(EndApp(kExitNormal), ProcessEnded);
  EXPECT_EQ(first.closeRequests, 11);
  EXPECT_EQ(second.closeRequests, 11);
  EXPECT_EQ(third.closeRequests, 1);
  ASSERT_EQ(op.Transcript().size(), 1u);
  const std::string& box = op.Transcript()[0];
  EXPECT_NE(box.find("One or more windows could not be unloaded!"), std::string::npos) << box;
  EXPECT_NE(box.find("The following form(s) are still loaded:\n\nfrm_"), std::string::npos) << box;
  EXPECT_NE(box.find("\nfrm_First"), std::string::npos) << box;
  EXPECT_NE(box.find("\nfrm_Second"), std::string::npos) << box;
  EXPECT_EQ(box.find("frm_Third"), std::string::npos);
}

// Whether a start could take the instance lock now (the kernel's lock on the lock file is free).
bool InstanceLockFree() {
  const int fd = ::open(InstanceLockPath().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Another tester of the same user, in a child process: its own instance check, then it runs on (holding the lock)
// until End.
class RunningTester {
 public:
  RunningTester() {
    int ready[2], hold[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      Toolbox37::hooks::SetMsgBoxHandler([](const Toolbox37::hooks::MsgBoxRequest&) { return Toolbox37::hooks::mrOK; });
      const char* answer = "locked";
      try {
        CheckPrevInstance("RZ-5000 Tester");
      } catch (const testsupport::ProcessEnded&) {
        answer = "refused";
      }
      (void)!::write(ready[1], answer, std::strlen(answer));
      ::close(ready[1]);
      char c;
      (void)!::read(hold[0], &c, 1);  // until End closes the other side
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char buffer[16];
    for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) answer_.append(buffer, static_cast<size_t>(n));
    ::close(ready[0]);
  }
  ~RunningTester() { End(); }
  RunningTester(const RunningTester&) = delete;
  RunningTester& operator=(const RunningTester&) = delete;

  // "locked" when its instance check took the lock.
  const std::string& Answer() const { return answer_; }
  void End() {
    if (hold_ >= 0) ::close(hold_);
    hold_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  std::string answer_;
};

// A start of the tester where no serial port opens, on the virtual clock, and a folder outside its program folder.
struct NoPortScene {
  ShellTestGuard guard{"/NoSplash"};
  sim::TestPortMap ports;  // no port at all
  Toolbox37::sound::ScopedSink sounds{std::make_shared<sim::RecordingSink>()};
  Toolbox37::ScopedClock clock{std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000)};
  QTemporaryDir outside;
  std::string Outside() const { return outside.path().toStdString(); }
};

constexpr char kAlreadyRunning[] =
    "box RZ-5000 Tester:       Program already running!      \n\n      Use ALT+TAB to activate      \n"
    "      program in background.       -> 1";

TEST(SingleInstance, SecondInstanceIsRefused) {
  ShellTestGuard guard;
  EXPECT_EQ(InstanceLockPath(), guard.RuntimeDir() + "/RZ5KTest.lock");
  RunningTester other;
  ASSERT_EQ(other.Answer(), "locked");
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([&] { CheckPrevInstance("RZ-5000 Tester"); }), kExitRefused);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0], kAlreadyRunning);
}

TEST(SingleInstance, FirstInstanceHoldsTheLockUntilTheEnd) {
  ShellTestGuard guard;
  CheckPrevInstance("RZ-5000 Tester");
  EXPECT_FALSE(InstanceLockFree());
  EXPECT_EQ(testsupport::ReadWholeFile(InstanceLockPath()), std::to_string(::getpid()) + "\n");
  EXPECT_THROW(EndApp(kExitNormal), ProcessEnded);
  EXPECT_TRUE(InstanceLockFree());
  EXPECT_EQ(testsupport::ReadWholeFile(InstanceLockPath()), "");
}

TEST(SubMain, HelpIsShownAndTheProgramEnds) {
  for (const char* line : {"/h", "/NoSplash /H", "/?"}) {
    ShellTestGuard guard(line);
    ScriptedOperator op;
    op.Answer("RZ-5000 Tester  V7.02  rev.135", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitNormal);
    ASSERT_EQ(op.Transcript().size(), 1u);
    EXPECT_EQ(op.Transcript()[0],
              "box RZ-5000 Tester  V7.02  rev.135: Commandline options are: \n\n"
              "[/NoSplash]  No splash screen at program startup.\n"
              "[/UseAppFolderINI]  Use app-folder INI-file (when app is installed on a remote drive).\n"
              "[/RunAsExe]  Don't use. For application test only.\n"
              "[/FirstRun]  Don't use. For application test only.\n -> 1");
    EXPECT_TRUE(InstanceLockFree()) << "the help is shown before the instance check";
  }
}

// A second start is refused while the first tester runs, however old the first one's lock file is; once it has
// ended the next start goes on (here to the port check).
TEST(SubMain, HeldLockEndsWithStatusOneWhileItsTesterRuns) {
  NoPortScene scene;
  RunningTester first;
  ASSERT_EQ(first.Answer(), "locked");
  const timespec dayOld[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, InstanceLockPath().c_str(), dayOld, 0), 0);
  {
    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitRefused);
    ASSERT_EQ(op.Transcript().size(), 1u);
    EXPECT_EQ(op.Transcript()[0], kAlreadyRunning);
    EXPECT_EQ(scene.guard.ends, 1);
  }
  first.End();
  ResetEndAppGuardForTest();
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK).Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitRefused);
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[0].rfind("box RZ-5000 Tester: No serial port is available!", 0), 0u) << op.Transcript()[0];
}

// What a power cut or a killed tester leaves as the lock file never blocks a start; a lock file that is a link or
// no regular file refuses it with the reason, and nothing is written through the link.
TEST(SubMain, ALeftLockFileNeverBlocksAStart) {
  struct Case {
    const char* what;
    std::function<void(const std::string& lock, const std::string& outside)> make;
    const char* refusal;  // after the lock file's path ("" : the start goes on)
  };
  const auto write = [](const std::string& text) {
    return [text](const std::string& lock, const std::string&) { std::ofstream(lock, std::ios::binary) << text; };
  };
  const std::vector<Case> cases = {
      {"empty", write(""), ""},
      {"zero bytes", write(std::string(4096, '\0')), ""},
      {"not a lock of the program", write("garbage"), ""},
      {"a dead process's lock", [](const std::string& lock, const std::string&) {
         const pid_t ended = ::fork();
         if (ended == 0) ::_exit(0);
         ::waitpid(ended, nullptr, 0);
         std::ofstream(lock) << ended << "\nRZ5KTest\n";
       }, ""},
      {"a link to a file elsewhere", [](const std::string& lock, const std::string& outside) {
         std::filesystem::create_symlink(outside + "/kept", lock);
       }, ": a link, not a file of its own"},
      {"a link that leads nowhere", [](const std::string& lock, const std::string& outside) {
         std::filesystem::create_symlink(outside + "/new", lock);
       }, ": a link, not a file of its own"},
      {"a FIFO", [](const std::string& lock, const std::string&) { ::mkfifo(lock.c_str(), 0600); },
       ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoPortScene scene;
    const std::string elsewhere = scene.Outside();
    std::ofstream(elsewhere + "/kept", std::ios::binary) << "kept";
    const std::string lock = InstanceLockPath();
    c.make(lock, elsewhere);
    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    if (*c.refusal == 0) op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);  // the two boxes of no port
    EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitRefused);
    ASSERT_FALSE(op.Transcript().empty());
    if (*c.refusal == 0) {
      EXPECT_EQ(op.Transcript().size(), 2u);
      EXPECT_EQ(op.Transcript()[0].rfind("box RZ-5000 Tester: No serial port is available!", 0), 0u)
          << op.Transcript()[0];
    } else {
      ASSERT_EQ(op.Transcript().size(), 1u);
      EXPECT_EQ(op.Transcript()[0],
                "box RZ-5000 Tester: The instance lock could not be set up!\n\n" + lock + c.refusal + " -> 1");
    }
    EXPECT_EQ(testsupport::ReadWholeFile(elsewhere + "/kept"), "kept");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/new"));
  }
}

TEST(SubMain, NoSerialPortBeepsFiveTimesAndEndsWithStatusOne) {
  ShellTestGuard guard;
  sim::TestPortMap ports;  // no port at all
  auto sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sounds(sink);
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK).Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitRefused);
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[0],
            "box RZ-5000 Tester: No serial port is available!\n\n"
            "One serial port must be available in order to run this application!           \n\n"
            "Press OK to quit. -> 1");
  EXPECT_EQ(op.Transcript()[1], "box RZ-5000 Tester: Why no serial port opened:\n\nNo serial port is named in the port map " +
                                    ports.File() + ". -> 1");
  EXPECT_EQ(sink->Tones().size(), 5u);
  EXPECT_EQ(StartUpSplash(), nullptr);
}

// After that box the operator is told, port by port, why none opened, and the same goes to the test-system error
// log: a map that cannot be used (a folder, a FIFO, a device), or a COM1 that names one, a missing device, a device
// another holder has, a device the user may not open. Nothing waits (a FIFO has no writer).
std::string NoPortStart(const std::string& appDir, std::vector<std::string>& transcript) {
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK).Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  const auto status = EndStatusOf([&] { SubMain(); });
  transcript = op.Transcript();
  std::string log = testsupport::ReadWholeFile(appDir + "/TSysErr.log");
  return status == kExitRefused ? log : "ended with another status";
}

TEST(SubMain, NoSerialPortSaysForEachPortWhy) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  sim::PtyPair pty;
  const std::string map = "Unable to open COM-port! (port map ";
  const std::string env = " (TOOLBOX37_SERIAL_PORTS): ";
  struct Case {
    std::string what, mapFile, com1, why;
  };
  const std::vector<Case> cases = {
      {"the map is a folder", folder, "", map + folder + env + "Is a directory)"},
      {"the map is a FIFO", fifo, "", map + fifo + env + "not a regular file)"},
      {"the map is /dev/zero", "/dev/zero", "", map + "/dev/zero" + env + "not a regular file)"},
      {"COM1 is a folder", "", folder, "Invalid port number (COM1 " + folder + ": Is a directory)"},
      {"COM1 is a FIFO", "", fifo, "Invalid port number (COM1 " + fifo + ": not a serial device)"},
      {"COM1 is /dev/zero", "", "/dev/zero", "Invalid port number (COM1 /dev/zero: not a serial device)"},
      {"COM1 is missing", "", folder + "/ttyUSB9", "Invalid port number (COM1 " + folder + "/ttyUSB9: No such file or directory)"},
      {"COM1 is held", "", pty.SlavePath(), "Port already open (COM1 " + pty.SlavePath() + ": in use)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellTestGuard guard("/NoSplash");
    guard.WriteAppFile("TSysErr.log", "");
    Toolbox37::sound::ScopedSink sounds(std::make_shared<sim::RecordingSink>());
    Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
    sim::TestPortMap ports;
    if (!c.mapFile.empty()) setenv(Toolbox37::portmap::EnvVar, c.mapFile.c_str(), 1);
    else ports.Serial(1, c.com1);
    int holder = -1;
    if (c.what == "COM1 is held") {  // another holder of the port, as a program that has it open
      holder = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    std::vector<std::string> transcript;
    const std::string log = NoPortStart(guard.AppDir(), transcript);
    if (holder >= 0) ::close(holder);
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].rfind("box RZ-5000 Tester: No serial port is available!\n\n", 0), 0u) << transcript[0];
    EXPECT_EQ(transcript[1], "box RZ-5000 Tester: Why no serial port opened:\n\n" + c.why + " -> 1");
    EXPECT_NE(log.find(" Start-up]\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("= No serial port is available!\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("= " + c.why + "\r\n"), std::string::npos) << log;
  }
}

// A port the user may not open is said so (as root: the start runs as an unprivileged user, whom the terminal
// refuses).
TEST(SubMain, NoSerialPortSaysAPortWasRefused) {
  ShellTestGuard guard("/NoSplash");
  guard.WriteAppFile("TSysErr.log", "");
  if (::geteuid() == 0) {  // the station folder of the user who starts
    ASSERT_EQ(::chown(guard.AppDir().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((guard.AppDir() + "/TSysErr.log").c_str(), 65534, 65534), 0);
  }
  Toolbox37::sound::ScopedSink sounds(std::make_shared<sim::RecordingSink>());
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
  QTemporaryDir dir;
  const std::string device = dir.path().toStdString() + "/device";
  sim::PtyPair pty;
  ASSERT_EQ(::symlink(pty.DevicePath().c_str(), device.c_str()), 0);
  ::chmod(dir.path().toLocal8Bit().constData(), 0755);
  ::chmod(pty.DevicePath().c_str(), 0);  // nobody may open it but a privileged user
  sim::TestPortMap ports;
  ::chmod(ports.File().c_str(), 0644);
  ports.Serial(1, device);
  const std::string answer = testutil::RunInChild(
      [&] {
        std::vector<std::string> transcript;
        const std::string log = NoPortStart(guard.AppDir(), transcript);
        return (transcript.size() == 2 ? transcript[1] : "no second box") + "|" + log;
      },
      testutil::ChildLimits{::geteuid() == 0, 60, 0});
  const std::string why = "Invalid port number (COM1 " + device + ": Permission denied; is the user in the group dialout?)";
  EXPECT_EQ(answer.substr(0, answer.find('|')), "box RZ-5000 Tester: Why no serial port opened:\n\n" + why + " -> 1");
  EXPECT_NE(answer.find("= " + why + "\r\n"), std::string::npos) << answer;
}

// Before the program folder is checked nothing there is written: the start without a port logs its reason only in
// a folder that passes the check, only into a regular file, never through a link out of the folder, and never waits
// on a FIFO; where the log cannot be used, the boxes come all the same.
TEST(SubMain, NoSerialPortLogsOnlyIntoARegularFileOfACheckedFolder) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder, const std::string& outside)> make;
    const char* logged;  // the file, in the folder, that gets the lines ("": none)
  };
  const std::vector<Case> cases = {
      {"a regular file", [](const std::string& f, const std::string&) { std::ofstream(f + "/TSysErr.log") << ""; },
       "TSysErr.log"},
      {"a FIFO", [](const std::string& f, const std::string&) { ::mkfifo((f + "/TSysErr.log").c_str(), 0600); }, ""},
      {"a FIFO something reads", [](const std::string& f, const std::string&) {
         ::mkfifo((f + "/TSysErr.log").c_str(), 0600);
       }, ""},
      {"a link out of the folder", [](const std::string& f, const std::string& o) {
         std::filesystem::create_symlink(o + "/victim.log", f + "/TSysErr.log");
       }, ""},
      {"a refused folder", [](const std::string& f, const std::string&) {
         std::ofstream(f + "/TSysErr.log") << "";
         ::chmod(f.c_str(), 0777);  // everyone may write in it
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoPortScene scene;
    const ShellTestGuard& guard = scene.guard;
    const std::string victim = scene.Outside() + "/victim.log";
    std::ofstream(victim, std::ios::binary) << "victim\n";
    c.make(guard.AppDir(), scene.Outside());
    const std::string log = guard.AppDir() + "/TSysErr.log";
    const int reader = std::string(c.what) == "a FIFO something reads"
                           ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK).Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([&] { SubMain(); }), kExitRefused);
    const std::vector<std::string> transcript = op.Transcript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].rfind("box RZ-5000 Tester: No serial port is available!\n\n", 0), 0u) << transcript[0];
    EXPECT_EQ(transcript[1].rfind("box RZ-5000 Tester: Why no serial port opened:", 0), 0u) << transcript[1];
    EXPECT_EQ(testsupport::ReadWholeFile(victim), "victim\n");
    if (*c.logged) {
      EXPECT_NE(testsupport::ReadWholeFile(guard.AppDir() + "/" + c.logged).find("= No serial port is available!\r\n"),
                std::string::npos);
    } else if (std::filesystem::is_regular_file(std::filesystem::symlink_status(log))) {
      EXPECT_EQ(testsupport::ReadWholeFile(log), "");
    }
    if (reader >= 0) {
      char buffer[16];
      EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "something went into the FIFO";
      ::close(reader);
    }
    ::chmod(guard.AppDir().c_str(), 0700);
  }
}

// A whole start on a pseudo-terminal port: splash for its minimum time, the objects built, the instance lock held,
// and with "/DevelopmentModeEnabled" and a passed developer login the options window open when the splash closes.
TEST(SubMain, StartsOnASerialPort) {
  struct Case {
    const char* commandLine;
    bool splash, options;
  };
  for (const Case c : {Case{"/DevelopmentModeEnabled", true, true}, Case{"/NoSplash", false, false}}) {
    ShellTestGuard guard(c.commandLine);
    guard.WriteSupportFiles();
    sim::PtyPair pty;
    sim::TestPortMap ports;
    ports.Serial(1, pty.SlavePath());
    auto clock = std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000);
    Toolbox37::ScopedClock scoped(clock);
    Toolbox37::sound::ScopedSink sounds(std::make_shared<sim::RecordingSink>());

    QTemporaryDir dir;
    const std::string access = dir.path().toStdString() + "/access.ini";
    std::ofstream(access) << "[Access]\nDeveloperPassword=" << HashAccessValue(NormalisePassword("Dev42")) << "\n";
    auto settings = std::make_shared<testsupport::FakeSettings>();
    settings->DealerName = "Dealer";
    testsupport::RecordingMainWindowFace mainWindow;
    cls__Main& app = ShellMainApp();
    app.SetAccessVerifier(std::make_shared<AccessVerifier>(access));
    ShellParts parts;
    parts.Settings = [settings] { return settings; };
    parts.MainWindow = [&mainWindow] { return &mainWindow; };
    app.SetParts(parts);
    int logins = 0;
    auto oldLogin = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing&) {
      ++logins;
      return Toolbox37::LoginEntry{true, "Developer", "dev42"};
    });

    const int64_t start = clock->Peek();
    SubMain();
    const double seconds = static_cast<double>(clock->Peek() - start) / 1e9;
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(oldLogin);

    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(guard.ends, 0);
    EXPECT_TRUE(mainWindow.Active);
    EXPECT_EQ(settings->Calls, (std::vector<std::string>{"DevelopmentMode_(False)", "Initialize_"}));
    EXPECT_EQ(StartUpSplash() != nullptr, c.splash);
    if (c.splash) {
      EXPECT_FALSE(StartUpSplash()->isVisible());
      EXPECT_GE(seconds, 2.4);
    }
    EXPECT_EQ(logins, c.options ? 1 : 0);
    frm_DevelopmentModeOptions& options = app.DevelopmentModeOptionsWindow();
    EXPECT_EQ(options.OptionsActive(), c.options);
    EXPECT_FALSE(InstanceLockFree());
    if (c.options) {
      ASSERT_TRUE(options.Window() && options.Window()->isVisible());
      ScriptedOperator op;
      op.Answer("Exit Development Mode", Toolbox37::hooks::mrYes);
      options.Window()->close();
    }
  }
}

// An error of any kind that escapes the start, here out of the settings store's bus driver as the start prepares it,
// ends the start as the library's own error does: the box "Abnormal termination!" with what it was, an entry of the
// start-up in the test-system error log and status 1.
TEST(StartProgram, AnErrorOfAnyKindEndsTheStartWithItsBoxALogEntryAndStatusOne) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string box;                  // after "Abnormal termination!" and an empty line
    std::vector<std::string> logged;  // the entry's lines after "Abnormal termination!"
  };
  const std::vector<Case> cases = {
      {"the library's error", [] { Toolbox37::Raise(8002, "clsDriver.ComPort", "Port not available"); },
       "clsDriver.ComPort\nPort not available", {"clsDriver.ComPort", "Error 8002: Port not available"}},
      {"a standard library error", [] { throw std::length_error("basic_string::_M_create"); },
       "RZ5KTest\nbasic_string::_M_create", {"RZ5KTest", "Error 10000: basic_string::_M_create"}},
      {"out of memory", [] { throw std::bad_alloc(); }, "RZ5KTest\nOut of memory", {"RZ5KTest", "Error 7: Out of memory"}},
      {"no exception class", [] { throw 42; }, "RZ5KTest\nUnknown error", {"RZ5KTest", "Error 10000: Unknown error"}},
      {"a text of two lines", [] { throw std::runtime_error("first\r\nsecond"); }, "RZ5KTest\nfirst\r\nsecond",
       {"RZ5KTest", "Error 10000: first", "second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ProgramOnSimulator program;
    ShellParts parts;
    parts.PrepareBusDriver = [&c](Kelbus55::clsDriver&) { c.fail(); };
    ShellMainApp().SetParts(parts);
    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([] { StartProgram(); }), kExitRefused);
    EXPECT_EQ(program.guard.ends, 1);
    EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box RZ-5000 Tester: Abnormal termination!\n\n" + c.box + " -> 1"});
    const std::string log = testsupport::ReadWholeFile(program.guard.AppDir() + "/TSysErr.log");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (const size_t at = line.find("= "); at != std::string::npos && line.ends_with("\r"))
        lines.push_back(line.substr(at + 2, line.size() - at - 3));
    std::vector<std::string> expected = {"Abnormal termination!"};
    expected.insert(expected.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(lines, expected) << log;
    EXPECT_NE(log.find(" Start-up]\r\n"), std::string::npos) << log;
  }
}

// The entry goes only into a program folder that passed its check: an error out of the operator's answer to the first
// box of a start without a serial port, in a folder of the user's own and in one everyone may write in.
TEST(StartProgram, TheLogEntryGoesOnlyIntoAProgramFolderThatPassedItsCheck) {
  for (const bool everyoneMayWrite : {false, true}) {
    SCOPED_TRACE(everyoneMayWrite ? "a folder everyone may write in" : "the user's own folder");
    NoPortScene scene;
    const std::string log = scene.guard.AppDir() + "/TSysErr.log";
    std::ofstream(log, std::ios::binary) << "";
    if (everyoneMayWrite) {
      ASSERT_EQ(::chmod(scene.guard.AppDir().c_str(), 0777), 0);
    }
    ScriptedOperator op;
    op.AnswerBy("RZ-5000 Tester", []() -> int32_t { throw std::runtime_error("no answer"); })
        .Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([] { StartProgram(); }), kExitRefused);
    EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box RZ-5000 Tester: Abnormal termination!\n\nRZ5KTest\nno answer -> 1"});
    const std::string logged = testsupport::ReadWholeFile(log);
    if (everyoneMayWrite) {
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_NE(logged.find("= No serial port is available!\r\n"), std::string::npos) << logged;
      EXPECT_NE(logged.find("= Abnormal termination!\r\n"), std::string::npos) << logged;
      EXPECT_NE(logged.find("= Error 10000: no answer\r\n"), std::string::npos) << logged;
    }
  }
}

}  // namespace
}  // namespace RZ5KTest
