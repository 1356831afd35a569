// The program's three test data files as the build leaves them beside the program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest {
namespace {

// Compares each data file beside the program byte for byte with its copy in the source directory,
// then checks the form that the INI reader and an editor depend on: CR LF line ends, no stray
// control characters, and a [General] section that loads with its two keys in order. An empty file
// ends the test at once, since the later checks index into the bytes.
TEST(ShippedDataFiles, BesideTheProgramInWindows1252WithCrLfAndAGeneralSection) {
  for (const char* name : {kTestDataFile_Controller, kTestDataFile_Cables, kTestDataFile_Relayboard}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(RZ5K_PROGRAM_DIR) + "/" + name;
    const std::string bytes = filetest::ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, filetest::ReadBytes(std::string(RZ5K_DATA_SOURCE_DIR) + "/" + name));

    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<uint8_t>(bytes[i]);
      if (c == '\r') {
        // For a CR as the very last byte, i + 1 equals the size, where std::string yields a null
        // character, so it is reported as a lone CR.
        EXPECT_EQ(bytes[i + 1], '\n') << "lone CR at " << i;
      }
      if (c == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
      }
      // Control characters other than the line ends, and the codes Windows-1252 leaves undefined.
      const bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
      EXPECT_FALSE((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F || undefined) << "byte " << int(c) << " at " << i;
    }

    auto ini = std::make_shared<Toolbox37::clsUtil_IniFile>();
    ini->File(path);
    ini->ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
    ini->Load();
    // With this error behavior a failed load is recorded instead of shown, so LastError has to be
    // asked.
    EXPECT_EQ(ini->LastError().ToLong(), 0);
    Toolbox37::Collection keys = ini->GetKeyNames("General");
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.Item(1).ToString(), "LastLoaded");
    EXPECT_EQ(keys.Item(2).ToString(), "LastSaved");
  }
}

}  // namespace
}  // namespace RZ5KTest
