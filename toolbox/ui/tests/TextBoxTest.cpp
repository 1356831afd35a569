// The text-box members of Utl.CSpc, and the key-press check that no paste bypasses.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "ControlTestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/KeyPress.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"

using namespace Toolbox37;
using testsupport::Raised;

namespace {

class TextBoxTest : public testsupport::ControlTest {
 protected:
  clsUtil__CtrlSpecFunc& cspc = detail::Internal<clsUtil__CtrlSpecFunc>();
  // The cursor is set after the text because setText moves it to the end.
  QLineEdit* Box(const char* text, int selStart) {
    auto* box = Add<QLineEdit>("txtValue");
    box->setText(text);
    box->setCursorPosition(selStart);
    return box;
  }
};

TEST(NumberKeys, TheKeyRulesOfEachNumberType) {
  // selStart is where the key would land. A minus passes only for a signed type, at position 0,
  // and with no minus there yet: "5" takes it at 0 but not at 1, and "-5" refuses a second one. A
  // decimal type takes one point, so "1" accepts it and "1.5" does not. Hexadecimal takes letters
  // up to F in either case, but no sign.
  struct Case {
    int32_t type;
    char key;
    const char* text;
    int32_t selStart;
    bool passes;
  } cases[] = {
      {ccsb_IntegerSigned_, '-', "", 0, true},     {ccsb_IntegerSigned_, '-', "5", 1, false},
      {ccsb_IntegerSigned_, '-', "-5", 0, false},  {ccsb_IntegerSigned_, '-', "5", 0, true},
      {ccsb_IntegerUnsigned_, '-', "", 0, false},  {ccsb_IntegerUnsigned_, '7', "12", 2, true},
      {ccsb_IntegerSigned_, '.', "1", 1, false},   {ccsb_DecimalSigned_, '.', "1", 1, true},
      {ccsb_DecimalSigned_, '.', "1.5", 3, false}, {ccsb_DecimalUnsigned_, '-', "", 0, false},
      {ccsb_DecimalSigned_, '-', "", 0, true},     {ccsb_Hexadecimal_, 'F', "", 0, true},
      {ccsb_Hexadecimal_, 'a', "", 0, true},       {ccsb_Hexadecimal_, 'g', "", 0, false},
      {ccsb_Hexadecimal_, '-', "", 0, false},      {ccsb_IntegerUnsigned_, 'x', "", 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::NumberKeyPasses(c.type, c.key, c.text, c.selStart), c.passes)
        << c.type << " '" << c.key << "' \"" << c.text << "\" " << c.selStart;
  // The editing keys pass for every type.
  for (int32_t type = 0; type <= 4; ++type)
    for (int16_t key : {8, 3, 22, 24, 26}) EXPECT_TRUE(detail::NumberKeyPasses(type, key, "-1.", 2)) << type << key;

  // Here a whole text is judged, not one key. "1-2" fails on its inner minus, and "12\b" fails
  // although backspace passes as a key, since a control character has no place in the finished
  // text.
  EXPECT_TRUE(detail::TextFitsNumberType(ccsb_DecimalSigned_, "-12.5"));
  EXPECT_FALSE(detail::TextFitsNumberType(ccsb_DecimalSigned_, "1-2"));
  EXPECT_FALSE(detail::TextFitsNumberType(ccsb_IntegerUnsigned_, "12\b"));
  EXPECT_TRUE(detail::TextFitsNumberType(ccsb_Hexadecimal_, "00fF"));
}

TEST(NumberKeys, TemplatesAllowDigitsPerPart) {
  // The signs # before and after the point set the most digits for each part; fewer are allowed.
  // With "+##.#", "12.5" fits, "123" has three digits before the point and "1.25" two after it. A
  // leading + forbids the minus, which "##" accepts in front of "1" but not behind it. An h or H
  // asks for hexadecimal digits, at most as many as there are # signs. An empty text fits "+##.#",
  // while an empty template refuses "1".
  struct Case {
    const char* templ;
    const char* text;
    bool fits;
  } cases[] = {
      {"+##.#", "12.5", true}, {"+##.#", "123", false}, {"+##.#", "-1", false}, {"+##.#", "1.25", false},
      {"+##.#", "", true},     {"+##.#", "1.2.", false}, {"h####", "1aF", true}, {"h####", "12345", false},
      {"h####", "1.2", false}, {"H##", "fF", true},      {"##", "-1", true},     {"##", "1-", false},
      {"##", "1a", false},     {"###", "12 ", false},    {"#.##", ".99", true},  {"", "1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::TextFitsTemplate(c.templ, c.text), c.fits) << c.templ << " \"" << c.text << "\"";
}

TEST_F(TextBoxTest, CheckKeyRefusesWithOneBeepAndOptionallyARedBoxAndAMessage) {
  QLineEdit* box = Box("12", 2);
  // The key is passed by reference and comes back as 0 when refused. A minus at position 2 of "12"
  // is not in front, so even a signed integer refuses it.
  int16_t key = '-';
  cspc.TextBox_CheckKey(box, ccsb_IntegerSigned_, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(boxes.empty());

  // The colour is read inside the handler because the box is red only while the message is open.
  // 255 is pure red, as red is the lowest byte; -1 would mean that the handler never ran.
  int32_t colourDuringBox = -1;
  hooks::SetMsgBoxHandler([&](const hooks::MsgBoxRequest& r) {
    boxes.push_back(r);
    colourDuringBox = ui::GetProperty(box, "BackColor").ToLong();
    return hooks::mrOK;
  });
  int32_t before = ui::GetProperty(box, "BackColor").ToLong();
  key = '-';
  cspc.TextBox_CheckKey(box, ccsb_IntegerUnsigned_, key, true);
  EXPECT_EQ(key, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Input is inconsistent with the 'unsigned integer' number-format!");
  EXPECT_EQ(boxes[0].Title, "Error - Illegal Input");
  EXPECT_EQ(boxes[0].Style, hooks::mbInformation);
  EXPECT_EQ(colourDuringBox, 255);
  EXPECT_EQ(ui::GetProperty(box, "BackColor").ToLong(), before);

  key = '5';
  cspc.TextBox_CheckKey(box, ccsb_IntegerUnsigned_, key, true);
  EXPECT_EQ(key, '5');
  // Two refusals gave two beeps; the accepted '5' adds none and keeps its value.
  EXPECT_EQ(beeps, 2);

  // An unknown number type shows its box and leaves the key alone.
  key = 'x';
  cspc.TextBox_CheckKey(box, 5, key);
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(boxes.back().Text, "sw-err");
  EXPECT_EQ(boxes.back().Title, "ChkVal_TextBoxKeyPress");
  EXPECT_EQ(boxes.back().Style, hooks::mbCritical);
}

TEST_F(TextBoxTest, CheckValueKeepsThePassingTextInTagAndFallsBackToIt) {
  QLineEdit* box = Box("12.5", 4);
  cspc.TextBox_CheckValue(box, "+##.#");
  // Tag holds the last passing text and the cursor position, joined by "|".
  EXPECT_EQ(ui::GetProperty(box, "Tag").ToString(), "12.5|4");
  box->setText("123");
  box->setCursorPosition(1);
  // "123" has three digits before the point where two are allowed, so the text and the cursor both
  // come back from "12.5|4". The true asks for the message as well as the beep.
  cspc.TextBox_CheckValue(box, "+##.#", true);
  EXPECT_EQ(box->text(), "12.5");
  EXPECT_EQ(box->cursorPosition(), 4);
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Input inconsistant with format-specification: +##.#");

  // Nothing kept yet: the box empties.
  QLineEdit* fresh = Box("-1", 2);
  fresh->setObjectName("txtFresh");
  cspc.TextBox_CheckValue(fresh, "+##.#");
  EXPECT_EQ(fresh->text(), "");
  // A Tag without "|" is the whole text to go back to.
  fresh->setText("zz");
  ui::SetProperty(fresh, "Tag", Variant("7"));
  cspc.TextBox_CheckValue(fresh, "##");
  EXPECT_EQ(fresh->text(), "7");
}

TEST_F(TextBoxTest, HighlightZeroFillAndShowRightMost) {
  QLineEdit* box = Box("42", 0);
  // The fill takes its width from MaxLength: "42" with a limit of 5 gets three zeros in front.
  box->setMaxLength(5);
  cspc.TextBox_ZeroFill(box);
  EXPECT_EQ(box->text(), "00042");
  cspc.TextBox_HighlightText(box);
  EXPECT_EQ(box->selectedText(), "00042");
  // Moving to the right end also drops the selection that the highlight made.
  cspc.TextBox_ShowRightMost(box);
  EXPECT_FALSE(box->hasSelectedText());
  EXPECT_EQ(box->cursorPosition(), 5);
  // MaxLength 0 (no limit) and a text: the fill fails.
  box->setMaxLength(32767);
  // 32767 is the default limit of a QLineEdit and counts as no limit, so there is no width to fill
  // to.
  EXPECT_EQ(Raised([&] { cspc.TextBox_ZeroFill(box); }).Number(), errInvalidProcedureCall);
}

TEST_F(TextBoxTest, AddTextAndAddLineAppendAtTheRealEnd) {
  auto* log = Add<QPlainTextEdit>("txtLog");
  // A line break goes in front of the new line, and only when the box already holds text; the
  // first line therefore gets none, and AddText adds none either. Breaks read back as "\r\n".
  cspc.TextBox_AddLine(log, "first");
  EXPECT_EQ(ui::GetProperty(log, "Text").ToString(), "first");
  cspc.TextBox_AddLine(log, "second");
  cspc.TextBox_AddText(log, "+");
  EXPECT_EQ(ui::GetProperty(log, "Text").ToString(), "first\r\nsecond+");

  // Beyond 30000 characters the new text still goes to the end, wherever the cursor was.
  std::string longText(40000, 'x');
  ui::SetProperty(log, "Text", Variant(longText));
  ui::SetProperty(log, "SelStart", Variant(int32_t{10}));
  cspc.TextBox_AddLine(log, "end");
  std::string now = ui::GetProperty(log, "Text").ToString();
  // 40000 characters, two for the break and three for "end". Position 39998 is thus the
  // second-last x.
  EXPECT_EQ(now.size(), 40005u);
  EXPECT_EQ(now.substr(39998), "xx\r\nend");
}

TEST_F(TextBoxTest, LineInformationFollowsTheCursor) {
  auto* box = Add<QPlainTextEdit>("txtLines", 0, 0, 6000, 3000);
  ui::SetProperty(box, "ScrollBars", Variant(int16_t{3}));  // no wrapping
  ui::SetProperty(box, "Text", Variant("one\r\ntwo two\r\nthree\r\n"));
  // The break after "three" starts an empty fourth line, which counts.
  EXPECT_EQ(cspc.TextBox_LineCount(box), 4);
  ui::SetProperty(box, "SelStart", Variant(int32_t{10}));  // "o" of the second "two"
  EXPECT_EQ(cspc.TextBox_LineNumber(box), 1);
  EXPECT_EQ(cspc.TextBox_LineLength(box), 7);
  EXPECT_EQ(cspc.TextBox_LineText(box), "two two");
  ui::SetProperty(box, "SelStart", Variant(int32_t{12}));
  ui::SetProperty(box, "SelLength", Variant(int32_t{3}));  // the cursor is the selection's end: line 3
  // "two two" ends at 5 + 7 = 12 and its break takes 12 and 13, so the next line starts at 14. The
  // cursor at 12 + 3 = 15 is one character into "three".
  EXPECT_EQ(cspc.TextBox_CursorPos(box), 15);
  EXPECT_EQ(cspc.TextBox_LineNumber(box), 2);
  EXPECT_EQ(cspc.TextBox_LineText(box), "three");

  QLineEdit* single = Box("abc", 1);
  EXPECT_EQ(cspc.TextBox_LineCount(single), 1);
  EXPECT_EQ(cspc.TextBox_LineText(single), "abc");
}

TEST_F(TextBoxTest, ResizeHeightToTextClampsTheLines) {
  // A fixed line height of 195 makes the expected heights independent of the fonts installed. The
  // handler is global, so the old one is kept and put back at the end.
  auto old = hooks::SetTextMeasureHandler([](const hooks::FontSpec&, std::string_view) {
    return hooks::TextExtent{100, 195};
  });
  auto* box = Add<QPlainTextEdit>("txtLines");
  std::string text;
  // 2500 breaks and a last line make 2501 lines, well over the 1000 that are counted.
  for (int i = 0; i < 2500; ++i) text += "line\r\n";
  text += "last";
  ui::SetProperty(box, "Text", Variant(text));
  cspc.TextBox_ResizeHeightToText(box);
  EXPECT_DOUBLE_EQ(Get(box, "Height"), 195.0 * 1000 + 90);
  ui::SetProperty(box, "Text", Variant(""));
  ui::SetProperty(box, "ScrollBars", Variant(int16_t{1}));
  // The 3 is a least number of lines, so an empty box still gets 195 * 3 + 90 = 675; the scroll
  // bar setting adds 270, giving 945.
  cspc.TextBox_ResizeHeightToText(box, 3);
  EXPECT_DOUBLE_EQ(Get(box, "Height"), 195.0 * 3 + 90 + 270);
  hooks::SetTextMeasureHandler(old);
}

TEST_F(TextBoxTest, ScrollMovesTheBarsAndRefusesOtherDirections) {
  auto* box = Add<QPlainTextEdit>("txtLines", 0, 0, 3000, 1500);
  ui::SetProperty(box, "ScrollBars", Variant(int16_t{3}));
  // Many long lines overfill the box both ways, so both bars have room to move.
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(300, 'w') + "\r\n";
  ui::SetProperty(box, "Text", Variant(text));
  // The bars get their ranges from the layout, so the form is shown and its events handled before
  // scrolling.
  form->show();
  QApplication::processEvents();
  cspc.TextBox_Scroll(box, ccsa_Vertical_, 5);
  EXPECT_EQ(box->verticalScrollBar()->value(), 5);
  cspc.TextBox_Scroll(box, ccsa_Horizontal_, 3);
  // A horizontal step is one average character width in pixels, while the vertical bar counts in
  // lines.
  EXPECT_EQ(box->horizontalScrollBar()->value(), 3 * box->fontMetrics().averageCharWidth());
  Error e = Raised([&] { cspc.TextBox_Scroll(box, 2, 1); });
  EXPECT_EQ(e.Source(), "TextBox_Scroll");
  EXPECT_EQ(e.Description(), "sw-err");
}

TEST_F(TextBoxTest, TheNumberCheckHoldsForTypedKeysAndPastes) {
  QLineEdit* box = Box("", 0);
  ui::InstallNumberKeyCheck(box, ccsb_IntegerUnsigned_);
  // The minus and the x are refused one by one with a beep each, and the digits around them stay.
  QTest::keyClicks(box, "1-2x3");
  EXPECT_EQ(box->text(), "123");
  EXPECT_EQ(beeps, 2);
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "12");
  // A paste (any change that no typing could give) is taken back.
  box->insert("4-5");
  // The paste is undone as a whole, not filtered down to "45", and costs one beep. The accepted
  // "45" below then goes in at the cursor.
  EXPECT_EQ(box->text(), "12");
  EXPECT_EQ(beeps, 3);
  box->insert("45");
  EXPECT_EQ(box->text(), "1245");

  // A handler may also put another character in the key's place.
  QLineEdit* upper = Box("", 0);
  // The handler changes the key through the reference: 'a' is 97 and becomes 65, 'A', while 0
  // drops the key altogether.
  new ui::KeyPressFilter(upper, [](int16_t& ascii) {
    if (ascii >= 'a' && ascii <= 'z') ascii = static_cast<int16_t>(ascii - 32);
    if (ascii == '#') ascii = 0;
  });
  QTest::keyClicks(upper, "ab#1");
  EXPECT_EQ(upper->text(), "AB1");

  // Ctrl+V gives the control character 22, one of the editing keys that pass for each type. An
  // arrow key has no character and gives 0. The euro sign becomes its Windows-1252 code.
  EXPECT_EQ(ui::KeyAsciiOf(Qt::Key_V, Qt::ControlModifier, "\x16"), 22);
  EXPECT_EQ(ui::KeyAsciiOf(Qt::Key_Left, Qt::NoModifier, ""), 0);
  EXPECT_EQ(ui::KeyAsciiOf(Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC))), 0x80);  // the euro sign
}

TEST_F(TextBoxTest, TabMovesTheFocusOutOfANumberBoxAndProgramTextsStay) {
  auto* first = Add<QLineEdit>("txtFirst", 0, 0);
  auto* second = Add<QLineEdit>("txtSecond", 0, 600);
  ui::InstallNumberKeyCheck(first, ccsb_IntegerUnsigned_, true);
  ui::InstallNumberKeyCheck(second, ccsb_IntegerUnsigned_, true);
  form->show();
  // A widget has the focus only inside the active window, so the form is shown and made active
  // before setFocus.
  QApplication::setActiveWindow(form.get());
  first->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(first->hasFocus());
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(second->hasFocus());
  QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(first->hasFocus());
  // Out of a multi-line number box too.
  auto* lines = Add<QPlainTextEdit>("txtLines", 0, 1200);
  ui::InstallNumberKeyCheck(lines, ccsb_IntegerUnsigned_, true);
  lines->show();
  lines->setFocus();
  ASSERT_TRUE(lines->hasFocus());
  QTest::keyClick(lines, Qt::Key_Tab);
  EXPECT_FALSE(lines->hasFocus());
  // A QPlainTextEdit by default takes Tab as a character, so the empty text matters as much as the
  // lost focus.
  EXPECT_EQ(lines->toPlainText(), "");
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(boxes.empty());
  // Tab counts as a key without a character, like the arrow keys, which leaves it free to move the
  // focus.
  EXPECT_EQ(ui::KeyAsciiOf(Qt::Key_Tab, Qt::NoModifier, "\t"), 0);

  // A refused key still beeps and explains; a text the program writes is shown as written (only typing and
  // pasting are checked), and the operator's edits go on from it.
  QTest::keyClick(first, Qt::Key_X);
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Input is inconsistent with the 'unsigned integer' number-format!");
  first->setText("-5");
  EXPECT_EQ(first->text(), "-5");
  EXPECT_EQ(beeps, 1);
  // Typing over the selection replaces "-5" by "4", and that becomes the text to which the refused
  // "x" below returns.
  first->selectAll();
  QTest::keyClicks(first, "4");
  EXPECT_EQ(first->text(), "4");
  first->insert("x");
  EXPECT_EQ(first->text(), "4");
  EXPECT_EQ(beeps, 2);
}

}  // namespace
