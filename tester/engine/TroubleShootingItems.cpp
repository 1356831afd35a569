// The items of the offline troubleshooting wizard: the question tree (the yes-child of item n is 2n, the no-child
// 2n+1, except that "#0015" Yes joins "#0014"), its conclusions, its "To do:" endings and the report confirmation.
#include <cstddef>
#include <cstdint>

#include "tester/engine/frm_TroubleShooting.h"

namespace RZ5KTest {
namespace {

// Red is in the low byte and blue in the high one: 0xC0FFFF is red 0xFF, green 0xFF, blue 0xC0. In
// the table this colour goes with the items that have applyUserResponse set.
constexpr int32_t kQuestionColor = 0xC0FFFF;  // (255, 255, 192)
// The same bytes the other way round, which gives red 0xC0 with full green and blue.
constexpr int32_t kResultColor = 0xFFFFC0;    // (192, 255, 255): conclusions and "To do:"
// Used by "*ConfirmReport" alone; the bytes DB, FC, FD are blue 219, green 252 and red 253.
constexpr int32_t kConfirmColor = 0xDBFCFD;   // (253, 252, 219)

// Shared by "#0024", "#0026" and "#0050", three different paths that end in the same conclusion.
// An edit here changes the text of all three.
constexpr const char* kSerialPortDefective = "Conclusion:\r\nController faulty - Serial port probably defective.";
// Shared by "#0027", "#0029" and "#0057", each reached by answering No to a checklist. "#0031" and
// "#0051" have their own wording and don't follow a change made here.
constexpr const char* kCorrectTheFault =
    "To do:\r\n\r\n1) Switch circuit breaker OFF.\r\n\r\n2) Correct the fault.\r\n\r\n3) Switch circuit breaker ON.\r\n\r\n"
    "4) Test again.";

// The arguments of the add-item routine, in its order.
struct ItemDefinition {
  // The table fills these members by position, so a new or moved member needs the same change in
  // every row. The key is what the button targets of other rows refer to, so renaming one means
  // changing those as well. Numbered keys follow the tree: "#0028" leads to "#0056" on Yes and
  // "#0057" on No.
  const char* key;
  // The question, conclusion or instruction itself. Line breaks are written as CR LF, and a
  // checklist asks for one answer to cover all its points.
  const char* text1;
  // An extra tip or note, set only in "#0001" and "#0003". It starts with two line breaks, which
  // set it apart when it follows text1; the other rows leave it empty.
  const char* text2;
  // The ampersand stands before the access-key letter, as in Windows captions: "I &Confirm" marks
  // the C.
  const char* button1Text;
  // Either the key of another row or one of "*Exit", "*ReportConfirmed" and "*ReportRejected",
  // which have no row in this table. In a question this is the Yes branch.
  const char* button1KeyNext;
  // Empty in the conclusions and "To do:" rows, which offer a single button.
  const char* button2Text;
  // The No branch of a question, or the rejection of the report. It is empty exactly where
  // button2Text is empty.
  const char* button2KeyNext;
  // One of the three colours above, chosen by the kind of item: question, result or confirmation.
  int32_t backColor;
  // True for the questions and false for the conclusions, the "To do:" rows and the confirmation,
  // whose buttons don't answer a check.
  bool applyUserResponse;
  // True for the "To do:" rows and "*ConfirmReport". A conclusion has false because its button
  // still leads on to "*ConfirmReport".
  bool finish;
};

// clang-format off
constexpr ItemDefinition kItems[] = {
    {"#0001",
     "Check controller:\r\nDoes the red reset-indicator LED blink?",
     "\r\n\r\nTip:\r\nReset-indicator LED is located on right side of the controller.",
     "&Yes", "#0002", "&No", "#0003", kQuestionColor, true, false},
    {"#0002",
     "Conclusion:\r\nController faulty - Resetting.",
     "",
     "&Make Report", "*ConfirmReport", "", "", kResultColor, false, false},
    {"#0003",
     "Check controller:\r\nIs there any light in LED display or text in LCD display?",
     "\r\n\r\nNote:\r\nUnder some circumstances it can take up to several minutes before any text can be seen in LCD after power-on.",
     "&Yes", "#0006", "&No", "#0007", kQuestionColor, true, false},
    {"#0006",
     "Check controller:\r\nDoes the LCD display show '---- TestMode ----'?",
     "",
     "&Yes", "#0012", "&No", "#0013", kQuestionColor, true, false},
    {"#0007",
     "Check MRB:\r\nIs there light in the red LED beside connector J15?",
     "",
     "&Yes", "#0014", "&No", "#0015", kQuestionColor, true, false},
    {"#0012",
     "Has this PC - and communication cable - been online with a known-good controller today?",
     "",
     "&Yes", "#0024", "&No", "#0025", kQuestionColor, true, false},
    {"#0013",
     "Please check:\r\n\r\n1) Communication cable connected properly in both ends. Yes/No?\r\n   Important: Make sure that the connector marked 'PC COM' is connected to the PC.\r\n\r\n2) Using original communication cable. Yes/No?\r\n\r\nCould you answer Yes to BOTH?",
     "",
     "&Yes", "#0026", "&No", "#0027", kQuestionColor, true, false},
    {"#0014",
     "Please check:\r\n\r\n1) Power switch is OK and set to ON. Yes/No?\r\n\r\n2) Low voltage AC supply (transformer) is verified OK. Yes/No?\r\n\r\n3) Fuse for low voltage AC supply (transformer) is verified OK. Yes/No?\r\n\r\n4) Main fuse(s) on controller verified OK. Yes/No?\r\n   Note: Not accessible on some controllers. In that case, ignore this item.\r\n\r\nCould you answer Yes to ALL?",
     "",
     "&Yes", "#0028", "&No", "#0029", kQuestionColor, true, false},
    {"#0015",
     "Please check:\r\n\r\n1) Power to container unit verified OK. Yes/No?\r\n\r\n2) Circuit breaker set to ON. Yes/No?\r\n\r\nCould you answer Yes to BOTH?",
     "",
     "&Yes", "#0014", "&No", "#0031", kQuestionColor, true, false},
    {"#0024",
     kSerialPortDefective,
     "",
     "&Make Report", "*ConfirmReport", "", "", kResultColor, false, false},
    {"#0025",
     "Please check:\r\n\r\n1) COM port and COM port settings in program is verified OK. Yes/No?\r\n\r\n2) Communication cable connected properly in both ends. Yes/No?\r\n   Important: Make sure that the connector marked 'PC COM' is connected to the PC.\r\n\r\n3) Communication cable is verified OK. Yes/No?\r\n\r\n4) PC is verified OK. Yes/No?\r\n\r\nCould you answer Yes to ALL?",
     "",
     "&Yes", "#0050", "&No", "#0051", kQuestionColor, true, false},
    {"#0026",
     kSerialPortDefective,
     "",
     "&Make Report", "*ConfirmReport", "", "", kResultColor, false, false},
    {"#0027",
     kCorrectTheFault,
     "",
     "&OK", "*Exit", "", "", kResultColor, false, true},
    {"#0028",
     "Please check:\r\n\r\n1) Interconnecting cable P2 (37-pole sub-D) is verified OK. Yes/No?\r\n\r\n2) Interconnecting cable P2 (37-pole sub-D) is properly connected in both ends. Yes/No?\r\n\r\n3) Insertion test cable (37-pole sub-D) is verified OK. Yes/No?\r\n\r\n4) Insertion test cable (37-pole sub-D) is properly connected in both ends. Yes/No?\r\n\r\nCould you answer Yes to ALL?",
     "",
     "&Yes", "#0056", "&No", "#0057", kQuestionColor, true, false},
    {"#0029",
     kCorrectTheFault,
     "",
     "&OK", "*Exit", "", "", kResultColor, false, true},
    {"#0031",
     "To do:\r\n\r\n1) Investigate problem.\r\n\r\n2) Correct the fault.\r\n\r\n3) Test again.",
     "",
     "&OK", "*Exit", "", "", kResultColor, false, true},
    {"#0050",
     kSerialPortDefective,
     "",
     "&Make Report", "*ConfirmReport", "", "", kResultColor, false, false},
    {"#0051",
     "To do:\r\n\r\n1) Switch circuit breaker OFF.\r\n\r\n2) Verify that your PC - and communication cable - can go online with another (known-good) controller or unit.\r\n\r\n3) When done, test this unit again.",
     "",
     "&OK", "*Exit", "", "", kResultColor, false, true},
    {"#0056",
     "Conclusion:\r\nController faulty - Internal power supply probably defective.",
     "",
     "&Make Report", "*ConfirmReport", "", "", kResultColor, false, false},
    {"#0057",
     kCorrectTheFault,
     "",
     "&OK", "*Exit", "", "", kResultColor, false, true},
    {"*ConfirmReport",
     "Report is ready.\r\n\r\nPlease confirm (or reject) that the information is correct and accurate.\r\n\r\n\r\n------------------------------------ Report ------------------------------------\r\n",
     "",
     "I &Confirm", "*ReportConfirmed", "I &Reject", "*ReportRejected", kConfirmColor, false, true},
};
// clang-format on

}  // namespace

// Adds the rows in table order, starting with "#0001". Several neighbouring arguments have the
// same type, so two swapped ones would still compile; keep this call in step with both the struct
// and zAddItem.
void frm_TroubleShooting::zDefineItems() {
  for (const ItemDefinition& d : kItems)
    zAddItem(d.key, d.text1, d.text2, d.button1Text, d.button1KeyNext, d.button2Text, d.button2KeyNext, d.backColor,
             d.applyUserResponse, d.finish);
}

}  // namespace RZ5KTest
