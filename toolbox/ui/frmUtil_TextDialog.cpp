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
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Screen.h"

namespace Toolbox37 {

namespace {

constexpr double kBoxMargin = 120;  // the text box's designed left and top
constexpr double kButtonWidth = 1335;
constexpr double kButtonHeight = 315;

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
  const double boxH = clientH - 3 * kBoxMargin - kButtonHeight;
  rtbText->setGeometry(ui::ToPixelsX(kBoxMargin), ui::ToPixelsY(kBoxMargin),
                       std::max(0, ui::ToPixelsX(clientW - 2 * kBoxMargin)), std::max(0, ui::ToPixelsY(boxH)));
  // Centred on the window's outer width.
  const double outerW = ui::ToTwipsX(frameGeometry().width());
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

frmUtil_TextDialog::~frmUtil_TextDialog() {
  if (m_view && QCoreApplication::instance()) delete m_view.data();
}

cls_frmUtil_TextDialog::Responder& frmUtil_TextDialog::Responder() {
  static cls_frmUtil_TextDialog::Responder r;
  return r;
}

frmUtil_TextDialog::Native& frmUtil_TextDialog::EnsureNative() {
  if (m_native) return *m_native;
  m_native.emplace();
  if (!ui::HaveApplication()) return *m_native;
  auto* v = new frmUtil_TextDialogView();
  m_view = v;
  connect(v, &frmUtil_TextDialogView::closeClicked, this, [this] { Close(1); });
  // No button is defined for the frame: it counts as the Close button, so that a caller's wait ends.
  connect(v, &frmUtil_TextDialogView::closeRequested, this, [this] { Close(1); });
  // The window's outer size counts: once shown, the frame is known and the size is applied again.
  connect(v, &frmUtil_TextDialogView::shown, this, [this] {
    ApplySize(Qt::Vertical);
    ApplySize(Qt::Horizontal);
  });
  return *m_native;
}

void frmUtil_TextDialog::ApplySize(Qt::Orientation which) {
  EnsureNative();
  if (!m_view) return;
  const bool width = which == Qt::Horizontal;
  const auto& screen = detail::Internal<clsUtil__Screen>();
  double outer = std::nearbyint((width ? screen.Width() : screen.Height()) *
                                (width ? m_widthPercent : m_heightPercent) / 100.0);
  // The size given is the window's outer size; it is also the least the user can make it.
  QSize frame = m_view->frameGeometry().size() - m_view->size();
  int client = std::max(0, (width ? ui::ToPixelsX(outer) - frame.width() : ui::ToPixelsY(outer) - frame.height()));
  if (width) {
    m_view->setMinimumWidth(client);
    m_view->resize(client, m_view->height());
  } else {
    m_view->setMinimumHeight(client);
    m_view->resize(m_view->width(), client);
  }
}

void frmUtil_TextDialog::AddLine_(const std::string& Text_I) {
  EnsureNative().Text += Text_I + "\r\n";
  if (!m_view) return;
  QTextCursor cursor(m_view->rtbText->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ui::DisplayText(Text_I + "\r\n"));
}

void frmUtil_TextDialog::Text_(const std::string& value) {
  EnsureNative().Text = value;
  if (m_view) m_view->rtbText->setPlainText(ui::DisplayText(value));
}

void frmUtil_TextDialog::Clear_() { Text_(""); }

void frmUtil_TextDialog::TextBackColor_(int32_t value) {
  EnsureNative();
  if (!m_view) return;
  QPalette pal = m_view->rtbText->palette();
  pal.setColor(QPalette::Base, ui::ToQColor(value));
  m_view->rtbText->setPalette(pal);
}

void frmUtil_TextDialog::Caption_(const std::string& value) {
  EnsureNative().Title = value;
  if (m_view) m_view->setWindowTitle(cp1252::ToQString(value));
}

void frmUtil_TextDialog::HeightPercent_(int32_t value) {
  m_heightPercent = Clamp(value);
  ApplySize(Qt::Vertical);
}

void frmUtil_TextDialog::WidthPercent_(int32_t value) {
  m_widthPercent = Clamp(value);
  ApplySize(Qt::Horizontal);
}

void frmUtil_TextDialog::Quit_() {
  if (m_native) Close(0);
  m_pressed = 0;
}

int16_t frmUtil_TextDialog::ButtonPressed_() {
  if (m_view && ui::EffectivelyEnabled(m_view) && (m_style == ucModeless_ || m_style == ucQuasiModal_))
    QCoreApplication::processEvents();
  return m_pressed;
}

void frmUtil_TextDialog::Show_(int32_t ShowStyle_I, const Variant& Caption_I, const Variant& Text_I) {
  if (!Caption_I.IsMissing()) Caption_(Caption_I.ToString());
  if (!Text_I.IsMissing()) Text_(Text_I.ToString());
  Native& nat = EnsureNative();
  if (ui::IsBlankTitle(nat.Title)) Caption_(" ");
  m_pressed = 0;
  m_style = ShowStyle_I;
  ApplySize(Qt::Vertical);
  ApplySize(Qt::Horizontal);
  if (ShowStyle_I < ucModeless_ || ShowStyle_I > ucQuasiModal_) Raise(LibError, "Show_", "Illegal show-style!");

  if (Responder()) {
    m_pressed = Responder()(TextDialogShowing{ShowStyle_I, nat.Title, nat.Text});
    Close(m_pressed);
    return;
  }
  if (!m_view) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  frmUtil_TextDialogView* v = m_view;
  switch (ShowStyle_I) {
    case ucModeless_:
      v->setWindowModality(Qt::NonModal);
      ui::PlaceCentred(v, nullptr);
      v->show();
      return;
    case ucModal_:
      // A dialog that is showing modally cannot be shown modally again (its window is already up).
      if (v == m_modalView) RaisePlatform(errFormAlreadyDisplayed, "Show_");
      v->setWindowModality(Qt::ApplicationModal);
      ui::PlaceCentred(v, nullptr);
      ui::RunModal(v, m_modalView, [this, v] {
        if (m_view == v) Close(m_pressed);
      });
      return;
    default:
      v->setWindowModality(Qt::NonModal);
      m_owner.Take(v);
      ui::PlaceCentred(v, nullptr);
      v->show();
      ui::KeepOnTop(v);  // once per showing
      return;
  }
}

void frmUtil_TextDialog::Close(int16_t pressed) {
  m_pressed = pressed;
  m_owner.Release();
  frmUtil_TextDialogView* v = m_view;
  m_native.reset();
  m_view = nullptr;
  ui::DiscardWindow(v, m_modalView);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_TextDialog::cls_frmUtil_TextDialog() = default;
cls_frmUtil_TextDialog::~cls_frmUtil_TextDialog() = default;

frmUtil_TextDialog& cls_frmUtil_TextDialog::Form() {
  if (!m_form) m_form = std::make_unique<frmUtil_TextDialog>();
  return *m_form;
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

cls_frmUtil_TextDialog::Responder cls_frmUtil_TextDialog::SetResponder(Responder responder) {
  return std::exchange(frmUtil_TextDialog::Responder(), std::move(responder));
}

}  // namespace Toolbox37
