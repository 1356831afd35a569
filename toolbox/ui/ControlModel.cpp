/*
 * Gives Qt widgets the framework's property names, and finds, numbers, creates and clones the
 * controls of a form. GetProperty and SetProperty try the framework's names first, then Qt's
 * declared properties, then dynamic ones. What a widget can't hold itself, such as exact twips,
 * the tab index or the colour number assigned, is kept in dynamic properties on it and so lives as
 * long as the widget. One class table serves both to recognise a kind and to create a control.
 * Control arrays hold no elements: they search the form for object names like "Name(3)" on each
 * call.
 */
#include "toolbox/ui/ControlModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRectF>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <limits>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37::ui {

namespace {

// Dynamic properties the model keeps on a widget.
constexpr const char* kTwipsProperty = "_tb_twips";    // QRectF: the twips last assigned
// Used together with the twips: they count only while the widget still has this rectangle.
constexpr const char* kPixelsProperty = "_tb_pixels";  // QRect: the pixel rectangle they gave
constexpr const char* kBackColorProperty = "_tb_backcolor";
constexpr const char* kForeColorProperty = "_tb_forecolor";
constexpr const char* kTagProperty = "Tag";
constexpr const char* kTabIndexProperty = "TabIndex";
constexpr const char* kScrollBarsProperty = "ScrollBars";
constexpr const char* kMaxLengthProperty = "MaxLength";

std::string Utf(const QString& s) { return cp1252::FromQString(s); }
QString Qs(std::string_view s) { return cp1252::ToQString(s); }

// The classes the model knows: how to recognise one, its kind, and how to make a new one (the program
// identifier it is created by, if any).
struct ClassEntry {
  // An empty identifier means that the class is recognised but can't be created by name.
  const char* programId;
  ControlKind kind;
  std::function<bool(const QWidget*)> is;
  // Null for the abstract bases at the end of the table; Names and ControlArray::Load test it
  // before calling.
  std::function<QWidget*(QWidget*)> make;
};

// The cast also accepts subclasses of T, which is why the order of the class table matters.
template <class T>
bool Is(const QWidget* w) {
  return dynamic_cast<const T*>(w) != nullptr;
}

template <class T>
ClassEntry Entry(const char* programId, ControlKind kind) {
  return {programId, kind, Is<T>, [](QWidget* parent) -> QWidget* { return new T(parent); }};
}

// EntryOf takes the first entry that matches, so a class must stand above its bases. QListWidget
// is a QAbstractItemView: with those two swapped, a list box would come out as Other. The table is
// static, so pointers to its entries stay valid.
const std::vector<ClassEntry>& Classes() {
  // Most derived first.
  static const std::vector<ClassEntry> table = {
      Entry<SSTab>("TabDlg.SSTab", ControlKind::SSTab),
      Entry<SSPanel>("Threed.SSPanel", ControlKind::SSPanel),
      Entry<SSFrame>("Threed.SSFrame", ControlKind::SSFrame),
      Entry<PictureBox>("PictureBox", ControlKind::PictureBox),
      Entry<ListView>("ListView", ControlKind::ListView),
      Entry<LineControl>("Line", ControlKind::Line),
      Entry<QGroupBox>("Frame", ControlKind::Frame),
      {"Label", ControlKind::Label, Is<QLabel>,
       [](QWidget* parent) -> QWidget* {
         auto* label = new QLabel(parent);
         // By default QLabel guesses the format, and a caption that looks like HTML would be shown
         // as rich text.
         label->setTextFormat(Qt::PlainText);
         return label;
       }},
      Entry<QPlainTextEdit>("", ControlKind::TextBox),
      Entry<QTextEdit>("", ControlKind::TextBox),
      Entry<QLineEdit>("TextBox", ControlKind::TextBox),
      Entry<QPushButton>("CommandButton", ControlKind::CommandButton),
      Entry<QCheckBox>("CheckBox", ControlKind::CheckBox),
      Entry<QRadioButton>("OptionButton", ControlKind::OptionButton),
      Entry<QListWidget>("ListBox", ControlKind::ListBox),
      Entry<QComboBox>("ComboBox", ControlKind::ComboBox),
      Entry<QToolBar>("Toolbar", ControlKind::Toolbar),
      Entry<QToolButton>("", ControlKind::Other),
      Entry<QProgressBar>("", ControlKind::Other),
      {"", ControlKind::Other, Is<QAbstractSlider>, nullptr},
      {"", ControlKind::Other, Is<QAbstractSpinBox>, nullptr},
      {"", ControlKind::Other, Is<QAbstractItemView>, nullptr},
  };
  return table;
}

const ClassEntry* EntryOf(const QWidget* w) {
  for (const auto& e : Classes())
    if (e.is(w)) return &e;
  return nullptr;
}

// Qt names its helper widgets with "qt_" or not at all. It follows that a widget without an object
// name is not a control to this model until SetControlName gives it one.
bool IsQtInternal(const QWidget* w) { return w->objectName().isEmpty() || w->objectName().startsWith("qt_"); }

// Pixel rectangle the model's geometry stands for: the outer frame of a window, the geometry of a control.
QRect PixelRectOf(const QWidget* w) { return w->isWindow() ? w->frameGeometry() : w->geometry(); }

void ApplyPixelRect(QWidget* w, const QRect& r) {
  if (w->isWindow()) {
    // A window's rectangle includes its frame, but resize takes the inner size, so the frame's
    // thickness is taken off. With a frame 416 wide around an inner width of 400, a requested
    // width of 400 resizes the inside to 384. move already places the frame's corner, so the
    // position needs no correction.
    QRect frame = w->frameGeometry(), inner = w->geometry();
    w->move(r.topLeft());
    w->resize(std::max(0, r.width() - (frame.width() - inner.width())),
              std::max(0, r.height() - (frame.height() - inner.height())));
  } else {
    w->setGeometry(r);
  }
}

// Pixels are coarser than twips, so converting back would change the numbers a program assigned.
// The stored twips are therefore returned while the pixel rectangle is the one they produced. Once
// a layout or the user has moved or resized the widget, the rectangles differ and the twips are
// worked out from the pixels.
QRectF TwipsRect(const QWidget* w) {
  QRect px = PixelRectOf(w);
  QVariant shadow = w->property(kTwipsProperty);
  if (shadow.isValid() && w->property(kPixelsProperty).toRect() == px) return shadow.toRectF();
  return QRectF(ToTwipsX(px.x()), ToTwipsY(px.y()), ToTwipsX(px.width()), ToTwipsY(px.height()));
}

// Colours: the palette roles (background, text) of a kind, and the value last assigned while the palette still
// shows it.
struct ColorRoles {
  QPalette::ColorRole back, fore;
};
// The roles must be those the widget paints with: entry fields and lists use Base and Text, push
// buttons the button roles, and the rest the window roles.
ColorRoles RolesOf(ControlKind k) {
  switch (k) {
    case ControlKind::TextBox:
    case ControlKind::ListBox:
    case ControlKind::ComboBox:
    case ControlKind::ListView:
      return {QPalette::Base, QPalette::Text};
    case ControlKind::CommandButton:
      return {QPalette::Button, QPalette::ButtonText};
    default:
      return {QPalette::Window, QPalette::WindowText};
  }
}
int32_t ColorLong(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Returns the number last assigned as long as it still converts to the colour in the palette, so a
// number that isn't a plain colour value reads back as it was written. If the palette was changed
// elsewhere, the colour shown wins.
int32_t ReadColor(const QWidget* w, QPalette::ColorRole role, const char* shadow) {
  QColor now = w->palette().color(role);
  QVariant assigned = w->property(shadow);
  if (assigned.isValid() && ToQColor(assigned.toInt()) == now) return assigned.toInt();
  return ColorLong(now);
}
void WriteColor(QWidget* w, QPalette::ColorRole role, const char* shadow, int32_t value) {
  QPalette p = w->palette();
  p.setColor(role, ToQColor(value));
  // A child widget may leave its background unpainted and let its parent show through; filling
  // makes the new colour visible.
  if (role == QPalette::Base || role == QPalette::Window) w->setAutoFillBackground(true);
  w->setPalette(p);
  w->setProperty(shadow, value);
}

// Positions of a text box: Qt positions (a line break is one character).
struct Selection {
  int start = 0, length = 0;
};
Selection SelectionOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // QLineEdit reports -1 as the start when nothing is selected, so the caret position stands in
    // for it with length 0.
    if (e->hasSelectedText()) return {e->selectionStart(), e->selectionLength()};
    return {e->cursorPosition(), 0};
  }
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    // selectionStart is the lower end whichever way the user dragged, so the length can't be
    // negative.
    QTextCursor c = e->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
  }
  if (auto* e = qobject_cast<QTextEdit*>(w)) {
    QTextCursor c = e->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
  }
  RaisePlatform(errObjectDoesNotSupport, "SelStart");
}
int TextLength(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return static_cast<int>(e->text().size());
  // The count includes the paragraph mark that ends every document, even an empty one.
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->document()->characterCount() - 1;
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->document()->characterCount() - 1;
  return 0;
}
// Positions outside the text are pulled in rather than refused. In a text of 5 characters, start 3
// with length 10 selects 3 to 5, and start 9 puts the caret at 5. A negative length counts as 0.
void Select(QWidget* w, int start, int length) {
  int len = TextLength(w);
  start = std::clamp(start, 0, len);
  int end = std::clamp(start + std::max(0, length), start, len);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (end > start)
      e->setSelection(start, end - start);
    else {
      e->deselect();
      e->setCursorPosition(start);
    }
    return;
  }
  auto apply = [&](auto* e) {
    // textCursor returns a copy, so the widget changes only at setTextCursor. KeepAnchor leaves
    // the anchor at start, which makes the stretch up to end the selection.
    QTextCursor c = e->textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
  };
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) apply(e);
  if (auto* e = qobject_cast<QTextEdit*>(w)) apply(e);
}
// These Qt calls replace the selected text, or insert at the caret if nothing is selected, and
// leave the caret behind the new text.
void ReplaceSelection(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->insert(text);
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->insertPlainText(text);
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->insertPlainText(text);
}

// Texts of multi-line boxes: CR LF outside, LF inside.
QString ToBoxText(const std::string& text) { return DisplayText(text); }
// Puts a CR before each LF: "a\nb" comes out as "a\r\nb".
std::string FromBoxText(const QString& text) {
  std::string s = Utf(text), out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QString TextOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  return {};
}

// Left, Top, Width and Height must stay together and in the order of Edge, because ReadKnown and
// WriteKnown turn them into an Edge by subtracting Left.
enum class Prop {
  Name, Index, Left, Top, Width, Height, Visible, Enabled, Caption, Text, BackColor, ForeColor, Value, Tag, TabIndex,
  TabStop, MaxLength, SelStart, SelLength, SelText, ListIndex, ListCount, X1, Y1, X2, Y2, FontName, FontSize,
  FontBold, FontItalic, ScrollBars, HWnd, Container, Parent,
};

// Expects the name in upper case already. No match is not an error: the callers then look among
// the Qt properties.
std::optional<Prop> Known(const std::string& upper) {
  static const std::vector<std::pair<std::string, Prop>> names = {
      {"NAME", Prop::Name},         {"INDEX", Prop::Index},         {"LEFT", Prop::Left},
      {"TOP", Prop::Top},           {"WIDTH", Prop::Width},         {"HEIGHT", Prop::Height},
      {"VISIBLE", Prop::Visible},   {"ENABLED", Prop::Enabled},     {"CAPTION", Prop::Caption},
      {"TEXT", Prop::Text},         {"BACKCOLOR", Prop::BackColor}, {"FORECOLOR", Prop::ForeColor},
      {"VALUE", Prop::Value},       {"TAG", Prop::Tag},             {"TABINDEX", Prop::TabIndex},
      {"TABSTOP", Prop::TabStop},   {"MAXLENGTH", Prop::MaxLength}, {"SELSTART", Prop::SelStart},
      {"SELLENGTH", Prop::SelLength}, {"SELTEXT", Prop::SelText},   {"LISTINDEX", Prop::ListIndex},
      {"LISTCOUNT", Prop::ListCount}, {"X1", Prop::X1},             {"Y1", Prop::Y1},
      {"X2", Prop::X2},             {"Y2", Prop::Y2},               {"FONTNAME", Prop::FontName},
      {"FONTSIZE", Prop::FontSize}, {"FONTBOLD", Prop::FontBold},   {"FONTITALIC", Prop::FontItalic},
      {"SCROLLBARS", Prop::ScrollBars}, {"HWND", Prop::HWnd},       {"CONTAINER", Prop::Container},
      {"PARENT", Prop::Parent},
  };
  for (const auto& [n, p] : names)
    if (n == upper) return p;
  return std::nullopt;
}

bool IsTextBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

// The framework's own properties; nullopt where the kind has no such property (the Qt names are tried next).
std::optional<Variant> ReadKnown(QWidget* w, ControlKind kind, Prop prop) {
  // Null for everything but a line, which is placed by its two end points and so has no Left, Top,
  // Width or Height here.
  auto* line = dynamic_cast<LineControl*>(w);
  switch (prop) {
    case Prop::Name:
      return Variant(ControlName(w));
    case Prop::Index:
      // A control outside an array raises an error here instead of returning nullopt, so the
      // lookup doesn't go on to Qt's properties.
      if (auto i = ControlIndex(w)) return Variant(*i);
      RaisePlatform(errNotAnArray, Utf(w->objectName()));
    case Prop::Left:
    case Prop::Top:
    case Prop::Width:
    case Prop::Height:
      if (line) return std::nullopt;
      // Width lies 2 after Left, so it becomes the Edge with value 2.
      return Variant(Geometry(w, static_cast<Edge>(static_cast<int>(prop) - static_cast<int>(Prop::Left))));
    case Prop::Visible:
      // isHidden looks at the control's own state. isVisible would be false for each control on a
      // form that isn't shown yet, though nobody hid it.
      return Variant(!w->isHidden());
    case Prop::Enabled:
      // This attribute records a disabling of the widget itself, so a control inside a disabled
      // container still reads as enabled.
      return Variant(!w->testAttribute(Qt::WA_ForceDisabled));
    case Prop::Caption:
      if (kind == ControlKind::Form) return Variant(Utf(w->windowTitle()));
      if (auto* l = qobject_cast<QLabel*>(w)) return Variant(Utf(l->text()));
      if (auto* b = qobject_cast<QAbstractButton*>(w)) return Variant(Utf(b->text()));
      if (auto* g = qobject_cast<QGroupBox*>(w)) return Variant(Utf(g->title()));
      if (auto* p = qobject_cast<SSPanel*>(w)) return Variant(Utf(p->Caption()));
      return std::nullopt;
    case Prop::Text:
      if (qobject_cast<QLineEdit*>(w)) return Variant(Utf(TextOf(w)));
      if (IsTextBox(w)) return Variant(FromBoxText(TextOf(w)));
      if (auto* c = qobject_cast<QComboBox*>(w)) return Variant(Utf(c->currentText()));
      if (auto* l = qobject_cast<QListWidget*>(w))
        return Variant(l->currentItem() ? Utf(l->currentItem()->text()) : std::string());
      return std::nullopt;
    case Prop::BackColor:
      if (line) return std::nullopt;
      return Variant(ReadColor(w, RolesOf(kind).back, kBackColorProperty));
    case Prop::ForeColor:
      return Variant(ReadColor(w, RolesOf(kind).fore, kForeColorProperty));
    case Prop::Value:
      if (auto* c = qobject_cast<QCheckBox*>(w)) return Variant(static_cast<int16_t>(c->checkState()));
      if (auto* r = qobject_cast<QRadioButton*>(w)) return Variant(r->isChecked());
      return std::nullopt;
    case Prop::Tag:
      return Variant(Utf(w->property(kTagProperty).toString()));
    case Prop::TabIndex:
      if (!HasTabIndex(kind)) return std::nullopt;
      return Variant(TabIndex(w));
    case Prop::TabStop:
      if (!HasTabStop(kind)) return std::nullopt;
      return Variant((w->focusPolicy() & Qt::TabFocus) != 0);
    case Prop::MaxLength:
      // 32767 is QLineEdit's own default limit and stands for "no limit", which is reported as 0.
      // Writing 0 sets it again.
      if (auto* e = qobject_cast<QLineEdit*>(w)) return Variant(e->maxLength() >= 32767 ? 0 : e->maxLength());
      if (IsTextBox(w)) return Variant(static_cast<int32_t>(w->property(kMaxLengthProperty).toInt()));
      return std::nullopt;
    case Prop::SelStart:
      if (!IsTextBox(w)) return std::nullopt;
      return Variant(static_cast<int32_t>(SelectionOf(w).start));
    case Prop::SelLength:
      if (!IsTextBox(w)) return std::nullopt;
      return Variant(static_cast<int32_t>(SelectionOf(w).length));
    case Prop::SelText: {
      if (!IsTextBox(w)) return std::nullopt;
      Selection s = SelectionOf(w);
      // The cut is made in the text with single LF breaks, since that is what the positions count;
      // only the result gets its CR characters.
      return Variant(FromBoxText(TextOf(w).mid(s.start, s.length)));
    }
    case Prop::ListIndex:
      // Both widgets give -1 when nothing is current.
      if (auto* l = qobject_cast<QListWidget*>(w)) return Variant(static_cast<int32_t>(l->currentRow()));
      if (auto* c = qobject_cast<QComboBox*>(w)) return Variant(static_cast<int32_t>(c->currentIndex()));
      return std::nullopt;
    case Prop::ListCount:
      if (auto* l = qobject_cast<QListWidget*>(w)) return Variant(static_cast<int32_t>(l->count()));
      if (auto* c = qobject_cast<QComboBox*>(w)) return Variant(static_cast<int32_t>(c->count()));
      return std::nullopt;
    case Prop::X1:
      return line ? std::optional<Variant>(Variant(line->X1())) : std::nullopt;
    case Prop::Y1:
      return line ? std::optional<Variant>(Variant(line->Y1())) : std::nullopt;
    case Prop::X2:
      return line ? std::optional<Variant>(Variant(line->X2())) : std::nullopt;
    case Prop::Y2:
      return line ? std::optional<Variant>(Variant(line->Y2())) : std::nullopt;
    case Prop::FontName:
      return Variant(Utf(w->font().family()));
    case Prop::FontSize: {
      QFont f = w->font();
      // A font sized in pixels reports a point size of -1, so its pixel size is converted instead.
      return Variant(static_cast<float>(f.pointSizeF() > 0 ? f.pointSizeF() : PixelsToPoints(f.pixelSize())));
    }
    case Prop::FontBold:
      return Variant(w->font().bold());
    case Prop::FontItalic:
      return Variant(w->font().italic());
    case Prop::ScrollBars:
      if (!IsTextBox(w)) return std::nullopt;
      return Variant(static_cast<int16_t>(w->property(kScrollBarsProperty).toInt()));
    case Prop::HWnd:
      if (IsWindowless(kind)) return std::nullopt;
      return Variant(HandleOf(w));
    case Prop::Container:
      if (kind == ControlKind::Form) return std::nullopt;
      // Without a container the result is Nothing, as ControlValue makes that from a null pointer.
      return ControlValue(ContainerOf(w));
    case Prop::Parent:
      return ControlValue(FormOf(w));
  }
  return std::nullopt;
}

[[noreturn]] void ReadOnly(std::string_view name) { RaisePlatform(errPropertyReadOnly, std::string(name)); }

// Returns false where the kind has no such property, and SetProperty then tries Qt's names. A bad
// value for a property it does have raises an error instead, as does writing one that can only be
// read.
bool WriteKnown(QWidget* w, ControlKind kind, Prop prop, std::string_view name, const Variant& v) {
  auto* line = dynamic_cast<LineControl*>(w);
  switch (prop) {
    case Prop::Name:
    case Prop::Index:
    case Prop::ListCount:
    case Prop::HWnd:
    case Prop::Parent:
      ReadOnly(name);
    case Prop::Left:
    case Prop::Top:
    case Prop::Width:
    case Prop::Height:
      if (line) return false;
      SetGeometry(w, static_cast<Edge>(static_cast<int>(prop) - static_cast<int>(Prop::Left)), v.ToDouble());
      return true;
    case Prop::Visible:
      w->setVisible(v.ToBool());
      return true;
    case Prop::Enabled:
      w->setEnabled(v.ToBool());
      return true;
    case Prop::Caption: {
      QString s = Qs(v.ToString());
      if (kind == ControlKind::Form) w->setWindowTitle(s);
      else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(s);
      else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(s);
      else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(s);
      else if (auto* p = qobject_cast<SSPanel*>(w)) p->SetCaption(s);
      else return false;
      return true;
    }
    case Prop::Text:
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Qs(v.ToString()));
      else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(ToBoxText(v.ToString()));
      else if (auto* e = qobject_cast<QTextEdit*>(w)) e->setPlainText(ToBoxText(v.ToString()));
      else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
          c->setEditText(Qs(v.ToString()));
        } else {
          // A list without an edit field can only show one of its items. MatchFixedString ignores
          // case, so "open" selects "Open"; a text that isn't in the list counts as writing a
          // read-only property.
          int i = c->findText(Qs(v.ToString()), Qt::MatchFixedString);
          if (i < 0) ReadOnly(name);
          c->setCurrentIndex(i);
        }
      } else return false;
      return true;
    case Prop::BackColor:
      if (line) return false;
      WriteColor(w, RolesOf(kind).back, kBackColorProperty, v.ToLong());
      return true;
    case Prop::ForeColor:
      WriteColor(w, RolesOf(kind).fore, kForeColorProperty, v.ToLong());
      return true;
    case Prop::Value:
      if (auto* c = qobject_cast<QCheckBox*>(w)) {
        int16_t s = v.ToInteger();
        if (s < 0 || s > 2) RaisePlatform(errInvalidPropertyValue, std::string(name));
        c->setCheckState(static_cast<Qt::CheckState>(s));
      } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        bool on = v.ToBool();
        // Qt won't uncheck the checked button of an exclusive group. Exclusivity is lifted for
        // this one call, which may leave the group with no button checked, and is then restored.
        if (!on && r->autoExclusive()) {
          r->setAutoExclusive(false);
          r->setChecked(false);
          r->setAutoExclusive(true);
        } else {
          r->setChecked(on);
        }
      } else return false;
      return true;
    case Prop::Tag:
      w->setProperty(kTagProperty, Qs(v.ToString()));
      return true;
    case Prop::TabIndex:
      if (!HasTabIndex(kind)) return false;
      SetTabIndex(w, v.ToInteger());
      return true;
    case Prop::TabStop:
      if (!HasTabStop(kind)) return false;
      // Only the Tab bit changes, so a control that takes the focus on a click goes on doing so.
      w->setFocusPolicy(v.ToBool() ? Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus)
                                   : Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
      return true;
    case Prop::MaxLength: {
      int32_t n = v.ToLong();
      if (n < 0) RaisePlatform(errInvalidPropertyValue, std::string(name));
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(n == 0 ? 32767 : n);
      else if (IsTextBox(w)) w->setProperty(kMaxLengthProperty, n);
      else return false;
      return true;
    }
    case Prop::SelStart: {
      if (!IsTextBox(w)) return false;
      int32_t n = v.ToLong();
      if (n < 0) RaisePlatform(errInvalidPropertyValue, std::string(name));
      // Setting the start drops the selection, so a program must assign SelStart before SelLength.
      Select(w, n, 0);
      return true;
    }
    case Prop::SelLength: {
      if (!IsTextBox(w)) return false;
      int32_t n = v.ToLong();
      if (n < 0) RaisePlatform(errInvalidPropertyValue, std::string(name));
      // Keeps the present start, or the caret if nothing is selected, and moves only the end.
      Select(w, SelectionOf(w).start, n);
      return true;
    }
    case Prop::SelText:
      if (!IsTextBox(w)) return false;
      ReplaceSelection(w, qobject_cast<QLineEdit*>(w) ? Qs(v.ToString()) : ToBoxText(v.ToString()));
      return true;
    case Prop::ListIndex: {
      int32_t i = v.ToLong();
      if (auto* l = qobject_cast<QListWidget*>(w)) {
        // -1 is allowed and means no current item; the highest index is count - 1.
        if (i < -1 || i >= l->count()) RaisePlatform(errInvalidPropertyValue, std::string(name));
        l->setCurrentRow(i);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (i < -1 || i >= c->count()) RaisePlatform(errInvalidPropertyValue, std::string(name));
        c->setCurrentIndex(i);
      } else return false;
      return true;
    }
    case Prop::X1:
    case Prop::Y1:
    case Prop::X2:
    case Prop::Y2: {
      if (!line) return false;
      int32_t n = v.ToLong();
      if (prop == Prop::X1) line->X1(n);
      if (prop == Prop::Y1) line->Y1(n);
      if (prop == Prop::X2) line->X2(n);
      if (prop == Prop::Y2) line->Y2(n);
      return true;
    }
    case Prop::FontName:
    case Prop::FontSize:
    case Prop::FontBold:
    case Prop::FontItalic: {
      // Works on a copy of the present font, so the attributes not named here are kept.
      QFont f = w->font();
      if (prop == Prop::FontName) f.setFamily(Qs(v.ToString()));
      if (prop == Prop::FontSize) {
        double size = v.ToDouble();
        if (size <= 0) RaisePlatform(errInvalidPropertyValue, std::string(name));
        f.setPointSizeF(size);
      }
      if (prop == Prop::FontBold) f.setBold(v.ToBool());
      if (prop == Prop::FontItalic) f.setItalic(v.ToBool());
      w->setFont(f);
      return true;
    }
    case Prop::ScrollBars: {
      if (!IsTextBox(w)) return false;
      int16_t s = v.ToInteger();
      // The value is a pair of bits: 1 is the horizontal bar, 2 the vertical one, 3 both. A
      // QLineEdit is no scroll area, so for it the number is only stored.
      if (s < 0 || s > 3) RaisePlatform(errInvalidPropertyValue, std::string(name));
      w->setProperty(kScrollBarsProperty, static_cast<int>(s));
      if (auto* e = qobject_cast<QAbstractScrollArea*>(w)) {
        e->setHorizontalScrollBarPolicy((s & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy((s & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // With a horizontal bar long lines run on and are scrolled to; without one they wrap at
        // the width of the box.
        if (auto* p = qobject_cast<QPlainTextEdit*>(w))
          p->setLineWrapMode((s & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      }
      return true;
    }
    case Prop::Container: {
      QWidget* c = ControlOf(v);
      // Reached for values that hold no widget. If the widget has been deleted, ControlOf raises
      // its own error first.
      if (!c) RaisePlatform(errTypeMismatch, std::string(name));
      SetContainer(w, c);
      return true;
    }
  }
  return false;
}

// Qt's pixel geometry is never reached by the framework's names.
bool IsPixelGeometry(const char* name) {
  // Without this list, a name that ReadKnown declines would be found again as Qt's property:
  // "Width" of a line would match "width" and give pixels where twips are expected. Comparing with
  // exact case is enough, as the caller passes Qt's own spelling.
  static const char* const names[] = {"x", "y", "width", "height", "pos", "size", "geometry", "rect", "frameGeometry",
                                      "frameSize", "normalGeometry", "childrenRect", "minimumWidth", "maximumWidth",
                                      "minimumHeight", "maximumHeight"};
  for (const char* n : names)
    if (qstrcmp(n, name) == 0) return true;
  return false;
}

Variant FromQVariant(const QVariant& v, std::string_view name) {
  // A property without a value becomes an empty Variant and not an error.
  if (!v.isValid()) return Variant();
  switch (v.typeId()) {
    case QMetaType::Bool:
      return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      qlonglong n = v.toLongLong();
      // Whole numbers are handed on as 32 bits. An unsigned 3000000000 lies above 2147483647 and
      // raises an overflow instead of turning negative.
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        RaisePlatform(errOverflow, std::string(name));
      return Variant(static_cast<int32_t>(n));
    }
    case QMetaType::Double:
    case QMetaType::Float:
      return Variant(v.toDouble());
    case QMetaType::QString:
      return Variant(Utf(v.toString()));
    case QMetaType::QByteArray:
      return Variant(v.toByteArray().toStdString());
    case QMetaType::QColor:
      return Variant(ColorLong(v.value<QColor>()));
    default:
      // Enumerations have type numbers of their own, so no case above catches them; they are
      // passed on as their number.
      if (v.canConvert<int>() && v.metaType().flags().testFlag(QMetaType::IsEnumeration))
        return Variant(static_cast<int32_t>(v.toInt()));
      RaisePlatform(errTypeMismatch, std::string(name));
  }
}

// The type of the target decides the conversion, not the type of the value. The name is needed
// only for the error raised.
QVariant ToQVariant(const Variant& v, QMetaType type, std::string_view name) {
  switch (type.id()) {
    case QMetaType::Bool:
      return v.ToBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return v.ToLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong: {
      int32_t n = v.ToLong();
      // A negative number would turn into a huge one in the cast to unsigned.
      if (n < 0) RaisePlatform(errInvalidPropertyValue, std::string(name));
      return static_cast<uint32_t>(n);
    }
    case QMetaType::Double:
      return v.ToDouble();
    case QMetaType::Float:
      return v.ToSingle();
    case QMetaType::QString:
      return Qs(v.ToString());
    case QMetaType::QColor:
      return ToQColor(v.ToLong());
    default:
      if (type.flags().testFlag(QMetaType::IsEnumeration)) return v.ToLong();
      RaisePlatform(errTypeMismatch, std::string(name));
  }
}

// The inherited properties have the lowest numbers, so the search runs from the base class down,
// and of two names that differ only in case the base's is found first.
std::optional<QMetaProperty> QtProperty(const QWidget* w, std::string_view name) {
  const QMetaObject* mo = w->metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    QMetaProperty p = mo->property(i);
    if (!IsPixelGeometry(p.name()) && cp1252::EqualsIgnoreCase(p.name(), name)) return p;
  }
  return std::nullopt;
}

// The model's own "_tb_" entries stay hidden from programs. The stored spelling is returned
// because Qt matches property names by exact case, while the caller's name may differ in it.
std::optional<QByteArray> DynamicProperty(const QWidget* w, std::string_view name) {
  for (const QByteArray& n : w->dynamicPropertyNames())
    if (!n.startsWith("_tb_") && cp1252::EqualsIgnoreCase(n.toStdString(), name)) return n;
  return std::nullopt;
}

// Tab order: the form's controls that take a TabIndex, by their values (controls not numbered yet after them,
// in control order), numbered again from 0; the focus chain follows.
std::vector<QWidget*> NormalizeTabOrder(const QWidget* form) {
  std::vector<QWidget*> list;
  for (QWidget* c : FormControls(form))
    if (HasTabIndex(KindOf(c))) list.push_back(c);
  auto rank = [](QWidget* c) {
    QVariant v = c->property(kTabIndexProperty);
    // The largest int sorts controls without a number last, and the stable sort keeps them in
    // control order. A with 1, B with none and C with 0 come out as C, A, B.
    return v.isValid() ? v.toInt() : std::numeric_limits<int>::max();
  };
  std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  return list;
}

void Renumber(const std::vector<QWidget*>& list) {
  QWidget* previous = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->setProperty(kTabIndexProperty, static_cast<int>(i));
    // Labels and frames get a number too but can't take the focus. They are left out of the chain,
    // and previous stays at the last control that Tab reaches.
    if (HasTabStop(KindOf(list[i])) && (list[i]->focusPolicy() & Qt::TabFocus)) {
      if (previous) QWidget::setTabOrder(previous, list[i]);
      previous = list[i];
    }
  }
}

}  // namespace

// The window test comes first: a widget without a parent is a Form whatever its class, even one
// that is in the table. None stands for null and for classes the table doesn't know.
ControlKind KindOf(const QWidget* widget) {
  if (!widget) return ControlKind::None;
  if (widget->isWindow()) return ControlKind::Form;
  const ClassEntry* e = EntryOf(widget);
  return e ? e->kind : ControlKind::None;
}

// Stricter than KindOf: the widget must also have a name that isn't one of Qt's, and forms don't
// count.
bool IsControl(const QWidget* widget) {
  if (!widget || widget->isWindow() || IsQtInternal(widget)) return false;
  return KindOf(widget) != ControlKind::None;
}

bool IsContainerKind(ControlKind kind) {
  return kind == ControlKind::Frame || kind == ControlKind::PictureBox || kind == ControlKind::SSFrame ||
         kind == ControlKind::SSPanel || kind == ControlKind::SSTab;
}

bool IsWindowless(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::Line || kind == ControlKind::Image;
}

// The suffix is cut off only if ControlIndex accepts it: "Cmd(3)" gives "Cmd", while "Total (net)"
// stays whole.
std::string ControlName(const QWidget* control) {
  std::string n = Utf(control->objectName());
  if (ControlIndex(control)) return n.substr(0, n.rfind('('));
  return n;
}

// The index is part of the object name. In "Cmd(12)" the bracket is at 3 and the length is 7, so 7
// - 3 - 2 = 2 characters from position 4 on give "12". A name without such an ending belongs to no
// array, and "(3)" is refused because nothing comes before the bracket.
std::optional<int16_t> ControlIndex(const QWidget* control) {
  std::string n = Utf(control->objectName());
  size_t open = n.rfind('(');
  if (n.empty() || n.back() != ')' || open == std::string::npos || open == 0) return std::nullopt;
  std::string digits = n.substr(open + 1, n.size() - open - 2);
  // Five digits at most keep the sum below 100000, so it can't overflow; 40000 still passes here
  // and is refused by the range check after the loop.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(value);
}

// Builds the index anew from its number, so "Cmd(007)" is given as "Cmd(7)".
std::string FullControlName(const QWidget* control) {
  if (auto i = ControlIndex(control)) return ControlName(control) + "(" + std::to_string(*i) + ")";
  return ControlName(control);
}

void SetControlName(QWidget* control, std::string_view name, std::optional<int16_t> index) {
  std::string n(name);
  if (index) n += "(" + std::to_string(*index) + ")";
  control->setObjectName(Qs(n));
}

QWidget* FormOf(const QWidget* widget) { return widget ? widget->window() : nullptr; }

QWidget* ContainerOf(const QWidget* control) {
  if (!control || control->isWindow()) return nullptr;
  // Ancestors that are neither a window nor a control are stepped over, so a helper widget between
  // a control and its container is never returned.
  for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
    if (p->isWindow() || IsControl(p)) return p;
  }
  return nullptr;
}

void SetContainer(QWidget* control, QWidget* container) {
  // Position and visibility are read before setParent, because Qt moves the widget to (0, 0) of
  // its new parent and hides it. They are put back afterwards, so the control has the same Left
  // and Top in its new container.
  QRectF twips = TwipsRect(control);
  bool shown = !control->isHidden();
  QWidget* target = container;
  // A control given to a tab control goes onto the page that is showing, not onto the tab control
  // itself.
  if (auto* tab = qobject_cast<SSTab*>(container); tab && tab->currentWidget()) target = tab->currentWidget();
  control->setParent(target);
  SetGeometry(control, Edge::Left, twips.x());
  SetGeometry(control, Edge::Top, twips.y());
  control->setVisible(shown);
}

// Lists a container before the controls inside it, siblings in Qt's child order. This order
// decides between controls with equal or missing tab numbers.
std::vector<QWidget*> FormControls(const QWidget* form) {
  std::vector<QWidget*> out;
  if (!form) return out;
  std::function<void(const QObject*)> walk = [&](const QObject* o) {
    for (QObject* child : o->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      // A child that is a window is a form of its own, so its controls are left out with it.
      if (!w || w->isWindow()) continue;
      if (IsControl(w)) out.push_back(w);
      // Goes into widgets that aren't controls as well, because controls may sit below them.
      walk(w);
    }
  };
  walk(form);
  return out;
}

std::vector<QWidget*> Forms() {
  std::vector<QWidget*> out;
  if (!HaveApplication()) return out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    Qt::WindowType type = w->windowType();
    // Forms need an object name as controls do; menus, tool tips and unnamed windows are left out.
    if (!IsQtInternal(w) && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) out.push_back(w);
  }
  return out;
}

QWidget* ActiveControl(const QWidget* form) {
  if (!form) return nullptr;
  // The focus may be in an inner part, such as the edit field of a combo box, so the search climbs
  // to the nearest control.
  for (QWidget* w = form->focusWidget(); w && w != form; w = w->parentWidget())
    if (IsControl(w)) return w;
  return nullptr;
}

double Geometry(const QWidget* widget, Edge edge) {
  QRectF r = TwipsRect(widget);
  switch (edge) {
    case Edge::Left:
      return r.x();
    case Edge::Top:
      return r.y();
    case Edge::Width:
      return r.width();
    case Edge::Height:
      return r.height();
  }
  return 0;
}

// Changes one edge in twips and then sets the whole rectangle again from twips, so the rounding of
// earlier calls doesn't add up. Negative sizes raise an error; negative positions are allowed.
void SetGeometry(QWidget* widget, Edge edge, double twips) {
  QRectF r = TwipsRect(widget);
  if ((edge == Edge::Width || edge == Edge::Height) && twips < 0)
    RaisePlatform(errInvalidPropertyValue, edge == Edge::Width ? "Width" : "Height");
  switch (edge) {
    case Edge::Left:
      // moveLeft shifts the rectangle, while setLeft would hold the right side and change the
      // width; moveTop is used for the same reason.
      r.moveLeft(twips);
      break;
    case Edge::Top:
      r.moveTop(twips);
      break;
    case Edge::Width:
      r.setWidth(twips);
      break;
    case Edge::Height:
      r.setHeight(twips);
      break;
  }
  QRect px(ToPixelsX(r.x()), ToPixelsY(r.y()), ToPixelsX(r.width()), ToPixelsY(r.height()));
  ApplyPixelRect(widget, px);
  widget->setProperty(kTwipsProperty, r);
  // The requested rectangle is stored, not the one Qt gave. If a minimum size or the window system
  // made it different, TwipsRect sees that and reports the real one.
  widget->setProperty(kPixelsProperty, px);
}

// Wider than HasTabStop: a label or frame has its place in the order, though Tab never stops
// there.
bool HasTabIndex(ControlKind kind) {
  return kind != ControlKind::None && kind != ControlKind::Form && kind != ControlKind::Line &&
         kind != ControlKind::Image;
}

bool HasTabStop(ControlKind kind) {
  return HasTabIndex(kind) && kind != ControlKind::Label && kind != ControlKind::Frame &&
         kind != ControlKind::SSFrame && kind != ControlKind::SSPanel;
}

int16_t TabIndex(QWidget* control) {
  if (!HasTabIndex(KindOf(control))) RaisePlatform(errObjectDoesNotSupport, "TabIndex");
  // Numbers are given out on first use. One control without a number causes the whole form to be
  // numbered again, which also closes gaps left by deleted controls.
  if (!control->property(kTabIndexProperty).isValid()) Renumber(NormalizeTabOrder(FormOf(control)));
  return static_cast<int16_t>(control->property(kTabIndexProperty).toInt());
}

void SetTabIndex(QWidget* control, int16_t value) {
  if (!HasTabIndex(KindOf(control))) RaisePlatform(errObjectDoesNotSupport, "TabIndex");
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "TabIndex");
  // The control is taken out before it is put in, so the value is its final place. With A, B, C,
  // setting A to 2 leaves B, C, inserts at 2 and gives B, C, A. A value past the end puts it last,
  // and Renumber closes the gaps.
  std::vector<QWidget*> list = NormalizeTabOrder(FormOf(control));
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
  size_t at = std::min(static_cast<size_t>(value), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), control);
  Renumber(list);
}

Variant GetProperty(QWidget* object, std::string_view name) {
  if (!object) RaisePlatform(errObjectNotSet, std::string(name));
  // Two steps can decline: Known for a foreign name, and ReadKnown for a property this kind lacks.
  // Both lead on to the Qt properties.
  if (auto prop = Known(cp1252::Upper(name)))
    if (auto v = ReadKnown(object, KindOf(object), *prop)) return *v;
  if (auto p = QtProperty(object, name); p && p->isReadable()) return FromQVariant(p->read(object), name);
  if (auto n = DynamicProperty(object, name)) return FromQVariant(object->property(n->constData()), name);
  RaisePlatform(errObjectDoesNotSupport, std::string(name));
}

void SetProperty(QWidget* object, std::string_view name, const Variant& value) {
  if (!object) RaisePlatform(errObjectNotSet, std::string(name));
  if (auto prop = Known(cp1252::Upper(name)))
    if (WriteKnown(object, KindOf(object), *prop, name, value)) return;
  if (auto p = QtProperty(object, name)) {
    if (!p->isWritable()) ReadOnly(name);
    p->write(object, ToQVariant(value, p->metaType(), name));
    return;
  }
  // Only dynamic properties that exist already can be written, and they keep the type of their
  // present value. An unknown name raises an error instead of making a new property.
  if (auto n = DynamicProperty(object, name)) {
    object->setProperty(n->constData(), ToQVariant(value, object->property(n->constData()).metaType(), name));
    return;
  }
  RaisePlatform(errObjectDoesNotSupport, std::string(name));
}

namespace {
// The deleter of a control's object value: deletes nothing, and knows whether the widget still lives.
struct WidgetGuard {
  // Qt clears this pointer when the widget is destroyed, which is how ControlOf can tell.
  QPointer<QWidget> widget;
  // The widget belongs to its Qt parent, so the last Variant to go must not delete it.
  void operator()(QWidget*) const {}
};
}  // namespace

Variant ControlValue(QWidget* widget) {
  if (!widget) return Variant::Nothing();
  std::shared_ptr<QWidget> p(widget, WidgetGuard{widget});
  return Variant(ObjectRef::Of(std::move(p)));
}

// Null means that the value never was a control; an error means that it was one whose widget is
// gone. Callers have to tell the two apart.
QWidget* ControlOf(const Variant& value) {
  if (!value.IsObject()) return nullptr;
  const ObjectRef& ref = value.ToObject();
  if (!ref.ptr || !ref.type || *ref.type != typeid(QWidget)) return nullptr;
  // The guard is found by its type, so only values made by ControlValue get through. The raw
  // pointer in ref isn't used because it may point to a deleted widget.
  const WidgetGuard* guard = std::get_deleter<WidgetGuard>(ref.ptr);
  if (!guard) return nullptr;
  if (!guard->widget) RaisePlatform(errObjectNotSet, "Control");
  return guard->widget.data();
}

// The form is not owned and must outlive this object. Elements are looked up on every call, so
// loading or unloading one is seen at once.
ControlArray::ControlArray(QWidget* form, std::string name) : form_(form), name_(std::move(name)) {}

ControlArray ControlArray::Of(QWidget* element) { return ControlArray(FormOf(element), ControlName(element)); }

std::vector<QWidget*> ControlArray::Elements() const {
  std::vector<QWidget*> out;
  for (QWidget* c : FormControls(form_))
    if (ControlIndex(c) && cp1252::EqualsIgnoreCase(ControlName(c), name_)) out.push_back(c);
  // The loop above admits only controls that have an index, so it can be read here without a test.
  // LBound, UBound and Load rely on this order.
  std::stable_sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return *ControlIndex(a) < *ControlIndex(b); });
  return out;
}

int16_t ControlArray::Count() const { return static_cast<int16_t>(Elements().size()); }

int16_t ControlArray::LBound() const {
  auto e = Elements();
  if (e.empty()) RaisePlatform(errSubscriptOutOfRange, name_);
  return *ControlIndex(e.front());
}

int16_t ControlArray::UBound() const {
  auto e = Elements();
  if (e.empty()) RaisePlatform(errSubscriptOutOfRange, name_);
  return *ControlIndex(e.back());
}

// Indexes may have gaps, so the number is compared and not used as a position. A missing one gives
// null here, while operator() raises an error.
QWidget* ControlArray::Find(int16_t index) const {
  for (QWidget* c : Elements())
    if (*ControlIndex(c) == index) return c;
  return nullptr;
}

QWidget* ControlArray::operator()(int16_t index) const {
  QWidget* c = Find(index);
  if (!c) RaisePlatform(errControlArrayElementMissing, name_);
  return c;
}

// Makes a new element as a copy of the one with the lowest index, so the array must still have at
// least one. The new control is hidden, has the same parent as its model, and belongs to that
// parent.
QWidget* ControlArray::Load(int16_t index) {
  if (index < 0) RaisePlatform(errInvalidIndex, name_);
  if (Find(index)) Raise(errInvalidIndex, name_, "Object already loaded");
  auto elements = Elements();
  if (elements.empty()) RaisePlatform(errControlArrayElementMissing, name_);
  QWidget* model = elements.front();
  const ClassEntry* entry = EntryOf(model);
  if (!entry || !entry->make) RaisePlatform(errObjectDoesNotSupport, name_);
  QWidget* clone = entry->make(model->parentWidget());
  clone->hide();
  // The stored properties the class declares beyond a plain widget (texts, styles, own properties).
  const QMetaObject* mo = model->metaObject();
  // Starts behind QWidget's own properties, so the name, geometry and visibility are not copied;
  // those that are wanted follow one by one below.
  for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    QMetaProperty p = mo->property(i);
    // These hold the present state, not the design. Copying "checked" to an option button beside
    // its model would uncheck the model.
    static const char* const skip[] = {"checked", "currentIndex", "currentRow", "value", "sliderPosition", "Tab"};
    if (!p.isWritable() || !p.isStored() ||
        std::any_of(std::begin(skip), std::end(skip), [&](const char* s) { return qstrcmp(s, p.name()) == 0; }))
      continue;
    p.write(clone, p.read(model));
  }
  clone->setFont(model->font());
  clone->setPalette(model->palette());
  clone->setAutoFillBackground(model->autoFillBackground());
  clone->setEnabled(model->isEnabled());
  clone->setToolTip(model->toolTip());
  clone->setFocusPolicy(model->focusPolicy());
  // The tab index is left out so that the new control is numbered after the others, and the stored
  // geometry because SetGeometry writes it. The colour numbers do come along, so they read back as
  // on the model.
  for (const QByteArray& n : model->dynamicPropertyNames())
    if (n != kTabIndexProperty && n != kTwipsProperty && n != kPixelsProperty) clone->setProperty(n, model->property(n));
  if (auto* line = dynamic_cast<LineControl*>(model))
    dynamic_cast<LineControl*>(clone)->SetPoints(line->X1(), line->Y1(), line->X2(), line->Y2());
  else
    for (Edge e : {Edge::Left, Edge::Top, Edge::Width, Edge::Height}) SetGeometry(clone, e, Geometry(model, e));
  // The name comes last. Until then the clone doesn't count as a control, and no search of the
  // form finds it.
  SetControlName(clone, name_, index);
  return clone;
}

void ControlArray::Unload(int16_t index) {
  QWidget* c = (*this)(index);
  // Deleting a widget takes it out of its parent and destroys its children too. Values that still
  // refer to it raise an error in ControlOf from then on.
  delete c;
}

namespace {

// A program identifier names an entry in full ("Threed.SSPanel"), or ends with the name of an entry that has
// no library part ("<library>.CommandButton").
bool Names(const ClassEntry& e, std::string_view programId) {
  std::string_view id = e.programId;
  if (id.empty() || !e.make) return false;
  if (cp1252::EqualsIgnoreCase(id, programId)) return true;
  size_t dot = programId.rfind('.');
  // Only an entry without a dot may match by the last part. "VB.CommandButton" finds
  // "CommandButton", but "Other.SSPanel" doesn't find "Threed.SSPanel", and neither does "SSPanel"
  // alone.
  return id.find('.') == std::string_view::npos && dot != std::string_view::npos &&
         cp1252::EqualsIgnoreCase(id, programId.substr(dot + 1));
}

}  // namespace

// The control comes back hidden and without a name. The caller has to name it before FormControls
// and the tab order include it, and its parent, if there is one, owns it.
QWidget* CreateControl(std::string_view programId, QWidget* parent) {
  for (const auto& e : Classes())
    if (Names(e, programId)) {
      QWidget* w = e.make(parent);
      w->hide();
      return w;
    }
  Raise(kErrInvalidClassString, "Controls", "Invalid class string: " + std::string(programId));
}

}  // namespace Toolbox37::ui
