/*
 * Runs a sample window that stays usable beside the rest of the program, beeps on a timer and
 * prints information about itself on its background. The native window reports ticks and its
 * closing through signals; the window object reacts to them and keeps the text, which outlives the
 * window. Closing deletes the native window, and the next Show_ or Text_ builds a new one. A
 * second button opens a further sample of the same kind, owned by this one. With a responder set,
 * Show_ passes it the text and opens nothing.
 */
#include "toolbox/ui/frmUtil_QuasiModal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__WinApi.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/WrapButton.h"

namespace Toolbox37 {

namespace {

// The captions wrap where a button is too narrow for them on one line.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  // The parent widget owns the button and deletes it along with itself.
  auto* b = new ui::WrapButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(geometry);
  return b;
}

}  // namespace

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_QuasiModalForm::frmUtil_QuasiModalForm() : QWidget(nullptr, Qt::Window) {
  setObjectName("frmUtil_QuasiModalForm");
  // An accepted close deletes the window, which is why the window object must let go of its
  // pointer in OnClosed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Utility Sample: Floating, Quasi-Modal Form");
  resize(ui::ToPixelsX(6960), ui::ToPixelsY(3090));
  // cmdCancel first in the tab order.
  cmdCancel = Button(this, "cmdCancel", "Cancel", ui::PixelRect(2760, 2220, 1455, 375));
  Command1 = Button(this, "Command1", " Show MsgBox    ( modal )", ui::PixelRect(420, 1800, 1335, 555));
  Command2 = Button(this, "Command2", "Show Another Quasi-modal Form", ui::PixelRect(4980, 1740, 1635, 555));
  lblText = new QLabel(this);
  lblText->setObjectName("lblText");
  lblText->setTextFormat(Qt::PlainText);
  lblText->setGeometry(ui::PixelRect(1380, 960, 4215, 195));
  setTabOrder(cmdCancel, Command1);
  setTabOrder(Command1, Command2);
  // Cancel goes through close(), so it takes the same path through closeEvent as the window frame.
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  tmrMain = new QTimer(this);
  tmrMain->setObjectName("tmrMain");
  connect(tmrMain, &QTimer::timeout, this, &frmUtil_QuasiModalForm::tmrMain_Timer);
  // The timer starts with construction, not with Show_, so ticks can arrive before the window is
  // visible.
  tmrMain->start(ui::DialogTimerInterval(10));
}

void frmUtil_QuasiModalForm::tmrMain_Timer() { emit timerTick(); }

void frmUtil_QuasiModalForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  // The information is fetched anew at each paint, so the text is as recent as the last repaint.
  std::string info = detail::Internal<clsUtil__WinApi>().Spy_GeneralWindowInformation(ui::HandleOf(this));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, cp1252::ToQString(info));
}

void frmUtil_QuasiModalForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // closed() is sent only for an accepted close; after a refused one the window lives on and the
  // window object must keep its pointer.
  if (event->isAccepted()) emit closed();
}

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_QuasiModal::frmUtil_QuasiModal() { EnsureView(); }

frmUtil_QuasiModal::~frmUtil_QuasiModal() {
  if (view_ && QCoreApplication::instance()) delete view_.data();
}

cls_frmUtil_QuasiModal::Responder& frmUtil_QuasiModal::Responder() {
  static cls_frmUtil_QuasiModal::Responder r;
  return r;
}

// Does nothing if a window exists, a responder is set or no application runs, so view_ can still
// be null afterwards. A window built after a close gets the stored text again.
void frmUtil_QuasiModal::EnsureView() {
  if (view_ || Responder() || !ui::HaveApplication()) return;
  auto* v = new frmUtil_QuasiModalForm();
  view_ = v;
  v->lblText->setText(ui::DisplayText(text_));
  connect(v, &frmUtil_QuasiModalForm::timerTick, this, ui::Handler([this] { OnTick(); }));
  connect(v, &frmUtil_QuasiModalForm::closed, this, ui::Handler([this] { OnClosed(); }));
  connect(v->Command1, &QPushButton::clicked, this, ui::Handler([] {
            AppObject* app = detail::LibState::Get().ClientApp();
            // Without a client application object the message box takes the Qt application's name
            // as its title.
            std::string title = app ? app->Title() : cp1252::ForMessage(QCoreApplication::applicationName());
            hooks::MsgBox("Hi there", hooks::mbOKOnly, title);
          }));
  connect(v->Command2, &QPushButton::clicked, this, ui::Handler([this] {
            // The second sample is made at the first click and reused by later ones. It can open a
            // third in the same way, and the chain is destroyed along with its first member.
            if (!another_) another_ = std::make_unique<cls_frmUtil_QuasiModal>();
            another_->Show();
          }));
}

void frmUtil_QuasiModal::Show_() {
  if (Responder()) {
    Responder()(text_);
    return;
  }
  EnsureView();
  if (!view_) Raise(LibError, "Show_", "No window system: the window cannot be shown.");
  owner_.Take(view_);
  view_->show();
  ui::BringToTop(view_);
}

// Pending events are handled first, so a waiting click on Cancel counts already. That may run
// OnClosed and clear view_, hence the test after it.
bool frmUtil_QuasiModal::Visible_() {
  if (ui::HaveApplication()) QCoreApplication::processEvents();
  // A closed sample is not loaded again by this read.
  return view_ && view_->isVisible();
}

void frmUtil_QuasiModal::Text_(const std::string& value) {
  // Stored first, because a window built by EnsureView takes its label from text_; the last line
  // serves a window that was there before.
  text_ = value;
  EnsureView();
  if (view_) view_->lblText->setText(ui::DisplayText(value));
}

void frmUtil_QuasiModal::OnTick() {
  ui::KeepOnTop(view_);
  detail::Internal<clsUtil__Sound>().Bip(1);
}

// This runs inside the close event, while the window still exists. Clearing view_ now keeps a
// following Show_ from reusing a window that is about to be deleted.
void frmUtil_QuasiModal::OnClosed() {
  owner_.Release();
  view_ = nullptr;  // deleted on close
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_QuasiModal::cls_frmUtil_QuasiModal() = default;
cls_frmUtil_QuasiModal::~cls_frmUtil_QuasiModal() = default;

// Making the window object also builds the native window, still hidden, so even a first call to
// Visible can create one.
frmUtil_QuasiModal& cls_frmUtil_QuasiModal::Form() {
  if (!form_) form_ = std::make_unique<frmUtil_QuasiModal>();
  return *form_;
}

void cls_frmUtil_QuasiModal::Show() { Form().Show_(); }
bool cls_frmUtil_QuasiModal::Visible() { return Form().Visible_(); }
void cls_frmUtil_QuasiModal::Text(const std::string& value) { Form().Text_(value); }

cls_frmUtil_QuasiModal::Responder cls_frmUtil_QuasiModal::SetResponder(Responder responder) {
  return std::exchange(frmUtil_QuasiModal::Responder(), std::move(responder));
}

}  // namespace Toolbox37
