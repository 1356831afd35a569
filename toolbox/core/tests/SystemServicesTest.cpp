/*
 * Exercises the system services of clsUtil__System: disk space, program lookup, session end,
 * printer, colours, clock, memory figures, process watching and window hooks. A fixture gives each
 * test an empty registry folder and a backend that records program runs, detached starts and clock
 * settings and answers with values the test has chosen, so nothing is shut down or set for real.
 * Disk space, the search path and the watched child processes are the machine's own. Tests set the
 * answers first, call the service, then compare the result with the recorded calls, boxes and
 * tones.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "BoxRecorder.h"
#include "TestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/TimeSource.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__System.h"

using namespace Toolbox37;
using testsupport::ErrorOf;
using testsupport::ErrorNumberOf;

namespace {

// One call as the backend received it. The arguments stay separate strings, so a test can show
// that no command line was put together for a shell.
struct ProgramRun {
  std::string program;
  std::vector<std::string> args;
};

// A fresh registry, recorded boxes and beeps, and a backend whose program runs are recorded (never executed).
class SystemTest : public ::testing::Test {
 protected:
  // The lambdas of the backend capture the fixture, so this backend must not stay installed longer
  // than the fixture lives; TearDown puts the old one back.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    detail::SetRegistryFolder(dir.path().toStdString() + "/registry");
    detail::SystemBackend b;
    // runOutput and runExit are read at the moment of the call, so a test can change the answer
    // between two calls. A caller that wants no output passes a null pointer.
    b.Run = [this](const std::string& p, const std::vector<std::string>& a, std::string* out) {
      runs.push_back({p, a});
      if (out) *out = runOutput;
      return runExit;
    };
    b.StartDetached = [this](const std::string& p, const std::vector<std::string>& a) {
      starts.push_back({p, a});
      return true;
    };
    // Answers with an errno value, where 0 means the clock was set; the request is recorded in
    // both cases.
    b.SetClock = [this](int64_t s, int32_t ms) {
      clockSet.emplace_back(s, ms);
      return clockErrno;
    };
    old_ = detail::SetSystemBackend(b);
  }
  // Runs before the members are destroyed, so the backend that points into the fixture is gone by
  // the time they are.
  void TearDown() override {
    detail::SetSystemBackend(old_);
    detail::SetRegistryFolder("");
  }
  // Changes members of the installed backend.
  void Change(const std::function<void(detail::SystemBackend&)>& f) {
    // Installing a backend hands back the one before it, which is the way to fetch the current
    // one. Until the second call an empty backend is in place, so f may only edit its argument and
    // must not call a system service.
    detail::SystemBackend b = detail::SetSystemBackend({});
    f(b);
    detail::SetSystemBackend(std::move(b));
  }

  clsUtil__System& sys = detail::Internal<clsUtil__System>();
  clsUtil__Registry& reg = detail::Internal<clsUtil__Registry>();
  QTemporaryDir dir;
  // runs holds the programs waited for, starts the ones started detached; the two are checked
  // separately.
  std::vector<ProgramRun> runs, starts;
  std::string runOutput;
  int32_t runExit = 0;
  std::vector<std::pair<int64_t, int32_t>> clockSet;
  int clockErrno = 0;
  testsupport::BoxRecorder boxes;
  // Must stay declared before scopedSink_, which is initialised from it: members are built in the
  // order of their declaration.
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();

 private:
  detail::SystemBackend old_;
  ScopedClock clock_{std::make_shared<VirtualTimeSource>(0, 1000)};
  sound::ScopedSink scopedSink_{sink};
};

}  // namespace

TEST_F(SystemTest, FreeDiskSpaceByDriveLetter) {
  // Drive C stands for the root file system. The extra 1 in the tolerance keeps it above zero on a
  // full disk.
  const double root = static_cast<double>(QStorageInfo(QStringLiteral("/")).bytesAvailable());
  for (std::string drive : {"c", "C:\\", "C"}) {
    // Another test may write meanwhile: the same drive within 1 %.
    EXPECT_NEAR(sys.FreeDiskSpace(drive), root, root / 100 + 1) << drive;
  }
  std::string z = "z";
  EXPECT_EQ(sys.FreeDiskSpace(z), 0);  // no such drive here
  // A digit, an empty text, a path and a letter beyond ASCII are errors, unlike the valid letter z
  // above, which gives 0 because the drive is missing.
  for (std::string bad : {"1", "", "/home", "\xE9"}) {
    Error e = ErrorOf([&] { sys.FreeDiskSpace(bad); });
    EXPECT_EQ(e.Number(), LibError) << bad;
    EXPECT_EQ(e.Source(), "FreeDiskSpace");
    EXPECT_EQ(e.Description(), "Illegal driveletter!");
  }
}

TEST_F(SystemTest, AssociatedProgramFromRegistryThenDesktop) {
  // The command is quoted because its path holds a space; the lookup must return the text between
  // the quotes and drop the "-x" behind it. The extension may be given bare, as part of a path or
  // in capitals.
  ASSERT_EQ(reg.MakeAssociation("tb37", "Tb37.File", "Test file", "\"/opt/tb 37/viewer\" -x"), 0);
  for (std::string arg : {"tb37", "/data/report.tb37", "TB37"}) EXPECT_EQ(sys.LocateAssociatedExe(arg), "/opt/tb 37/viewer") << arg;
  EXPECT_TRUE(runs.empty());

  // The desktop's default application, found through the MIME type of the extension.
  QDir(dir.path()).mkpath("data/applications");
  QFile desktop(dir.path() + "/data/applications/tb37-viewer.desktop");
  ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
  // The action group comes first and has an Exec of its own, so a reader that took the first Exec
  // line would answer /bin/false. The quotes and the %f must go too.
  desktop.write("[Desktop Action new]\nExec=/bin/false\n[Desktop Entry]\nName=Viewer\nExec=\"/bin/sh\" %f\n");
  desktop.close();
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
  // The name ends with a line break, as a program prints it, and must be trimmed before the
  // entry's file can be found.
  runOutput = "tb37-viewer.desktop\n";
  std::string txt = "notes.txt";
  EXPECT_EQ(sys.LocateAssociatedExe(txt), "/bin/sh");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, "xdg-mime");
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"query", "default", "text/plain"}));
  // The output still names a valid entry, so the empty result below comes from the exit code
  // alone.
  runExit = 1;
  EXPECT_EQ(sys.LocateAssociatedExe(txt), "");
  if (oldData.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", oldData);

  // Arguments that are paths without an extension are never looked up, and nothing is created.
  runs.clear();
  for (std::string arg : {"../../x/important", "", "zz_no_such_type"}) EXPECT_EQ(sys.LocateAssociatedExe(arg), "") << arg;
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(QFile::exists("../../x/important"));
}

// The program is the first word of the Exec key in the [Desktop Entry] group. Spaces around the
// equals sign and a carriage return do not count, and quotes may hold spaces: "/opt/a\"b" gives
// /opt/a"b. An unclosed quote, a translated key such as Exec[de], a key in another group or an
// empty value give an empty text.
TEST(DesktopEntry, ProgramOfExecKey) {
  struct Case {
    const char* text;
    const char* program;
  } cases[] = {
      {"[Desktop Entry]\nExec=gedit %U\n", "gedit"},
      {"[Desktop Entry]\r\nExec = /usr/bin/vim -R %f\r\n", "/usr/bin/vim"},
      {"[Desktop Entry]\nExec=\"/opt/my app/run\" %f\n", "/opt/my app/run"},
      {"[Desktop Entry]\nExec=\"/opt/a\\\"b\" %f\n", "/opt/a\"b"},
      {"[Desktop Entry]\nExec=\"/opt/unclosed %f\n", ""},
      {"[Desktop Entry]\nExec[de]=lokal\nName=x\n", ""},
      {"[Other]\nExec=nope\n", ""},
      {"[Desktop Entry]\nExec=\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::DesktopEntryProgram(c.text), c.program) << c.text;
}

// These members answer true for failure: with exit code 0 the results are false, and with exit
// code 1 or without a session they turn true.
TEST_F(SystemTest, SessionEndsAreRunWithoutShell) {
  const char* oldSession = std::getenv("XDG_SESSION_ID");
  // getenv points into the environment, which setenv may change, so the old value is copied before
  // it is replaced.
  std::string saved = oldSession ? oldSession : "";
  ::setenv("XDG_SESSION_ID", "c7", 1);
  EXPECT_FALSE(sys.LogOffUserNT());
  EXPECT_FALSE(sys.ExitWindows(true, true));
  EXPECT_FALSE(sys.ExitWindows(false));
  runExit = 1;
  EXPECT_TRUE(sys.ExitWindows(false));
  ::unsetenv("XDG_SESSION_ID");
  EXPECT_TRUE(sys.LogOffUserNT(true));  // no session to end
  if (oldSession) ::setenv("XDG_SESSION_ID", saved.c_str(), 1);
  // One log-off, one restart and two power-offs, the second of them the failing one. The log-off
  // without a session adds no run.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].program, "loginctl");
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"terminate-session", "c7"}));
  EXPECT_EQ(runs[1].program, "systemctl");
  EXPECT_EQ(runs[1].args, (std::vector<std::string>{"reboot", "-i"}));
  EXPECT_EQ(runs[2].args, (std::vector<std::string>{"poweroff"}));
}

// An empty printer name means there is no default printer. The first empty answer shows the box,
// then the printer is looked up once more: for the answers "" and "lp" the result is true after
// one box.
TEST_F(SystemTest, PrinterCheckAsksOnceMore) {
  struct Case {
    std::vector<std::string> answers;  // default printer at each look
    bool available;
    size_t boxes;
  } cases[] = {{{"lp"}, true, 0}, {{"", "lp"}, true, 1}, {{"", ""}, false, 1}};
  for (const auto& c : cases) {
    size_t look = 0;
    Change([&](detail::SystemBackend& b) {
      // Looks beyond the end of the list repeat the last answer, so the index stays in range. The
      // lambda refers to look and c and must not be called after the loop pass that installed it.
      b.DefaultPrinter = [&] { return c.answers[std::min(look++, c.answers.size() - 1)]; };
    });
    boxes.boxes.clear();
    for (bool notify : {false, true}) {
      // Starts again at the first answer, so both values of notify meet the same sequence. The
      // expected box count is the same for both.
      look = 0;
      boxes.boxes.clear();
      EXPECT_EQ(sys.PrinterAvailable(notify), c.available);
      ASSERT_EQ(boxes.boxes.size(), c.boxes);
    }
    if (c.boxes) {
      EXPECT_EQ(boxes.boxes[0].Title, "Printer Error");
      EXPECT_EQ(boxes.boxes[0].Text,
                "No default printer installed!\n\nTo install and select a default printer, select the Setting / "
                "Printers command in the Start menu, and then double-click on the Add Printer icon.");
      EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbExclamation);
    }
  }
}

// The registered App Paths are asked before the search path.
TEST_F(SystemTest, LocateExeOrder) {
  const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
  // The lookup has to ignore case and folder and supply a missing ".exe": "mytool" and
  // "/somewhere/MYTOOL.exe" both have to reach this key.
  ASSERT_EQ(reg.WinRegCreateNewKey(HKEY_LOCAL_MACHINE, appPaths + "\\MyTool.EXE"), 0);
  ASSERT_EQ(reg.WinRegSetKeyValue(HKEY_LOCAL_MACHINE, appPaths + "\\MyTool.EXE", "", Variant(std::string("/opt/mytool"))), 0);
  ASSERT_EQ(reg.WinRegCreateNewKey(HKEY_LOCAL_MACHINE, appPaths + "\\novalue.exe"), 0);
  EXPECT_EQ(sys.LocateExe("mytool"), "/opt/mytool");
  EXPECT_EQ(sys.LocateExe("/somewhere/MYTOOL.exe"), "/opt/mytool");
  // A registered name without a value ends the registry search; the search path knows no "novalue".
  EXPECT_EQ(sys.LocateExe("novalue"), "");
  // Programs on the search path have no ".exe".
  const std::string sh = QStandardPaths::findExecutable("sh").toStdString();
  // Without a shell on the search path the expected text would be empty, and the next checks would
  // pass for a program that was not found.
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(sys.LocateExe("sh"), sh);
  // Nothing is registered for this name, so the search path is asked for it in small letters and
  // without the ending.
  EXPECT_EQ(sys.LocateExe("SH.EXE"), sh);
  EXPECT_EQ(sys.LocateExe("no_such_program_tb37"), "");
  // The standard text viewer is the desktop opener.
  EXPECT_EQ(sys.LocateExe("NotePad.Exe"), QStandardPaths::findExecutable("xdg-open").toStdString());
}

TEST_F(SystemTest, StandardColoursSetOnceAndRestored) {
  SystemColors current = StandardSystemColors();
  // One colour differs from the standard set, so there is something to change; the same entry
  // later shows that the old value came back.
  current[5] = 0x123456;
  std::vector<SystemColors> written;
  Change([&](detail::SystemBackend& b) {
    // Reading and writing share current, so the backend behaves like a desktop that keeps the
    // colours it was given.
    b.ReadSystemColors = [&] { return current; };
    b.WriteSystemColors = [&](const SystemColors& c) {
      written.push_back(c);
      current = c;
    };
  });
  // The result of a call depends on what earlier calls saved, so the test works on an object from
  // its own Utl, not on the fixture's sys.
  Utl utl;
  utl.Initialize_ComLibrary();
  clsUtil__System& own = *utl.Syst();
  // True means the standard colours were written now; the call with the argument true puts the
  // saved ones back and answers false.
  EXPECT_TRUE(own.SetStandardSystemColors());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], StandardSystemColors());
  EXPECT_FALSE(own.SetStandardSystemColors());  // already saved: nothing done
  EXPECT_EQ(written.size(), 1u);
  EXPECT_FALSE(own.SetStandardSystemColors(true));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1][5], 0x123456);
  // Colours that already are the standard ones are not set.
  current = StandardSystemColors();
  EXPECT_FALSE(own.SetStandardSystemColors());
  EXPECT_EQ(written.size(), 2u);
}

// As with the session ends, true reports a failure.
TEST_F(SystemTest, SystemClock) {
  int32_t y = 2024, mo = 2, dow = 4, d = 29, h = 13, mi = 14, s = 15, ms = 16;
  EXPECT_FALSE(sys.SetSystemDateTime(y, mo, dow, d, h, mi, s, ms));
  ASSERT_EQ(clockSet.size(), 1u);
  // The fields are taken as UTC: midnight of that day is 1709164800, and 13 * 3600 + 14 * 60 + 15
  // = 47655 seconds are added.
  EXPECT_EQ(clockSet[0], (std::pair<int64_t, int32_t>{1709212455, 16}));  // 2024-02-29 13:14:15 UTC
  clockErrno = EPERM;
  EXPECT_TRUE(sys.SetSystemDateTime(y, mo, dow, d, h, mi, s, ms));  // refused: reported
  // Fields that name no moment are not passed on; a field beyond 16 bits overflows.
  int32_t bad[][8] = {{2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {2024, 1, 0, 1, 24, 0, 0, 0},
                      {2024, 1, 0, 1, 0, 0, 0, 1000}, {1600, 1, 0, 1, 0, 0, 0, 0}};
  // In turn: 29 February in a year without one, month 13, hour 24, 1000 milliseconds and the year
  // 1600. The two clock calls counted below are the successful one and the one answered with
  // EPERM.
  for (auto& f : bad) EXPECT_TRUE(sys.SetSystemDateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]));
  EXPECT_EQ(clockSet.size(), 2u);
  // Above 32767, the largest signed 16-bit number, so the call raises instead of answering true.
  int32_t big = 40000;
  EXPECT_EQ(ErrorNumberOf([&] { sys.SetSystemDateTime(y, mo, dow, d, h, mi, s, big); }), errOverflow);
}

TEST_F(SystemTest, SysInfoItems) {
  std::vector<int32_t> v;
  for (int32_t item = ucSysMemPhysTot_; item <= ucSysMemVirtAvail_; ++item) {
    Variant r = sys.SysInfo(item);
    ASSERT_EQ(r.VarType(), 3) << item;  // Long
    v.push_back(r.ToLong());
    EXPECT_GT(v.back(), 0) << item;  // saturated, never wrapped to a negative amount
  }
  // The figures stand in the order of the items. Amounts cut off at the largest Long can be equal
  // on a big machine, so the comparisons allow equality.
  EXPECT_LE(v[1], v[0]);
  EXPECT_GE(v[2], v[0]);
  EXPECT_LE(v[3], v[2]);
  const int32_t cpu = sys.SysInfo(ucSysCpuType_).ToLong();
#if defined(__x86_64__)
  EXPECT_EQ(cpu, 8664);
#else
  EXPECT_GE(cpu, 0);
#endif
  EXPECT_TRUE(boxes.boxes.empty());
  // Numbers outside the known items raise nothing: each gives an empty Variant and one box.
  for (int32_t item : {0, 6}) EXPECT_TRUE(sys.SysInfo(item).IsEmpty());
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].Text, "sw-err");
  EXPECT_EQ(boxes.boxes[0].Title, "SysInfo");
  EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly);
}

// Walks through the places in reverse order of preference: nothing registered, then a folder under
// the second key, then a path under the first key. Each step leaves the earlier entries in place,
// so the last one shows which key is preferred.
TEST_F(SystemTest, SystemInformationProgram) {
  sys.ShowSysInfo();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "System Information Is Unavailable At This Time");
  EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly);
  EXPECT_TRUE(starts.empty());
  // The second key names a folder that must hold the program.
  reg.WinRegCreateNewKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location");
  reg.WinRegSetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                        Variant(dir.path().toStdString()));
  // The folder is registered but does not hold the program yet, so the box appears again.
  sys.ShowSysInfo();
  EXPECT_EQ(boxes.boxes.size(), 2u);
  // An empty file is enough: the program only has to exist, since the backend records the start
  // without running it.
  QFile program(dir.path() + "/MSINFO32.EXE");
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.close();
  sys.ShowSysInfo();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, dir.path().toStdString() + "/MSINFO32.EXE");
  // The first key wins.
  reg.WinRegCreateNewKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
  reg.WinRegSetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                        Variant(std::string("/usr/bin/sysinfo-tool")));
  sys.ShowSysInfo();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].program, "/usr/bin/sysinfo-tool");
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(SystemTest, WatchingProcesses) {
  // A child that runs until told, and one that ends with a code.
  pid_t sleeper = fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    // exec replaces the child on success, so the next line is reached only when it fails. _exit
    // then ends the child without running the exit handlers it shares with the test program.
    execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  // 0 means still running, -1 ended or unknown.
  EXPECT_EQ(sys.ProcessEnd(sleeper), 0);
  kill(sleeper, SIGKILL);
  // A process ended by a signal is reported as 128 plus the signal number, here 128 + 9 = 137.
  EXPECT_EQ(sys.AwaitProcessEnd(sleeper, true), 128 + SIGKILL);
  EXPECT_EQ(sys.ProcessEnd(sleeper), -1);  // ended, not yet collected
  // Collects the child, after which the system no longer knows the ID and waiting for it has to
  // raise.
  waitpid(sleeper, nullptr, 0);
  EXPECT_EQ(sys.ProcessEnd(sleeper), -1);  // gone
  Error e = ErrorOf([&] { sys.AwaitProcessEnd(sleeper); });
  EXPECT_EQ(e.Number(), LibError);  // a process that cannot be watched is no success
  EXPECT_EQ(e.Source(), "AwaitProcessEnd");

  pid_t worker = fork();
  ASSERT_GE(worker, 0);
  if (worker == 0) {
    // Keeps the child alive for 200 ms, long enough for the wait to find it running and to handle
    // messages at least once.
    usleep(200000);
    _exit(7);
  }
  int pumps = 0;
  auto oldPump = hooks::SetPumpHandler([&] { ++pumps; });
  EXPECT_EQ(sys.AwaitProcessEnd(worker), 7);
  // The handler counts in a local variable, so it is taken out before the test returns.
  hooks::SetPumpHandler(oldPump);
  EXPECT_GT(pumps, 0);  // messages were handled while waiting
  waitpid(worker, nullptr, 0);

  // No process has an ID of 0 or below: it counts as ended.
  for (int32_t id : {0, -1, -4711, std::numeric_limits<int32_t>::min()}) EXPECT_EQ(sys.ProcessEnd(id), -1) << id;
}

// Whatever fails on the way (a registry file that cannot be read, a start that raises), the system information
// program is reported unavailable in its box and nothing is raised; the registry reader reports such a file as no
// value.
TEST_F(SystemTest, SystemInformationTrapsEveryError) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const std::string registry = dir.path().toStdString() + "/registry";
  // A folder under the file's name cannot be read as a file by any user, whereas removed
  // permissions would not stop root.
  const Case cases[] = {
      {"registry file cannot be read",
       [&] { std::filesystem::create_directories(registry + "/HKEY_LOCAL_MACHINE.ini"); }},
      {"start raises",
       [&] {
         reg.WinRegCreateNewKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
         reg.WinRegSetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                               Variant(std::string("/usr/bin/sysinfo-tool")));
         Change([](detail::SystemBackend& b) {
           // The return type is spelled out because the body only raises: it would otherwise be
           // deduced as void, which does not fit a function returning bool.
           b.StartDetached = [](const std::string&, const std::vector<std::string>&) -> bool {
             Raise(errPathFileAccess, "StartDetached", "no start");
           };
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left; otherwise the second case would still meet the unreadable
    // file and would not get as far as the start.
    std::filesystem::remove_all(registry);
    boxes.boxes.clear();
    c.arrange();
    EXPECT_NO_THROW(sys.ShowSysInfo());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, "System Information Is Unavailable At This Time");
    EXPECT_TRUE(starts.empty());
  }
  std::filesystem::remove_all(registry);
  std::filesystem::create_directories(registry + "/HKEY_LOCAL_MACHINE.ini");
  int32_t root = HKEY_LOCAL_MACHINE;
  // Both results start with values the call must overwrite, so a reader that left them alone would
  // be noticed.
  std::string text = "before";
  bool found = true;
  EXPECT_NO_THROW(found = sys.RegGetKeyValue(root, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", text));
  EXPECT_FALSE(found);
  EXPECT_EQ(text, "");
}

TEST_F(SystemTest, WindowHook) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);  // events reach filters through the application
  QObject form, notForm;
  // A handle other than 0 marks an object as a form; notForm gets 0 and is refused with a type
  // mismatch.
  Change([&](detail::SystemBackend& b) { b.FormHandle = [&](QObject* o) { return o == &form ? 0x123 : 0; }; });
  Utl utl;
  utl.Initialize_ComLibrary();
  clsUtil__System& own = *utl.Syst();
  SimpleAppObject app("/opt/app", "App", "App", 1, 0, 0);
  std::vector<QEvent::Type> seen;
  // Returning true stops the event there; with false it goes on to the form's own handling.
  auto proc = [&](QObject*, QEvent* e) {
    seen.push_back(e->type());
    return e->type() == QEvent::User;  // eaten
  };
  EXPECT_EQ(ErrorNumberOf([&] { own.WinHook(&app, &notForm, proc); }), errTypeMismatch);
  const int32_t token = own.WinHook(&app, &form, proc);
  EXPECT_NE(token, 0);
  // Two different types, one that the procedure eats and one that it lets through, so both ways
  // are taken.
  QEvent user(QEvent::User), other(static_cast<QEvent::Type>(QEvent::User + 1));
  EXPECT_TRUE(QCoreApplication::sendEvent(&form, &user));  // the procedure handled it
  QCoreApplication::sendEvent(&form, &other);
  EXPECT_EQ(seen, (std::vector<QEvent::Type>{QEvent::User, other.type()}));
  // One hook per object.
  EXPECT_EQ(own.WinHook(&app, &form, proc), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Title, "SW-err - WinHook");
  EXPECT_EQ(boxes.boxes[0].Text, "Warning: Only one hook allowed!");
  EXPECT_EQ(sink->Tones().size(), 3u);
  // Unhooking puts the form's own handling back.
  EXPECT_EQ(own.WinHook(&app, &form, nullptr), 0);
  // The count stays at 2, since the event no longer reaches the procedure. Unhooking a second time
  // below is harmless and gives 0 again.
  QCoreApplication::sendEvent(&form, &user);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(own.WinHook(&app, &form, nullptr), 0);

  // Inside the development environment only when allowed, after the warning.
  {
    // Without the last argument the hook is refused silently and the box count stays at 1; with it
    // the hook is set and the warning appears.
    ScopedDesignMode design(true);
    EXPECT_EQ(own.WinHook(&app, &form, proc), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(own.WinHook(&app, &form, proc, true), 0);
  }
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].Title, "ADVARSEL - WinHook");
  EXPECT_EQ(boxes.boxes[1].Text.substr(0, boxes.boxes[1].Text.find('\n')),
            "Hvis programmet stopper uautoriseret - dvs. der ikke");
  // The procedure writes to the local list seen, so the hook is removed while both still exist.
  own.WinHook(&app, &form, nullptr);
}

// The calls must leave the variable passed in as it was, run no program and show no box.
TEST_F(SystemTest, WindowsOnlyMembersChangeNothing) {
  bool value = true;
  sys.BlockAltTab_Win9x(value);
  sys.Interrupt_Win9x(DisableInt_, IntCom1_ | IntCom2_);
  EXPECT_TRUE(value);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(boxes.boxes.empty());
}
