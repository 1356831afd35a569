/*
 * Shows a modal dialog with a prompt, a list of options and a row of buttons, and yields the
 * chosen option's number counted from 1, or 0 when nothing was chosen. Show_ turns its arguments
 * into plain strings, gives them to the responder if one is set, and otherwise builds a view,
 * measures its texts and has LayOutOptionDialog compute the positions in twips. While the modal
 * run lasts, the view's signals reach Click or the handlers connected in Show_, which settle
 * result_ and then call Unload. Show_ reads result_ after the run, so a handler must set it before
 * unloading.
 */
#include "toolbox/ui/frmUtil_OptionDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/MsgDlgPictures.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Font.h"

namespace Toolbox37 {

namespace {

using detail::TwipsBox;

// The design (twips).
constexpr TwipsBox kIcon{300, 240, 480, 480};
constexpr TwipsBox kText{960, 360, 2055, 195};
constexpr TwipsBox kList{960, 960, 2055, 1035};
constexpr TwipsBox kButton{720, 2400, 1155, 375};
constexpr double kTextToList = 420, kListToButtons = 420, kButtonGap = 180;
constexpr double kMarginLeft = 300, kMarginBottom = 300;
constexpr double kWidthAllowance = 15;
constexpr int32_t kImageListIndexError = 35600;

// In the default rounding mode a half goes to the even neighbour: 457.5 gives 458, but 456.5 gives
// 456.
double Nearest(double v) { return std::nearbyint(v); }

// A group of controls: measured on its members' rounded edges, moved as a block (whole-number positions).
struct Group {
  std::vector<TwipsBox*> members;
  double Left() const {
    // An empty group keeps this start value, and with the matching INT_MIN in Width its width
    // comes out hugely negative, so it loses a comparison of widths. The arithmetic is in double,
    // so it does not overflow.
    double m = INT_MAX;
    for (const TwipsBox* b : members) m = std::min(m, Nearest(b->Left));
    return m;
  }
  double Top() const {
    double m = INT_MAX;
    for (const TwipsBox* b : members) m = std::min(m, Nearest(b->Top));
    return m;
  }
  double Width() const {
    double m = INT_MIN;
    for (const TwipsBox* b : members) m = std::max(m, Nearest(b->Left + b->Width));
    return m - Left();
  }
  double Height() const {
    double m = INT_MIN;
    for (const TwipsBox* b : members) m = std::max(m, Nearest(b->Top + b->Height));
    return m - Top();
  }
  void SetLeft(double value) {
    // The shift is a whole number because both terms are rounded. Members therefore keep their
    // distances and their own fractions: a box at 360.5 moved by 10 lands at 370.5.
    const double shift = Nearest(value) - Left();
    for (TwipsBox* b : members) b->Left += shift;
  }
  void SetTop(double value) {
    const double shift = Nearest(value) - Top();
    for (TwipsBox* b : members) b->Top += shift;
  }
};

// Both groups on the horizontal centre of the reference group.
void AlignCentres(const Group& reference, std::initializer_list<Group*> groups) {
  // Taken once, before a group moves, because the reference shares its boxes with one of the
  // groups moved below.
  const double ref = Nearest(reference.Left() + reference.Width() / 2);
  for (Group* g : groups) g->SetLeft(ref - g->Width() / 2);
}

// The order of the texts decides the number Show_ returns: the first entry is option 1, whatever
// the array's lower bound. A Collection is read by its own index from 1. An object of another
// class falls through to the type mismatch, as does a plain value.
std::vector<std::string> OptionTexts(const Variant& list) {
  std::vector<std::string> out;
  if (list.IsArray()) {
    for (const Variant& item : list.ToArray().Items) out.push_back(item.ToString());
    return out;
  }
  if (list.IsObject()) {
    if (auto collection = list.ToObject().As<Collection>()) {
      for (int32_t i = 1; i <= collection->Count(); ++i) out.push_back(collection->Item(i).ToString());
      return out;
    }
  }
  RaisePlatform(errTypeMismatch, "Show_");
}

std::vector<std::string> ButtonCaptions(const Variant& list) {
  if (list.IsMissing()) return {"&OK", "&Cancel"};
  if (!list.IsArray()) RaisePlatform(errTypeMismatch, "Show_");
  const VariantArray& a = list.ToArray();
  // The captions are read from index 0 to the upper bound.
  if (a.LowerBound > 0 || a.UpperBound() < 0) RaisePlatform(errSubscriptOutOfRange, "Show_");
  std::vector<std::string> out;
  // Entries below index 0 are skipped. With bounds -2 to 2 the loop starts at position 2 and
  // yields three captions. The check above guarantees that index 0 exists, so the result has at
  // least one caption.
  for (size_t i = static_cast<size_t>(-a.LowerBound); i < a.Items.size(); ++i) out.push_back(a.Items[i].ToString());
  return out;
}

}  // namespace

// Works from top to bottom: prompt and icon, list, buttons, then the common centring and the
// client size. The groups hold pointers into lay, so moving a group changes the result directly.
detail::OptionDialogLayout detail::LayOutOptionDialog(bool withIcon, double textWidth, double textHeight,
                                                      const std::vector<double>& captionWidths, double optionsWidth) {
  OptionDialogLayout lay;
  lay.Icon = kIcon;
  lay.Text = kText;
  lay.List = kList;
  lay.List.Width = std::max(kList.Width, Nearest(optionsWidth));
  const TwipsBox& list = lay.List;
  Group content;
  if (withIcon) {
    // The prompt is widened by the icon and the gap beside it: 2055 + 480 + (960 - 780) = 2715 for
    // a list of the designed width.
    lay.Text.Width = list.Width + kIcon.Width + (kText.Left - (kIcon.Left + kIcon.Width));
    content.members = {&lay.Icon, &lay.Text};
  } else {
    lay.Text.Width = list.Width;
    content.members = {&lay.Text};
  }
  if (lay.Text.Height < textHeight) lay.Text.Height = textHeight;
  // A prompt wider than its box stretches the box, and the list is then centred below. Without an
  // icon and with a text 4000 wide, the centre is 960 + 2000 = 2960 and the list starts at 2960 -
  // 1027.5 = 1932.5.
  if (lay.Text.Width < textWidth) {
    lay.Text.Width = textWidth;
    const double ref = Nearest(content.Left() + content.Width() / 2);
    content.SetLeft(ref - content.Width() / 2);
    lay.List.Left = ref - lay.List.Width / 2;
  }
  // The list joins the group only now, since the centring above must measure the prompt and icon
  // without it.
  content.members.push_back(&lay.List);
  if (withIcon) {
    // Puts the icon and the prompt on one horizontal axis. For a one-line prompt of the designed
    // height it is 360 + 97.5, rounded to 458, so the prompt moves to 360.5 and the icon to 218.
    // The list's top is derived from the result and has to follow this step.
    const double ref = Nearest(lay.Text.Top + lay.Text.Height / 2);
    lay.Text.Top = ref - lay.Text.Height / 2;
    lay.Icon.Top = ref - lay.Icon.Height / 2;
  }
  lay.List.Top = lay.Text.Top + lay.Text.Height + kTextToList;

  lay.Buttons.reserve(captionWidths.size());
  double buttonWidth = kButton.Width;
  for (size_t i = 0; i < captionWidths.size(); ++i) {
    TwipsBox b = kButton;
    if (i > 0) {
      const TwipsBox& last = lay.Buttons.back();
      b.Left = last.Left + last.Width + kButtonGap;
      b.Top = last.Top;
    }
    lay.Buttons.push_back(b);
    buttonWidth = std::max(buttonWidth, captionWidths[i]);
  }
  Group buttons;
  // The addresses are taken after the vector is complete, because adding a button later could move
  // the boxes and leave the pointers dangling.
  for (TwipsBox& b : lay.Buttons) buttons.members.push_back(&b);
  // One caption that is too wide widens the whole row equally. With a widest caption of 1500 the
  // buttons become 1515 wide and start at 720, 2415 and 4110. The condition cannot hold without
  // captions, so Buttons[0] exists.
  if (buttonWidth > kButton.Width) {
    for (TwipsBox& b : lay.Buttons) b.Width = Nearest(buttonWidth + kWidthAllowance);
    double next = Nearest(lay.Buttons[0].Left + lay.Buttons[0].Width + kButtonGap);
    for (size_t i = 1; i < lay.Buttons.size(); ++i) {
      lay.Buttons[i].Left = next;
      next = Nearest(next + lay.Buttons[i].Width + kButtonGap);
    }
  }
  buttons.SetTop(lay.List.Top + lay.List.Height + kListToButtons);

  const Group& widest = buttons.Width() > content.Width() ? buttons : content;
  const Group reference = widest;
  AlignCentres(reference, {&content, &buttons});
  Group all = buttons;
  all.members.insert(all.members.end(), content.members.begin(), content.members.end());
  // Only the horizontal position is normalised; the tops stay as computed. Without an icon, with a
  // short prompt and two buttons of the designed width, the row is 2490 wide and the blocks are
  // 2445 high, giving a client area of 3090 by 3045.
  all.SetLeft(kMarginLeft);
  lay.ClientWidth = all.Width() + 2 * kMarginLeft;
  lay.ClientHeight = all.Height() + 2 * kMarginBottom;
  return lay;
}

QPixmap ui::OptionDialogIcon(int32_t index) {
  if (index < 0 || index > 8) Raise(kImageListIndexError, "Show_", "Index out of bounds");
  // The older style: the library's own pictures (question 2, information 4, exclamation 3, critical 1).
  static const int older[] = {0, 2, 4, 3, 1};
  if (index == 0) return QPixmap();
  if (index <= 4) return MsgDlgPicture(older[index]);
  static const QStyle::StandardPixmap current[] = {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation,
                                                   QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
  return QApplication::style()->standardIcon(current[index - 5]).pixmap(32, 32);
}

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_OptionDialogView::frmUtil_OptionDialogView(int buttons)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmUtil_OptionDialog");
  setWindowTitle("-  -  -");
  // The sizes and places set here are the design's; Show_ replaces them with the computed layout
  // before the window appears.
  setFixedSize(ui::PixelRect(0, 0, 9450, 3165).size());
  imgIcon = new QLabel(this);
  imgIcon->setObjectName("imgIcon");
  imgIcon->setGeometry(ui::PixelRect(kIcon.Left, kIcon.Top, kIcon.Width, kIcon.Height));
  lblText = new QLabel(this);
  lblText->setObjectName("lblText");
  lblText->setTextFormat(Qt::PlainText);
  lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblText->setGeometry(ui::PixelRect(kText.Left, kText.Top, kText.Width, kText.Height));
  lstOptions = new QListWidget(this);
  lstOptions->setObjectName("lstOptions");
  QPalette pal = lstOptions->palette();
  pal.setColor(QPalette::Base, QColor(240, 240, 240));
  lstOptions->setPalette(pal);
  lstOptions->setGeometry(ui::PixelRect(kList.Left, kList.Top, kList.Width, kList.Height));
  connect(lstOptions, &QListWidget::itemDoubleClicked, this, &frmUtil_OptionDialogView::optionDoubleClicked);
  for (int i = 0; i < buttons; ++i) {
    auto* b = new QPushButton(i == 0 ? "OK" : "", this);
    b->setObjectName(QString("cmdButton(%1)").arg(i));
    // Push buttons in a QDialog are auto-default otherwise, and the default role would wander with
    // the focus. Show_ makes the first button the default.
    b->setAutoDefault(false);
    b->setGeometry(ui::PixelRect(kButton.Left, kButton.Top, kButton.Width, kButton.Height));
    connect(b, &QPushButton::clicked, this, ui::Handler([this, i] { emit buttonClicked(i); }));
    cmdButton.push_back(b);
  }
  Command1 = new QPushButton("Command1", this);
  Command1->setObjectName("Command1");
  Command1->setGeometry(ui::PixelRect(5940, 180, 1635, 495));
  Command1->hide();
}

void frmUtil_OptionDialogView::keyPressEvent(QKeyEvent* event) {
  // Esc presses the cancel button, the last one.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // With a single button the last one is also the first, so Esc then acts as a confirmation and
    // needs a selected option.
    if (!cmdButton.empty()) cmdButton.back()->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// QDialog calls this when the window frame is closed. The base version is not called, so the
// dialog is not hidden here; the receiver of frameClosed takes the window down.
void frmUtil_OptionDialogView::reject() { emit frameClosed(); }

// ---- the window object ----------------------------------------------------------------------------------

cls_frmUtil_OptionDialog::Responder& frmUtil_OptionDialog::Responder() {
  static cls_frmUtil_OptionDialog::Responder r;
  return r;
}

// The arguments are checked and converted before the responder is asked, so a wrong icon number or
// list type fails with a responder too. The first parameter is ignored.
Variant frmUtil_OptionDialog::Show_(int32_t, const std::string& Caption_I, int32_t Icon_I, const std::string& Text_I,
                                    const Variant& OptionList_I, const Variant& ButtonList_I) {
  const QPixmap icon = ui::OptionDialogIcon(Icon_I);
  const std::vector<std::string> options = OptionTexts(OptionList_I);
  const std::vector<std::string> captions = ButtonCaptions(ButtonList_I);
  // Clears the number left from an earlier showing; closing by the frame leaves this 0 as the
  // answer.
  result_ = 0;
  if (Responder()) return Variant(Responder()(OptionDialogShowing{Caption_I, Icon_I, Text_I, options, captions}));
  if (!ui::HaveApplication()) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  if (modalView_) RaisePlatform(errFormAlreadyDisplayed, "Show_");

  auto* v = new frmUtil_OptionDialogView(static_cast<int>(captions.size()));
  view_ = v;
  connect(v, &frmUtil_OptionDialogView::buttonClicked, this, ui::Handler([this](int i) { Click(i); }));
  connect(v, &frmUtil_OptionDialogView::optionDoubleClicked, this, ui::Handler([this] {
            // The selection must be read before Unload drops the view. If nothing is selected the
            // dialog still closes, with 0.
            if (int32_t n = FirstSelected()) result_ = n;
            Unload();
          }));
  connect(v, &frmUtil_OptionDialogView::frameClosed, this, ui::Handler([this] { Unload(); }));

  v->setWindowTitle(cp1252::ToQString(Caption_I));
  auto& font = detail::Internal<clsUtil__Font>();
  v->lblText->setText(ui::DisplayText(Text_I));
  std::vector<double> widths;
  for (size_t i = 0; i < captions.size(); ++i) {
    v->cmdButton[i]->setText(cp1252::ToQString(captions[i]));
    widths.push_back(font.TextWidth("    " + captions[i] + "    ", v->cmdButton[i]));
  }
  double optionsWidth = 0;
  for (const std::string& option : options) {
    v->lstOptions->addItem(cp1252::ToQString(option));
    optionsWidth = std::max<double>(optionsWidth, font.TextWidth(option, v->lstOptions));
  }
  // Room for the list's frame, the item margins and the vertical scroll bar.
  const int chrome = 2 * v->lstOptions->frameWidth() + 8 + v->lstOptions->verticalScrollBar()->sizeHint().width();
  // The extra room is counted in pixels and converted to twips. An empty list stays at 0 and so
  // keeps its designed width.
  if (optionsWidth > 0) optionsWidth += ui::ToTwipsX(chrome);
  const detail::OptionDialogLayout lay =
      detail::LayOutOptionDialog(Icon_I != 0, font.TextWidth(Text_I, v->lblText), font.TextHeight(Text_I, v->lblText),
                                 widths, optionsWidth);
  auto place = [](QWidget* w, const detail::TwipsBox& b) { w->setGeometry(ui::PixelRect(b.Left, b.Top, b.Width, b.Height)); };
  v->imgIcon->setVisible(Icon_I != 0);
  v->imgIcon->setPixmap(icon);
  place(v->imgIcon, lay.Icon);
  place(v->lblText, lay.Text);
  place(v->lstOptions, lay.List);
  for (size_t i = 0; i < captions.size(); ++i) place(v->cmdButton[i], lay.Buttons[i]);
  v->cmdButton.front()->setDefault(true);
  v->setFixedSize(ui::PixelRect(0, 0, lay.ClientWidth, lay.ClientHeight).size());

  // Fetched before the dialog is shown, while the active window is still the one it should belong
  // to.
  QWidget* owner = ui::ActiveWindow();
  v->setWindowModality(Qt::ApplicationModal);
  ui::SetTransientOwner(v, owner);
  ui::PlaceCentred(v, owner);
  ui::RunModal(v, modalView_, [this, v] {
    // Does nothing if a handler has already unloaded this view, because view_ is null by then.
    if (view_ == v) Unload();
  });
  return Variant(result_);
}

int32_t frmUtil_OptionDialog::FirstSelected() const {
  if (!view_) return 0;
  for (int row = 0; row < view_->lstOptions->count(); ++row)
    if (view_->lstOptions->item(row)->isSelected()) return row + 1;
  return 0;
}

// The first button confirms and needs a selection; without one it beeps and leaves the dialog
// open. The other buttons close with 0, so the caller cannot tell them apart.
void frmUtil_OptionDialog::Click(int index) {
  result_ = 0;
  if (index == 0) {
    result_ = FirstSelected();
    if (result_ == 0) {
      detail::Internal<clsUtil__Sound>().Bip(1);
      return;
    }
  }
  Unload();
}

void frmUtil_OptionDialog::Unload() {
  QWidget* v = view_;
  // Cleared before the window is discarded, so code running meanwhile no longer finds a current
  // view.
  view_ = nullptr;
  ui::DiscardWindow(v, modalView_);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_OptionDialog::cls_frmUtil_OptionDialog() = default;
cls_frmUtil_OptionDialog::~cls_frmUtil_OptionDialog() = default;

frmUtil_OptionDialog& cls_frmUtil_OptionDialog::Form() {
  // Created on first use and kept, so a second Show on the same object while its dialog is up
  // meets the check of modalView_.
  if (!form_) form_ = std::make_unique<frmUtil_OptionDialog>();
  return *form_;
}

Variant cls_frmUtil_OptionDialog::Show(int32_t Style_I, const std::string& Caption_I, int32_t Icon_I,
                                       const std::string& Text_I, const Variant& OptionList_I,
                                       const Variant& ButtonList_I) {
  return Form().Show_(Style_I, Caption_I, Icon_I, Text_I, OptionList_I, ButtonList_I);
}

cls_frmUtil_OptionDialog::Responder cls_frmUtil_OptionDialog::SetResponder(Responder responder) {
  // Hands back the previous responder, so that a caller can restore it. The responder is static
  // and applies to every object of the class.
  return std::exchange(frmUtil_OptionDialog::Responder(), std::move(responder));
}

}  // namespace Toolbox37
