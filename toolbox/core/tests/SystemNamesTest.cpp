// Names the system gives the library (the configuration folder, environment values, programs found on the search
// path or through the desktop) become text exactly, or not at all: never a look-alike with "?" in place of a letter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BoxRecorder.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Misc.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__System.h"

using namespace Toolbox37;

namespace {

// A name of each kind: letters Windows-1252 holds (written to the system in UTF-8), a letter it cannot hold, and a
// Windows-1252 byte that is no UTF-8 (a name from a share mounted without name conversion).
struct Name {
  std::string native;              // as the system has it
  std::optional<std::string> text;  // its Windows-1252 form, none when it has none
};
const Name kNames[] = {
    {"j\xC3\xBCrgen", "j\xFCrgen"},
    {"r\xC3\xA9glages", "r\xE9glages"},
    {"\xCE\xA9pfx", std::nullopt},
    {"pr\xFC" "f", std::nullopt},
};

// Each test's own folder and environment; the registry in the user's configuration folder.
class SystemNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PATH", "TB37_NAME_TEST"}) {
      const char* value = std::getenv(name);
      kept_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    detail::SetRegistryFolder("");
  }
  void TearDown() override {
    for (const auto& [name, value] : kept_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    detail::SetRegistryFolder("");
    // (by bytes: Qt cannot name a file whose name is no UTF-8)
    std::filesystem::remove_all(dir_.path().toStdString());
  }
  // A fresh folder of the test's own for one case.
  std::string Place(const std::string& name) {
    const std::string place = dir_.path().toStdString() + "/" + std::to_string(++cases_);
    std::filesystem::create_directories(place);
    return place + "/" + name;
  }
  // Everything below a folder, as paths relative to it.
  static std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      found.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
  }
  static void Executable(const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
  }

  clsUtil__Registry& reg = detail::Internal<clsUtil__Registry>();
  clsUtil__System& sys = detail::Internal<clsUtil__System>();

 private:
  QTemporaryDir dir_;
  std::map<std::string, std::optional<std::string>> kept_;
  int cases_ = 0;
};

}  // namespace

// The registry is kept in the configuration folder the environment names: written and read there (the folder's own
// bytes), or, where the folder has no Windows-1252 form, refused as a path not found with nothing made anywhere.
TEST_F(SystemNamesTest, TheRegistryLivesInTheConfigurationFolderOrIsRefused) {
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.native);
    const std::string config = Place("cfg-" + name.native);
    const std::string parent = std::filesystem::path(config).parent_path().string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const int32_t made = reg.WinRegCreateNewKey(HKEY_CURRENT_USER, "Bench");
    const int32_t written = reg.WinRegSetKeyValue(HKEY_CURRENT_USER, "Bench", "Operator", Variant(std::string("x")));
    Variant read;
    const int32_t found = reg.WinRegQueryValue(HKEY_CURRENT_USER, "Bench", "Operator", read);
    if (name.text) {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(written, 0);
      EXPECT_EQ(found, 0);
      EXPECT_EQ(read, Variant(std::string("x")));
      EXPECT_EQ(detail::RegistryFolder(), parent + "/cfg-" + *name.text + "/toolbox37/registry");
      EXPECT_TRUE(std::filesystem::is_regular_file(config + "/toolbox37/registry/HKEY_CURRENT_USER.ini"));
    } else {
      EXPECT_EQ(made, -errPathNotFound);
      EXPECT_NE(written, 0);
      EXPECT_NE(found, 0);
      EXPECT_EQ(Contents(parent), std::vector<std::string>{});  // no look-alike folder made
    }
  }
}

// A reference to the environment in a registry value expands to the value exactly; a value without a Windows-1252
// form fails the expansion (-1, an empty result) instead of giving a look-alike.
TEST_F(SystemNamesTest, EnvironmentReferencesExpandExactlyOrFail) {
  detail::SetRegistryFolder(Place("registry"));
  const std::string folder = detail::RegistryFolder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/HKEY_LOCAL_MACHINE.ini") << "[Tools]\r\nHome=expand:%TB37_NAME_TEST%/docs\r\n";
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.native);
    setenv("TB37_NAME_TEST", ("/home/" + name.native).c_str(), 1);
    Variant v(std::string("untouched"));
    const int32_t result = reg.WinRegQueryValue(HKEY_LOCAL_MACHINE, "Tools", "Home", v);
    if (name.text) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(v, Variant("/home/" + *name.text + "/docs"));
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(v.IsEmpty());
    }
  }
}

// GetWinDir is the program's configuration folder as text: exact, or nothing when it has no Windows-1252 form (as a
// failed call gives); then the <WINDIR> token resolves nothing and stays as written.
TEST_F(SystemNamesTest, TheWindowsFolderIsTheConfigurationFolderExactlyOrNothing) {
  auto& file = detail::Internal<clsUtil__File>();
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.native);
    const std::string config = Place(name.native);
    const std::string parent = std::filesystem::path(config).parent_path().string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string dir = sys.GetWinDir();
    if (name.text) {
      EXPECT_EQ(dir.rfind(parent + "/" + *name.text, 0), 0u) << dir;  // (the application's folder below it)
      EXPECT_EQ(file.ResolvePath(nullptr, "<WINDIR>/x.ini"), dir + "/x.ini");
    } else {
      EXPECT_EQ(dir, "");
      EXPECT_EQ(file.ResolvePath(nullptr, "<WINDIR>/x.ini"), "<WINDIR>/x.ini");
    }
  }
}

// A program found on the search path, or named by the desktop's entry for a file type, is given as its path exactly;
// one whose path has no Windows-1252 form is not found (never a look-alike path that names another file).
TEST_F(SystemNamesTest, ProgramsFoundOnThePathOrByTheDesktopAreNamedExactly) {
  detail::SetRegistryFolder(Place("registry"));
  detail::SystemBackend backend;
  backend.Run = [](const std::string&, const std::vector<std::string>&, std::string* out) {
    if (out) *out = "tb37-names.desktop\n";
    return 0;
  };
  const detail::SystemBackend old = detail::SetSystemBackend(backend);
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.native);
    const std::string bin = Place("bin-" + name.native);
    const std::string parent = std::filesystem::path(bin).parent_path().string();
    Executable(bin + "/tb37-probe");
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    const std::string data = parent + "/data-" + name.native;
    std::filesystem::create_directories(data + "/applications");
    std::ofstream(data + "/applications/tb37-names.desktop") << "[Desktop Entry]\nExec=" << bin << "/tb37-probe %f\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::string probe = "tb37-probe", txt = "notes.txt";
    const std::string expected = name.text ? parent + "/bin-" + *name.text + "/tb37-probe" : "";
    EXPECT_EQ(sys.LocateExe(probe), expected);
    EXPECT_EQ(sys.LocateAssociatedExe(txt), expected);
  }
  detail::SetSystemBackend(old);
}

// The desktop's opener of web pages is found on the search path and started by its exact path; where that path has no
// Windows-1252 form the browser is not found (its box), never another program's look-alike path started.
TEST_F(SystemNamesTest, TheWebPageOpenerIsStartedByItsExactPathOrNotFound) {
  const clsUtil__Misc::BrowserLauncher old = clsUtil__Misc::SetBrowserLauncher({});  // the desktop's own
  auto& misc = detail::Internal<clsUtil__Misc>();
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.native);
    const std::string bin = Place("bin-" + name.native);
    std::filesystem::create_directories(bin);
    // An opener that writes the page it was given beside itself.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                     << "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n";
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    testsupport::BoxRecorder boxes;
    EXPECT_TRUE(misc.StartWebBrowser(Variant(), "http://example.invalid/page").IsEmpty());
    if (name.text) {
      EXPECT_TRUE(boxes.boxes.empty());
      // The opener runs detached: wait for its file (a generous bound for a loaded machine).
      for (int waited = 0; waited < 6000 && !std::filesystem::exists(bin + "/opened"); ++waited)
        QThread::msleep(10);
      ASSERT_TRUE(std::filesystem::exists(bin + "/opened")) << "the opener in " << bin << " never ran";
      std::ifstream opened(bin + "/opened");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), "http://example.invalid/page");
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].Title, "Error - Web Browser Not Found  ( Error: 1031 )");
    }
  }
  clsUtil__Misc::SetBrowserLauncher(old);
}
