// The validator in a program without a QApplication: its window cannot be shown, which is an error the caller
// can handle, never the end of the program; the checks themselves need no window system.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "filecheck/JWV_0001.h"
#include "filecheck/frm__Main.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Chk15_01 {
namespace {

using Toolbox37::testsupport::Raises;

constexpr const char* kNoWindowSystem = "No window system: the validator window can't be shown!";

TEST(ValidatorWithoutWindowSystem, ShowingTheWindowRaises10000) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/limits.lim";
  std::ofstream(file, std::ios::binary)
      << "[AboutFile]\r\nFormat= JWV_0001\r\nChecksum= 6E80\r\nDescription= \r\nReleaseDate= \r\nApprovedBy= \r\n"
         "Comments= \r\nCompatibleAppName= \r\nCompatibleAppVersions= ";
  JWV_0001 validator;
  for (const std::string& shown : {std::string(), file}) {
    SCOPED_TRACE(shown);
    EXPECT_TRUE(Raises([&] { validator.CurShow_(shown, "Tester", "/opt/tester", "2.10"); }, Toolbox37::LibError,
                       "frm__Main - Show_", kNoWindowSystem));
    frm__Main form;
    EXPECT_TRUE(Raises([&] { form.Show_(shown, "", "", ""); }, Toolbox37::LibError, "frm__Main - Show_",
                       kNoWindowSystem));
    EXPECT_EQ(form.Window(), nullptr);
  }
  // The checks go on without a window.
  ASSERT_TRUE(validator.File_(file));
  EXPECT_TRUE(validator.ChecksumValidCur_());
}

}  // namespace
}  // namespace Chk15_01
