/*
 * Carries out small jobs on single controls, collections and dictionaries by reading and setting
 * their properties through the ui layer, after checking the arguments. Failed checks mostly raise
 * an error that names the method or kind of control. The text-box line queries share one path: the
 * cursor position comes from the selection, LinesOf lists the displayed lines, and LineOfPosition
 * picks the line that holds the cursor. Column widths are worked out by a separate function that
 * touches no control. The one state kept between calls is the directory chosen last;
 * TextBox_CheckValue keeps its memory in the box's own Tag.
 */
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>

#include <cmath>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/Val.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/clsUtil__Font.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"

namespace Toolbox37 {

namespace {

// Raises with the caller's name as source, so that the error points at the public method and not
// at this helper.
ui::ListView* NeedListView(ui::ListView* lv, const char* source) {
  if (!lv) RaisePlatform(errObjectNotSet, source);
  return lv;
}

// Decides between position and text: 16-bit and 32-bit integers are positions. A text "2" is not,
// so RowOf looks for a row with the text "2" and does not take row 2.
bool IsWholeNumber(const Variant& v) { return v.Holds<int16_t>() || v.Holds<int32_t>(); }

// A row argument: a position, or the row whose text it is.
int32_t RowOf(ui::ListView* lv, const Variant& row) {
  if (IsWholeNumber(row)) return row.ToLong();
  return lv->FindItem(row.ToString());
}

// Has to run before RowOf, which would turn any other type, such as a double 2.0, into text and
// search for that.
void CheckRowOrColumn(const Variant& v, const char* source) {
  if (!IsWholeNumber(v) && !v.IsString()) RaisePlatform(errTypeMismatch, source);
}

void ShowInTextDialog(const std::string& caption, const std::string& text) {
  cls_frmUtil_TextDialog dialog;
  dialog.Show(ucModal_, caption, text);
}

[[noreturn]] void ShowOptionError() { Raise(LibError, detail::OwnFileStem(), "SW-Err 163335"); }

// A red box while the message is up; the box's own colour afterwards.
void FlashRedAround(QWidget* box, const std::string& message) {
  // The colour is read before it is overwritten, and put back once the message box call has
  // returned.
  Variant before = ui::GetProperty(box, "BackColor");
  ui::SetProperty(box, "BackColor", Variant(int32_t{255}));
  hooks::MsgBox(message, hooks::mbInformation, "Error - Illegal Input");
  ui::SetProperty(box, "BackColor", before);
}

std::string Text(QWidget* box) { return ui::GetProperty(box, "Text").ToString(); }
int32_t Long(QWidget* box, const char* name) { return ui::GetProperty(box, name).ToLong(); }

// The lines of a text box as shown: start and length in the box's positions.
struct Line {
  int start = 0, length = 0;
};
// Each paragraph is split into its laid-out rows, with starts counted from the beginning of the
// document. For example, "abcdef" wrapped after "abc" and followed by a paragraph "gh" gives
// {0,3}, {3,3}, {7,2}; position 6 is the paragraph break.
std::vector<Line> LinesOf(QWidget* box) {
  if (!box) RaisePlatform(errObjectNotSet, "TextBox");
  QTextDocument* doc = nullptr;
  if (auto* e = qobject_cast<QPlainTextEdit*>(box)) doc = e->document();
  if (auto* e = qobject_cast<QTextEdit*>(box)) doc = e->document();
  if (!doc) {
    if (!qobject_cast<QLineEdit*>(box)) RaisePlatform(errObjectDoesNotSupport, "TextBox");
    // A single-line edit has no document, so its whole text is one line, even when it is empty.
    return {Line{0, static_cast<int>(qobject_cast<QLineEdit*>(box)->text().size())}};
  }
  std::vector<Line> lines;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextLayout* layout = b.layout();
    if (layout && layout->lineCount() > 0) {
      for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine l = layout->lineAt(i);
        // textStart counts from the start of the block, so the block's position is added to get a
        // position in the document.
        lines.push_back({b.position() + l.textStart(), l.textLength()});
      }
    } else {
      // A block that is not laid out yet counts as one line. Its length includes the paragraph
      // separator, hence the - 1.
      lines.push_back({b.position(), b.length() - 1});
    }
  }
  // Keeps the result non-empty, because the callers index it with LineOfPosition's result without
  // a check.
  if (lines.empty()) lines.push_back({0, 0});
  return lines;
}

// Takes the last line that starts at or before the position, which relies on ascending starts.
// With starts 0, 3 and 7, position 6 gives index 1 and position 7 gives index 2. A position at a
// wrap belongs to the lower row.
size_t LineOfPosition(const std::vector<Line>& lines, int position) {
  size_t found = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].start <= position) found = i;
  return found;
}

// Gives the text in the units of SelStart: a line break is one character here, so its size can
// serve as an end position. Null passes no cast and raises the same error as a widget of another
// kind.
QString QtText(QWidget* box) {
  if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(box)) return e->toPlainText();
  RaisePlatform(errObjectDoesNotSupport, "TextBox");
}

// Indexed by NumberType_I in TextBox_CheckKey, so the order must follow the ccsb_ values from
// ccsb_IntegerSigned_ to ccsb_Hexadecimal_.
const char* const kNumberFormats[] = {"signed integer", "unsigned integer", "signed decimal", "unsigned decimal",
                                      "hexadecimal"};

}  // namespace

// Positions count from 1, and a start beyond Count returns 0 without comparing anything.
int32_t clsUtil__CtrlSpecFunc::Collection_FindItem(const Collection& Collection_I, const Variant& ItemToFind_I,
                                                   int32_t StartSearchFrom_I) {
  for (int32_t i = StartSearchFrom_I; i <= Collection_I.Count(); ++i) {
    const Variant& item = Collection_I.Item(i);
    // Objects match by identity, and an object never matches a plain value. ToObject is reached
    // when both sides are objects, and CompareVariants when neither is.
    bool same = item.IsObject() || ItemToFind_I.IsObject()
                    ? item.IsObject() && ItemToFind_I.IsObject() && item.ToObject() == ItemToFind_I.ToObject()
                    : CompareVariants(item, ItemToFind_I, true) == 0;
    if (same) return i;
  }
  return 0;
}

void clsUtil__CtrlSpecFunc::ListView_AddItem(ui::ListView* ListViewControl_I, bool EnsureVisible_I,
                                             const Variant& IconKeyOrIndex_I, const VariantArray& TextField_I) {
  ui::ListView* lv = NeedListView(ListViewControl_I, "ListView_AddItem");
  if (TextField_I.Items.empty()) return;
  // The row number returned here addresses the new row in the calls that follow. Field 0 becomes
  // the row's text, and field k goes to sub-item k.
  int32_t row = lv->AddItem(0, TextField_I.Items[0].ToString());
  const Variant& icon = IconKeyOrIndex_I;
  if ((icon.IsString() && !icon.ToString().empty()) || (IsWholeNumber(icon) && icon.ToLong() > 0))
    lv->SetItemSmallIcon(row, icon);
  for (size_t k = 1; k < TextField_I.Items.size(); ++k)
    lv->SetItemText(row, static_cast<int32_t>(k), TextField_I.Items[k].ToString());
  if (EnsureVisible_I) lv->EnsureVisible(row);
}

void clsUtil__CtrlSpecFunc::ListView_AdjustColumnWidth(ui::ListView* ListViewControl_I, int32_t FineAdjustWidth_I,
                                                       const VariantArray& Width_I) {
  ui::ListView* lv = NeedListView(ListViewControl_I, "CSpc_ListView_AdjustColumnWidth");
  // The widths are complete before the first header is changed, so a bad width argument leaves the
  // list view as it was.
  auto widths = detail::ColumnWidths(ui::Geometry(lv, ui::Edge::Width), lv->HeaderCount(), Width_I, FineAdjustWidth_I);
  // Headers count from 1 and the vector from 0. An entry without a value leaves its header's width
  // alone.
  for (size_t c = 0; c < widths.size(); ++c)
    if (widths[c]) lv->SetHeaderWidth(static_cast<int32_t>(c + 1), *widths[c]);
}

void clsUtil__CtrlSpecFunc::ListView_ChangeIcon(ui::ListView* ListViewControl_I, const Variant& RowSearchTextOrIndex_I,
                                                const Variant& IconKeyOrIndex_I) {
  ui::ListView* lv = NeedListView(ListViewControl_I, "ListView_ChangeIcon");
  CheckRowOrColumn(RowSearchTextOrIndex_I, "ListView_ChangeIcon");
  lv->SetItemSmallIcon(RowOf(lv, RowSearchTextOrIndex_I), IconKeyOrIndex_I);
}

// Row and column are both resolved before the write, so an unknown header text raises without
// changing a cell.
void clsUtil__CtrlSpecFunc::ListView_ChangeItem(ui::ListView* ListViewControl_I, const Variant& RowSearchTextOrIndex_I,
                                                const Variant& ColumnSearchTextOrIndex_I, const Variant& FieldText_I) {
  ui::ListView* lv = NeedListView(ListViewControl_I, "ListView_ChangeItem");
  CheckRowOrColumn(RowSearchTextOrIndex_I, "ListView_ChangeItem");
  CheckRowOrColumn(ColumnSearchTextOrIndex_I, "ListView_ChangeItem");
  int32_t row = RowOf(lv, RowSearchTextOrIndex_I);
  int32_t column = -1;
  if (IsWholeNumber(ColumnSearchTextOrIndex_I)) {
    column = ColumnSearchTextOrIndex_I.ToLong();
  } else {
    // Header p stands over column p - 1: a match on the first header gives column 0, the row's own
    // text. The search stops at the first match, so of two equal headers the left one counts.
    for (int32_t p = 1; p <= lv->HeaderCount() && column < 0; ++p)
      if (cp1252::EqualsIgnoreCase(lv->HeaderText(p), ColumnSearchTextOrIndex_I.ToString())) column = p - 1;
    if (column < 0) Raise(ui::kErrElementNotFound, "ListView", "Element not found");
  }
  lv->SetItemText(row, column, FieldText_I.ToString());
}

void clsUtil__CtrlSpecFunc::CSpc_ListView_SetColumnHeaderText(ui::ListView* ListViewControl_I,
                                                             const VariantArray& TextField_I) {
  ui::ListView* lv = NeedListView(ListViewControl_I, "CSpc_ListView_SetColumnHeaderText");
  if (TextField_I.Items.empty()) return;
  // Missing headers are added first, so that each text has a header to go to. Surplus headers keep
  // their text: three texts on five headers leave the last two unchanged.
  auto needed = static_cast<int32_t>(TextField_I.Items.size());
  while (lv->HeaderCount() < needed) lv->AddHeader();
  for (int32_t k = 0; k < needed; ++k) lv->SetHeaderText(k + 1, TextField_I.Items[static_cast<size_t>(k)].ToString());
}

std::string clsUtil__CtrlSpecFunc::Collection_ItemsToString(const Collection& Collection_I,
                                                            const Variant& ItemDelimiter_I) {
  // A delimiter that was left out becomes a line break; an empty one that was passed is used as it
  // is and joins the items directly.
  std::string delimiter = ItemDelimiter_I.IsMissing() ? std::string("\r\n") : ItemDelimiter_I.ToString();
  std::string out;
  for (int32_t i = 1; i <= Collection_I.Count(); ++i) {
    if (i > 1) out += delimiter;
    out += Collection_I.Item(i).ToString();
  }
  return out;
}

void clsUtil__CtrlSpecFunc::Collection_ShowAll(const Collection& Collection_I, const std::string& ItemDelimiter_I,
                                               int32_t ShowOption_I) {
  std::string text = Collection_ItemsToString(Collection_I, Variant(ItemDelimiter_I));
  if (ShowOption_I == ccsc_ImmediateWindow_) return;
  if (ShowOption_I != ccsc_TextDialog_) ShowOptionError();
  ShowInTextDialog("Collection Contents", text + "\r\nCount = " + std::to_string(Collection_I.Count()));
}

void clsUtil__CtrlSpecFunc::Dictionary_ShowAll(const Dictionary& Dictionary_I, const std::string& ItemDelimiter_I,
                                               int32_t ShowOption_I) {
  // Keys are included here, so entries a = 1 and b = 2 show as "a=1" and "b=2", with the delimiter
  // between them and the count on a line of its own below.
  std::string text = Dictionary_ItemsToString(Dictionary_I, ItemDelimiter_I, true);
  if (ShowOption_I == ccsc_ImmediateWindow_) return;
  if (ShowOption_I != ccsc_TextDialog_) ShowOptionError();
  ShowInTextDialog("Dictionary Contents", text + "\r\nCount = " + std::to_string(Dictionary_I.Count()));
}

void clsUtil__CtrlSpecFunc::Collection_RemoveAll(Collection& Collection_I) {
  // The count is taken once because Count shrinks with each removal. Tested afresh in the loop,
  // three items would end after two removals with one left. Removing position 1 each time works
  // because the rest move up.
  int32_t count = Collection_I.Count();
  for (int32_t i = 0; i < count; ++i) Collection_I.Remove(1);
}

std::string clsUtil__CtrlSpecFunc::Dictionary_ItemsToString(const Dictionary& Dictionary_I,
                                                            const std::string& ItemDelimiter_I, bool IncludeKeys_I) {
  std::string out;
  // Keys and items are paired by index, which relies on both lists coming in the same order.
  std::vector<Variant> keys = Dictionary_I.Keys(), items = Dictionary_I.Items();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ItemDelimiter_I;
    if (IncludeKeys_I) out += keys[i].ToString() + "=";
    out += items[i].ToString();
  }
  return out;
}

std::string clsUtil__CtrlSpecFunc::CommonDialog_SelectDirectory(ui::CommonDialog* CommonDialogObject_I,
                                                                const Variant& DialogTittle_I,
                                                                const Variant& DefaultDir_I) {
  if (!CommonDialogObject_I) return lastDirectory_;
  ui::CommonDialog& d = *CommonDialogObject_I;
  std::string title = DialogTittle_I.IsMissing() ? std::string() : DialogTittle_I.ToString();
  d.DialogTitle = title.empty() ? "Select Directory" : title;
  // Without a default directory, the dialog object's InitDir stays as the caller or an earlier
  // call left it.
  if (!DefaultDir_I.IsMissing()) d.InitDir = DefaultDir_I.ToString();
  d.Flags = 4;
  // A placeholder without a "/", so if it is still there after ShowOpen the search for a slash
  // finds nothing and the result is empty.
  d.FileName = "[ Do not enter a filename ]";
  d.Filter = "Directories Only|.";
  d.FilterIndex = 1;
  d.ShowOpen();
  size_t slash = d.FileName.rfind('/');
  // The trailing slash is kept: "/data/in/a.txt" gives "/data/in/". An empty result is stored too,
  // so a cancel also clears the directory that a later call without a dialog object returns.
  lastDirectory_ = slash == std::string::npos ? std::string() : d.FileName.substr(0, slash + 1);
  return lastDirectory_;
}

Variant clsUtil__CtrlSpecFunc::Dictionary_GetExistingItem(const Dictionary& Dictionary_I, const Variant& Key_I) {
  // Checked first, so that a missing key ends in an error of its own and Item is called with keys
  // that exist.
  if (!Dictionary_I.Exists(Key_I)) Raise(LibError, "Dictionary_GetExistingItem", "Key not found!");
  return Dictionary_I.Item(Key_I);
}

void clsUtil__CtrlSpecFunc::CommandButton_ResizeWidthToCaption(QWidget* Control_I, const Variant& Margin_I,
                                                               const Variant& MinWidth_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "CommandButton_ResizeWidthToCaption");
  auto& font = detail::Internal<clsUtil__Font>();
  // A text margin is measured in the button's own font; a number is used as it stands. With margin
  // 195 and a caption 1000 wide the width is 1390, and a minimum of 1500 raises it to 1500. A
  // minimum of 0 means no minimum.
  double margin = Margin_I.IsString() ? font.TextWidth(Margin_I.ToString(), Control_I) : Margin_I.ToDouble();
  double width = 2 * margin + font.TextWidth(ui::GetProperty(Control_I, "Caption").ToString(), Control_I);
  double minWidth = MinWidth_I.IsMissing() ? 0 : MinWidth_I.ToDouble();
  if (minWidth != 0 && width <= minWidth) width = minWidth;
  ui::SetProperty(Control_I, "Width", Variant(width));
  Control_I->update();
}

// Compares whole texts, not beginnings: "app" finds "App" but not "Apple". List and combo boxes
// both count from 0.
int32_t clsUtil__CtrlSpecFunc::ListBox_FindInList(QWidget* ListBoxObj_I, const std::string& SearchText_I) {
  QString search = cp1252::ToQString(SearchText_I);
  if (auto* l = qobject_cast<QListWidget*>(ListBoxObj_I)) {
    for (int i = 0; i < l->count(); ++i)
      if (cp1252::EqualsIgnoreCase(cp1252::FromQString(l->item(i)->text()), SearchText_I)) return i;
    return -1;
  }
  if (auto* c = qobject_cast<QComboBox*>(ListBoxObj_I)) {
    for (int i = 0; i < c->count(); ++i)
      if (cp1252::EqualsIgnoreCase(cp1252::FromQString(c->itemText(i)), SearchText_I)) return i;
    return -1;
  }
  RaisePlatform(ListBoxObj_I ? errObjectDoesNotSupport : errObjectNotSet, "ListBox_FindInList");
}

void clsUtil__CtrlSpecFunc::ListBox_SetListIndex(QWidget* ListBoxObj_I, int16_t Index_I) {
  auto* l = qobject_cast<QListWidget*>(ListBoxObj_I);
  if (!l) RaisePlatform(ListBoxObj_I ? errObjectDoesNotSupport : errObjectNotSet, "ListBox_SetListIndex");
  QSignalBlocker quiet(l);
  // The selection model sends signals of its own, so blocking the list alone would still let
  // selection changes through.
  QSignalBlocker quietSelection(l->selectionModel());
  if (Index_I < 0 || Index_I >= l->count()) {
    l->setCurrentRow(-1);
    // Clearing the current row alone is not relied on to empty the selection, so it is cleared
    // explicitly.
    l->clearSelection();
  } else {
    l->setCurrentRow(Index_I);
  }
  // With the selection model blocked, the view is not told that the selection changed, so the
  // repaint has to be asked for here.
  l->viewport()->update();
}

void clsUtil__CtrlSpecFunc::ComboBox_SetListIndex(QWidget* ListBoxObj_I, int32_t Index_I) {
  auto* c = qobject_cast<QComboBox*>(ListBoxObj_I);
  if (!c) RaisePlatform(ListBoxObj_I ? errObjectDoesNotSupport : errObjectNotSet, "ComboBox_SetListIndex");
  QSignalBlocker quiet(c);
  // An index outside the list becomes -1, which in a combo box means no current item.
  c->setCurrentIndex(Index_I < 0 || Index_I >= c->count() ? -1 : Index_I);
}

void clsUtil__CtrlSpecFunc::TextBox_HighlightText(QWidget* Control_I) {
  ui::SetProperty(Control_I, "SelStart", Variant(int32_t{0}));
  ui::SetProperty(Control_I, "SelLength", Variant(static_cast<int32_t>(QtText(Control_I).size())));
}

void clsUtil__CtrlSpecFunc::TextBox_ZeroFill(QWidget* Control_I) {
  std::string text = Text(Control_I);
  // With MaxLength 6, "42" gets four zeros and becomes "000042". A text already at MaxLength is
  // written back unchanged, and a longer one raises before the box is touched.
  int32_t zeros = Long(Control_I, "MaxLength") - static_cast<int32_t>(text.size());
  if (zeros < 0) RaisePlatform(errInvalidProcedureCall, "TextBox_ZeroFill");
  ui::SetProperty(Control_I, "Text", Variant(std::string(static_cast<size_t>(zeros), '0') + text));
}

void clsUtil__CtrlSpecFunc::TextBox_CheckKey(QWidget* Control_I, int32_t NumberType_I, int16_t& KeyAscii_IO,
                                             bool ErrorDialog_I) {
  // Control characters pass before any check: 8 is backspace, and 3, 22, 24 and 26 are Ctrl+C,
  // Ctrl+V, Ctrl+X and Ctrl+Z. They edit the box rather than type a character.
  if (KeyAscii_IO == 8 || KeyAscii_IO == 3 || KeyAscii_IO == 22 || KeyAscii_IO == 24 || KeyAscii_IO == 26) return;
  // The range check also protects the index into kNumberFormats below. After this message the key
  // is left as it was.
  if (NumberType_I < ccsb_IntegerSigned_ || NumberType_I > ccsb_Hexadecimal_) {
    hooks::MsgBox("sw-err", hooks::mbCritical, "ChkVal_TextBoxKeyPress");
    return;
  }
  // The decision needs the text before the key and the caret position, because whether a sign or a
  // point is allowed can depend on where it would go.
  if (detail::NumberKeyPasses(NumberType_I, KeyAscii_IO, Text(Control_I), Long(Control_I, "SelStart"))) return;
  detail::RequestBip(1, 0);
  KeyAscii_IO = 0;
  if (ErrorDialog_I)
    FlashRedAround(Control_I, std::string("Input is inconsistent with the '") + kNumberFormats[NumberType_I] +
                                  "' number-format!");
}

void clsUtil__CtrlSpecFunc::TextBox_CheckValue(QWidget* Control_I, const std::string& InputTemplate_I,
                                               bool ErrorDialog_I) {
  std::string text = Text(Control_I);
  if (detail::TextFitsTemplate(InputTemplate_I, text)) {
    // Overwrites Tag on each fitting text, so a form using this method cannot keep other data
    // there. "12.5" with the caret at the end is stored as "12.5|4".
    ui::SetProperty(Control_I, "Tag", Variant(text + "|" + std::to_string(Long(Control_I, "SelStart"))));
    return;
  }
  detail::RequestBip(1, 0);
  std::string tag = ui::GetProperty(Control_I, "Tag").ToString();
  size_t bar = tag.find('|');
  if (bar != std::string::npos) {
    // The text goes back before the caret, since the stored position refers to the restored text.
    ui::SetProperty(Control_I, "Text", Variant(tag.substr(0, bar)));
    double selStart = Val(tag.substr(bar + 1));
    // The clamp keeps the value within the range of int32_t, because converting a double outside
    // it is undefined.
    ui::SetProperty(Control_I, "SelStart", Variant(static_cast<int32_t>(std::clamp(selStart, 0.0, 2147483647.0))));
  } else {
    // A Tag without a bar was not written by this method; it is taken whole as the text to
    // restore, and an empty Tag empties the box.
    ui::SetProperty(Control_I, "Text", Variant(tag));
  }
  if (ErrorDialog_I) FlashRedAround(Control_I, "Input inconsistant with format-specification: " + InputTemplate_I);
}

void clsUtil__CtrlSpecFunc::TextBox_AddText(QWidget* TextboxObj_I, const std::string& Text_I) {
  // At the real end of the text, however long it is.
  ui::SetProperty(TextboxObj_I, "SelStart", Variant(static_cast<int32_t>(QtText(TextboxObj_I).size())));
  ui::SetProperty(TextboxObj_I, "SelText", Variant(Text_I));
  TextboxObj_I->update();
}

void clsUtil__CtrlSpecFunc::TextBox_AddLine(QWidget* TextboxObj_I, const std::string& Text_I) {
  // Read once before the insertion: it supplies both the end position and the test for an empty
  // box. Adding "a" and then "b" to an empty box gives "a\r\nb", with no break in front or behind.
  QString now = QtText(TextboxObj_I);
  ui::SetProperty(TextboxObj_I, "SelStart", Variant(static_cast<int32_t>(now.size())));
  ui::SetProperty(TextboxObj_I, "SelText", Variant(now.isEmpty() ? Text_I : "\r\n" + Text_I));
  TextboxObj_I->update();
}

void clsUtil__CtrlSpecFunc::TextBox_ResizeHeightToText(QWidget* TextboxObj_I, int32_t MinLines_I,
                                                       int32_t MaxLines_I) {
  int32_t lines = TextBox_LineCount(TextboxObj_I);
  if (lines < MinLines_I) lines = MinLines_I;
  // The upper limit is applied last, so it wins if MinLines_I is greater than MaxLines_I.
  if (lines > MaxLines_I) lines = MaxLines_I;
  double lineHeight = detail::Internal<clsUtil__Font>().TextHeight("A", TextboxObj_I);
  // Three lines of height 200 give 690, or 960 with a horizontal scroll bar.
  double height = lineHeight * lines + 90;
  if (ui::GetProperty(TextboxObj_I, "ScrollBars").ToLong() & 1) height += 270;
  ui::SetProperty(TextboxObj_I, "Height", Variant(height));
  TextboxObj_I->update();
}

void clsUtil__CtrlSpecFunc::TextBox_ShowRightMost(QWidget* TextboxObj_I) {
  ui::SetProperty(TextboxObj_I, "SelStart", Variant(static_cast<int32_t>(QtText(TextboxObj_I).size())));
  ui::SetProperty(TextboxObj_I, "SelLength", Variant(int32_t{0}));
}

void clsUtil__CtrlSpecFunc::TextBox_Scroll(QWidget* TextBoxObject_I, int32_t Direction_I, int32_t NofLines_I) {
  if (Direction_I != ccsa_Horizontal_ && Direction_I != ccsa_Vertical_) Raise(LibError, "TextBox_Scroll", "sw-err");
  if (!TextBoxObject_I) RaisePlatform(errObjectNotSet, "TextBox_Scroll");
  // A single-line box does not scroll by lines.
  auto* area = qobject_cast<QAbstractScrollArea*>(TextBoxObject_I);
  if (!area) return;
  if (Direction_I == ccsa_Vertical_) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + NofLines_I);
  } else {
    // The horizontal bar moves in pixels, so a character count is turned into a distance by the
    // average character width: 3 characters at 7 pixels move it by 21. Negative counts scroll
    // back, and setValue stops at the ends of the bar's range.
    int step = area->fontMetrics().averageCharWidth();
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + NofLines_I * step);
  }
}

int32_t clsUtil__CtrlSpecFunc::TextBox_LineCount(QWidget* TextBoxObject_I) {
  TextBox_CursorPos(TextBoxObject_I);
  return static_cast<int32_t>(LinesOf(TextBoxObject_I).size());
}

// Counts from 0, so the first displayed line is 0, while TextBox_LineCount gives 1 for a box with
// one line.
int32_t clsUtil__CtrlSpecFunc::TextBox_LineNumber(QWidget* TextBoxObject_I) {
  int32_t pos = TextBox_CursorPos(TextBoxObject_I);
  return static_cast<int32_t>(LineOfPosition(LinesOf(TextBoxObject_I), pos));
}

// A selection counts by its end, whichever way it was made: start 5 and length 3 give 8. The line
// queries therefore report the line where the selection ends.
int32_t clsUtil__CtrlSpecFunc::TextBox_CursorPos(QWidget* TextBoxObject_I) {
  int32_t start = Long(TextBoxObject_I, "SelStart"), length = Long(TextBoxObject_I, "SelLength");
  return length == 0 ? start : start + length;
}

int32_t clsUtil__CtrlSpecFunc::TextBox_LineLength(QWidget* TextBoxObject_I) {
  int32_t pos = TextBox_CursorPos(TextBoxObject_I);
  auto lines = LinesOf(TextBoxObject_I);
  return lines[LineOfPosition(lines, pos)].length;
}

std::string clsUtil__CtrlSpecFunc::TextBox_LineText(QWidget* TextBoxObject_I) {
  int32_t pos = TextBox_CursorPos(TextBoxObject_I);
  auto lines = LinesOf(TextBoxObject_I);
  const Line& line = lines[LineOfPosition(lines, pos)];
  // The line's start and length can be applied to QtText directly, because both count a line break
  // as one character.
  return cp1252::FromQString(QtText(TextBoxObject_I).mid(line.start, line.length));
}

int16_t clsUtil__CtrlSpecFunc::OptionButton_Selected(const ui::ControlArray& Opts_I) {
  // An error on one button ends the whole search with -1, even if a later button is on.
  try {
    for (QWidget* button : Opts_I.Elements())
      if (ui::GetProperty(button, "Value").ToBool()) return *ui::ControlIndex(button);
  } catch (const Error&) {
  }
  return -1;
}

void clsUtil__CtrlSpecFunc::SSTab_ShowPage(QWidget* TabControl_I, const ui::ControlArray& ContainerControlArray_I,
                                           int32_t Page_I) {
  if (!TabControl_I) RaisePlatform(errObjectNotSet, "SSTab_ShowPage");
  QWidget* chosen = nullptr;
  // The other containers are hidden in this pass before it is known whether the page exists, so an
  // unknown page raises with them already hidden.
  for (QWidget* container : ContainerControlArray_I.Elements()) {
    if (*ui::ControlIndex(container) == Page_I) {
      chosen = container;
    } else {
      container->setVisible(false);
      container->update();
    }
  }
  if (!chosen) RaisePlatform(errObjectNotSet, "SSTab_ShowPage");
  QWidget* form = ui::FormOf(TabControl_I);
  // True once an earlier call has moved this container to the form. Returning here keeps the tab
  // control's offset from being added to its position a second time.
  if (ui::ContainerOf(chosen) == form) {
    chosen->setVisible(true);
    return;
  }
  ui::SetContainer(chosen, form);
  TabControl_I->setVisible(true);
  // The page is brought to the front while the tab control is visible, and the control is hidden
  // again once the container is shown.
  ui::SetProperty(TabControl_I, "Tab", Variant(Page_I));
  chosen->setVisible(true);
  TabControl_I->setVisible(false);
  using ui::Edge;
  // Turns a position inside the tab control into one on the form: a container at 120 in a tab
  // control at 300 goes to 420. This holds for a tab control that sits directly on the form.
  ui::SetGeometry(chosen, Edge::Left, ui::Geometry(chosen, Edge::Left) + ui::Geometry(TabControl_I, Edge::Left));
  ui::SetGeometry(chosen, Edge::Top, ui::Geometry(chosen, Edge::Top) + ui::Geometry(TabControl_I, Edge::Top));
  // Puts the container above its new siblings on the form, which could otherwise cover it.
  chosen->raise();
}

QAction* clsUtil__CtrlSpecFunc::Toolbar_FindActiveShortcutButton(QWidget* ToolbarControl_I, int16_t KeyCode_I,
                                                                 int16_t Shift_I) {
  auto* bar = qobject_cast<QToolBar*>(ToolbarControl_I);
  if (!bar) RaisePlatform(ToolbarControl_I ? errObjectDoesNotSupport : errObjectNotSet, "Toolbar_FindActiveShortcutButton");
  // The limits 0 to 255 keep the key code within one byte for the cast below.
  if (Shift_I != 4 || KeyCode_I == 18 || KeyCode_I < 0 || KeyCode_I > 255) return nullptr;
  // Key code 83 gives "&S", which matches "&Save" and, as case is ignored, "Clo&se" too. The first
  // match in toolbar order wins.
  std::string shortcut = {'&', static_cast<char>(KeyCode_I)};
  for (QAction* action : bar->actions())
    if (cp1252::FindIgnoreCase(cp1252::FromQString(action->text()), shortcut) != std::string::npos) return action;
  return nullptr;
}

namespace detail {

// With list width 4240, four headers, widths {1000} and adjustment 20, 4240 - 240 - 1000 = 3000 is
// shared by three columns at 1000 each. The third then becomes 1000 + 20, so the result is 1000,
// 1000, 1020, 1000.
std::vector<std::optional<double>> ColumnWidths(double listWidth, int32_t headerCount, const VariantArray& widths,
                                                int32_t fineAdjust) {
  std::vector<std::optional<double>> out(static_cast<size_t>(std::max(0, headerCount)));
  // Without any widths each entry stays empty, so the caller changes no header.
  if (widths.Items.empty()) return out;
  auto leftOut = [](const Variant& v) { return v.IsMissing() || v.IsEmpty(); };
  // Checks the whole argument list, including widths beyond the last header, which are otherwise
  // ignored.
  for (const Variant& w : widths.Items)
    if (!leftOut(w) && !w.IsNumeric())
      Raise(LibError, "CSpc_ListView_AdjustColumnWidth", "Width parameters must numeric or left out!");
  double free = listWidth - 240;
  std::vector<size_t> automatic;
  for (size_t k = 0; k < out.size(); ++k) {
    // A width left out, a width of 0 and a header past the end of the list all count as 0 and make
    // the column automatic.
    double given = k < widths.Items.size() && !leftOut(widths.Items[k]) ? widths.Items[k].ToDouble() : 0;
    if (given != 0) {
      out[k] = given;
      free -= given;
    } else {
      automatic.push_back(k);
    }
  }
  // When each column has a fixed width there is nothing to share, and the fine adjustment is
  // skipped as well.
  if (automatic.empty()) return out;
  const float share = static_cast<float>(free / static_cast<double>(automatic.size()));
  // From here on each column has a value, so the first can be read without a check. With two
  // headers, the header before the last is the first itself, which simply grows by the adjustment.
  for (size_t k : automatic) out[k] = share;
  // The fine adjustment: the header before the last takes the first header's width plus the adjustment.
  if (out.size() >= 2) out[out.size() - 2] = *out[0] + fineAdjust;
  return out;
}

}  // namespace detail
}  // namespace Toolbox37
