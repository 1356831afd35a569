/*
 * Shows read-only text in a dialog sized as a percentage of the screen, with one Close button.
 * Text and title are kept in a native state that exists with or without a window, so a responder
 * can receive them too. Setters create that state on demand, Show_ checks the style and shows the
 * dialog modeless, modal or quasi-modal, and Close records the button code and discards state and
 * window together. Callers of the two styles that do not block poll ButtonPressed_ for the result.
 */
#include "toolbox/ui/frmUtil_TextDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Screen.h"

namespace Toolbox37 {

namespace {

constexpr double kBoxMargin = 120;  // the text box's designed left and top
constexpr double kButtonWidth = 1335;
constexpr double kButtonHeight = 315;

// Keeps a percentage within 20 to 95: 5 becomes 20 and 100 becomes 95.
int32_t Clamp(int32_t percent) { return std::clamp<int32_t>(percent, 20, 95); }

}  // namespace

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_TextDialogView::frmUtil_TextDialogView()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmUtil_TextDialog");
  setSizeGripEnabled(false);
  rtbText = new QTextEdit(this);
  rtbText->setObjectName("rtbText");
  rtbText->setReadOnly(true);
  rtbText->setAcceptRichText(false);
  rtbText->setLineWrapMode(QTextEdit::NoWrap);
  cmdButton = new QPushButton("&Close", this);
  cmdButton->setObjectName("cmdButton");
  cmdButton->setAutoDefault(true);
  connect(cmdButton, &QPushButton::clicked, this, &frmUtil_TextDialogView::closeClicked);
  resize(ui::ToPixelsX(7050), ui::ToPixelsY(6960));
}

void frmUtil_TextDialogView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const double clientW = ui::ToTwipsX(width()), clientH = ui::ToTwipsY(height());
  // Three margins are taken off: above the box, between box and button, and below the button. A
  // client height of 6960 twips gives a box of 6960 - 360 - 315 = 6285.
  const double boxH = clientH - 3 * kBoxMargin - kButtonHeight;
  // A very small window would give negative sizes, so they stop at 0.
  rtbText->setGeometry(ui::ToPixelsX(kBoxMargin), ui::ToPixelsY(kBoxMargin),
                       std::max(0, ui::ToPixelsX(clientW - 2 * kBoxMargin)), std::max(0, ui::ToPixelsY(boxH)));
  // Centred on the window's outer width.
  const double outerW = ui::ToTwipsX(frameGeometry().width());
  // With the box height of 6285 the button starts at 6525 and ends at 6840, which leaves the
  // margin of 120 below it.
  cmdButton->setGeometry(ui::ToPixelsX(outerW / 2 - kButtonWidth / 2), ui::ToPixelsY(boxH + 2 * kBoxMargin),
                         ui::ToPixelsX(kButtonWidth), ui::ToPixelsY(kButtonHeight));
}

void frmUtil_TextDialogView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  emit shown();
}

// Esc (the Close button is the cancel button) and a close through the window frame both end here; Esc
// comes through QDialog's own key handling, the frame through closeEvent.
void frmUtil_TextDialogView::reject() { emit closeRequested(); }

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_TextDialog::~frmUtil_TextDialog() = default;

cls_frmUtil_TextDialog::Responder& frmUtil_TextDialog::Responder() {
  static cls_frmUtil_TextDialog::Responder r;
  return r;
}

// Creates the state and tries to build the window. MakeView may give none; text and title are
// still stored then, and callers test view_ before touching controls. After Close the next call
// starts over with a new state.
frmUtil_TextDialog::Native& frmUtil_TextDialog::EnsureNative() {
  if (native_) return *native_;
  native_.emplace();
  frmUtil_TextDialogView* v = MakeView();
  if (!v) return *native_;
  connect(v, &frmUtil_TextDialogView::closeClicked, this, ui::Handler([this] { Close(1); }));
  // No button is defined for the frame: it counts as the Close button, so that a caller's wait ends.
  connect(v, &frmUtil_TextDialogView::closeRequested, this, ui::Handler([this] { Close(1); }));
  // The window's outer size counts: once shown, the frame is known and the size is applied again.
  connect(v, &frmUtil_TextDialogView::shown, this, ui::Handler([this] {
            ApplySize(Qt::Vertical);
            ApplySize(Qt::Horizontal);
          }));
  return *native_;
}

// Turns the percentage into an outer size and takes off the frame to get the client size: 512
// pixels outside with a frame of 30 leave 482. Before the first showing the frame is not known and
// counts as 0, so the shown handler calls this again.
void frmUtil_TextDialog::ApplySize(Qt::Orientation which) {
  EnsureNative();
  if (!view_) return;
  const bool width = which == Qt::Horizontal;
  const auto& screen = detail::Internal<clsUtil__Screen>();
  double outer = std::nearbyint((width ? screen.Width() : screen.Height()) *
                                (width ? widthPercent_ : heightPercent_) / 100.0);
  // The size given is the window's outer size; it is also the least the user can make it.
  QSize frame = view_->frameGeometry().size() - view_->size();
  int client = std::max(0, (width ? ui::ToPixelsX(outer) - frame.width() : ui::ToPixelsY(outer) - frame.height()));
  if (width) {
    // The minimum is set before resizing; otherwise the old, larger minimum would stop a window
    // that is to shrink.
    view_->setMinimumWidth(client);
    view_->resize(client, view_->height());
  } else {
    view_->setMinimumHeight(client);
    view_->resize(view_->width(), client);
  }
}

void frmUtil_TextDialog::AddLine_(const std::string& Text_I) {
  // The stored text gets the same line end as the box, so a responder sees what the window would
  // show.
  EnsureNative().Text += Text_I + "\r\n";
  if (!view_) return;
  // A separate cursor appends at the end without replacing the whole content, as setPlainText
  // would.
  QTextCursor cursor(view_->rtbText->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ui::DisplayText(Text_I + "\r\n"));
}

void frmUtil_TextDialog::Text_(const std::string& value) {
  EnsureNative().Text = value;
  if (view_) view_->rtbText->setPlainText(ui::DisplayText(value));
}

void frmUtil_TextDialog::Clear_() { Text_(""); }

// The colour goes straight to the text box and is stored nowhere else. It is lost when Close
// discards the window and has no effect where there is none.
void frmUtil_TextDialog::TextBackColor_(int32_t value) {
  EnsureNative();
  if (!view_) return;
  QPalette pal = view_->rtbText->palette();
  pal.setColor(QPalette::Base, ui::ToQColor(value));
  view_->rtbText->setPalette(pal);
}

void frmUtil_TextDialog::Caption_(const std::string& value) {
  EnsureNative().Title = value;
  if (view_) view_->setWindowTitle(cp1252::ToQString(value));
}

// The percentage is kept outside the native state, so it survives Close and applies to the next
// window as well.
void frmUtil_TextDialog::HeightPercent_(int32_t value) {
  heightPercent_ = Clamp(value);
  ApplySize(Qt::Vertical);
}

void frmUtil_TextDialog::WidthPercent_(int32_t value) {
  widthPercent_ = Clamp(value);
  ApplySize(Qt::Horizontal);
}

void frmUtil_TextDialog::Quit_() {
  // The test avoids building a window just to close it. The code is reset either way, so an
  // earlier button press is forgotten too.
  if (native_) Close(0);
  pressed_ = 0;
}

// Events are processed only for the two styles that return to the caller at once, so that a click
// can reach Close. pressed_ is read afterwards, since Close may have changed it.
int16_t frmUtil_TextDialog::ButtonPressed_() {
  if (view_ && ui::EffectivelyEnabled(view_) && (style_ == ucModeless_ || style_ == ucQuasiModal_))
    QCoreApplication::processEvents();
  return pressed_;
}

void frmUtil_TextDialog::Show_(int32_t ShowStyle_I, const Variant& Caption_I, const Variant& Text_I) {
  if (!Caption_I.IsMissing()) Caption_(Caption_I.ToString());
  if (!Text_I.IsMissing()) Text_(Text_I.ToString());
  Native& nat = EnsureNative();
  // Going through Caption_ puts the single space into nat.Title as well, so a responder gets it
  // too.
  if (ui::IsBlankTitle(nat.Title)) Caption_(" ");
  pressed_ = 0;
  style_ = ShowStyle_I;
  ApplySize(Qt::Vertical);
  ApplySize(Qt::Horizontal);
  // A range test, which relies on the modeless style having the lowest number and the quasi-modal
  // one the highest.
  if (ShowStyle_I < ucModeless_ || ShowStyle_I > ucQuasiModal_) Raise(LibError, "Show_", "Illegal show-style!");

  if (Responder()) {
    pressed_ = Responder()(TextDialogShowing{ShowStyle_I, nat.Title, nat.Text});
    // Close empties native_, to which nat refers, so nat must not be used after this.
    Close(pressed_);
    return;
  }
  if (!view_) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  frmUtil_TextDialogView* v = view_;
  switch (ShowStyle_I) {
    case ucModeless_:
      v->setWindowModality(Qt::NonModal);
      ui::PlaceCentred(v, nullptr);
      v->show();
      return;
    case ucModal_:
      // The closing step passes on the code already in pressed_, so the button recorded during the
      // modal showing is kept.
      ShowModal(nullptr, false, nullptr, [this] { Close(pressed_); });
      return;
    default:
      v->setWindowModality(Qt::NonModal);
      // Of the three styles, only this one takes an owner here; Close releases it.
      owner_.Take(v);
      ui::PlaceCentred(v, nullptr);
      v->show();
      ui::KeepOnTop(v);  // once per showing
      return;
  }
}

// Text and title go with native_, while pressed_ stays for the caller to read until the next Show_
// or Quit_.
void frmUtil_TextDialog::Close(int16_t pressed) {
  pressed_ = pressed;
  owner_.Release();
  native_.reset();
  DiscardView();
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_TextDialog::cls_frmUtil_TextDialog() = default;
cls_frmUtil_TextDialog::~cls_frmUtil_TextDialog() = default;

// Made on first use. A first call to Quit or ButtonPressed builds no dialog, as both test for
// existing state or a window.
frmUtil_TextDialog& cls_frmUtil_TextDialog::Form() {
  if (!form_) form_ = std::make_unique<frmUtil_TextDialog>();
  return *form_;
}

void cls_frmUtil_TextDialog::AddLine(const std::string& Text_I) { Form().AddLine_(Text_I); }
void cls_frmUtil_TextDialog::Show(int32_t ShowStyle_I, const Variant& Caption_I, const Variant& Text_I) {
  Form().Show_(ShowStyle_I, Caption_I, Text_I);
}
void cls_frmUtil_TextDialog::TextBackColor(int32_t value) { Form().TextBackColor_(value); }
void cls_frmUtil_TextDialog::Text(const std::string& value) { Form().Text_(value); }
void cls_frmUtil_TextDialog::HeightPercent(int32_t value) { Form().HeightPercent_(value); }
void cls_frmUtil_TextDialog::Quit() { Form().Quit_(); }
void cls_frmUtil_TextDialog::WidthPercent(int32_t value) { Form().WidthPercent_(value); }
void cls_frmUtil_TextDialog::Caption(const std::string& value) { Form().Caption_(value); }
void cls_frmUtil_TextDialog::Clear() { Form().Clear_(); }
int16_t cls_frmUtil_TextDialog::ButtonPressed() { return Form().ButtonPressed_(); }

// Swaps in the new responder for all dialogs and returns the old one, so that it can be put back.
cls_frmUtil_TextDialog::Responder cls_frmUtil_TextDialog::SetResponder(Responder responder) {
  return std::exchange(frmUtil_TextDialog::Responder(), std::move(responder));
}

}  // namespace Toolbox37
