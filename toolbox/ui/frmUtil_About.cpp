/*
 * Shows an application's about box and builds the texts in it. The public Show hands over to Show_
 * on the window object, which first gathers everything into an AboutShowing and then either gives
 * that to a test's responder or fills a new native window and runs it modally. While the window is
 * open, clicks and presses on the icon travel back as events of the public object, and its
 * finished signal leads to Unload. The library's own about box takes the same path, started by a
 * handler that is registered while static objects are initialised.
 */
#include "toolbox/ui/frmUtil_About.h"

#include <time.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Version.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

// The client area in twips. The view's coordinates are twips within this area: the OK button, for
// example, ends at 5640 + 1260 = 6900 of 7170.
constexpr double kClientWidth = 7170;
constexpr double kClientHeight = 4845;
constexpr size_t kDashes = 160;
constexpr int32_t kLibraryCopyrightYear = 2003;

// Seconds since the system started (suspended time included), read without the 32-bit wrap of the
// millisecond count.
double SystemUptimeSeconds() {
  timespec ts{};
  // Without a clock reading the uptime counts as 0, so the box still opens and shows "0 hours 0
  // min.".
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Rounds to a whole number, halves to even, as the platform's integer conversions do.
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Splits the uptime into days and the rest of the last day. 93784 seconds give 1 day and a rest of
// 7384, which is 2 hours (7200) and 3 minutes (184 / 60). The day part is left out when it is 0.
std::string UptimeText(double seconds) {
  const int64_t days = static_cast<int64_t>(std::floor(seconds / 86400));
  const int64_t inDay = RoundEven(seconds) % 86400;
  const int64_t hours = inDay / 3600;
  const int64_t minutes = (inDay % 3600) / 60;
  std::string text = "Windows has been running in:  ";
  if (days != 0) text += std::to_string(days) + " days ";
  return text + std::to_string(hours) + " hours " + std::to_string(minutes) + " min.";
}

// Takes the one button that caused the event, so the values are never combined. A button other
// than these three gives 0.
int16_t ButtonMask(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

// Adds up the modifiers held: Shift with Ctrl gives 3, Ctrl with Alt gives 6. Other modifiers,
// such as Qt's keypad flag, are dropped, and keyPressEvent relies on that.
int16_t ShiftMask(Qt::KeyboardModifiers m) {
  int16_t s = 0;
  if (m & Qt::ShiftModifier) s |= 1;
  if (m & Qt::ControlModifier) s |= 2;
  if (m & Qt::AltModifier) s |= 4;
  return s;
}

// The icon a variant holds; false for a value that is not a picture. Empty and Nothing give no icon.
bool PictureOf(const Variant& v, QPixmap& out, bool& has) {
  // Set before the first return, so that the caller can read it in every case. True with has still
  // false means an accepted value without a picture.
  has = false;
  if (v.IsMissing() || v.IsEmpty()) return true;
  if (!v.IsObject()) return false;
  const ObjectRef& ref = v.ToObject();
  if (ref.IsNothing()) return true;
  if (auto icon = ref.As<QIcon>()) {
    // An icon is rendered at 540 twips, the size of the label that shows it; a pixmap below is
    // taken in its own size.
    out = icon->pixmap(ui::ToPixelsX(540), ui::ToPixelsY(540));
    has = !out.isNull();
    return true;
  }
  if (auto pixmap = ref.As<QPixmap>()) {
    out = *pixmap;
    has = !out.isNull();
    return true;
  }
  // An object of another kind. Show_ turns this false into a type mismatch error.
  return false;
}

// Takes twips relative to the parent widget and sets the geometry in pixels.
void Place(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(ui::PixelRect(left, top, width, height));
}

// The library's own application object: its file, folder, version and caption.
class LibraryAppObject : public AppObject {
 public:
  // AboutCopyrightLine is not called here; its address only serves to say which loaded module is
  // meant.
  LibraryAppObject() {
    // Its file as text, exactly (none when the path has no Windows-1252 form).
    module_ = detail::FromNativeName(detail::NativeModuleFile(reinterpret_cast<void*>(&detail::AboutCopyrightLine)))
                  .value_or(std::string());
  }
  // Cuts at the last slash. An empty module name gives an empty path, which Show_ checks for
  // before it appends a slash.
  std::string Path() const override { return module_.substr(0, module_.rfind('/')); }
  std::string EXEName() const override { return "lib" + detail::OwnFileStem(); }
  std::string Title() const override { return detail::OwnFileStem(); }
  int32_t Major() const override { return build::Major; }
  int32_t Minor() const override { return build::Minor; }
  int32_t Revision() const override { return build::Revision; }
  std::string ModuleFileName() const override { return module_; }

 private:
  std::string module_;
};

// Both objects can live on the stack: Show_ uses the application object only while it runs, and
// the window's events go to the about object, which outlives the modal loop. Nothing as the icon
// leaves the picture out.
void ShowLibraryAbout() {
  LibraryAppObject app;
  cls_frmUtil_About about;
  about.Show(&app, detail::LibState::Get().EnsureFrmMain().Caption, Variant::Nothing(), kLibraryCopyrightYear,
             Variant(std::string()));
}

// Utl.About reaches the about box through the handler installed when the library is loaded.
const bool kAboutHandlerInstalled = [] {
  // The registration is the purpose of this initialiser; the constant only gives it a place to
  // run.
  detail::SetAboutHandler(ShowLibraryAbout);
  return true;
}();

}  // namespace

namespace detail {

// Collects the lines first and joins them at the end, so that an absent line leaves no gap. Path,
// name line and uptime are handed in, which keeps the clock and the file system out of this
// function: the same input gives the same text.
std::string AboutInfoText(const AppObject& app, const std::string& installPath,
                          const std::optional<std::string>& nameLine, const std::string& optVerInfo,
                          double uptimeSeconds) {
  const std::string dashes(kDashes, '-');
  std::vector<std::string> lines;
  lines.push_back("Internal Version: " + Utl::VersionText(app.Major(), app.Minor(), app.Revision()));
  if (nameLine) lines.push_back(*nameLine);
  lines.push_back("Path: " + installPath);
  // Adds a line only if something is left after trimming, so a field holding only spaces shows no
  // bare label.
  auto optional = [&](const char* label, const std::string& value) {
    std::string v = TrimSpaces(value);
    if (!v.empty()) lines.push_back(label + v);
  };
  optional("File Description: ", app.FileDescription());
  optional("Comments: ", app.Comments());
  // Tested without trimming, unlike the fields around it: a text of spaces still gets its block
  // between two dash lines.
  if (!optVerInfo.empty()) {
    lines.push_back(dashes);
    lines.push_back(optVerInfo);
    lines.push_back(dashes);
  }
  optional("Product Name: ", app.ProductName());
  optional("Company Name: ", app.CompanyName());
  optional("Legal Copyright: ", app.LegalCopyright());
  optional("Legal Trademarks: ", app.LegalTrademarks());
  lines.push_back(dashes);
  lines.push_back(UptimeText(uptimeSeconds));
  std::string text;
  // CR LF goes between the lines only; the first line has none before it and the last none after
  // it.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

std::string AboutCopyrightLine(const AppObject& app, int32_t copyrightYear) {
  std::string line = "Copyright \xA9 " + std::to_string(copyrightYear);
  std::string company = TrimSpaces(app.CompanyName());
  return company.empty() ? line : line + " " + company;
}

}  // namespace detail

// ---- the icon -------------------------------------------------------------------------------------------

void AboutIconLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  // The position is relative to the label and is converted from pixels to twips for the event.
  emit pressed(ButtonMask(event->button()), ShiftMask(event->modifiers()),
               static_cast<float>(ui::ToTwipsX(event->position().x())),
               static_cast<float>(ui::ToTwipsY(event->position().y())));
}

// Lets the keyboard stand in for a press: Enter or Space together with Shift, Ctrl or Alt. Without
// one of these the key goes to the base class, so a plain Enter can still reach the dialog's
// default button.
void AboutIconLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  const int16_t shift = ShiftMask(event->modifiers());
  if (!press || shift == 0) {
    QLabel::keyPressEvent(event);
    return;
  }
  event->accept();
  // Button 0 and position 0, 0 stand for a press made without the mouse.
  emit pressed(0, shift, 0.0f, 0.0f);
}

void AboutIconLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A click counts only if the button is released over the label; dragging off before the release
  // cancels it.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

void AboutIconLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt's base handling of a double-click calls mousePressEvent, so a double-click emits pressed,
  // clicked, pressed, doubleClicked and clicked, in this order.
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_AboutView::frmUtil_AboutView()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmUtil_About");
  setFixedSize(ui::ToPixelsX(kClientWidth), ui::ToPixelsY(kClientHeight));

  picIcon = new AboutIconLabel(this);
  picIcon->setObjectName("picIcon");
  picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(picIcon, 240, 240, 540, 540);

  lblTitle = new QLabel("Application Title", this);
  lblTitle->setObjectName("lblTitle");
  // Plain text keeps Qt from reading a caption that contains tags as markup.
  lblTitle->setTextFormat(Qt::PlainText);
  lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblTitle->setWordWrap(true);
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(ui::PointsToPixels(12));
  lblTitle->setFont(titleFont);
  Place(lblTitle, 1020, 240, 5445, 480);

  lbl_Text2 = new QLabel("Program Information:", this);
  lbl_Text2->setObjectName("lbl_Text(2)");
  Place(lbl_Text2, 1020, 795, 3885, 225);

  txtInfo = new QTextEdit(this);
  txtInfo->setObjectName("txtInfo");
  txtInfo->setReadOnly(true);
  txtInfo->setAcceptRichText(false);
  // Long paths and the rows of 160 dashes stay on one line each and are reached by scrolling
  // sideways.
  txtInfo->setLineWrapMode(QTextEdit::NoWrap);
  txtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette pal = txtInfo->palette();
  pal.setColor(QPalette::Base, QColor(240, 240, 240));
  txtInfo->setPalette(pal);
  Place(txtInfo, 1020, 1020, 5415, 2415);

  // The etched separator: a grey line with a white one just below it.
  Line1_1 = new ui::LineControl(this);
  Line1_1->setObjectName("Line1(1)");
  Line1_1->BorderColor(QColor(128, 128, 128));
  Line1_1->SetPoints(120, 3645, 7035, 3645);
  Line1_0 = new ui::LineControl(this);
  Line1_0->setObjectName("Line1(0)");
  Line1_0->BorderColor(QColor(255, 255, 255));
  // 15 twips are one pixel at 96 dpi (1440 / 96), so this line lies directly under the grey one.
  // It is also 15 twips shorter at each end.
  Line1_0->SetPoints(135, 3660, 7020, 3660);

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  Place(cmdOK, 5640, 3825, 1260, 345);
  // accept() ends in the finished signal, which Show_ connects to Unload.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  cmdSysInfo = new QPushButton("&System Info...", this);
  cmdSysInfo->setObjectName("cmdSysInfo");
  // Buttons in a QDialog are auto-default unless told otherwise; with that on, this button would
  // take over Enter from OK as soon as it had the focus.
  cmdSysInfo->setAutoDefault(false);
  Place(cmdSysInfo, 5640, 4275, 1245, 345);
  connect(cmdSysInfo, &QPushButton::clicked, this,
          ui::Handler([] { detail::Internal<clsUtil__System>().ShowSysInfo(); }));

  lbl_Copyright = new QLabel(this);
  lbl_Copyright->setObjectName("lbl_Copyright");
  lbl_Copyright->setTextFormat(Qt::PlainText);
  Place(lbl_Copyright, 240, 4320, 5265, 195);
}

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_About::~frmUtil_About() {
  // view_ is null if the window is already gone. Once the application object no longer exists, a
  // widget must not be destroyed, so the window is then left alone.
  if (view_ && QCoreApplication::instance()) delete view_.data();
}

cls_frmUtil_About::Responder& frmUtil_About::Responder() {
  // One responder for all about boxes. As a local static it is created on first use, whatever the
  // order in which static objects are initialised.
  static cls_frmUtil_About::Responder r;
  return r;
}

void frmUtil_About::Show_(AppObject* AppObject_I, const std::string& AppCaption_I, const Variant& AppIcon_I,
                          int32_t CopyrightYear_I, const Variant& OptVerInfo_I) {
  QPixmap icon;
  bool hasIcon = false;
  // The icon is checked before the application object, so a call with both wrong reports the type
  // mismatch.
  if (!PictureOf(AppIcon_I, icon, hasIcon)) RaisePlatform(errTypeMismatch, "Show_");
  if (!AppObject_I) RaisePlatform(errObjectNotSet, "Show_");
  AppObject& app = *AppObject_I;

  // Filled completely before the responder or the window comes in, so that a test is given the
  // same texts a user would see.
  AboutShowing showing;
  showing.HasIcon = hasIcon;
  showing.Caption = "  About " + app.Title();
  showing.Title = AppCaption_I;
  auto& file = detail::Internal<clsUtil__File>();
  // (an application without a folder as text, one whose name Windows-1252 cannot hold, shows none, never "/")
  const std::string installPath =
      app.Path().empty() ? std::string()
                         : detail::Internal<clsUtil__String>().AppendTrailing(file.UNC2Drive(app.Path()), "/");
  std::optional<std::string> nameLine;
  try {
    const std::string exe = detail::Internal<clsUtil__Appl>().AppFullExeName(&app);
    QFileInfo info(cp1252::ToQString(installPath + exe));
    // The Name line is an extra: without the file or a valid modification time it is left out and
    // the box still opens.
    if (info.exists()) {
      QDateTime modified = info.lastModified();
      if (modified.isValid())
        nameLine = "Name: " + exe + "  ( " + cp1252::FromQString(modified.toString("yyyy-MM-dd HH:mm:ss")) + " )";
    }
  } catch (const Error&) {
    // The line is left out.
  }
  // An omitted value becomes an empty text, for which AboutInfoText leaves out the block between
  // dashes.
  const std::string optVer = OptVerInfo_I.IsMissing() ? std::string() : OptVerInfo_I.ToString();
  showing.Info = detail::AboutInfoText(app, installPath, nameLine, optVer, SystemUptimeSeconds());
  showing.Copyright = detail::AboutCopyrightLine(app, CopyrightYear_I);

  // Comes before the test for a window system, so that a responder also works where no window
  // could be shown.
  if (Responder()) {
    Responder()(showing);
    return;
  }
  if (!ui::HaveApplication()) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  // The modal loop still runs for the current window, for instance when an icon event calls Show
  // again. The test for null is needed because both pointers are null, and so equal, between
  // showings.
  if (view_ && view_ == modalView_) RaisePlatform(errFormAlreadyDisplayed, "Show_");
  // Each showing gets its own window. The local pointer is kept because Unload sets view_ to null
  // while the modal loop is still being left.
  auto* v = new frmUtil_AboutView();
  view_ = v;
  // The icon's signals are passed on as events of the public object. With this object as the
  // context, Qt drops the connections when it is destroyed.
  connect(v->picIcon, &AboutIconLabel::clicked, this, ui::Handler([this] { owner_.IconClick.Raise(); }));
  connect(v->picIcon, &AboutIconLabel::doubleClicked, this, ui::Handler([this] { owner_.IconDblClick.Raise(); }));
  connect(v->picIcon, &AboutIconLabel::pressed, this,
          ui::Handler([this](int16_t button, int16_t shift, float x, float y) {
            owner_.IconMouseDown.Raise(button, shift, x, y);
          }));
  // OK, Enter and Esc (the OK button is the default and the cancel button) and the window frame close it.
  connect(v, &QDialog::finished, this, ui::Handler([this] { Unload(); }));
  if (hasIcon) v->picIcon->setPixmap(icon);
  v->setWindowTitle(cp1252::ToQString(showing.Caption));
  v->lblTitle->setText(cp1252::ToQString(showing.Title));
  v->txtInfo->setPlainText(ui::DisplayText(showing.Info));
  v->lbl_Copyright->setText(cp1252::ToQString(showing.Copyright));
  // Asked before the box appears, as afterwards the box itself could be the active window.
  QWidget* owner = ui::ActiveWindow();
  if (owner) ui::SetTransientOwner(v, owner);
  v->setWindowModality(Qt::ApplicationModal);
  ui::PlaceCentred(v, owner);
  // The last argument covers a loop that ends without the finished signal. After Unload has run,
  // view_ is null, no longer equals v, and nothing is done twice.
  ui::RunModal(v, modalView_, [this, v] {
    if (view_ == v) Unload();
  });
}

void frmUtil_About::Unload() {
  frmUtil_AboutView* v = view_;
  // Cleared before the window is discarded, so that a further Unload during that step finds null
  // instead of the same window.
  view_ = nullptr;
  ui::DiscardWindow(v, modalView_);
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_About::cls_frmUtil_About() : AboutForm(std::make_unique<frmUtil_About>(*this)) {}
// Defined where frmUtil_About is a complete type, which the unique_ptr needs in order to delete
// it.
cls_frmUtil_About::~cls_frmUtil_About() = default;

void cls_frmUtil_About::Show(AppObject* AppObject_I, const std::string& AppCaption_I, const Variant& AppIcon_I,
                             int32_t CopyrightYear_I, const Variant& OptVerInfo_I) {
  AboutForm->Show_(AppObject_I, AppCaption_I, AppIcon_I, CopyrightYear_I, OptVerInfo_I);
}

// Returns the previous responder, so that a test can put it back; an empty one brings the real
// window back.
cls_frmUtil_About::Responder cls_frmUtil_About::SetResponder(Responder responder) {
  return std::exchange(frmUtil_About::Responder(), std::move(responder));
}

}  // namespace Toolbox37
