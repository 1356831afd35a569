// The report text: the whole report of a fixture log byte for byte, its columns, the details section, the check
// value and the encoded block.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tester/engine/ReportCode.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "toolbox/core/WallClock.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;

// The report uses this time only down to the minute: the checks below expect 202603140926, with
// the 53 seconds dropped.
const Toolbox37::Date kEndTime = Toolbox37::Date::FromParts(2026, 3, 14, 9, 26, 53);

// Text with n CRLF breaks gives n + 1 entries, so a trailing break yields a final empty entry and
// empty text yields one empty entry. A lone line feed does not split, which matters because the
// notes contain one.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t at; (at = text.find("\r\n", begin)) != std::string::npos; begin = at + 2)
    lines.push_back(text.substr(begin, at - begin));
  lines.push_back(text.substr(begin));
  return lines;
}

// The first line that begins with `prefix` ("" when none does).
std::string LineStarting(const std::string& text, const std::string& prefix) {
  // Searching backwards from position 0 tests just the start of the line. A missing label gives
  // "", on which the callers' substr(59) throws and fails the test.
  for (const std::string& line : SplitCrLf(text))
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

// The encoded block: the lines between the check value line and the closing rule.
std::string BlockOf(const std::string& report) {
  std::vector<std::string> lines = SplitCrLf(report);
  std::string block;
  size_t i = 0;
  while (i < lines.size() && lines[i].rfind("CheckValue:", 0) != 0) ++i;
  // The first step moves past the check value line. If that line was not found, i is already at
  // the end and the result is "". The lines are joined with the CRLF that the decoder expects,
  // without one after the last line.
  for (++i; i < lines.size() && lines[i] != std::string(72, '='); ++i) block += (block.empty() ? "" : "\r\n") + lines[i];
  return block;
}

// The engine sits behind a shared pointer so that copies of the returned function continue one
// sequence instead of each restarting it. The standard fixes the output of minstd_rand, so a seed
// gives the same bytes on each platform.
cls_TestLog::FillerSource SeededFiller(unsigned seed) {
  auto engine = std::make_shared<std::minstd_rand>(seed);
  return [engine] { return static_cast<uint8_t>((*engine)() & 0xFF); };
}

// A finished run: six TestIDs, the second failed, the third failed and passed on retry, the fifth lost the
// line, the sixth ended in a test system error; notes in item 0, an over-long device type, an empty dealer.
class ReportFixture : public ::testing::Test {
 protected:
  // Seed, items and end time are all fixed here because the golden file depends on each of them;
  // changing one means renewing that file.
  void SetUp() override {
    log.SetFillerSource(SeededFiller(20260314));
    log.New_();
    // The fifth argument is the result: 0 is a pass, while 1, 2 and 3 are the three kinds of
    // failure used below.
    log.AddItem_("1001", "Supply voltages", "Checks the supply rails.", "", 0, "", "", "12.1 V", "", "");
    log.AddItem_("1002", "Compressor contactor output", "Switches the compressor contactor on and checks the "
                 "feedback input of the relay board while all other outputs stay off.",
                 "Contactor K1", 1, "No feedback from K1.", "Check the cable to the relay board.",
                 "D0=0 (expected 1)", "End", "internal");
    // Two items with the same TestID record a retry: this one fails with 1, the next one passes
    // with 0.
    log.AddItem_("1003", "Evaporator fans", "Fans high speed.", "Fan relay", 1, "Fan relay open.", "", "D1=0", "Retry",
                 "");
    log.AddItem_("1003", "Evaporator fans", "Fans high speed.", "Fan relay", 0, "", "", "D1=1", "", "");
    log.AddItem_("1004", "Heaters", "Heater relay.", "", 0, "", "", "", "", "");
    log.AddItem_("1005", "Display", "Reads the display buffer.", "", 2, "No answer from the controller.",
                 "Check the bus cable.", "", "Continue", "");
    log.AddItem_("1006", "Keyboard", "Key scan.", "Key 5", 3, "Test data file: bad entry.", "", "", "", "");

    log.ReportData_(rdi_Notes_, Variant("WARNING - REPORT NOT ACCEPTABLE FOR WARRANTY CLAIM!\n"
                                        " - Cables not tested or failed in test."));
    log.ReportData_(rdi_Notes_, Variant("Main relay board model: MRB-2"));
    log.ReportData_(rdi_TestType_, Variant("Controller Test"));
    log.ReportData_(rdi_DeviceType_, Variant("RZ-5000a Controller (HW revision 1)"));
    log.ReportData_(rdi_DeviceID_, Variant("D12345"));
    log.ReportData_(rdi_ContainerID_, Variant("ABCU1234567"));
    log.ReportData_(rdi_Remarks_, Variant("Unit returned from the field with a burnt connector; the connector was "
                                          "replaced before the test and the unit was cleaned."));
    // The run mode goes in as a number here and as the text "2" in the all-passed test; both enter
    // the check value as plain digits.
    log.ReportData_(rdi_RunMode_, Variant(int32_t{0}));
    log.ReportData_(rdi_DealerName_, Variant(""));
    log.ReportData_(rdi_OperatorName_, Variant("J. Smith"));
    log.ReportData_(rdi_Testware_, Variant("RZ-5000 Tester V7.2.135"));
    log.ReportData_(rdi_ControllerModel_, Variant("RZ-5000a"));
    // This text and the report path below both contain "not printed", so one search over the
    // report proves that neither item reaches it.
    log.ReportData_(rdi_ControllerInfo_, Variant("not printed"));
    log.ReportData_(rdi_ControllerID_, Variant("A1B2C3D4"));
    log.ReportData_(rdi_ControllerType_, Variant("? (5A)"));
    log.ReportData_(rdi_HardwareRevisionMask_, Variant("N/A"));
    // The surrounding blanks are deliberate: the system block prints them unchanged, while the
    // encoded block carries the trimmed "5.50".
    log.ReportData_(rdi_TestwareRelease_, Variant(" 5.50 "));
    log.ReportData_(rdi_ApplicationRelease_, Variant("1.23"));
    log.ReportData_(rdi_ReportPath_, Variant("/reports/not printed.txt"));
    // The clock is held just for Finish_ and released when SetUp returns. The tests render later
    // and still find this time, so it has to be taken when the log is finished.
    Toolbox37::ScopedWallClock clock(kEndTime);
    log.Finish_(ctlb_Finished_);
  }

  cls_TestLog log;
};

// The comparison includes the encoded block, which is repeatable only because its filler comes
// from the seeded source.
TEST_F(ReportFixture, WholeReportByteForByte) {
  testsupport::ExpectSameAsGolden(log.ReportText_(), "report_failed_run.txt");
}

TEST_F(ReportFixture, ColumnsAndLabelsOfTheGeneralAndSystemBlocks) {
  const std::string report = log.ReportText_();
  EXPECT_EQ(report.substr(report.size() - 2 - 72), "\r\n" + std::string(72, '='));  // no break after the last line
  // Without a line feed, find gives npos, and the unsigned arithmetic wraps round to the full line
  // length. With one, the part after it is measured: "AB\nCDE" gives 6 - 2 - 1 = 3.
  for (const std::string& line : SplitCrLf(report))
    EXPECT_LE(line.size() - line.find('\n') - 1, 72u) << line;  // the notes hold a line feed of their own

  // Second values in column 60 (0-based 59); an over-long first value pushes the second column right.
  EXPECT_EQ(LineStarting(report, "TestType:").find("ContainerID:  ABCU1234567"), 59u - 14);
  // Taking everything from column 59 on also proves that nothing follows the result word.
  EXPECT_EQ(LineStarting(report, "RunMode:").substr(59), "FAILED");
  const std::string device = LineStarting(report, "DeviceType:");
  // The first value ends at column 48, past column 45 where the second label normally starts.
  // Three blanks then separate them, so D12345 begins at column 65 instead of 59.
  EXPECT_EQ(device, "DeviceType:  RZ-5000a Controller (HW revision 1)   DeviceID:     D12345");

  const std::vector<std::pair<std::string, std::string>> system = {
      {"Testware:", "RZ-5000 Tester V7.2.135"}, {"ControllerModel:", "RZ-5000a"}, {"ControllerID:", "A1B2-C3D4"},
      {"ControllerType:", "? (5A)"}, {"HardwareRevisionMask:", "N/A"}, {"TestwareRelease:", " 5.50 "},
      {"ApplicationRelease:", "1.23"}};
  for (const auto& [label, value] : system) {
    // Values start at column 22: "ControllerType:" has 15 characters and gets 7 blanks,
    // "HardwareRevisionMask:" has 21 and gets one. A label longer than 22 would make the unsigned
    // subtraction wrap.
    const std::string line = LineStarting(report, label);
    EXPECT_EQ(line, label + std::string(22 - label.size(), ' ') + value);
  }
  EXPECT_EQ(report.find("not printed"), std::string::npos);
}

TEST_F(ReportFixture, CheckValueGroupsCoverTheirItems) {
  // Test type, device type, device ID, container ID, controller ID and end time are joined without
  // separators. The controller ID goes in as stored, without the dash that the printed line shows.
  const std::string base = "Controller TestRZ-5000a Controller (HW revision 1)D12345ABCU1234567A1B2C3D4202603140926";
  // The groups share the base: the first covers it alone, the second adds the result word, the
  // third adds run mode 0 and the first failed TestID 1002.
  const std::string expected = "CheckValue:           " + ReportCheckValue(base) + "-" +
                               ReportCheckValue(base + "FAILED") + "-" + ReportCheckValue(base + "0" + "1002");
  EXPECT_EQ(LineStarting(log.ReportText_(), "CheckValue:"), expected);
}

TEST_F(ReportFixture, BlockDecodesToTheRunsData) {
  const std::string report = log.ReportText_();
  auto fields = DecodeReportBlock(BlockOf(report));
  // The fields are dereferenced below, so an empty result has to stop the test here.
  ASSERT_TRUE(fields.has_value());
  // The first nine fields are the inputs of the check value, with the result shortened to "F". Of
  // the testware text just the version after the "V" is carried.
  const std::vector<std::string> expected = {
      "Controller Test", "RZ-5000a Controller (HW revision 1)", "D12345", "ABCU1234567", "A1B2C3D4", "202603140926",
      "F", "0", "1002", "7.2.135", "RZ-5000a", "? (5A)", "N/A", "5.50", "1.23"};
  EXPECT_EQ(*fields, expected);

  // Another rendering with other filler: another block, the same data and the same check value line.
  log.SetFillerSource(nullptr);
  // The filler no longer comes from the seeded engine, so the new block can be compared for
  // difference but not against a fixed text.
  const std::string again = log.ReportText_();
  EXPECT_NE(BlockOf(again), BlockOf(report));
  EXPECT_EQ(DecodeReportBlock(BlockOf(again)), fields);
  EXPECT_EQ(LineStarting(again, "CheckValue:"), LineStarting(report, "CheckValue:"));
}

TEST_F(ReportFixture, FirstFailedTestIDAndDetailsForTheSearch) {
  // The search returns the earliest TestID whose failure stands, although 1005 and 1006 failed as
  // well.
  EXPECT_EQ(log.zGetTestIDForFirstTestFailed(), "1002");
  // At width 999 nothing of the fixture wraps.
  const std::string wide = log.zGetTestDetailsText(999);
  EXPECT_NE(wide.find("TestDescrip:   Switches the compressor contactor on and checks the feedback input of the relay "
                      "board while all other outputs stay off.\r\n"),
            std::string::npos);
}

TEST(ReportText, AllPassedRunHasNoDetailsAndAnEmptyFailedTestID) {
  // The clock stays fixed for the whole test, so the check value below can be built from a known
  // end time.
  Toolbox37::ScopedWallClock clock(kEndTime);
  cls_TestLog log;
  log.New_();
  // The failed first attempt is outweighed by the pass that follows under the same TestID. The run
  // therefore counts as passed and has no details.
  log.AddItem_("7", "Caption", "Description", "", 1, "", "", "", "", "");
  log.AddItem_("7", "Caption", "Description", "", 0, "", "", "", "", "");
  log.ReportData_(rdi_RunMode_, Variant("2"));
  // This ID already contains a dash, which shows that printing splits by position and does not
  // look for an existing dash.
  log.ReportData_(rdi_ControllerID_, Variant("0000-0000"));
  log.ReportData_(rdi_Remarks_, Variant(" "));
  log.Finish_(ctlb_Finished_);

  EXPECT_EQ(log.zGetTestDetailsText(72), "<none>");
  EXPECT_EQ(log.zGetTestIDForFirstTestFailed(), "");
  const std::string report = log.ReportText_();
  const std::vector<std::string> lines = SplitCrLf(report);
  // This guards the fixed indexes below.
  ASSERT_GT(lines.size(), 20u);
  // Without notes the general heading follows the title block's blank line.
  EXPECT_EQ(lines[4], "");
  // The heading's nine characters and 63 dashes fill the 72 columns.
  EXPECT_EQ(lines[5], "--General" + std::string(63, '-'));
  EXPECT_EQ(LineStarting(report, "RunMode:").substr(59), "PASSED");
  EXPECT_NE(report.find("--Details" + std::string(63, '-') + "\r\n\r\n<none>\r\n\r\n--Remarks"), std::string::npos);
  EXPECT_NE(report.find("--Remarks" + std::string(63, '-') + "\r\n\r\n<none>\r\n"), std::string::npos);
  EXPECT_EQ(LineStarting(report, "DealerName:"), "DealerName:    >>> MISSING <<<");
  EXPECT_EQ(LineStarting(report, "OperatorName:"), "OperatorName:  <none>");
  // The first four characters are "0000" and the next four are "-000"; the inserted dash between
  // them gives the double one.
  EXPECT_EQ(LineStarting(report, "ControllerID:"), "ControllerID:         0000--000");
  // Items that were not set add nothing to the base, which leaves the controller ID as entered and
  // the end time.
  const std::string base = "0000-0000202603140926";
  EXPECT_EQ(LineStarting(report, "CheckValue:"), "CheckValue:           " + ReportCheckValue(base) + "-" +
                                                     ReportCheckValue(base + "PASSED") + "-" +
                                                     ReportCheckValue(base + "2"));
  EXPECT_EQ(DecodeReportBlock(BlockOf(report))->at(6), "P");
}

TEST(ReportText, ControllerIdIsFourDashFour) {
  // Each half is padded with blanks to four characters, and whatever follows the eighth character
  // is dropped: "123456789AB" loses "9AB".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12345678", "1234-5678"}, {"123", "123 -    "}, {"", "    -    "}, {"123456789AB", "1234-5678"}};
  for (const auto& [id, shown] : cases) {
    SCOPED_TRACE(id);
    cls_TestLog log;
    log.New_();
    log.ReportData_(rdi_ControllerID_, Variant(id));
    log.Finish_(ctlb_Finished_);
    EXPECT_EQ(LineStarting(log.ReportText_(), "ControllerID:"), "ControllerID:         " + shown);
  }
}

TEST(ReportText, UnknownLastResultEndsTheRendering) {
  cls_TestLog log;
  log.New_();
  // Result 4 lies outside the values 0 to 3 that the other items use.
  log.AddItem_("A", "Caption", "Description", "", 4, "", "", "", "", "");
  log.Finish_(ctlb_Finished_);
  testsupport::ExpectTesterError([&] { log.zGetTestDetailsText(72); }, "SW-Err 173745");
  // The whole report contains the details section, so it fails with the same error.
  testsupport::ExpectTesterError([&] { log.ReportText_(); }, "SW-Err 173745");
  EXPECT_EQ(log.zGetTestIDForFirstTestFailed(), "");  // the search ignores errors
}

TEST(ReportCode, CheckValueIsCrc16Xmodem) {
  // This is the customary test string for CRC variants, and 31C3 is the XMODEM result for it.
  EXPECT_EQ(ReportCheckValue("123456789"), "31C3");
  // The register starts at zero and nothing is applied at the end, so empty input stays 0000.
  EXPECT_EQ(ReportCheckValue(""), "0000");
  EXPECT_EQ(ReportCheckValue("\xE9"), ReportCheckValue("\xE9"));
  // The two bytes lie above 0x7F and differ in one bit, 0x20, which a CRC has to notice.
  EXPECT_NE(ReportCheckValue("\xE9"), ReportCheckValue("\xC9"));
}

TEST(ReportCode, BlockLayoutAndRoundTrip) {
  // The fields cover blanks to be trimmed, an empty field, a byte above 0x7F, a control character
  // and a value long enough to force line breaks.
  const std::vector<std::string> fields = {"  padded  ", "", "Caf\xE9 \x01", std::string(40, 'x')};
  const std::string block = EncodeReportBlock(fields, SeededFiller(7));
  const std::vector<std::string> lines = SplitCrLf(block);
  // ("padded" 6 + 0 + 6 + 40 bytes + 3 separators) = 55 payload bytes, 110 pairs: 36, 36, 36, 2.
  ASSERT_EQ(lines.size(), 4u);
  // Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would have with no lines.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 72u);
  EXPECT_EQ(lines.back().size(), 4u);
  for (char c : block) EXPECT_TRUE(std::string("0123456789ABCDEF\r\n").find(c) != std::string::npos) << c;

  // Only the outer blanks go; the blank before \x01 lies inside its field and survives.
  const std::vector<std::string> expected = {"padded", "", "Caf\xE9 \x01", std::string(40, 'x')};
  EXPECT_EQ(DecodeReportBlock(block), expected);
  EXPECT_NE(EncodeReportBlock(fields, SeededFiller(8)), block);
}

TEST(ReportCode, DecoderRefusesWhatNoEncoderWrites) {
  // The cases are empty input, incomplete groups of digits, a character that is not hexadecimal,
  // lower-case digits, a blank between digits and a bare line break.
  for (const char* bad : {"", "0", "0G", "4142\r\n4", "41\r\n4\r\n2", "414", "4a42", "41 42", "\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeReportBlock(bad).has_value());
  }
  // Four digits stand for one character: 0041 gives "A" and 0042 gives "B". Lines shorter than 72
  // are accepted, and with no separator the two form one field.
  EXPECT_EQ(DecodeReportBlock("0041\r\n0042"), std::vector<std::string>{"AB"});
}

}  // namespace
}  // namespace RZ5KTest
