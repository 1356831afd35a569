// The program's start with folders whose names carry letters beyond ASCII: a station folder (RZ5KTEST_APP_DIR) and a
// runtime folder with "ü", "é", "ß" or "Ω", through SubMain on a serial port: the support files and the first-run flag
// found in the station folder, the instance lock taken in the runtime folder; a station folder the program cannot
// keep as text ("Ω") refused with the reason, named readably. And the smaller places: the installation's data folder
// beside a program folder without a Windows-1252 form (never its namesake with "?"), the per-user folder in a data
// folder with "Ω", and the port map named in the box and the log where no serial port opens.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "tester/shell/ProgramFolder.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;
using testsupport::EndStatusOf;
using testsupport::ScopedEnv;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

constexpr char kWelcomeCaption[] = "Welcome To RZ-5000 Tester  V7.02  rev.135";

TEST(FolderNames, TheStartFindsItsFilesFlagAndLockWhateverLettersItsFoldersCarry) {
  struct Case {
    const char* what;
    std::string station, runtime;  // UTF-8, as the system names them
    bool up;
  };
  const Case cases[] = {
      {"\"\xC3\xBC\" in the station folder", "Pr\xC3\xBC" "fstand", "runtime", true},
      {"\"\xC3\xA9\" and \"\xC3\x9F\" in the station folder", "R\xC3\xA9glage Stra\xC3\x9F" "e", "runtime", true},
      {"\"\xCE\xA9\" in the runtime folder", "station", "rt\xCE\xA9", true},
      {"\"\xCE\xA9\" in the station folder", "Station\xCE\xA9", "runtime", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellTestGuard guard("/NoSplash");
    const std::string station = guard.AppDir() + "/" + c.station;
    const std::string runtime = guard.RuntimeDir() + "/" + c.runtime;
    ASSERT_TRUE(fs::create_directory(station));
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ScopedEnv appDir("RZ5KTEST_APP_DIR", station);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime);
    std::ofstream(station + "/RZ5KTest.ini", std::ios::binary) << testsupport::kSupportIni;
    for (const char* name : {"IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat"})
      std::ofstream(station + "/" + name, std::ios::binary) << "[About]\r\nFile=" << name << "\r\n";
    std::ofstream(station + "/FirstRun.Flg") << "";

    sim::PtyPair pty;
    sim::TestPortMap ports;
    ports.Serial(1, pty.SlavePath());
    Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
    Toolbox37::sound::ScopedSink sounds(std::make_shared<sim::RecordingSink>());
    auto settings = std::make_shared<testsupport::FakeSettings>();
    settings->DealerName = "Dealer";
    testsupport::RecordingMainWindowFace mainWindow;
    ShellParts parts;
    parts.Settings = [settings] { return settings; };
    parts.MainWindow = [&mainWindow] { return &mainWindow; };
    ShellMainApp().SetParts(parts);
    ScriptedOperator op;
    if (c.up) op.Answer(kWelcomeCaption, 2);  // Configure &Later
    else op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);

    if (c.up) {
      SubMain();
      EXPECT_EQ(guard.ends, 0);
      EXPECT_TRUE(mainWindow.Active);
      ASSERT_EQ(op.Transcript().size(), 1u);
      EXPECT_EQ(op.Transcript()[0].rfind(std::string("dialog ") + kWelcomeCaption + ": ", 0), 0u) << op.Transcript()[0];
      EXPECT_FALSE(fs::exists(station + "/FirstRun.Flg"));
      EXPECT_TRUE(fs::exists(station + "/FirstRun~.Flg"));
      EXPECT_EQ(InstanceLockPath(), runtime + "/RZ5KTest.lock");
      EXPECT_EQ(testsupport::ReadWholeFile(runtime + "/RZ5KTest.lock"), std::to_string(::getpid()) + "\n");
    } else {
      EXPECT_EQ(EndStatusOf([] { SubMain(); }), kExitRefused);
      const std::string shown = guard.AppDir() + "/Station<U+03A9>";
      EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box RZ-5000 Tester: The program folder could not be set "
                                                          "up!\n\n" + shown + "\n\n" + shown +
                                                          ": the name has characters that Windows-1252 cannot hold "
                                                          "-> 1"});
      EXPECT_TRUE(fs::exists(station + "/FirstRun.Flg"));
      EXPECT_FALSE(fs::exists(station + "/FirstRun~.Flg"));
    }
  }
}

// A tester whose installation's name has no Windows-1252 form takes its own installation's files, never those of a
// namesake whose "Ω" became "?"; a program folder it cannot keep as text is refused, named readably.
TEST(FolderNames, AFolderWithoutAWindows1252FormIsNeverTakenForItsNamesake) {
  QTemporaryDir top;
  const std::string base = top.path().toStdString();
  const std::string omega = base + "/\xCE\xA9pfx", namesake = base + "/?pfx";
  for (const std::string& prefix : {omega, namesake}) {
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/RZ5KTest");
    std::ofstream(prefix + "/share/RZ5KTest/RZ5KTest.ini") << "[Settings]\r\n";
  }
  QTemporaryDir home;
  ScopedEnv data("XDG_DATA_HOME", home.path().toStdString());

  const ProgramFolderChoice installed = ChooseProgramFolder("", omega + "/bin");
  EXPECT_EQ(installed.installedDataFolder, omega + "/share/RZ5KTest");
  EXPECT_EQ(installed.folder, home.path().toStdString() + "/RZ5KTest");
  fs::remove(omega + "/share/RZ5KTest/RZ5KTest.ini");  // no installation: the program's own folder, refused
  const ProgramFolderChoice buildTree = ChooseProgramFolder("", omega + "/bin");
  EXPECT_EQ(buildTree.installedDataFolder, "");
  EXPECT_EQ(buildTree.folder, "");
  EXPECT_EQ(buildTree.nativeFolder, omega + "/bin");
  EXPECT_EQ(NoTextFormRefusal(buildTree.nativeFolder),
            base + "/<U+03A9>pfx/bin: the name has characters that Windows-1252 cannot hold");

  // RZ5KTEST_APP_DIR is read as the system gives it: "ä" is one Windows-1252 letter.
  const ProgramFolderChoice named = ChooseProgramFolder("/srv/Station\xC3\xA4/", "/opt/rz5k/bin");
  EXPECT_EQ(named.folder, "/srv/Station\xE4");
  EXPECT_TRUE(named.named);
}

// A data folder whose name has no Windows-1252 form: the start refuses the per-user folder with the reason, the box
// naming the folder readably (never an empty line), and makes nothing.
TEST(FolderNames, APerUserFolderWithoutAWindows1252FormIsRefusedNamedReadably) {
  ShellTestGuard guard;
  QTemporaryDir prefix;
  fs::create_directories(prefix.path().toStdString() + "/share/RZ5KTest");
  std::ofstream(prefix.path().toStdString() + "/share/RZ5KTest/RZ5KTest.ini") << "[Settings]\r\n";
  QTemporaryDir home;
  const std::string data = home.path().toStdString() + "/Daten\xCE\xA9";
  ScopedEnv dataHome("XDG_DATA_HOME", data);

  const ProgramFolderChoice choice = ChooseProgramFolder("", prefix.path().toStdString() + "/bin");
  ASSERT_EQ(choice.installedDataFolder, prefix.path().toStdString() + "/share/RZ5KTest");
  ScriptedOperator op;
  op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
  EXPECT_EQ(EndStatusOf([&] { PrepareProgramFolder(choice); }), kExitRefused);
  const std::string shown = home.path().toStdString() + "/Daten<U+03A9>/RZ5KTest";
  EXPECT_EQ(op.Transcript(),
            std::vector<std::string>{"box RZ-5000 Tester: The program folder could not be set up!\n\n" + shown +
                                     "\n\n" + shown + ": the name has characters that Windows-1252 cannot hold -> 1"});
  EXPECT_FALSE(fs::exists(data));
}

// Where no serial port opens, the box and the test-system error log name the port map (a system path) as
// Windows-1252 text: "ü" as its one byte, a letter Windows-1252 cannot hold by its code.
TEST(FolderNames, TheNoPortBoxAndLogNameThePortMapInWindows1252) {
  struct Case {
    std::string folder, shown;
  };
  for (const Case& c : {Case{"Pr\xC3\xBC" "fstand", "Pr\xFC" "fstand"}, Case{"\xCE\xA9", "<U+03A9>"}}) {
    SCOPED_TRACE(c.shown);
    ShellTestGuard guard("/NoSplash");
    guard.WriteAppFile("TSysErr.log", "");
    Toolbox37::sound::ScopedSink sounds(std::make_shared<sim::RecordingSink>());
    Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>(1000000000, 1000000));
    sim::TestPortMap ports;  // names no port
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/" + c.folder;
    ASSERT_TRUE(fs::create_directory(folder));
    fs::copy_file(ports.File(), folder + "/serial-ports.ini");
    ScopedEnv map(Toolbox37::portmap::EnvVar, folder + "/serial-ports.ini");
    ScriptedOperator op;
    op.Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK).Answer("RZ-5000 Tester", Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([] { SubMain(); }), kExitRefused);
    const std::string line = "No serial port is named in the port map " + dir.path().toStdString() + "/" + c.shown +
                             "/serial-ports.ini.";
    ASSERT_EQ(op.Transcript().size(), 2u);
    EXPECT_EQ(op.Transcript()[1], "box RZ-5000 Tester: Why no serial port opened:\n\n" + line + " -> 1");
    const std::string log = testsupport::ReadWholeFile(guard.AppDir() + "/TSysErr.log");
    EXPECT_NE(log.find("= " + line + "\r\n"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace RZ5KTest
