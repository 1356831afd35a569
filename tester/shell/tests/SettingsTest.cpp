// The settings store on an application INI file held in memory and the real bus driver on pseudo-terminal ports:
// reading the stored settings (defaults, failed checks, refused baud rates), the serial-port question when a port
// cannot be opened, the report-folder rules, the dialog's port list and its buttons, and the store's texts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/PtyPair.h"
#include "sim/RecordingSink.h"
#include "sim/TestPortMap.h"
#include "tester/shell/ShellPrompts.h"
#include "tester/shell/frm_Settings.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::EndStatusOf;
using testsupport::ScriptedOperator;
using testsupport::ShellTestGuard;

constexpr char kDriverKeys[] =
    "[KelbusDriver]\nUseUartBuffer=0\nCheckCRC=-1\nTanswerMaxCommand=20\nTanswerMaxToken=20\nTacknowledgeMax=5\n"
    "TmessageMax=5\nTslaveSyncMax=5\nTbusFreeMax=5\nTbyteMax=2\nTstartSyncMin=1\nTdelayMin=1\nTstartMin=1\n"
    "TfreeMin=1\nMasterAddress=1\nStopbits=1\nStopbitProlongationDelay=0\nCRCScheme=0\n";

// A store on its own: the INI file (failed checks recorded, never asked), the driver with COM1 and COM2 on
// pseudo-terminals, and every link recorded as a line.
class SettingsBench {
 public:
  explicit SettingsBench(const std::string& settingsText) {
    ports_.Serial(1, pty1_.SlavePath());
    ports_.Serial(2, pty2_.SlavePath());
    Kelbus55::detail::SetFixedReceiveTimerTicks(1000);
    iniPath = guard.AppDir() + "/RZ5KTest.ini";
    std::ofstream(iniPath) << kDriverKeys << settingsText;
    ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(iniPath);
    ini->Load();
    ini->ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
    ini->Error.Connect([this](int32_t&, std::string&, std::string&, std::string& details) {
      reports.push_back(details);
    });
    kelbus = std::make_shared<Kelbus55::Main>();
    kelbus->QuerySetting.Connect([this](Kelbus55::cdrb_SettingID, const std::string& name, Toolbox37::Variant& value) {
      value = ini->GetValue("KelbusDriver", name);
    });
    kelbus->Driver()->Initialize();
    kelbus->Driver()->LineMode(Kelbus55::cdri_RS232_);
    settings = std::make_shared<frm_Settings>(ini, kelbus);
    SettingsLinks links;
    links.MainTimer = [this](bool on) { log.push_back(on ? "tmrMain on" : "tmrMain off"); };
    links.SerialPortLabel = [this](const std::string& caption) { log.push_back("lblSerialPort " + caption); };
    links.BenchTestSigns = [this](bool on) { log.push_back(on ? "bench signs on" : "bench signs off"); };
    links.DevelopmentSigns = [this](bool on) { log.push_back(on ? "debug signs on" : "debug signs off"); };
    links.ViewMode = [this](int32_t mode) { log.push_back("view " + std::to_string(mode)); };
    links.UpdateTestButtons = [this] { log.push_back("UpdateTestButtons"); };
    links.EnableDisableMenuItems = [this] { log.push_back("EnableDisableMenuItems"); };
    settings->SetLinks(links);
  }
  ~SettingsBench() {
    kelbus->Driver()->Open_(false);
    Kelbus55::detail::SetFixedReceiveTimerTicks(0);
  }
  SettingsBench(const SettingsBench&) = delete;
  SettingsBench& operator=(const SettingsBench&) = delete;

  // The value now in the INI contents ("<missing>" when the key is not there; the read cache is not asked).
  std::string Stored(const char* section, const char* key) {
    const Toolbox37::Collection keys = ini->GetKeyNames(section);
    for (int32_t i = 1; i <= keys.Count(); ++i)
      if (keys.Item(i).ToString() == key) {
        ini->CacheEnabled(false);
        const std::string value = ini->GetValue(section, key).ToString();
        ini->CacheEnabled(true);
        return value;
      }
    return "<missing>";
  }

  ShellTestGuard guard;
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scopedSounds{sounds};
  std::string iniPath;
  std::shared_ptr<Toolbox37::clsUtil_IniFile> ini;
  std::shared_ptr<Kelbus55::Main> kelbus;
  std::shared_ptr<frm_Settings> settings;
  std::vector<std::string> reports;
  std::vector<std::string> log;

 private:
  sim::PtyPair pty1_, pty2_;
  sim::TestPortMap ports_;
};

TEST(SettingsStore, WithoutASettingsSectionEveryKeyIsReportedAndTheDefaultsWritten) {
  SettingsBench bench("");
  bench.settings->Initialize_();
  EXPECT_EQ(bench.reports.size(), 7u);  // six [Settings] keys and [Configuration] BenchTestMode
  EXPECT_EQ(bench.settings->Val_Baudrate_(), 19200);
  EXPECT_EQ(bench.settings->Val_SerialPort_(), 1);
  EXPECT_TRUE(bench.kelbus->Driver()->Open_());
  EXPECT_EQ(bench.kelbus->Driver()->SlaveAddress(), 0);
  EXPECT_FALSE(bench.settings->BenchTestMode_());
  const std::string reports = bench.guard.AppDir() + "/Reports";
  EXPECT_EQ(bench.settings->Val_DefaultOperatorName_(), "");
  EXPECT_EQ(bench.settings->Val_GeneralReportFolder_(), reports);
  EXPECT_EQ(bench.settings->Val_DefaultSaveReportAsFolder_(), reports);
  EXPECT_TRUE(std::filesystem::is_directory(reports));
  EXPECT_EQ(bench.Stored("Settings", "BaudRate"), "19200");
  EXPECT_EQ(bench.Stored("Settings", "SerialPort"), "1");
  EXPECT_EQ(bench.Stored("Settings", "DefaultOperatorName"), "");
  EXPECT_EQ(bench.Stored("Settings", "DealerName"), "");
  EXPECT_EQ(bench.Stored("Settings", "GeneralReportFolder"), reports);
  EXPECT_EQ(bench.Stored("Settings", "DefaultSaveReportAsFolder"), reports);
  EXPECT_EQ(bench.Stored("Configuration", "BenchTestMode"), "<missing>");  // never written
  EXPECT_EQ(bench.log.front(), "view 0");
  EXPECT_EQ(bench.log.back(), "EnableDisableMenuItems");
}

// Stored values that fail their check or that the driver refuses: the default replaces them, the program goes on.
TEST(SettingsStore, BadStoredValuesBecomeTheDefaults) {
  struct Case {
    const char* settings;
    int32_t baud, port;
    const char* box;  // the refusal box of the driver, when one is expected
  };
  for (const Case c : {Case{"BaudRate=57600\nSerialPort=2\n", 19200, 2, nullptr},
                       Case{"BaudRate=9600\nSerialPort=17\n", 9600, 1, nullptr},
                       Case{"BaudRate=300\nSerialPort=1\n", 19200, 1, "Error - Baudrate"},
                       Case{"BaudRate=600\nSerialPort=2\n", 19200, 2, "Error - Baudrate"}}) {
    SCOPED_TRACE(c.settings);
    SettingsBench bench(std::string("[Settings]\n") + c.settings +
                        "DefaultOperatorName=Op\nDealerName=D\nDefaultSaveReportAsFolder=\nGeneralReportFolder=\n"
                        "[Configuration]\nBenchTestMode=1\n");
    ScriptedOperator op;
    if (c.box) op.Answer(c.box, Toolbox37::hooks::mrOK);
    EXPECT_EQ(EndStatusOf([&] { bench.settings->Initialize_(); }), std::nullopt);
    EXPECT_EQ(bench.settings->Val_Baudrate_(), c.baud);
    EXPECT_EQ(bench.kelbus->Driver()->BaudRate(), c.baud);
    EXPECT_EQ(bench.Stored("Settings", "BaudRate"), std::to_string(c.baud));
    EXPECT_EQ(bench.Stored("Settings", "SerialPort"), std::to_string(c.port));
    EXPECT_EQ(bench.settings->Val_SerialPort_(), c.port);
    EXPECT_TRUE(bench.kelbus->Driver()->Open_());
    EXPECT_TRUE(bench.settings->BenchTestMode_());
    EXPECT_EQ(bench.settings->Val_DealerName_(), "D");
  }
}

// A port that cannot be opened: three beeps and the question, asked again for 0, until a port opens.
TEST(SettingsStore, AFailingPortAsksForAnotherOne) {
  SettingsBench bench("");
  ScriptedOperator op;
  std::vector<InputBoxShowing> asked;
  std::vector<std::string> answers{"0", "abc", " 2.4 ports"};
  auto old = SetInputBoxResponder([&](const InputBoxShowing& showing) -> std::optional<std::string> {
    asked.push_back(showing);
    if (answers.empty()) return std::nullopt;
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  bench.settings->Val_Baudrate_(19200);
  bench.settings->Val_SerialPort_(5);
  SetInputBoxResponder(old);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].Title, "Error - Opening Serial Port");
  EXPECT_EQ(asked[0].DefaultAnswer, "5");
  EXPECT_EQ(asked[0].Prompt,
            "Communication driver could not open serial port 5!\r\nMaybe the port in use by another application. If "
            "so, then close the other application in order to make the port available. Alternatively, choose "
            "another port.\r\nSerial ports on this computer: 1, 2\r\nPlease enter serial port number.");
  EXPECT_EQ(asked[1].DefaultAnswer, "0");
  EXPECT_EQ(bench.sounds->Tones().size(), 9u);  // three beeps before each question
  EXPECT_EQ(bench.settings->Val_SerialPort_(), 2);
  EXPECT_TRUE(bench.kelbus->Driver()->Open_());
  EXPECT_EQ(bench.Stored("Settings", "SerialPort"), "2");
  EXPECT_EQ(bench.log, (std::vector<std::string>{"lblSerialPort COM-2"}));
}

// An empty answer (or Cancel) ends the program after the fatal error dialog; nothing is written.
TEST(SettingsStore, NoAnswerToThePortQuestionEndsTheProgram) {
  SettingsBench bench("");
  ScriptedOperator op;
  op.Answer("Fatal Error - System", 1);
  auto old = SetInputBoxResponder([](const InputBoxShowing&) -> std::optional<std::string> { return std::nullopt; });
  EXPECT_EQ(EndStatusOf([&] { bench.settings->Val_SerialPort_(7); }), kExitNormal);
  SetInputBoxResponder(old);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0],
            "dialog Fatal Error - System: Unable to set requested serialport!\r\nCorrect the problem and restart. -> 1");
  EXPECT_EQ(bench.Stored("Settings", "SerialPort"), "<missing>");
  EXPECT_TRUE(bench.log.empty());
}

TEST(SettingsStore, ReportFolderRules) {
  SettingsBench bench("");
  const std::string standard = bench.guard.AppDir() + "/Reports";
  const std::string own = bench.guard.AppDir() + "/Own";
  std::filesystem::create_directories(own);

  // (a) the "Save Report As" folder: a missing one becomes the standard folder, which is not created.
  bench.settings->Val_DefaultSaveReportAsFolder_(own + "/");
  EXPECT_EQ(bench.settings->Val_DefaultSaveReportAsFolder_(), own);
  bench.settings->Val_DefaultSaveReportAsFolder_(own + "/Missing");
  EXPECT_EQ(bench.settings->Val_DefaultSaveReportAsFolder_(), standard);
  EXPECT_EQ(bench.Stored("Settings", "DefaultSaveReportAsFolder"), standard);
  EXPECT_FALSE(std::filesystem::exists(standard));

  // (b) the general report folder: the standard folder is created first.
  bench.settings->Val_GeneralReportFolder_(own + "/");
  EXPECT_EQ(bench.settings->Val_GeneralReportFolder_(), own);
  EXPECT_TRUE(std::filesystem::is_directory(standard));
  bench.settings->Val_GeneralReportFolder_(own + "/Missing");
  EXPECT_EQ(bench.settings->Val_GeneralReportFolder_(), standard);
  EXPECT_EQ(bench.Stored("Settings", "GeneralReportFolder"), standard);

  // A standard folder that cannot be made (a file has its name): the box, and nothing changes.
  std::filesystem::remove(standard);
  std::ofstream(standard) << "in the way";
  ScriptedOperator op;
  op.Answer("Unexpected Error - ID: 180727", Toolbox37::hooks::mrOK);
  bench.settings->Val_GeneralReportFolder_(own);
  EXPECT_EQ(bench.settings->Val_GeneralReportFolder_(), standard);
  EXPECT_EQ(bench.Stored("Settings", "GeneralReportFolder"), standard);
  ASSERT_EQ(op.Transcript().size(), 1u);
  EXPECT_EQ(op.Transcript()[0], "box Unexpected Error - ID: 180727: 75: Path/File access error -> 1");
}

TEST(SettingsStore, TextsModesAndLocations) {
  SettingsBench bench("[Settings]\nBaudRate=9600\nSerialPort=2\n");
  bench.settings->Initialize_();
  EXPECT_EQ(bench.settings->SettingsInfo(), "Serial port:   COM-2\nBaudrate:    9600" + std::string(10, ' '));
  EXPECT_EQ(bench.settings->FileLocation_(0), bench.guard.AppDir() + "/TSysErr.log");
  EXPECT_TRUE(Raises([&] { bench.settings->FileLocation_(1); }, 20000, "FileLocation_", "SW-Err 105521"));

  bench.log.clear();
  bench.settings->BenchTestMode_(true);
  bench.settings->DevelopmentMode_(true);
  bench.settings->Val_ViewMode_(1);
  bench.settings->Val_DealerName_("Dealer");
  bench.settings->Val_DefaultOperatorName_("Op");
  EXPECT_EQ(bench.log, (std::vector<std::string>{"UpdateTestButtons", "bench signs on", "EnableDisableMenuItems",
                                                 "UpdateTestButtons", "debug signs on", "view 1",
                                                 "EnableDisableMenuItems"}));
  EXPECT_TRUE(bench.settings->BenchTestMode_() && bench.settings->DevelopmentMode_());
  EXPECT_EQ(bench.settings->Val_ViewMode_(), 1);
  EXPECT_EQ(bench.Stored("Configuration", "BenchTestMode"), "<missing>");
  EXPECT_EQ(bench.Stored("Settings", "DealerName"), "Dealer");

  // Changing the rate while the driver is open reopens it at the new rate.
  bench.settings->Val_Baudrate_(38400);
  EXPECT_TRUE(bench.kelbus->Driver()->Open_());
  EXPECT_EQ(bench.kelbus->Driver()->BaudRate(), 38400);
  EXPECT_EQ(bench.Stored("Settings", "BaudRate"), "38400");
}

// The dialog: the port list (free ports, then the current one), exactly one tick, OK and Cancel.
TEST(SettingsDialog, PortListTicksAndButtons) {
  SettingsBench bench("[Settings]\nSerialPort=1\nDealerName=D\n");
  bench.settings->Initialize_();
  // The driver's port free as well: it is listed twice, the upper entry ticked.
  bench.kelbus->Driver()->Open_(false);
  bench.log.clear();
  std::vector<std::string> entries;
  int16_t tab = -1;
  auto old = frm_Settings::SetResponder([&](frm_Settings& s) {
    QListWidget* list = s.lstSerialPort();
    for (int i = 0; i < list->count(); ++i)
      entries.push_back(list->item(i)->text().toStdString() + (list->item(i)->checkState() == Qt::Checked ? "*" : ""));
    EXPECT_EQ(s.tabMain()->currentIndex(), 0);
    EXPECT_FALSE(s.tabMain()->isTabEnabled(2));
    s.Text("txtDealerName")->setText("Changed");
    s.Button("cmdCancel")->click();
  });
  bench.settings->Show_(tab);
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(entries, (std::vector<std::string>{"COM-1*", "COM-2", "COM-1"}));
  EXPECT_EQ(bench.settings->Val_DealerName_(), "D");  // Cancel applies nothing
  EXPECT_EQ(bench.log, (std::vector<std::string>{"tmrMain off", "tmrMain on"}));

  // Driver open on COM-1: only COM-2 is free. OK without another port keeps the driver as it is.
  bench.kelbus->Driver()->Open_(true);
  bench.log.clear();
  frm_Settings::SetResponder([&](frm_Settings& s) {
    EXPECT_EQ(s.tabMain()->currentIndex(), 1);
    s.Text("txtDealerName")->setText("New Dealer");
    s.Button("cmdOK")->click();
  });
  bench.settings->Show_(1);
  EXPECT_EQ(bench.settings->Val_DealerName_(), "New Dealer");
  EXPECT_TRUE(bench.kelbus->Driver()->Open_());
  EXPECT_EQ(std::count(bench.log.begin(), bench.log.end(), "lblSerialPort COM-1"), 0);

  // Tick rule: ticking one entry clears the others; clearing the only tick puts it back. OK moves to the port.
  std::vector<std::string> ticks;
  frm_Settings::SetResponder([&](frm_Settings& s) {
    QListWidget* list = s.lstSerialPort();
    auto ticked = [list] {
      std::string t;
      for (int i = 0; i < list->count(); ++i) t += list->item(i)->checkState() == Qt::Checked ? "x" : "-";
      return t;
    };
    ticks.push_back(ticked());
    list->item(0)->setCheckState(Qt::Checked);
    ticks.push_back(ticked());
    list->item(0)->setCheckState(Qt::Unchecked);
    ticks.push_back(ticked());
    s.Button("cmdOK")->click();
  });
  bench.settings->Show_(0);
  frm_Settings::SetResponder(old);
  EXPECT_EQ(ticks, (std::vector<std::string>{"-x", "x-", "x-"}));
  EXPECT_EQ(bench.settings->Val_SerialPort_(), 2);
  EXPECT_EQ(bench.Stored("Settings", "SerialPort"), "2");
  EXPECT_EQ(std::count(bench.log.begin(), bench.log.end(), "lblSerialPort COM-2"), 1);
}

// "Show Details" stays disabled unless pressed with Shift, Ctrl and Alt held.
TEST(SettingsDialog, ShowDetailsGesture) {
  SettingsBench bench("");
  frm_Settings& s = *bench.settings;
  QCheckBox* details = s.chkShowDetails();
  s.Window()->resize(500, 400);
  s.tabMain()->setTabEnabled(2, true);
  s.tabMain()->setCurrentIndex(2);
  s.Window()->show();
  QTest::mouseClick(details, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_FALSE(details->isEnabled());
  QTest::mouseClick(details, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(details->isEnabled());
  s.Window()->hide();
}

}  // namespace
}  // namespace RZ5KTest
