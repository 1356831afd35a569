// The INI files the tester ships: the installation's (tester/data/RZ5KTest.ini) and make run's (the run folder's,
// made from tester/shell/run/RZ5KTest.ini.in). Read with the program's own reader, each gives every setting the
// program reads, in normal and in bench test mode, without a report; each section is found at its own header with
// the keys and values its text holds; and the installation's Defaults are what its first start puts in place.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/clsHandler.h"
#include "tester/shell/clsShare_FlagFile_V100.h"
#include "tester/testsupport/RunFolder.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;
using Toolbox37::Variant;

// A file loaded by the program's reader, which reports into `reports` instead of asking anybody.
struct LoadedIni {
  explicit LoadedIni(const std::string& path) {
    ini.File(path);
    ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
    ini.Error.Connect([this](int32_t&, std::string&, std::string& description, std::string& details) {
      reports.push_back(description + "\n" + details);
    });
    ini.Load();
  }
  Toolbox37::clsUtil_IniFile ini;
  std::vector<std::string> reports;
};

std::string Trimmed(std::string_view text) { return Toolbox37::detail::TrimSpaces(text, " \t"); }

// A section as the file's text lays it out: its header line ("[Name]" first on the line) and the key lines below
// it up to the next header, comments aside.
struct TextSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

std::vector<TextSection> SectionsOfText(const std::string& path) {
  std::vector<TextSection> sections;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[' && t.find(']') != std::string::npos) {
      sections.push_back({t.substr(1, t.find(']') - 1), {}});
    } else if (const size_t eq = t.find('='); eq != std::string::npos && !sections.empty()) {
      sections.back().entries.emplace_back(Trimmed(t.substr(0, eq)), Trimmed(t.substr(eq + 1)));
    }
  }
  return sections;
}

// The shipped files: the installation's as installed, make run's as its run folder gets it.
class ShippedIni : public ::testing::Test {
 protected:
  ShippedIni() { testsupport::PrepareRunFolder(runFolder_.path().toStdString()); }
  struct File {
    const char* name;
    std::string path;
  };
  std::vector<File> Files() const {
    return {{"installation", std::string(RZ5K_SHIPPED_DATA_DIR) + "/RZ5KTest.ini"},
            {"make run", runFolder_.path().toStdString() + "/RZ5KTest.ini"}};
  }

 private:
  QTemporaryDir runFolder_;
};

// What the program reads, with the checks it reads them with: the bus driver's and the message handler's settings
// (asked by the libraries themselves), the settings store's, the bench test switch and the count of test items of
// each kind in either mode.
TEST_F(ShippedIni, EverySettingTheProgramReadsIsThereInBothModes) {
  for (const File& file : Files()) {
    SCOPED_TRACE(file.name);
    LoadedIni loaded(file.path);
    Toolbox37::clsUtil_IniFile& ini = loaded.ini;

    std::vector<std::string> asked;
    auto driver = std::make_shared<Kelbus55::clsDriver>();
    driver->QuerySetting.Connect([&](Kelbus55::cdrb_SettingID, const std::string& name, Variant& value) {
      asked.push_back("KelbusDriver/" + name);
      value = ini.GetValue("KelbusDriver", name);
    });
    driver->Initialize();
    Telh55::clsHandler handler;
    handler.SettingRequested.Connect([&](Telh55::cmhd_MsgSettingsID, const std::string& name, Variant& value) {
      asked.push_back("MessageHandler/" + name);
      value = ini.GetValue("MessageHandler", name);
    });
    handler.Initialize(driver);
    EXPECT_EQ(asked.size(), 17u + 8u);

    Toolbox37::VariantArray rates;
    for (int32_t rate : {38400, 19200, 9600, 4800, 2400, 1200, 600, 300}) rates.Items.emplace_back(rate);
    ini.GetValue("Settings", "BaudRate", Variant(int16_t{19200}), Toolbox37::INI_IsInList_, Variant(rates));
    ini.GetValue("Settings", "SerialPort", Variant(int32_t{1}), Toolbox37::INI_IsNumeric_, Variant(int32_t{1}),
                 Variant(int32_t{16}));
    for (const char* key : {"DefaultOperatorName", "DealerName", "DefaultSaveReportAsFolder", "GeneralReportFolder"})
      ini.GetValue("Settings", key, Variant(std::string()), Toolbox37::INI_IsString_, Variant(int32_t{0}));
    EXPECT_EQ(ini.GetValue("Configuration", "BenchTestMode", Variant(int32_t{0}), Toolbox37::INI_IsNumeric_)
                  .ToDouble(),
              0.0);
    for (const char* mode : {"In-UnitTest", "BenchTest"}) {
      for (const char* device : {"Controller", "Cables", "Relayboard"}) {
        ini.GetValue(std::string(mode) + "_" + device, "UniqueTests_Count", Variant(int32_t{10}),
                     Toolbox37::INI_IsNumeric_, Variant(int32_t{1}), Variant(int32_t{99999}));
      }
    }
    EXPECT_EQ(loaded.reports, std::vector<std::string>{});
  }
}

// The reader takes the first line holding "[Name]" for the section's header: every section of the text is found
// there, with each key and value below it, the installation's Defaults included.
TEST_F(ShippedIni, EachSectionIsFoundAtItsOwnHeaderWithTheKeysAndValuesOfItsText) {
  for (const File& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::vector<TextSection> sections = SectionsOfText(file.path);
    ASSERT_GE(sections.size(), 5u);
    LoadedIni loaded(file.path);
    for (const TextSection& section : sections) {
      SCOPED_TRACE(section.name);
      std::vector<std::string> keys, textKeys;
      const Toolbox37::Collection names = loaded.ini.GetKeyNames(section.name);
      for (int32_t i = 1; i <= names.Count(); ++i) keys.push_back(names.Item(i).ToString());
      for (const auto& [key, value] : section.entries) {
        textKeys.push_back(key);
        EXPECT_EQ(loaded.ini.GetValue(section.name, key).ToString(), value) << key;
      }
      EXPECT_EQ(keys, textKeys);
    }
    EXPECT_EQ(loaded.reports, std::vector<std::string>{});
  }
}

// The first start puts each entry of the installation's Defaults in place: a value changed since is set back.
TEST_F(ShippedIni, TheInstallationsDefaultsArePutInPlace) {
  QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/RZ5KTest.ini";
  fs::copy_file(std::string(RZ5K_SHIPPED_DATA_DIR) + "/RZ5KTest.ini", path);
  std::vector<std::pair<std::string, std::string>> defaults;
  for (const TextSection& section : SectionsOfText(path))
    if (section.name == "Defaults") defaults = section.entries;
  ASSERT_FALSE(defaults.empty());
  // "Section / Key" of each entry.
  auto target = [](const std::string& entry) {
    const size_t slash = entry.find('/');
    return std::make_pair(Trimmed(entry.substr(0, slash)), Trimmed(entry.substr(slash + 1)));
  };
  {
    Toolbox37::clsUtil_IniFile changed;
    changed.File(path);
    changed.Load();
    for (const auto& [entry, value] : defaults) {
      const auto [section, key] = target(entry);
      changed.PutValue(section, key, Variant(value + "7"));
    }
    changed.Save();
  }
  testsupport::ScriptedOperator op;  // no box is expected
  LoadedIni loaded(path);
  ApplyIniDefaults(loaded.ini);
  EXPECT_EQ(op.Transcript(), std::vector<std::string>{});
  LoadedIni saved(path);
  for (const auto& [entry, value] : defaults) {
    const auto [section, key] = target(entry);
    EXPECT_EQ(saved.ini.GetValue(section, key).ToString(), value) << entry;
  }
  EXPECT_EQ(loaded.reports, std::vector<std::string>{});
  EXPECT_EQ(saved.reports, std::vector<std::string>{});
}

}  // namespace
}  // namespace RZ5KTest
