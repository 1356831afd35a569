// The report data form, the problem checklist and the log details window: their rules through the objects, and
// the windows on the offscreen screen where typing, pasting and the clipboard matter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/TesterTime.h"
#include "tester/engine/detail/ReportFields.h"
#include "tester/engine/frm_MakeReport.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/engine/frm_TestLogDetails.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/WallClock.h"

namespace RZ5KTest::testsupport {
namespace {

using Sink = sim::RecordingSink;

// Gives each test a virtual clock and a sink that records tones, so sounds can be counted. The
// order of the members matters: clock_ and sink_ are built before the scoped objects that take
// them and are destroyed after them.
class ReportFormsTest : public ::testing::Test {
 protected:
  // Counts only the tones of exactly 760, so other sounds, such as the two tones at the opening of
  // the report data form, don't disturb the counts.
  size_t Bips() const {
    size_t n = 0;
    for (auto [frequency, ms] : sink_->Tones()) n += frequency == 760;
    return n;
  }

  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_ =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scopedClock_{clock_};
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
  Toolbox37::sound::ScopedSink scopedSink_{sink_};
};

// ---- field checks ----

TEST(ReportFieldsTest, DeviceContainerAndDealerChecks) {
  // Eight characters are needed once outer spaces are gone. The pairs around the limits matter
  // most: 20 passes and 21 fails at the start, 53 passes and 00 and 54 fail in the middle, and
  // 0000 fails at the end. Odd characters pass in the first pair but not in the second, and eight
  // x in either case pass as a whole.
  const std::vector<std::pair<std::string, bool>> deviceIds{
      {"05120001", true},  {"xxxxxxxx", true},  {"XxXxXxXx", true},  {" 05120001 ", true}, {"99530001", true},
      {"20019999", true},  {"00010001", true},  {"21120001", false}, {"89120001", false}, {"05540001", false},
      {"05000001", false}, {"05120000", false}, {"0512000", false},  {"051200011", false}, {"", false},
      {"9/010001", true},  {"ab120001", true},  {"05ab0001", false}, {"xxxxxxx", false}};
  for (const auto& [id, valid] : deviceIds) EXPECT_EQ(detail::IsValidDeviceID(id), valid) << id;
  // Eleven characters are needed after trimming. The same number passes with a final 5 and a final
  // 0, so the last digit isn't checked against the others.
  const std::vector<std::pair<std::string, bool>> containerIds{
      {"ABCU1234565", true}, {"ABCU1234560", true}, {"xxxxxxxxxxx", true}, {" ABCU1234565 ", true},
      {"ABCU123456", false}, {"ABCU12345650", false}, {"", false}};
  for (const auto& [id, valid] : containerIds) EXPECT_EQ(detail::IsValidContainerID(id), valid) << id;
  // Two characters are the minimum, counted without outer spaces, so " A " fails. The placeholder
  // makes a name invalid wherever it stands in it.
  const std::vector<std::pair<std::string, bool>> dealers{
      {"Al", true}, {"A", false}, {" A ", false}, {"<required>", false}, {"x <required> y", false}, {"", false}};
  for (const auto& [name, valid] : dealers) EXPECT_EQ(detail::IsValidDealerName(name), valid) << name;

  EXPECT_EQ(detail::ReportNamePart("0512-0001"), "0512-0001");
  EXPECT_EQ(detail::ReportNamePart("9/01-0001"), "9_01-0001");
  // The literal is split because "c" is a hexadecimal digit and would otherwise be read as part of
  // \x7F. The backslash, both control characters and the line feed each become one underscore.
  EXPECT_EQ(detail::ReportNamePart(std::string("a\\b\x01\x7F" "c\n")), "a_b__c_");
}

// ---- report data form ----

TEST_F(ReportFormsTest, ShowPreparesFieldsStarsAndPlaceholders) {
  frm_TestFinish form;
  std::vector<std::function<void(frm_TestFinish&)>> steps;
  // The lambda runs inside Show_, while the form counts as open, so its checks see the state the
  // operator would meet.
  auto old = frm_TestFinish::SetResponder([&](frm_TestFinish& f) {
    EXPECT_FALSE(f.BoxEnabled(frm_TestFinish::kDeviceID0));
    EXPECT_TRUE(f.BoxEnabled(frm_TestFinish::kContainerID1));
    // The given ID "05120001" is split four and four over its two boxes, which stay shut because
    // it is valid. The operator name of two spaces counts as empty and shows its placeholder.
    EXPECT_EQ(f.Text(frm_TestFinish::kDeviceID0), "0512");
    EXPECT_EQ(f.Text(frm_TestFinish::kDeviceID1), "0001");
    EXPECT_EQ(f.Text(frm_TestFinish::kContainerID0), "");
    EXPECT_EQ(f.Text(frm_TestFinish::kOperatorName), "<optional>");
    EXPECT_EQ(f.Text(frm_TestFinish::kDealerName), "<required>");
    EXPECT_FALSE(f.StarShown(frm_TestFinish::kDeviceIDStar));
    EXPECT_TRUE(f.StarShown(frm_TestFinish::kContainerIDStar));
    EXPECT_TRUE(f.StarShown(frm_TestFinish::kDealerNameStar));
    EXPECT_EQ(Bips(), 0u);
    EXPECT_EQ(sink_->Tones().size(), 2u);  // the sound of id 2 ("OK") when the window opens

    // OK with invalid fields: one beep and the box; the window stays open.
    f.cmdButton_Click(0);
    EXPECT_TRUE(f.Open());
    EXPECT_EQ(Bips(), 1u);
    f.Text(frm_TestFinish::kContainerID0, "ABCU");
    f.Text(frm_TestFinish::kContainerID1, "1234560");  // wrong check digit: accepted
    // One character is too short for a dealer name, so the star stays; the second character
    // removes it at once, without a press of OK.
    f.Text(frm_TestFinish::kDealerName, "D");
    EXPECT_TRUE(f.StarShown(frm_TestFinish::kDealerNameStar));
    f.Text(frm_TestFinish::kDealerName, "Do");
    EXPECT_FALSE(f.StarShown(frm_TestFinish::kContainerIDStar));
    EXPECT_FALSE(f.StarShown(frm_TestFinish::kDealerNameStar));
    f.cmdButton_Click(0);
    EXPECT_FALSE(f.Open());
  });
  ScriptedOperator op;
  // The answer has to be queued before Show_, because the message box comes up in the middle of
  // it. One answer is enough: the second OK passes the checks.
  op.Answer("Missing Information", Toolbox37::hooks::mrOK);
  form.Show_(1, "Caption", false, true, "05120001", "", "  ", "", Toolbox37::cmia_OK_);
  // The responder is static and holds references to locals of this test, so the former one is put
  // back before they go out of scope.
  frm_TestFinish::SetResponder(old);
  EXPECT_EQ(op.Transcript()[0],
            "box Missing Information: Information missing or is incorrect in fields marked with a star!\nPlease enter "
            "correct information -> 1");
  EXPECT_FALSE(form.CancelPressed_());
  // In order: device ID, container ID, operator, dealer, remarks. The device ID gets a hyphen
  // between its halves, the container ID doesn't, and an untouched "<optional>" reads back as
  // empty.
  const std::vector<std::string> fields{"0512-0001", "ABCU1234560", "", "Do", ""};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(form.GetDataField_(i), fields[static_cast<size_t>(i)]) << i;
  // The valid indexes are 0 to 4, so 5 is the first that must raise.
  ExpectTesterError([&] { form.GetDataField_(5); }, "SW-Err 105543", "");
}

TEST_F(ReportFormsTest, AGivenDeviceIDThatFailsItsCheckCanBeCorrected) {
  frm_TestFinish form;
  auto old = frm_TestFinish::SetResponder([](frm_TestFinish& f) {
    // A controller marked with the year 21: the boxes open, so the operator can type a valid ID.
    EXPECT_TRUE(f.StarShown(frm_TestFinish::kDeviceIDStar));
    EXPECT_TRUE(f.BoxEnabled(frm_TestFinish::kDeviceID0));
    EXPECT_TRUE(f.BoxEnabled(frm_TestFinish::kDeviceID1));
    // The container ID passes its check, so its boxes stay shut although those of the device ID
    // open.
    EXPECT_FALSE(f.BoxEnabled(frm_TestFinish::kContainerID0));
    f.Text(frm_TestFinish::kDeviceID0, "xxxx");
    f.Text(frm_TestFinish::kDeviceID1, "xxxx");
    f.cmdButton_Click(0);
  });
  form.Show_(0, "C", false, false, "21120001", "ABCU1234565", "Op", "Dealer");
  frm_TestFinish::SetResponder(old);
  EXPECT_FALSE(form.CancelPressed_());
  EXPECT_EQ(form.GetDataField_(0), "xxxx-xxxx");
  EXPECT_EQ(form.GetDataField_(2), "Op");
}

TEST_F(ReportFormsTest, CancelAndRefusedIcons) {
  frm_TestFinish form;
  auto old = frm_TestFinish::SetResponder([](frm_TestFinish& f) { f.cmdButton_Click(1); });
  form.Show_(1, "C", true, true);
  EXPECT_TRUE(form.CancelPressed_());
  // A showing left open by its responder counts as Cancel.
  frm_TestFinish::SetResponder([](frm_TestFinish&) {});
  // These fields hold acceptable values, so the Cancel result comes only from the responder's
  // doing nothing.
  form.Show_(1, "C", false, false, "xxxxxxxx", "xxxxxxxxxxx", "", "Dealer");
  EXPECT_TRUE(form.CancelPressed_());
  bool shown = false;
  frm_TestFinish::SetResponder([&](frm_TestFinish&) { shown = true; });
  // An icon of 2 has to be refused before the form opens: shown would turn true if the responder
  // were reached.
  ExpectTesterError([&] { form.Show_(2, "C", true, true); }, "Err: 131435", "");
  frm_TestFinish::SetResponder(old);
  EXPECT_FALSE(shown);
}

// Runs `act` once the modal window of the form is showing, then leaves the showing with `finish`.
template <class Form>
void WhileShown(Form& form, const std::function<void(QDialog&)>& act) {
  // A timer of 0 ms fires only once an event loop runs, here the modal loop of Show_, so this must
  // be called before Show_. The action is copied, because the caller's temporary is gone by then,
  // while the form is held by reference and must outlive the showing. The action has to close the
  // window itself, or Show_ doesn't return.
  QTimer::singleShot(0, [&form, act] {
    QDialog* window = form.Window();
    ASSERT_NE(window, nullptr);
    act(*window);
  });
}

TEST_F(ReportFormsTest, TheFormsBoxesTakeOnlyTheirCharactersAndMoveOnWhenFull) {
  frm_TestFinish form;
  // Mixes digits with a character that the box refuses, to show that the whole paste is dropped
  // and not just the slash.
  QGuiApplication::clipboard()->setText("9/01");
  WhileShown(form, [&](QDialog& window) {
    auto* device0 = window.findChild<QLineEdit*>("txtDeviceID(0)");
    auto* device1 = window.findChild<QLineEdit*>("txtDeviceID(1)");
    auto* owner = window.findChild<QLineEdit*>("txtContainerID(0)");
    auto* number = window.findChild<QLineEdit*>("txtContainerID(1)");
    ASSERT_TRUE(device0 && device1 && owner && number);
    window.activateWindow();
    device0->setFocus();
    // Paste through the context menu's path and Ctrl+V: neither brings the "/" in.
    device0->paste();
    EXPECT_EQ(device0->text(), "");
    QTest::keyClick(device0, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(device0->text(), "");
    // The count covers both tries: together they give a single beep.
    EXPECT_EQ(Bips(), 1u);
    QTest::keyClicks(device0, "a");
    EXPECT_EQ(Bips(), 2u);
    QTest::keyClicks(device0, "0512");
    // The refused "a" left no trace, so these four digits fill the box, and the fourth moves the
    // focus on.
    EXPECT_EQ(device0->text(), "0512");
    EXPECT_EQ(window.focusWidget(), device1);
    QTest::keyClicks(device1, "0001");
    EXPECT_EQ(window.focusWidget(), owner);
    // The digit is refused and the letters are turned into capitals. That makes three characters,
    // so the focus stays until the "u" fills the box.
    QTest::keyClicks(owner, "ab1c");
    EXPECT_EQ(owner->text(), "ABC");
    QTest::keyClicks(owner, "u");
    EXPECT_EQ(window.focusWidget(), number);
    QTest::keyClicks(number, "1234565");
    EXPECT_EQ(form.Text(frm_TestFinish::kContainerID0), "ABCU");
    EXPECT_FALSE(form.StarShown(frm_TestFinish::kDeviceIDStar));
    EXPECT_FALSE(window.findChild<QWidget*>("imgDeviceIDStar")->isVisible());
    // The dealer name hasn't been typed yet, so its star is still there while that of the device
    // ID has gone.
    EXPECT_TRUE(window.findChild<QWidget*>("imgDealerNameStar")->isVisible());
    window.findChild<QLineEdit*>("txtDealerName")->setText("Dealer");
    window.findChild<QPlainTextEdit*>("txtTestRemarks")->setPlainText("one\ntwo");
    window.findChild<QPushButton*>("cmdButton(0)")->click();
  });
  // The steps above run inside this call; the checks below see the form after its window has
  // closed.
  form.Show_(0, "Test Finish - Controller Failed in In-Unit Test", true, true);
  EXPECT_FALSE(form.CancelPressed_());
  EXPECT_EQ(form.GetDataField_(0), "0512-0001");
  EXPECT_EQ(form.GetDataField_(1), "ABCU1234565");
  // The text box separates lines with a line feed alone; the field gives them back with carriage
  // return and line feed.
  EXPECT_EQ(form.GetDataField_(4), "one\r\ntwo");
  // Unlike the failed-test dialog, this form doesn't keep its window between showings.
  EXPECT_EQ(form.Window(), nullptr);
}

TEST_F(ReportFormsTest, TheFormsCloseBoxCountsAsCancel) {
  frm_TestFinish form;
  // QDialog sends Esc and the close box through reject, so calling it stands for both. The fields
  // are valid, so nothing but the closing can cause the Cancel.
  WhileShown(form, [](QDialog& window) { window.reject(); });
  form.Show_(1, "C", false, false, "05120001", "ABCU1234565", "", "Dealer");
  EXPECT_TRUE(form.CancelPressed_());
}

// ---- problem checklist ----

TEST_F(ReportFormsTest, ChecklistItemsMarksEventsAndRefusals) {
  frm_MakeReport checklist;
  std::vector<int32_t> clicks;
  checklist.ItemClick.Connect([&](int32_t& index) { clicks.push_back(index); });
  ScriptedOperator op;
  // Two answers, one for each OK that the checklist is going to refuse.
  op.Answer("Error - Make Report", Toolbox37::hooks::mrOK).Answer("Error - Make Report", Toolbox37::hooks::mrOK);
  auto old = frm_MakeReport::SetResponder([&](frm_MakeReport& c) {
    // Item 0 is the "Other" problem, and the three given texts follow as items 1 to 3.
    EXPECT_EQ(c.ItemCount_(), 4);
    EXPECT_EQ(c.ItemText_(0), "'Other' problem");
    EXPECT_EQ(c.ItemText_(3), "C");
    c.cmdExitButton_Click(0);  // nothing marked
    // A refused OK gives three beeps here, against one in the report data form; the second refusal
    // brings the count to 6.
    EXPECT_EQ(Bips(), 3u);
    c.lstProblems_ItemCheck(1, true);
    // Unmarking raises ItemClick as well and leaves nothing marked, so the next OK depends on
    // "Other" alone.
    c.lstProblems_ItemCheck(1, false);
    c.chkOther_Click(true);
    // Spaces alone don't count as a description.
    c.txtOther("   ");
    c.cmdExitButton_Click(0);  // "Other" without a description
    EXPECT_EQ(Bips(), 6u);
    EXPECT_TRUE(c.Open());
    c.txtOther(" Fan noise ");
    c.cmdExitButton_Click(0);
  });
  checklist.Show_("Caption", "Text", {"A", "B", "C"});
  // The list's rows are one behind the item numbers: row 1 is item 2, reported once for marking
  // and once for unmarking, and the tick of "Other" is item 0.
  EXPECT_EQ(clicks, (std::vector<int32_t>{2, 2, 0}));
  EXPECT_EQ(op.Transcript(), (std::vector<std::string>{
                                 "box Error - Make Report: No problems indicated!             -> 1",
                                 "box Error - Make Report: Description of 'other' problem missing!        -> 1"}));
  EXPECT_EQ(checklist.CancelPressed_(), 0);
  EXPECT_TRUE(checklist.ItemChecked_(0));
  // The description is tested without its outer spaces but handed back with them.
  EXPECT_EQ(checklist.OtherText_(), " Fan noise ");

  // Text typed but "Other" unticked: no other text. Cancel unmarks all.
  frm_MakeReport::SetResponder([](frm_MakeReport& c) {
    c.txtOther("typed");
    c.lstProblems_ItemCheck(0, true);
    c.cmdExitButton_Click(0);
  });
  checklist.Show_("Caption", "Text", {"A", "B"});
  EXPECT_EQ(checklist.OtherText_(), "");
  // Row 0 of the list was marked, which is item 1.
  EXPECT_TRUE(checklist.ItemChecked_(1));
  frm_MakeReport::SetResponder([](frm_MakeReport& c) {
    c.lstProblems_ItemCheck(0, true);
    c.chkOther_Click(true);
    c.cmdExitButton_Click(1);
  });
  checklist.Show_("Caption", "Text", {"A", "B"});
  frm_MakeReport::SetResponder(old);
  // The result is a number, -1 for Cancel and 0 otherwise, so compare it as such and not with
  // true.
  EXPECT_EQ(checklist.CancelPressed_(), -1);
  for (int32_t i = 0; i < checklist.ItemCount_(); ++i) EXPECT_FALSE(checklist.ItemChecked_(i));
  // Two texts and "Other" make items 0 to 2; 3 is the first index past the end.
  EXPECT_THROW(checklist.ItemText_(3), Toolbox37::Error);
}

TEST_F(ReportFormsTest, ChecklistWindowMarksThroughItsControls) {
  frm_MakeReport checklist;
  std::vector<int32_t> clicks;
  checklist.ItemClick.Connect([&](int32_t& index) { clicks.push_back(index); });
  WhileShown(checklist, [&](QDialog& window) {
    auto* list = window.findChild<QListWidget*>("lstProblems");
    auto* other = window.findChild<QPlainTextEdit*>("txtOther");
    ASSERT_TRUE(list && other);
    // Only the given texts are rows of the list; "Other" has a check box of its own, which also
    // opens the text box.
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(other->isEnabled());
    list->item(1)->setCheckState(Qt::Checked);
    window.findChild<QAbstractButton*>("chkOther")->click();
    EXPECT_TRUE(other->isEnabled());
    other->setPlainText("Smell");
    window.findChild<QPushButton*>("cmdExitButton(0)")->click();
  });
  checklist.Show_("Make Report", "Please indicate which test failed.", {"LED test failed", "LCD test failed"});
  EXPECT_EQ(clicks, (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(checklist.CancelPressed_(), 0);
  EXPECT_TRUE(checklist.ItemChecked_(2));
  EXPECT_EQ(checklist.OtherText_(), "Smell");

  // Shows the same object again, which must not keep the 0 of the showing that ended with OK.
  WhileShown(checklist, [](QDialog& window) { window.reject(); });
  checklist.Show_("Make Report", "Text", {"A"});
  EXPECT_EQ(checklist.CancelPressed_(), -1);
}

// ---- log details ----

std::vector<std::string> Values(const std::string& tag) {
  std::vector<std::string> values;
  for (int i = 1; i <= 10; ++i) values.push_back(tag + std::to_string(i));
  return values;
}

TEST_F(ReportFormsTest, LogDetailsRowsNumberingAndDetailsOfRowOne) {
  frm_TestLogDetails details;
  for (const char* tag : {"a", "b", "c"}) details.AddItem_(Values(tag));
  details.ClearAll_();
  // The three rows are still there after ClearAll_, and their numbers start at 1.
  ASSERT_EQ(details.Rows().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(details.Rows()[i][0], std::to_string(i + 1));
  WhileShown(details, [&](QDialog& window) {
    auto* table = window.findChild<QTableWidget*>("lsvTestLog");
    auto* box = window.findChild<QPlainTextEdit*>("txtTestLogItem");
    ASSERT_TRUE(table && box);
    EXPECT_EQ(table->columnCount(), 11);
    EXPECT_EQ(table->horizontalHeaderItem(7)->text(), "Error Description");
    // Row 2 is the third item, and column 1 holds its first value because column 0 holds the
    // number.
    EXPECT_EQ(table->item(2, 1)->text(), "c1");
    EXPECT_TRUE(box->toPlainText().startsWith("No.: "));
    // The details box is filled from the first row before anything is selected. The last value is
    // looked for because it shows that the text runs to the final column.
    EXPECT_TRUE(box->toPlainText().contains("a10"));
    // A change of the current row alone has to refill the details box.
    table->setCurrentCell(1, 0);
    EXPECT_TRUE(box->toPlainText().contains("b10"));
    window.findChild<QPushButton*>("cmd_Close")->click();
  });
  details.Show_("Caption");
  // Closing unloaded it: numbering starts again, columns set up anew once.
  EXPECT_TRUE(details.Rows().empty());
  details.AddItem_(Values("d"));
  details.AddItem_(Values("e"));
  EXPECT_EQ(details.Rows()[0][0], "1");
  // One set-up for the rows before the showing and one after it; the second item added since then
  // needs none.
  EXPECT_EQ(details.ColumnSetUps(), 2);
  // Eleven values are one more than the columns next to the number can take.
  EXPECT_THROW(details.AddItem_(std::vector<std::string>(11, "x")), Toolbox37::Error);
}

TEST_F(ReportFormsTest, LogDetailsCopyPutsTheTableAsTextOnTheClipboard) {
  // Fixes the date and time so that the first copied line is known; the text stops at the minutes,
  // so the 9 seconds don't appear.
  Toolbox37::ScopedWallClock wall(Toolbox37::Date::FromParts(2024, 3, 5, 14, 7, 9));
  frm_TestLogDetails details;
  details.AddItem_(Values("a"));
  details.AddItem_(Values("b"));
  auto old = frm_TestLogDetails::SetResponder([](frm_TestLogDetails& d) { d.Toolbar1_ButtonClick("Copy"); });
  details.Show_("Test Log Details  -  In-Unit Test / Cables");
  frm_TestLogDetails::SetResponder(old);
  const std::string copied = Toolbox37::cp1252::FromQString(QGuiApplication::clipboard()->text());
  const std::string rule(60, '=');
  // Each line: the title, ": ", tabs up to the common label width, the value.
  std::vector<std::string> lines;
  size_t start = 0;
  // Cuts at each line end and steps over its two characters. The last line has no line end, so it
  // is added after the loop.
  for (size_t end; (end = copied.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(copied.substr(start, end - start));
  lines.push_back(copied.substr(start));
  // Five lines of heading, twelve for each of the two rows (eleven columns and an empty line) and
  // the closing rule: 30 in all.
  ASSERT_EQ(lines.size(), 5u + 12u + 12u + 1u);
  EXPECT_EQ(lines[0], "2024-03-05 14:07");
  EXPECT_EQ(lines[1], rule);
  EXPECT_EQ(lines[2], "Test Log Details  -  In-Unit Test / Cables");
  EXPECT_EQ(lines[3], rule);
  EXPECT_EQ(lines[4], "");
  const auto& columns = frm_TestLogDetails::Columns();
  for (size_t row = 0; row < 2; ++row) {
    for (size_t c = 0; c < 11; ++c) {
      const std::string& line = lines[5 + row * 12 + c];
      const std::string label = columns[c].first + ": ";
      ASSERT_EQ(line.substr(0, label.size()), label) << line;
      // Skips the tabs without counting them, so the test doesn't depend on the common label
      // width.
      const size_t value = line.find_first_not_of('\t', label.size());
      EXPECT_GE(value, label.size()) << line;
      const std::string expected = c == 0 ? std::to_string(row + 1) : std::string(row ? "b" : "a") + std::to_string(c);
      EXPECT_EQ(line.substr(value), expected);
    }
    EXPECT_EQ(lines[5 + row * 12 + 11], "");
  }
  EXPECT_EQ(lines.back(), rule);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
