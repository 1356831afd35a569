/*
 * Puts one report's text on screen in a modal window and gives control back when the window
 * closes. Show_ offers the text to its own responder first, then the showing to the shared window
 * responder, and reaches for widgets when neither is installed and an application exists. The
 * window is created once with a reference to its owner, whose width_, height_ and frame_ carry the
 * size from one showing to the next.
 */
#include "tester/shell/frm_ViewReport.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <utility>

#include "tester/common/Prompts.h"
#include "tester/shell/detail/OuterSize.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {
namespace {

constexpr const char* kWindowName = "frm_ViewReport";
constexpr const char* kCaption = "View Report";
// The designed outer size: the client area 8160 x 6960 twips and a tool window's frame.
constexpr int32_t kDesignedWidth = 8280;
// The frame adds 120 x 360 twips to the client area: 8160 + 120 = 8280 and 6960 + 360 = 7320.
constexpr int32_t kDesignedHeight = 7320;
constexpr int32_t kMinWidth = 5000;
constexpr int32_t kMinHeight = 5000;

// A static inside the function is built on the first call, so no start-up order matters; the
// reference lets SetResponder exchange it in place.
frm_ViewReport::Responder& OwnResponder() {
  static frm_ViewReport::Responder responder;
  return responder;
}

}  // namespace

class ViewReportWindow : public QDialog {
 public:
  explicit ViewReportWindow(frm_ViewReport& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    text_ = new QPlainTextEdit;
    text_->setObjectName("rtxText");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8.25);
    text_->setFont(font);

    close_ = new QPushButton("Clos&e");
    close_->setObjectName("cmdClose");
    // Keeps Enter from pressing Close while the focus is elsewhere in the dialog.
    close_->setAutoDefault(false);
    close_->setFixedSize(Toolbox37::ui::ToPixelsX(1335), Toolbox37::ui::ToPixelsY(360));
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, Toolbox37::ui::ToPixelsX(180), Toolbox37::ui::ToPixelsY(60));
    all->setSpacing(Toolbox37::ui::ToPixelsY(75));
    all->addWidget(text_, 1);
    all->addLayout(buttons);
  }

  void SetText(const std::string& text) { text_->setPlainText(Toolbox37::cp1252::ToQString(text)); }
  void ClearText() { text_->clear(); }

 protected:
  // The size rule; the size that passes it is remembered for the next showing.
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    detail::RuleResize(this, resizing_, kMinWidth, kMinHeight, owner_.width_, owner_.height_, owner_.frame_);
  }

 private:
  frm_ViewReport& owner_;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* close_ = nullptr;
  bool resizing_ = false;
};

frm_ViewReport::frm_ViewReport() : width_(kDesignedWidth), height_(kDesignedHeight) {}
// Defined here because unique_ptr needs the complete ViewReportWindow to delete it, and the header
// only declares that class.
frm_ViewReport::~frm_ViewReport() = default;

QDialog* frm_ViewReport::Window() const { return window_.get(); }

frm_ViewReport::Responder frm_ViewReport::SetResponder(Responder responder) {
  return std::exchange(OwnResponder(), std::move(responder));
}

void frm_ViewReport::Show_(const std::string& Text_I) {
  if (OwnResponder()) {
    OwnResponder()(Text_I);
    return;
  }
  if (const WindowResponder& common = InstalledWindowResponder()) {
    common(WindowShowing{kWindowName, kCaption});
    return;
  }
  if (!Toolbox37::ui::HaveApplication()) return;  // no screen to show it on
  if (!window_) window_ = std::make_unique<ViewReportWindow>(*this);
  // exec runs a nested event loop, so a second call can arrive while the window is open; it is
  // refused before the size or text is touched.
  if (window_->isVisible()) Toolbox37::RaisePlatform(Toolbox37::errFormAlreadyDisplayed, "Show_");
  // Resizing comes before PlaceCentred, so that the centring works with the final size.
  detail::ResizeOuter(window_.get(), detail::OuterFromTwips(width_, height_), frame_);
  window_->SetText(Text_I);
  Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
  window_->exec();
  window_->hide();
  window_->ClearText();
}

}  // namespace RZ5KTest
