// The test data file of the running test: a session on the file's INI object, a section per declared test item
// with the program's texts and the file's overriding texts, and the sequences' numeric parameters with their
// defaults. Everything written stays in the INI object's memory until CloseSession_ saves the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/ITestLanguage.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {
class clsUtil_IniFile;
}

namespace RZ5KTest {

// The test data files: controller (test types 0 and 4), cables (1), relay board (2).
inline constexpr char kTestDataFile_Controller[] = "IUT_Ctl.dat";
inline constexpr char kTestDataFile_Cables[] = "IUT_Cbl.dat";
inline constexpr char kTestDataFile_Relayboard[] = "IUT_Rlb.dat";

class cls_TestDataFileHandler : public ITestDataHandler {
 public:
  // The numeric value of the parameter in the current item's section ("value {default}"), or the default; the
  // entry is written or brought up to date with the default. Bad entries are signalled (SignalSystemError);
  // an unconfirmed signal raises 20000. No declared item: 20000 "Fatal error: Test-ID missing!".
  Toolbox37::Variant GetTestParameter(const std::string& KeyName_I, const Toolbox37::Variant& DefaultValue_I) override;
  // Starts a session on an INI object whose file name is set: loads it, stamps "LastLoaded", empties every
  // "LastAccessed" of the item sections.
  void OpenSession_(std::shared_ptr<Toolbox37::clsUtil_IniFile> TestDataFile_I);
  // Stamps "LastSaved", saves the file, ends the session.
  void CloseSession_();
  // Declares the current test item: creates its section when it was not in the file at session start, records
  // the program's texts at the item's first declaration in the session, and replaces the five texts by the
  // file's overriding texts where those are not blank. ErrorDescription_IO and ErrorAdvice_IO are optional.
  void StoreAndReplace_NewParams(const std::string& TestID_I, std::string& TestCaption_IO,
                                 std::string& TestDescription_IO, std::string& TestDetails_IO,
                                 int32_t UserResponseOption_IO, std::string* ErrorDescription_IO = nullptr,
                                 std::string* ErrorAdvice_IO = nullptr);

  // Bad data in the file: the message and the flag the handler must set to true.
  Toolbox37::Event<const std::string&, bool&> SignalSystemError;

 private:
  Toolbox37::clsUtil_IniFile& SessionFile() const;
  std::string ItemSection() const;
  std::string ReadTrimmed(const std::string& section, const std::string& key) const;
  void Signal(const std::string& text, const std::string& key);

  std::shared_ptr<Toolbox37::clsUtil_IniFile> file_;
  std::vector<std::string> sectionsAtStart_;
  std::string sessionStart_;
  int32_t declarationCounter_ = 0;
  std::string currentTestID_;
};

}  // namespace RZ5KTest
