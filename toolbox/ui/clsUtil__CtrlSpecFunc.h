// clsUtil__CtrlSpecFunc (Utl.CSpc): helpers for one kind of control each: list views, keyed collections and
// dictionaries, the common dialog, command buttons, list and combo boxes, text boxes (number keys and
// templates, appending, sizing, scrolling, line information), option-button arrays, the tabbed dialog and
// toolbars. Texts are compared ignoring case. Text-box positions are the box's own character positions (a line
// break counts as one character).
// The header is free of Qt Widgets so that core code can create the helper.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/NumberInput.h"

QT_BEGIN_NAMESPACE
class QAction;
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

namespace ui {
class CommonDialog;
class ListView;
}  // namespace ui

enum ccsa_ScrollDirection : int32_t { ccsa_Horizontal_ = 0, ccsa_Vertical_ = 1 };
enum ccsc_ShowOption : int32_t { ccsc_TextDialog_ = 0, ccsc_ImmediateWindow_ = 1 };

class TOOLBOX37_API clsUtil__CtrlSpecFunc {
 public:
  explicit clsUtil__CtrlSpecFunc(HelperKey) {}

  // Position (from 1) of the first item from StartSearchFrom_I on that equals ItemToFind_I; 0 when none.
  int32_t Collection_FindItem(const Collection& Collection_I, const Variant& ItemToFind_I,
                              int32_t StartSearchFrom_I = 1);
  // A row: text TextField_I(0), sub-item k = TextField_I(k); the small icon when IconKeyOrIndex_I is a
  // non-empty text or a number above 0. Nothing for an empty array.
  void ListView_AddItem(ui::ListView* ListViewControl_I, bool EnsureVisible_I, const Variant& IconKeyOrIndex_I,
                        const VariantArray& TextField_I);
  // Given non-zero widths fixed, the rest share Width - 240; then the header before the last gets the first
  // header's width plus FineAdjustWidth_I. A width neither left out nor numeric: 10000 before any change.
  void ListView_AdjustColumnWidth(ui::ListView* ListViewControl_I, int32_t FineAdjustWidth_I,
                                  const VariantArray& Width_I);
  // Row: a number (position from 1) or the text of a row; column: a number (0 the row's text) or a header text.
  void ListView_ChangeIcon(ui::ListView* ListViewControl_I, const Variant& RowSearchTextOrIndex_I,
                           const Variant& IconKeyOrIndex_I);
  void ListView_ChangeItem(ui::ListView* ListViewControl_I, const Variant& RowSearchTextOrIndex_I,
                           const Variant& ColumnSearchTextOrIndex_I, const Variant& FieldText_I);
  void CSpc_ListView_SetColumnHeaderText(ui::ListView* ListViewControl_I, const VariantArray& TextField_I);
  std::string Collection_ItemsToString(const Collection& Collection_I,
                                       const Variant& ItemDelimiter_I = Variant::Missing());
  // ccsc_TextDialog_: a modal text dialog "Collection Contents"; ccsc_ImmediateWindow_: nothing; another
  // option: 10000 "SW-Err 163335".
  void Collection_ShowAll(const Collection& Collection_I, const std::string& ItemDelimiter_I = "\r\n",
                          int32_t ShowOption_I = ccsc_TextDialog_);
  void Dictionary_ShowAll(const Dictionary& Dictionary_I, const std::string& ItemDelimiter_I = "\r\n",
                          int32_t ShowOption_I = ccsc_TextDialog_);
  void Collection_RemoveAll(Collection& Collection_I);
  std::string Dictionary_ItemsToString(const Dictionary& Dictionary_I, const std::string& ItemDelimiter_I = "\r\n",
                                       bool IncludeKeys_I = true);
  // Without a dialog object: the directory chosen last. Otherwise shows its file-open dialog for a directory and
  // returns (and keeps) the chosen file name up to and including its last "/" ("" after a cancel).
  std::string CommonDialog_SelectDirectory(ui::CommonDialog* CommonDialogObject_I = nullptr,
                                           const Variant& DialogTittle_I = Variant::Missing(),
                                           const Variant& DefaultDir_I = Variant::Missing());
  // 10000 "Key not found!" (source "Dictionary_GetExistingItem") for a key the dictionary does not hold.
  Variant Dictionary_GetExistingItem(const Dictionary& Dictionary_I, const Variant& Key_I);
  // Width = 2 x margin (twips, or the width of a margin text) + the caption's width; MinWidth_I when not above it.
  void CommandButton_ResizeWidthToCaption(QWidget* Control_I, const Variant& Margin_I = Variant(int32_t{195}),
                                          const Variant& MinWidth_I = Variant(int32_t{0}));
  // List or combo box: the first index whose text equals the search text; -1 when none.
  int32_t ListBox_FindInList(QWidget* ListBoxObj_I, const std::string& SearchText_I);
  // Selects the index without any change notification (-1 or an index outside the list: nothing selected).
  void ListBox_SetListIndex(QWidget* ListBoxObj_I, int16_t Index_I);
  void ComboBox_SetListIndex(QWidget* ListBoxObj_I, int32_t Index_I);

  void TextBox_HighlightText(QWidget* Control_I);
  // Leading zeros up to MaxLength (5 invalid procedure call when the text is longer).
  void TextBox_ZeroFill(QWidget* Control_I);
  // From a key-press handler: refuses (KeyAscii_IO = 0, one beep, on request a red box and a message) a key the
  // number type does not take.
  void TextBox_CheckKey(QWidget* Control_I, int32_t NumberType_I, int16_t& KeyAscii_IO, bool ErrorDialog_I = false);
  // From a change handler: a text that fits the template ("+##.#", "h####") is kept in Tag as text|SelStart;
  // one that does not is replaced by the text kept (one beep, on request a message).
  void TextBox_CheckValue(QWidget* Control_I, const std::string& InputTemplate_I, bool ErrorDialog_I = false);
  // Appended at the end of the text (AddLine on a new line unless the box is empty).
  void TextBox_AddText(QWidget* TextboxObj_I, const std::string& Text_I);
  void TextBox_AddLine(QWidget* TextboxObj_I, const std::string& Text_I);
  // Height for the box's lines (clamped to MinLines_I .. MaxLines_I): lines x height of "A" + 90, + 270 with a
  // horizontal scroll bar.
  void TextBox_ResizeHeightToText(QWidget* TextboxObj_I, int32_t MinLines_I = 1, int32_t MaxLines_I = 1000);
  void TextBox_ShowRightMost(QWidget* TextboxObj_I);
  // Scrolls by characters (horizontal) or lines (vertical); another direction: 10000 "sw-err".
  void TextBox_Scroll(QWidget* TextBoxObject_I, int32_t Direction_I, int32_t NofLines_I);
  // Lines as the box shows them (a wrapped paragraph counts its lines); the cursor is SelStart, or the end of
  // the selection.
  int32_t TextBox_LineCount(QWidget* TextBoxObject_I);
  int32_t TextBox_LineNumber(QWidget* TextBoxObject_I);
  int32_t TextBox_CursorPos(QWidget* TextBoxObject_I);
  int32_t TextBox_LineLength(QWidget* TextBoxObject_I);
  std::string TextBox_LineText(QWidget* TextBoxObject_I);

  // Index of the first option button whose Value is True; -1 when none, or on any failure.
  int16_t OptionButton_Selected(const ui::ControlArray& Opts_I);
  // Shows the container of the page (the element with Index Page_I) on the tab control's form, where the page
  // showed it; the other containers are hidden.
  void SSTab_ShowPage(QWidget* TabControl_I, const ui::ControlArray& ContainerControlArray_I, int32_t Page_I);
  // With Alt alone (Shift_I 4) and another key than Alt (18): the first button whose caption holds "&" and the
  // key's character; nullptr otherwise.
  QAction* Toolbar_FindActiveShortcutButton(QWidget* ToolbarControl_I, int16_t KeyCode_I, int16_t Shift_I);

 private:
  std::string lastDirectory_;
};

namespace detail {

// The column widths of ListView_AdjustColumnWidth (twips; nullopt: unchanged) for a list view of that width
// and header count. 10000 for a width that is neither left out nor numeric.
TOOLBOX37_API std::vector<std::optional<double>> ColumnWidths(double listWidth, int32_t headerCount,
                                                              const VariantArray& widths, int32_t fineAdjust);

}  // namespace detail
}  // namespace Toolbox37
