/*
 * Holds the settings of a message dialog, shows it modally or quasi-modally and reports which
 * button ended it. Setters write into a plain record and, where a window exists, into its widgets
 * as well; showing then either hands a snapshot to a responder or measures, lays out and displays
 * the widgets. The view only emits signals, and the window object turns them into an answer in
 * pressed_ before it closes the view. Closing drops the record, the view and the button, icon and
 * timeout settings, so these must be written again before the next showing, while the answer stays
 * readable.
 */
#include "toolbox/ui/frmUtil_MsgDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/MsgDlgPictures.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Font.h"

namespace Toolbox37 {

namespace {

// The standard button sets: captions and the cancel button (0 = unchanged).
struct StdSet {
  std::vector<std::string> captions;
  int16_t cancel;
};
// Codes 0 to 5 index the table. Code 15 gives the empty set, which leaves the dialog without
// buttons. Codes 6 to 14 give null, which Buttons_ turns into an error.
const StdSet* standardSet(int32_t set) {
  static const StdSet sets[] = {
      {{"&OK"}, 0},
      {{"&OK", "&Cancel"}, 2},
      {{"&Abort", "&Retry", "&Ignore"}, 0},
      {{"&Yes", "&No", "&Cancel"}, 3},
      {{"&Yes", "&No"}, 0},
      {{"&Retry", "&Cancel"}, 2},
  };
  static const StdSet none{{}, 0};
  if (set >= 0 && set <= 5) return &sets[set];
  if (set == 15) return &none;
  return nullptr;
}

// The built-in picture of an icon code.
int pictureIndex(int64_t code) {
  switch (code) {
    case ucIconCritical_: return 1;
    case ucIconQuestion_: return 2;
    case ucIconExclamation_: return 3;
    case ucIconInformation_: return 4;
    case ucIconStop_: return 5;
    case ucIconTrash_: return 6;
    case ucIconDisk_: return 7;
    case ucIconSine_: return 8;
    case ucIconTraffic_: return 9;
    case ucIconPrinter_: return 10;
    default: return 0;
  }
}

// Buttons_ uses the set right after this call without another check, so it relies on Raise not
// returning.
void illegalButtons() { Raise(LibError, "MsgDlg", "Illegal button parameter-value!"); }

// The design boxes are in twips; widgets need pixels.
QRect Design(const ui::MsgDlgBox& b) { return ui::PixelRect(b.Left, b.Top, b.Width, b.Height); }

}  // namespace

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_MsgDlgView::frmUtil_MsgDlgView()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmUtil_MsgDlg");
  setWindowTitle("- - -");
  // Only the design's size: ArrangeButtons fixes a new one before the window is shown.
  setFixedSize(ui::ToPixelsX(11295), ui::ToPixelsY(3840));

  lblText = new QLabel(this);
  lblText->setObjectName("lblText");
  // Plain text keeps Qt from reading tags in a message as markup.
  lblText->setTextFormat(Qt::PlainText);
  // Qt must not wrap by itself, because ArrangeButtons breaks the lines and measures the result.
  lblText->setWordWrap(false);
  lblText->setText("-  -  -  -  -  -  -  -  -  -  -  -  -  -");
  lblText->setGeometry(Design(ui::kMsgDlgLblText));

  imgPicture = new QLabel(this);
  imgPicture->setObjectName("imgPicture");
  imgPicture->setGeometry(Design(ui::kMsgDlgImgPicture));
  imgPicture->hide();

  // The hidden store of the built-in pictures.
  for (int k = 0; k <= 10; ++k) {
    // Picture() reads these labels by index, so the loop has to cover each index that pictureIndex
    // can return, 0 to 10.
    auto* icon = new QLabel(this);
    icon->setObjectName(QString("imgIcon(%1)").arg(k));
    icon->setPixmap(ui::MsgDlgPicture(k));
    icon->hide();
    imgIcon[static_cast<size_t>(k)] = icon;
  }

  for (int k = 1; k <= 6; ++k) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString("cmdButton(%1)").arg(k));
    // With autoDefault, Enter presses the button that has the focus, which OnActivated gives to
    // the default button.
    b->setAutoDefault(true);
    ui::MsgDlgBox box = ui::kMsgDlgButton1;
    // The spacing comes from the first two design boxes: button 3 lies two such steps to the right
    // of button 1.
    box.Left += (k - 1) * (ui::kMsgDlgButton2.Left - ui::kMsgDlgButton1.Left);
    b->setGeometry(Design(box));
    if (k == 1) b->setText("OK");
    else b->hide();
    // The number is captured by value and counts from 1, like the captions and the answer; slot 0
    // of the array stays null.
    connect(b, &QPushButton::clicked, this, ui::Handler([this, k] { emit buttonClicked(k); }));
    cmdButton[static_cast<size_t>(k)] = b;
  }

  cmdDetails = new QPushButton("Details >>", this);
  cmdDetails->setObjectName("cmdDetails");
  cmdDetails->setAutoDefault(true);
  cmdDetails->setGeometry(Design(ui::kMsgDlgCmdDetails));
  cmdDetails->hide();

  txtDetails = new QPlainTextEdit(this);
  txtDetails->setObjectName("txtDetails");
  txtDetails->setReadOnly(true);
  txtDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = txtDetails->palette();
  // The read-only box takes the colour of a button face, so that it does not look like an input
  // field.
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  txtDetails->setPalette(pal);
  txtDetails->setGeometry(Design(ui::kMsgDlgTxtDetails));
  txtDetails->hide();

  picTimeout = new QWidget(this);
  picTimeout->setObjectName("picTimeout");
  picTimeout->setGeometry(ui::PixelRect(0, -45, 735, 240));
  Image1 = new QLabel(picTimeout);
  Image1->setObjectName("Image1");
  Image1->setPixmap(ui::ClockPicture());
  Image1->setGeometry(ui::PixelRect(60, 60, 180, 180));
  lblTimeout = new QLabel(picTimeout);
  lblTimeout->setObjectName("lblTimeout");
  lblTimeout->setTextFormat(Qt::PlainText);
  QFont small("Small Fonts");
  small.setPointSizeF(6.75);
  lblTimeout->setFont(small);
  lblTimeout->setText("- - -");
  lblTimeout->setGeometry(ui::PixelRect(240, 60, 315, 195));
  picTimeout->hide();

  // The timer is not started here; the first CountdownStep of a showing does that when a timeout
  // is set.
  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");
  tmrTimer->setInterval(ui::DialogTimerInterval(1000));
  connect(tmrTimer, &QTimer::timeout, this, &frmUtil_MsgDlgView::tmrTimer_Timer);
}

// The number is kept beside the label so that CountdownStep can count on it without parsing the
// text.
void frmUtil_MsgDlgView::SetTimeoutShown(int n) {
  timeoutShown_ = n;
  lblTimeout->setText(QString::number(n));
}

void frmUtil_MsgDlgView::tmrTimer_Timer() { emit timerTick(); }

// A plain Esc is taken before QDialog sees it, since QDialog would call reject(), and that is
// reported as a close through the frame. The two differ: Esc may be ignored, a frame close
// produces an answer.
void frmUtil_MsgDlgView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    emit escapePressed();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The base class handles the activation first, so the focus that OnActivated sets is not
// overwritten by it.
bool frmUtil_MsgDlgView::event(QEvent* event) {
  bool result = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) emit activated();
  return result;
}

// QDialog's close event arrives here. The base method is not called, so the window is not hidden
// on the spot; the window object stores the answer first and then closes the view itself.
void frmUtil_MsgDlgView::reject() { emit closeRequested(); }

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_MsgDlg::frmUtil_MsgDlg() {
  ResetDialogState();
  // Measured once for the object's life; ArrangeButtons and OnDetails both use these values, so
  // the unfolded details match the layout above them.
  constants_ = ui::MeasureMsgDlgConstants();
  // The first window's title is cleared; later ones start from the design.
  SetTitle("");
}

frmUtil_MsgDlg::~frmUtil_MsgDlg() = default;

// One responder serves the dialogs of the whole process. While the function is empty, Show_ uses a
// real window.
cls_frmUtil_MsgDlg::Responder& frmUtil_MsgDlg::Responder() {
  static cls_frmUtil_MsgDlg::Responder r;
  return r;
}

int32_t& frmUtil_MsgDlg::QuasiModalHold() {
  static int32_t reads = 0;
  return reads;
}

// The record is made even if MakeView yields no window, which is why setters test view_
// separately. Later calls return the existing record at once, so a new window is attempted only
// after CloseView has dropped it.
frmUtil_MsgDlg::Native& frmUtil_MsgDlg::EnsureNative() {
  if (native_) return *native_;
  native_.emplace();
  frmUtil_MsgDlgView* v = MakeView();
  if (!v) return *native_;
  // Passing this as the context object makes Qt cut the connections when the window object is
  // destroyed.
  connect(v, &frmUtil_MsgDlgView::buttonClicked, this, ui::Handler([this](int k) { Click(k); }));
  connect(v, &frmUtil_MsgDlgView::escapePressed, this, ui::Handler([this] { OnEscape(); }));
  connect(v, &frmUtil_MsgDlgView::activated, this, ui::Handler([this] { OnActivated(); }));
  connect(v, &frmUtil_MsgDlgView::closeRequested, this, ui::Handler([this] { OnFrameClose(); }));
  connect(v, &frmUtil_MsgDlgView::timerTick, this, ui::Handler([this] { CountdownStep(); }));
  connect(v->cmdDetails, &QPushButton::clicked, this, ui::Handler([this] { OnDetails(); }));
  return *native_;
}

void frmUtil_MsgDlg::SetTitle(const std::string& title) {
  EnsureNative().Title = title;
  if (view_) view_->setWindowTitle(cp1252::ToQString(title));
}

// The index runs from 1 to 6 and is not checked here; the callers keep it in that range.
void frmUtil_MsgDlg::SetCaption(int index, const std::string& caption) {
  EnsureNative().Captions[static_cast<size_t>(index)] = caption;
  if (view_) view_->cmdButton[static_cast<size_t>(index)]->setText(cp1252::ToQString(caption));
}

// Does not touch pressed_, because callers set the answer just before closing. Title, text,
// captions and details are not reset here either: they live in the record that CloseView drops.
void frmUtil_MsgDlg::ResetDialogState() {
  count_ = 1;
  default_ = 1;
  icon_ = Variant();
  cancel_ = 0;
  timeout_ = 0;
  if (view_) {
    view_->tmrTimer->stop();
    view_->picTimeout->hide();
  }
}

// Meant to be polled: 0 means that there is no answer yet, and for a quasi-modal dialog the poll
// itself lets the window work.
int16_t frmUtil_MsgDlg::ButtonPressed_() {
  if (heldReads_ > 0) {
    // With heldReads_ at 2, the first read returns 0 and leaves 1, the second returns 0 and
    // releases the answer, and the third returns it.
    if (--heldReads_ == 0) pressed_ = heldAnswer_;
    return 0;
  }
  // While the dialog's own window is enabled: its click, Esc and timer handlers (and anything else that
  // is pending, client code included) run inside this read.
  if (quasiModal_ && view_ && ui::EffectivelyEnabled(view_)) QCoreApplication::processEvents();
  // Read after the events have run, since a click handled there sets pressed_ and discards the
  // view.
  return pressed_;
}

// Takes one of three forms: a number selects a standard set, an array lists the captions, and
// otherwise up to six separate captions are used. Each form writes captions and count_; only the
// number can also set the cancel and default buttons.
void frmUtil_MsgDlg::Buttons_(const Variant& Button1_I, const std::string& Button2_I, const std::string& Button3_I,
                              const std::string& Button4_I, const std::string& Button5_I,
                              const std::string& Button6_I) {
  const bool missing = Button1_I.IsMissing();
  if (!missing && (Button1_I.VarType() & 8) == 0) {
    // A standard set: numbers, Empty, Null (and arrays of numbers, which are no set code either).
    if (Button1_I.IsNull() || Button1_I.IsArray()) illegalButtons();
    // Empty counts as code 0, the single OK button.
    int32_t code = Button1_I.IsEmpty() ? 0 : Button1_I.ToLong();
    const StdSet* set = standardSet(code & 15);
    if (!set) illegalButtons();
    for (size_t k = 0; k < set->captions.size(); ++k) SetCaption(static_cast<int>(k) + 1, set->captions[k]);
    count_ = static_cast<int16_t>(set->captions.size());
    // A set without a cancel button leaves an earlier CancelButton_ setting in force.
    if (set->cancel != 0) cancel_ = set->cancel;
    // For code 259, 259 & 15 is 3, the Yes, No, Cancel set, and 259 & 768 is 256, which gives 256
    // / 256 + 1 = 2, so No becomes the default. With both bits clear the earlier default stays.
    if (code & 768) default_ = static_cast<int16_t>((code & 768) / 256 + 1);
    return;
  }
  if (!missing && Button1_I.IsArray()) {
    int16_t taken = 0;
    for (const Variant& item : Button1_I.ToArray().Items) {
      // Empty items take no place: an array of A, Empty, B gives buttons 1 and 2.
      if (item.IsEmpty()) continue;
      // There are only six buttons. A seventh caption raises the error, with the first six already
      // written and counted.
      if (taken == 6) {
        count_ = 6;
        RaisePlatform(errControlArrayElementMissing, "Buttons_");
      }
      SetCaption(++taken, item.ToString());
    }
    // An array with nothing but Empty items leaves the count as it was.
    if (taken > 0) count_ = taken;
    return;
  }
  const std::string texts[6] = {missing ? std::string() : Button1_I.ToString(), Button2_I, Button3_I, Button4_I,
                                Button5_I, Button6_I};
  // Unlike in an array, positions are kept here: Yes, an empty text and No give a count of 3, and
  // button 2 keeps the caption it had.
  for (int k = 1; k <= 6; ++k) {
    if (texts[k - 1].empty()) continue;
    SetCaption(k, texts[k - 1]);
    count_ = static_cast<int16_t>(k);
  }
}

void frmUtil_MsgDlg::CancelButton_(int16_t value) {
  // A value of 0 also turns KeyPreview off, and OnEscape then ignores the key.
  EnsureNative().KeyPreview = value != 0;
  cancel_ = value;
}

void frmUtil_MsgDlg::Details_(const std::string& value) {
  // The record holds CR LF line ends, so a responder's snapshot carries them too.
  const std::string text = detail::Internal<clsUtil__String>().StrReplace(value, "\n", "\r\n");
  EnsureNative().Details = text;
  if (view_) view_->txtDetails->setPlainText(ui::DisplayText(text));
}

// Once a click has closed the dialog there is no record left, and this clears only the answer.
void frmUtil_MsgDlg::Quit_() {
  pressed_ = 0;
  if (native_) CloseView();
}

void frmUtil_MsgDlg::Text_(const std::string& value) {
  EnsureNative().Text = value;
  if (view_) {
    view_->lblText->setText(ui::DisplayText(value));
    // On a dialog already on screen only the label grows; buttons and window size follow at the
    // next Show_.
    view_->lblText->adjustSize();
  }
}

void frmUtil_MsgDlg::Caption_(const std::string& value) { SetTitle(value); }

// Returns false only for an Empty icon setting. A string that reads as a number is a code, any
// other string is a picture file, and picture 0 stands in for a file that cannot be loaded, an
// unlisted code or another type.
bool frmUtil_MsgDlg::Picture(QPixmap& out) const {
  if (icon_.IsEmpty()) return false;
  // The built-in pictures come from the window's hidden store.
  auto builtIn = [this](int k) {
    // Without a window there is no store of labels, so the picture is fetched directly.
    return view_ ? view_->imgIcon[static_cast<size_t>(k)]->pixmap() : ui::MsgDlgPicture(k);
  };
  int index = 0;
  double number = 0;
  if (icon_.IsString() && !ParseNumber(icon_.Get<std::string>(), number)) {
    if (!out.load(cp1252::ToQString(icon_.Get<std::string>()))) out = builtIn(0);
    return true;
  }
  // In the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
  if (icon_.IsString()) index = pictureIndex(static_cast<int64_t>(std::nearbyint(number)));
  else if (icon_.IsNumericType()) index = pictureIndex(static_cast<int64_t>(std::nearbyint(icon_.ToDouble())));
  out = builtIn(index);
  return true;
}

// Needs both the view and the record, which Show_ has ensured. The order matters: captions give
// the button width, picture and screen give the room for the text, the wrapped text gives its
// size, and only then can the layout be computed and applied.
void frmUtil_MsgDlg::ArrangeButtons() {
  frmUtil_MsgDlgView* v = view_;
  auto& font = detail::Internal<clsUtil__Font>();
  const Native& nat = *native_;
  const int n = count_;
  // Show_ may run again on an open quasi-modal dialog, so buttons of a larger earlier set must go;
  // with a count of 0 none comes back.
  for (int k = 1; k <= 6; ++k) v->cmdButton[static_cast<size_t>(k)]->hide();

  // SizeButtons: the widest caption, measured as written (accelerator marks included).
  std::vector<int32_t> widths;
  for (int k = 1; k <= n; ++k)
    widths.push_back(font.TextWidth(nat.Captions[static_cast<size_t>(k)], v->cmdButton[static_cast<size_t>(k)]));
  const int32_t w = ui::MsgDlgButtonWidth(widths, constants_);

  // LayoutDialog, within the screen: a text line that would pass it is wrapped, buttons go to further rows.
  ui::MsgDlgLayoutInput in;
  in.ButtonCount = n;
  in.ButtonWidth = w;
  QPixmap picture;
  in.HasPicture = Picture(picture);
  if (in.HasPicture) {
    in.PictureWidth = ui::ToTwipsX(picture.width());
    in.PictureHeight = ui::ToTwipsY(picture.height());
  }
  in.HasDetails = !nat.Details.empty();
  // An empty size means that no limit is known; the limits are then not filled in.
  const QSize maxClient = ui::MaxClientSize(v);
  if (!maxClient.isEmpty()) {
    in.MaxClientWidth = ui::ToTwipsX(maxClient.width());
    in.MaxClientHeight = ui::ToTwipsY(maxClient.height());
  }
  std::string shownText = nat.Text;
  if (in.MaxClientWidth > 0) {
    const double textLeft =
        in.HasPicture ? ui::kMsgDlgPictureLeft + in.PictureWidth + constants_.IconMargin : ui::kMsgDlgPictureLeft;
    // The text loses its left offset and one margin on the right: with 9000 twips of client width,
    // a left edge at 1000 and a margin of 200, 7800 remain.
    const auto maxTextWidth = static_cast<int32_t>(in.MaxClientWidth - textLeft - constants_.IconMargin);
    shownText = ui::WrapMsgDlgText(nat.Text, maxTextWidth,
                                   [&](const std::string& line) { return font.TextWidth(line, v->lblText); });
  }
  // The label must hold the wrapped text before its sizeHint is asked for below.
  v->lblText->setText(ui::DisplayText(shownText));
  in.TextWidth = font.TextWidth(shownText, v->lblText);
  in.TextHeight = font.TextHeight(shownText, v->lblText);
  const ui::MsgDlgLayout lay = ui::LayoutMsgDlg(in, constants_);
  const int32_t bw = lay.ButtonWidth;

  QRect text = ui::PixelRect(lay.TextLeft, ui::kMsgDlgTextTop, in.TextWidth, lay.TextHeight);
  // The size converted from twips can fall short of what the label needs, so the larger one wins;
  // the height follows suit only if the layout has not cut it.
  text.setWidth(std::max(text.width(), v->lblText->sizeHint().width()));
  if (lay.TextHeight >= in.TextHeight) text.setHeight(std::max(text.height(), v->lblText->sizeHint().height()));
  // QRect::right() is the last column inside the rectangle, hence the 1: in a client area 500
  // pixels wide it may be 499 at most.
  if (!maxClient.isEmpty()) text.setRight(std::min(text.right(), ui::ToPixelsX(lay.ClientWidth) - 1));
  v->lblText->setGeometry(text);
  v->imgPicture->setVisible(in.HasPicture);
  if (in.HasPicture) {
    v->imgPicture->setPixmap(picture);
    v->imgPicture->setGeometry(ui::ToPixelsX(ui::kMsgDlgPictureLeft), ui::ToPixelsY(lay.PictureTop), picture.width(),
                               picture.height());
  }
  for (int k = 1; k <= n; ++k) {
    QPushButton* b = v->cmdButton[static_cast<size_t>(k)];
    // The layout's lists count from 0, the buttons from 1.
    b->setGeometry(ui::PixelRect(lay.ButtonLefts[static_cast<size_t>(k - 1)], lay.ButtonTops[static_cast<size_t>(k - 1)],
                                 bw, ui::kMsgDlgButtonHeight));
    b->show();
  }
  v->cmdDetails->setVisible(in.HasDetails);
  if (in.HasDetails)
    v->cmdDetails->setGeometry(ui::PixelRect(lay.DetailsLeft, lay.DetailsTop, ui::kMsgDlgDetailsButtonWidth, ui::kMsgDlgButtonHeight));
  v->setFixedSize(ui::ToPixelsX(lay.ClientWidth), ui::ToPixelsY(lay.ClientHeight));
  // Kept for OnDetails, which puts the details box below the last row of buttons.
  buttonTop_ = n > 0 ? lay.ButtonTops.back() : lay.ButtonTop;
  clientWidth_ = lay.ClientWidth;
}

// The record must exist. Only captions 1 to count_ are handed over, so leftovers in higher slots
// stay out.
MsgDlgShowing frmUtil_MsgDlg::Showing(int32_t style) const {
  MsgDlgShowing s;
  s.Style = style;
  s.Caption = native_->Title;
  s.Text = native_->Text;
  for (int k = 1; k <= count_; ++k) s.Buttons.push_back(native_->Captions[static_cast<size_t>(k)]);
  s.DefaultButton = default_;
  s.CancelButton = cancel_;
  s.Icon = icon_;
  s.TimeOut = timeout_;
  s.TimeoutButton = timeoutButton_;
  s.Details = native_->Details;
  return s;
}

// Arguments override earlier settings only when given: a missing Variant, a negative number or an
// absent details text leaves them alone. Any style other than the quasi-modal one is shown
// modally.
void frmUtil_MsgDlg::Show_(int32_t Style_I, const Variant& Caption_I, int32_t Icon_I, const Variant& Text_I,
                           int32_t Buttons_I, const std::optional<std::string>& Details_I) {
  if (!Caption_I.IsMissing()) Caption_(Caption_I.ToString());
  if (!Text_I.IsMissing()) Text_(Text_I.ToString());
  if (Details_I) Details_(*Details_I);
  if (Icon_I >= 0) icon_ = Variant(Icon_I);
  if (Buttons_I >= 0) Buttons_(Variant(Buttons_I), "", "", "", "", "");
  // An answer of an earlier showing, held back or not, must not end the caller's new wait.
  pressed_ = 0;
  heldReads_ = 0;
  quasiModal_ = Style_I == ucMsgDlg_QuasiModal_;
  Native& nat = EnsureNative();
  if (ui::IsBlankTitle(nat.Title)) SetTitle(" ");

  if (Responder()) {
    pressed_ = Responder()(Showing(Style_I));
    if (quasiModal_ && QuasiModalHold() > 0) {
      // The answer is set aside so that a polling caller first sees 0, as it would with a real
      // window. CloseView below leaves both held fields alone.
      heldAnswer_ = std::exchange(pressed_, int16_t(0));
      heldReads_ = QuasiModalHold();
    }
    CloseView();
    return;
  }
  if (!view_) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  ArrangeButtons();
  frmUtil_MsgDlgView* v = view_;

  if (quasiModal_) {
    v->setWindowModality(Qt::NonModal);
    owner_.Take(v);
    ui::PlaceCentred(v, owner_.Get());
    v->show();
    ui::BringToTop(v);
    // The first step shows the clock and starts the timer; without a timeout it does nothing.
    CountdownStep();
    return;
  }

  QWidget* reference = ui::ActiveWindow();
  // The dialog can itself be the active window if it is still open from a quasi-modal showing, and
  // it cannot serve as its own reference.
  if (reference == v) reference = nullptr;
  ShowModal(reference, true, [this] { CountdownStep(); }, [this] { CloseView(); });
}

// Runs once at the showing and then at each timer tick. With a timeout of 3 the first call shows
// 3, the ticks show 2, 1 and 0, and the fourth tick presses the timeout button.
void frmUtil_MsgDlg::CountdownStep() {
  if (timeout_ == 0 || !view_) return;
  frmUtil_MsgDlgView* v = view_;
  // The sign only decides about the sound: -3 counts like 3 but silently.
  if (timeout_ > 0) detail::Internal<clsUtil__Sound>().Play(cmia_Notify_);
  if (!v->tmrTimer->isActive()) {
    v->picTimeout->show();
    v->SetTimeoutShown(std::abs(timeout_));
    v->tmrTimer->start();
  } else if (int n = v->TimeoutShown(); n != 0) {
    v->SetTimeoutShown(n - 1);
  } else {
    Click(timeoutButton_);
    // Click has discarded the view, so v must not be used any more.
    return;
  }
  if (quasiModal_) ui::KeepOnTop(v);
}

void frmUtil_MsgDlg::Click(int index) {
  // Since 0 means no answer yet, a timeout without a button is reported as -1; otherwise the
  // caller would go on waiting.
  pressed_ = static_cast<int16_t>(index == 0 ? -1 : index);
  CloseView();
}

void frmUtil_MsgDlg::OnEscape() {
  // Without a cancel button Esc has no effect and the dialog stays open.
  if (!native_ || !native_->KeyPreview || cancel_ == 0) return;
  pressed_ = cancel_;
  CloseView();
}

void frmUtil_MsgDlg::OnFrameClose() {
  // No button is defined for it: the cancel button where there is one, else -1, so that a caller's wait ends.
  pressed_ = cancel_ != 0 ? cancel_ : int16_t(-1);
  CloseView();
}

void frmUtil_MsgDlg::OnActivated() {
  // DefaultButton_ accepts any number, so the range is checked before it is used as an index; a
  // button beyond the current count is hidden and gets no focus.
  if (!view_ || default_ < 1 || default_ > 6) return;
  QPushButton* b = view_->cmdButton[static_cast<size_t>(default_)];
  if (b->isVisibleTo(view_)) b->setFocus();
}

void frmUtil_MsgDlg::OnDetails() {
  frmUtil_MsgDlgView* v = view_;
  if (!v) return;
  // Unfolding works once per window; nothing folds the box again.
  v->cmdDetails->setEnabled(false);
  // Unfolded within the screen: the details box gives up what would pass it.
  int extra = ui::ToPixelsY(ui::kMsgDlgDetailsHeight + constants_.BottomGap);
  const QSize maxClient = ui::MaxClientSize(v);
  // If 200 pixels are wanted but the window is 500 high and 600 fit, only 100 are added, and the
  // box gives up the bottom gap out of those.
  if (!maxClient.isEmpty()) extra = std::max(0, std::min(extra, maxClient.height() - v->height()));
  const int boxHeight = std::max(0, extra - ui::ToPixelsY(constants_.BottomGap));
  QRect box = ui::PixelRect(ui::kMsgDlgPictureLeft, buttonTop_ + ui::kMsgDlgButtonHeight + constants_.BottomGap,
                            clientWidth_ - 2 * ui::kMsgDlgPictureLeft, ui::kMsgDlgDetailsHeight);
  box.setHeight(std::min(box.height(), boxHeight));
  v->txtDetails->setGeometry(box);
  v->txtDetails->show();
  v->setFixedSize(v->width(), v->height() + extra);
}

// The state is reset first, while the view still exists and its timer can be stopped. The next
// setter then starts from a fresh record with the design's texts.
void frmUtil_MsgDlg::CloseView() {
  ResetDialogState();
  owner_.Release();
  native_.reset();
  DiscardView();
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_MsgDlg::cls_frmUtil_MsgDlg() = default;
cls_frmUtil_MsgDlg::~cls_frmUtil_MsgDlg() = default;

// Created at first use and then kept, so settings made before Show reach the same object.
frmUtil_MsgDlg& cls_frmUtil_MsgDlg::Form() {
  if (!form_) form_ = std::make_unique<frmUtil_MsgDlg>();
  return *form_;
}

int16_t cls_frmUtil_MsgDlg::ButtonPressed() { return Form().ButtonPressed_(); }
void cls_frmUtil_MsgDlg::Buttons(const Variant& Button1_I, const std::string& Button2_I, const std::string& Button3_I,
                                 const std::string& Button4_I, const std::string& Button5_I,
                                 const std::string& Button6_I) {
  Form().Buttons_(Button1_I, Button2_I, Button3_I, Button4_I, Button5_I, Button6_I);
}
void cls_frmUtil_MsgDlg::CancelButton(int16_t value) { Form().CancelButton_(value); }
void cls_frmUtil_MsgDlg::TimeoutButton(int16_t value) { Form().TimeoutButton_(value); }
void cls_frmUtil_MsgDlg::Icon(const Variant& value) { Form().Icon_(value); }
void cls_frmUtil_MsgDlg::Show(int32_t Style_I, const Variant& Caption_I, int32_t Icon_I, const Variant& Text_I,
                              int32_t Buttons_I, const std::optional<std::string>& Details_I) {
  Form().Show_(Style_I, Caption_I, Icon_I, Text_I, Buttons_I, Details_I);
}
void cls_frmUtil_MsgDlg::Details(const std::string& value) { Form().Details_(value); }
void cls_frmUtil_MsgDlg::Quit() { Form().Quit_(); }
void cls_frmUtil_MsgDlg::Text(const std::string& value) { Form().Text_(value); }
void cls_frmUtil_MsgDlg::Caption(const std::string& value) { Form().Caption_(value); }
void cls_frmUtil_MsgDlg::DefaultButton(int16_t value) { Form().DefaultButton_(value); }
void cls_frmUtil_MsgDlg::TimeOut(int16_t value) { Form().Timeout_(value); }

int32_t cls_frmUtil_MsgDlg::SetQuasiModalHold(int32_t reads) {
  // Returns the former number so that a caller can restore it; a negative one counts as 0, which
  // gives the answer at the first read.
  return std::exchange(frmUtil_MsgDlg::QuasiModalHold(), reads < 0 ? 0 : reads);
}

cls_frmUtil_MsgDlg::Responder cls_frmUtil_MsgDlg::SetResponder(Responder responder) {
  // Hands back the former responder for restoring; an empty one brings the real window back.
  return std::exchange(frmUtil_MsgDlg::Responder(), std::move(responder));
}

cls_frmUtil_MsgDlg& ui::InternalMsgDlg() {
  // Kept for the life of the process (never destroyed after the application object).
  static auto* dlg = new cls_frmUtil_MsgDlg();
  return *dlg;
}

}  // namespace Toolbox37
