// The library frame: Utl and Pub, the build-version check, the start-up checks and the system answers
// they rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/clsUtil__Void.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using Toolbox37::testsupport::ErrorNumberOf;
using Toolbox37::testsupport::ErrorOf;

namespace {

// The 25 helper properties in interface order, as plain pointers.
std::vector<const void*> Helpers(const Utl& u) {
  return {u.Arr().get(),  u.Appl().get(), u.Comm().get(), u.Ctls().get(), u.CSpc().get(),   u.Conv().get(),
          u.CPos().get(), u.DaTi().get(), u.File().get(), u.Font().get(), u.Form().get(),   u.Hex().get(),
          u.LPT().get(),  u.Math().get(), u.Mar().get(),  u.Misc().get(), u.Rgst().get(),   u.Scrn().get(),
          u.Snd().get(),  u.Strn().get(), u.Syst().get(), u.SystNT().get(), u.Tmr().get(), u.Void().get(),
          u.WAPI().get()};
}

OsVersionInfo Os(int32_t platform, int32_t major, int32_t minor, int32_t build = 0, std::string sp = "") {
  OsVersionInfo v;
  v.Platform = platform;
  v.Major = major;
  v.Minor = minor;
  v.Build = build;
  v.ServicePack = std::move(sp);
  return v;
}

const char* const kOsBoxText =
    "Warning: Unsupported operating system!                      \n"
    "\n"
    "This application is designed to run with the\n"
    "following Microsoft operating systems: \n"
    "Windows 95, 98, Me, NT4, 2000 & XP.\n"
    "You are allowed to continue but the application\n"
    "may crash or expose unexpexted behavior.\n"
    "\n"
    "Press 'Yes' to continue or 'No' to terminate.";

const char* const kPerfBoxText =
    "WARNING: Performance counter is not supported by your PC hardware!                         \n"
    "\n"
    "You can continue but the application may become unstable, hang or show unexpected\n"
    "behaviour - especially if it uses any communication port ( LPT, COM etc. ).\n"
    "\n"
    "TIP:\n"
    "Performance counter is supported in almost all modern PC's.\n"
    "It is recommended that you upgrade your motherboard.";

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { detail::LibState::Get().ResetForTests(); }
  void TearDown() override {
    clsUtil__System::SetOsVersionQuery(nullptr);
    detail::LibState::Get().ResetForTests();
  }
  void UseOs(OsVersionInfo v) {
    clsUtil__System::SetOsVersionQuery([v] { return v; });
  }
  static std::shared_ptr<ClientGlobal> Global() {
    return std::make_shared<SimpleClientGlobal>(
        std::make_shared<SimpleAppObject>("/opt/rz5k", "RZ5KTest", "RZ-5000 Test", 2, 4, 17));
  }

  testsupport::BoxRecorder recorder_;
  std::vector<hooks::MsgBoxRequest>& boxes = recorder_.boxes;
  std::deque<int32_t>& answers = recorder_.answers;
};

struct NoApp : ClientGlobal {
  AppObject* App() override { return nullptr; }
};

}  // namespace

TEST_F(FrameTest, PropertiesAreEmptyUntilAnInitialisationFillsThemWithFreshObjects) {
  Utl u;
  for (const void* h : Helpers(u)) EXPECT_EQ(h, nullptr);
  u.Initialize_ComLibrary();
  std::vector<const void*> first = Helpers(u);
  for (const void* h : first) EXPECT_NE(h, nullptr);
  // Keep the first objects alive so that new ones cannot reuse their addresses.
  auto keepMath = u.Math();
  auto keepVoid = u.Void();
  auto keepArr = u.Arr();
  u.Initialize_OtherClient("", true, true);
  std::vector<const void*> second = Helpers(u);
  ASSERT_EQ(second.size(), 25u);
  EXPECT_NE(second[0], keepArr.get());
  EXPECT_NE(second[13], keepMath.get());
  EXPECT_NE(second[23], keepVoid.get());
  for (size_t i = 0; i < second.size(); ++i) EXPECT_NE(second[i], nullptr) << i;
  // Every property can be assigned; an empty assignment empties it.
  u.Math(nullptr);
  EXPECT_EQ(u.Math(), nullptr);
  u.Math(keepMath);
  EXPECT_EQ(u.Math(), keepMath);
  // A second Utl has its own objects.
  Utl other;
  other.Initialize_ComLibrary();
  EXPECT_NE(other.Strn(), u.Strn());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameTest, HostProgramWithoutApplicationObjectIsRefusedAndNothingIsStored) {
  Utl u;
  auto& st = detail::LibState::Get();
  Error e = ErrorOf([&] { u.Initialize_HostProgram(nullptr, true, true, true); });
  EXPECT_EQ(e.Number(), errTypeMismatch);
  EXPECT_EQ(e.Source(), "Initialize_HostProgram");
  EXPECT_EQ(e.Description(), "Type mismatch");
  e = ErrorOf([&] { u.Initialize_HostProgram(std::make_shared<NoApp>(), true, true, true); });
  EXPECT_EQ(e.Number(), errTypeMismatch);
  EXPECT_EQ(st.ClientGlobalObject, nullptr);
  EXPECT_FALSE(st.OsCheckRequested);
  for (const void* h : Helpers(u)) EXPECT_EQ(h, nullptr);

  // A valid object is stored library-wide and reachable by the library.
  auto g = Global();
  u.Initialize_HostProgram(g, true);
  EXPECT_EQ(st.ClientGlobalObject, g);
  ASSERT_NE(st.ClientApp(), nullptr);
  EXPECT_EQ(st.ClientApp()->EXEName(), "RZ5KTest");
  for (const void* h : Helpers(u)) EXPECT_NE(h, nullptr);
  // A refused object later leaves the stored one in place.
  EXPECT_EQ(ErrorOf([&] { u.Initialize_HostProgram(std::make_shared<NoApp>()); }).Number(), errTypeMismatch);
  EXPECT_EQ(st.ClientGlobalObject, g);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameTest, CaptionVersion) {
  struct Case {
    const char* caption;
    float version;
  } cases[] = {
      {"X V3.70", 3.7f},       {"v 3.70abc", 3.7f},  {"Vrk_Tool V3.70", 3.7f}, {"ABCV", 0.0f},
      {"V.5", 0.0f},           {"V3,70", 3.0f},      {"Toolbox37 V3.70", 3.7f}, {"", 0.0f},
      {"No version", 0.0f},    {"V   12.5.1", 12.5f}, {"Vx V V2", 2.0f},       {"V ", 0.0f},
      {"Tool v03.7", 3.7f},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::CaptionVersion(c.caption), c.version) << '"' << c.caption << '"';
}

TEST_F(FrameTest, VersionCheckBoxes) {
  auto captionBox = [](const std::string& caption) {
    return "Invalid version-registration!\n\nMismatch between form-caption and project-properties version.\n\n"
           "Form-caption: " + caption + "\nProject-properties version: 3.7";
  };
  auto fileBox = [](const std::string& stem) {
    return "Invalid version-registration!\n\nMismatch between DLL-filename and project-properties version.\n\n"
           "DLL-filename: " + stem + "\nProject-properties version: 3.7";
  };
  struct Case {
    const char* caption;  // nullptr: no window
    const char* stem;
    std::vector<std::string> texts;
  } cases[] = {
      {"Toolbox37 V3.70", "Toolbox37", {}},
      {"X V3.70", "Toolbox37", {}},
      {"v 3.70abc", "Toolbox37", {}},
      {"Vrk_Tool V3.70", "Toolbox37", {}},
      {"ABCV", "Toolbox37", {captionBox("ABCV")}},
      {"V.5", "Toolbox37", {captionBox("V.5")}},
      {"V3,70", "Toolbox37", {captionBox("V3,70")}},
      {"Toolbox37 V3.71", "Toolbox37", {captionBox("Toolbox37 V3.71")}},
      {nullptr, "Toolbox37", {}},
      {nullptr, "Other37", {}},
      {nullptr, "Toolbox38", {fileBox("Toolbox38")}},
      {nullptr, "Toolbox", {fileBox("Toolbox")}},
      {nullptr, "7", {fileBox("7")}},
      // Both checks fail: two boxes, the caption's first; the check still ends normally.
      {"ABCV", "Toolbox38", {captionBox("ABCV"), fileBox("Toolbox38")}},
  };
  for (const auto& c : cases) {
    boxes.clear();
    detail::HiddenMain window;
    if (c.caption) window.Caption = c.caption;
    detail::CheckCaptionVersion(c.caption ? &window : nullptr, c.stem);
    ASSERT_EQ(boxes.size(), c.texts.size()) << (c.caption ? c.caption : "-") << " / " << c.stem;
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].Text, c.texts[i]);
      EXPECT_EQ(boxes[i].Title, "Program Error");
      EXPECT_EQ(boxes[i].Style, hooks::mbOKOnly | hooks::mbCritical);
    }
  }
}

TEST_F(FrameTest, TopObjectsCreateTheHiddenWindowAndPassTheirOwnCheck) {
  EXPECT_EQ(detail::OwnFileStem(), "Toolbox37");
  EXPECT_EQ(detail::ExpectedVersion(), 3.7f);
  auto& st = detail::LibState::Get();
  EXPECT_EQ(st.FrmMain(), nullptr);
  { Pub p; }
  ASSERT_NE(st.FrmMain(), nullptr);
  EXPECT_EQ(st.FrmMain()->Caption, "Toolbox37 V3.70");
  const detail::HiddenMain* window = st.FrmMain();
  {
    Utl u;
    Utl v;
  }
  // The window outlives the top objects and is created once.
  EXPECT_EQ(st.FrmMain(), window);
  EXPECT_TRUE(boxes.empty());
  // A wrong caption is reported by every top object's construction.
  st.FrmMain()->Caption = "Toolbox37 V3.60";
  { Pub p; }
  { Utl u; }
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(FrameTest, VersionText) {
  Utl u;
  EXPECT_EQ(u.Version(), "3.70.263");
  EXPECT_EQ(Utl::VersionText(3, 5, 263), "3.05.263");
  EXPECT_EQ(Utl::VersionText(10, 0, 0), "10.00.0");
}

TEST_F(FrameTest, OperatingSystemCheckRunsAtTheNextConstruction) {
  auto& st = detail::LibState::Get();
  UseOs(Os(2, 5, 2, 3790));  // a later NT version the check does not name
  Utl u;
  u.Initialize_HostProgram(Global(), true, true, true);
  EXPECT_TRUE(boxes.empty());  // only stored
  EXPECT_TRUE(st.OsCheckRequested);

  // No: the construction fails and the Windows-9x flag keeps its value.
  st.Win9x = true;
  answers = {hooks::mrNo};
  Error e = ErrorOf([] { Utl refused; });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "Vrk_Toolbox37");
  EXPECT_EQ(e.Description(), "Abnormal termination!");
  EXPECT_TRUE(st.Win9x);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "Operating System Error");
  EXPECT_EQ(boxes[0].Style, hooks::mbYesNo | hooks::mbCritical | hooks::mbDefaultButton2);
  EXPECT_EQ(boxes[0].Text, kOsBoxText);

  // Yes: constructed, NT family.
  answers = {hooks::mrYes};
  { Utl accepted; }
  EXPECT_FALSE(st.Win9x);
  // The request holds for every later construction; headless, the default button (No) refuses.
  EXPECT_EQ(ErrorOf([] { Utl again; }).Number(), LibError);
  EXPECT_EQ(boxes.size(), 3u);

  // An initialisation without the request clears it.
  u.Initialize_ComLibrary();
  { Utl quiet; }
  EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(FrameTest, OperatingSystemCheckByVersion) {
  struct Case {
    OsVersionInfo os;
    bool box;
    bool win9x;
  } cases[] = {
      {Os(1, 4, 0), false, true},   {Os(1, 4, 10), false, true},  {Os(1, 4, 90), false, true},
      {Os(2, 4, 0), false, false},  {Os(2, 5, 0), false, false},  {Os(2, 5, 1), false, false},
      {Os(2, 3, 51), true, false},  {Os(2, 5, 2), true, false},   {Os(2, 6, 0), true, false},
  };
  auto& st = detail::LibState::Get();
  Utl u;
  u.Initialize_ComLibrary("", true, true, true);
  for (const auto& c : cases) {
    boxes.clear();
    st.Win9x = !c.win9x;
    UseOs(c.os);
    answers = {hooks::mrYes};
    { Utl checked; }
    EXPECT_EQ(boxes.size(), c.box ? 1u : 0u) << c.os.Major << "." << c.os.Minor;
    EXPECT_EQ(st.Win9x, c.win9x) << c.os.Major << "." << c.os.Minor;
  }
  // This system reports itself as the NT family at the newest version named: the check passes quietly.
  clsUtil__System::SetOsVersionQuery(nullptr);
  boxes.clear();
  st.Win9x = true;
  { Utl checked; }
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(st.Win9x);
}

TEST_F(FrameTest, WindowsVersionMapping) {
  struct Case {
    OsVersionInfo os;
    conWinVersions result;
    int32_t buildLo, buildHi;
  } cases[] = {
      {Os(2, 5, 1, 2600, "Service Pack 2"), ucVersWinXP_, 2600, 0},
      {Os(1, 4, 10, 0x040A08AE), ucVersWin98_, 0x08AE, 0x040A},
      {Os(1, 4, 0, 950), ucVersWin95_, 950, 0},
      {Os(1, 4, 90, 3000), ucVersWinMe_, 3000, 0},
      {Os(2, 5, 2, 3790), ucVersUnknown_, 3790, 0},
      {Os(2, 3, 51, 1057), ucVersWinNT351_, 1057, 0},
      {Os(2, 3, 10), ucVersWinNT351_, 0, 0},
      {Os(2, 4, 0, 1381), ucVersWinNT400_, 1381, 0},
      {Os(2, 5, 0, 2195), ucVersWin2000_, 2195, 0},
      {Os(2, 6, 1, 7601), ucVersUnknown_, 7601, 0},
      {Os(1, 5, 0), ucVersUnknown_, 0, 0},
      {Os(1, 4, 50), ucVersUnknown_, 0, 0},
      {Os(0, 4, 10), ucVersUnknown_, 0, 0},
      {Os(2, 5, 1, 0x00010002), ucVersWinXP_, 2, 1},
  };
  clsUtil__System& sys = detail::Internal<clsUtil__System>();
  for (const auto& c : cases) {
    UseOs(c.os);
    int32_t platform = -1, major = -1, minor = -1, lo = -1, hi = -1;
    std::string info = "x";
    EXPECT_EQ(sys.WindowsVersion(&platform, &major, &minor, &lo, &hi, &info), c.result)
        << c.os.Platform << " " << c.os.Major << "." << c.os.Minor;
    EXPECT_EQ(platform, c.os.Platform);
    EXPECT_EQ(major, c.os.Major);
    EXPECT_EQ(minor, c.os.Minor);
    EXPECT_EQ(lo, c.buildLo);
    EXPECT_EQ(hi, c.buildHi);
    EXPECT_EQ(info, c.os.ServicePack);
    EXPECT_EQ(sys.WindowsVersion(), c.result);  // outputs not passed
  }
  // What this system reports.
  clsUtil__System::SetOsVersionQuery(nullptr);
  int32_t platform = 0, major = 0, minor = 0;
  std::string info;
  EXPECT_EQ(sys.WindowsVersion(&platform, &major, &minor, nullptr, nullptr, &info), ucVersWinXP_);
  EXPECT_EQ(platform, ucPlatformWinNT_);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 1);
  EXPECT_FALSE(info.empty());
}

TEST_F(FrameTest, PerformanceCounterAvailable) {
  clsUtil__System& sys = detail::Internal<clsUtil__System>();
  EXPECT_TRUE(sys.PerformanceCounterAvailable());  // the monotonic clock
  struct Case {
    int64_t startNs, frequency;
    bool ok, available;
  } cases[] = {
      {1000000, 3579545, true, true},
      {1000000, 1000000000, true, true},
      {1000000, 0, false, false},
      {1000000, 1000000000, false, false},
      {0, 1000000000, true, false},  // the counter reads 0 although the frequency call succeeds
  };
  for (const auto& c : cases) {
    auto clock = std::make_shared<VirtualTimeSource>(c.startNs, 1000);
    clock->SetPerformanceCounter(c.frequency, c.ok);
    ScopedClock scoped(clock);
    EXPECT_EQ(sys.PerformanceCounterAvailable(), c.available) << c.frequency << " " << c.ok;
  }
}

TEST_F(FrameTest, PerformanceCounterWarning) {
  auto& st = detail::LibState::Get();
  auto clock = std::make_shared<VirtualTimeSource>(1000000, 1000);
  clock->SetPerformanceCounter(10000000, false);  // a frequency, but every counter reading fails
  ScopedClock scoped(clock);
  Utl u;
  EXPECT_FALSE(st.PerfCounter);

  // Discarded by default for component libraries, or on request.
  u.Initialize_ComLibrary();
  u.Initialize_HostProgram(Global(), false, true);
  EXPECT_TRUE(boxes.empty());

  // OK: the initialisation ends normally.
  answers = {hooks::mrOK};
  u.Initialize_OtherClient();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "WARNING - Hardware Check");
  EXPECT_EQ(boxes[0].Style, hooks::mbOKCancel | hooks::mbCritical);
  EXPECT_EQ(boxes[0].Text, kPerfBoxText);

  // Cancel: the initialisation fails; the new helper objects stay in place.
  auto oldStrn = u.Strn();
  answers = {hooks::mrCancel};
  Error e = ErrorOf([&] { u.Initialize_HostProgram(Global()); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "Starting Application - Hardware Check");
  EXPECT_EQ(e.Description(), "Application terminated!");
  EXPECT_EQ(boxes.size(), 2u);
  ASSERT_NE(u.Strn(), nullptr);
  EXPECT_NE(u.Strn(), oldStrn);

  // The flag is taken anew at every construction of Utl, and only then.
  clock->SetPerformanceCounter(1000000000, true);
  u.Initialize_OtherClient();
  EXPECT_EQ(boxes.size(), 3u);
  Utl later;
  EXPECT_TRUE(st.PerfCounter);
  later.Initialize_OtherClient();
  u.Initialize_OtherClient();
  EXPECT_EQ(boxes.size(), 3u);
}

namespace {

// Records what the start-up steps ask of the port-I/O driver (which this system does not have).
struct DriverRecorder {
  std::vector<std::string> installs;
  int removals = 0;
  std::function<void(const std::string&)> onInstall;
  detail::PortIODriverActions old;
  DriverRecorder() {
    old = detail::SetPortIODriverActions({[this](const std::string& f) {
                                            installs.push_back(f);
                                            if (onInstall) onInstall(f);
                                          },
                                          [this] { ++removals; }});
  }
  ~DriverRecorder() { detail::SetPortIODriverActions(old); }
};

}  // namespace

TEST_F(FrameTest, DriverSetUpFolders) {
  DriverRecorder driver;
  Utl u;
  using Folders = std::vector<std::string>;
  // Discarded by default for component libraries, or on request.
  u.Initialize_ComLibrary("/opt/driver");
  u.Initialize_OtherClient("/opt/driver", true);
  EXPECT_EQ(driver.installs, Folders{});

  // A given folder loses the blanks around it and one trailing separator.
  struct Case {
    const char* given;
    const char* used;
  } cases[] = {
      {"  /opt/driver/  ", "/opt/driver"}, {"/opt/driver", "/opt/driver"}, {"/opt//", "/opt/"},
      {" C:\\Drivers\\ ", "C:\\Drivers"},  {"/", ""},
  };
  for (const Case& c : cases) {
    driver.installs.clear();
    u.Initialize_OtherClient(c.given);
    EXPECT_EQ(driver.installs, Folders{c.used}) << '"' << c.given << '"';
  }
  // No folder and no client object: nothing to install from.
  driver.installs.clear();
  u.Initialize_OtherClient();
  EXPECT_EQ(driver.installs, Folders{});

  // No folder: the support-file folder of the stored client's application object (its "AddFiles" subfolder
  // while it runs in its development environment), also for a later component-library initialisation.
  u.Initialize_HostProgram(Global());
  u.Initialize_ComLibrary("", false);
  {
    ScopedDesignMode design(true);
    u.Initialize_HostProgram(Global());
  }
  EXPECT_EQ(driver.installs, (Folders{"/opt/rz5k", "/opt/rz5k", "/opt/rz5k/AddFiles"}));

  // The service member takes the folder unchanged.
  driver.installs.clear();
  std::string folder = "  /opt/driver/  ";
  u.xInstallPortIODriver(folder);
  EXPECT_EQ(driver.installs, Folders{"  /opt/driver/  "});
  EXPECT_EQ(folder, "  /opt/driver/  ");

  // The Windows-9x family has no driver to set up.
  detail::LibState::Get().Win9x = true;
  driver.installs.clear();
  u.Initialize_OtherClient(folder);
  u.xInstallPortIODriver(folder);
  EXPECT_EQ(driver.installs, Folders{});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameTest, DriverInstallationErrorEndsTheInitialisationBeforeThePerformanceWarning) {
  auto clock = std::make_shared<VirtualTimeSource>(1000000, 1000);
  clock->SetPerformanceCounter(10000000, false);
  ScopedClock scoped(clock);
  DriverRecorder driver;
  driver.onInstall = [](const std::string&) { Raise(LibError, "InstallPortIODriver", "refused"); };
  Utl u;
  Error e = ErrorOf([&] { u.Initialize_OtherClient("/opt/driver"); });
  EXPECT_EQ(e.Source(), "InstallPortIODriver");
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(u.Math(), nullptr);  // the helper objects were made first
  driver.onInstall = nullptr;
  answers = {hooks::mrOK};
  u.Initialize_OtherClient("/opt/driver");
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FrameTest, RemovingTheDriver) {
  DriverRecorder driver;
  Utl u;
  u.xRemovePortIOSysDriver();
  EXPECT_EQ(driver.removals, 1);
  EXPECT_TRUE(boxes.empty());
  // On the Windows-9x family removing the driver only informs.
  detail::LibState::Get().Win9x = true;
  u.xRemovePortIOSysDriver();
  EXPECT_EQ(driver.removals, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "Notice - Removing Port I/O SYS Driver");
  EXPECT_EQ(boxes[0].Text, "This command does not have any effect with this operating system.");
  EXPECT_EQ(boxes[0].Style, hooks::mbOKOnly | hooks::mbInformation);
}

TEST_F(FrameTest, FoldersDesignModeAndVoid) {
  clsUtil__System& sys = detail::Internal<clsUtil__System>();
  EXPECT_EQ(sys.GetWinSysDir(), "/usr/lib");
  std::string winDir = sys.GetWinDir();
  ASSERT_FALSE(winDir.empty());
  EXPECT_EQ(winDir.front(), '/');
  EXPECT_NE(winDir.back(), '/');

  // Design mode is the build's: nothing in the environment switches it on (the variable an earlier build read
  // included).
  SimpleAppObject app("/opt/tools", "studio.BIN", "Studio", 1, 0, 0);
  EXPECT_EQ(sys.DesignMode(&app), clsUtil__System::DesignBuild());
  for (const char* variable : {"TOOLBOX37_DESIGN_EXE", "TOOLBOX37_DESIGN_MODE", "DESIGN_BUILD"}) {
    ::setenv(variable, "studio.BIN", 1);
    EXPECT_EQ(sys.DesignMode(&app), clsUtil__System::DesignBuild()) << variable;
    ::unsetenv(variable);
  }
  {
    ScopedDesignMode design(true);
    EXPECT_TRUE(sys.DesignMode(&app));
  }
  EXPECT_EQ(sys.DesignMode(&app), clsUtil__System::DesignBuild());
  EXPECT_EQ(ErrorOf([&] { sys.DesignMode(nullptr); }).Number(), errObjectNotSet);

  Utl u;
  u.Initialize_ComLibrary();
  std::string path = "<WINDIR>/x";
  EXPECT_EQ(u.Void()->zzzzzUdgåetY30404_ResolvePath(path), "");
  EXPECT_EQ(path, "<WINDIR>/x");
}
