/*
 * Runs a modal print preview in which the operator picks a printer, a font and two margins, may
 * edit the text, and then prints or cancels. The form object holds the settings between showings,
 * while the dialog exists only during one showing and reports back through the form's methods.
 * Show_ opens it, an answer goes through TakeAnswer to Print_, and Print_ picks the device, checks
 * the font, collects a job and hands it to PrintText. While the dialog is open its widgets are the
 * source for text and margins; otherwise the stored members are. Installed responders can answer
 * in place of the dialog.
 */
#include "tester/shell/frmSharePrintControl_V120.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "tester/common/PrintFlow.h"
#include "tester/common/Prompts.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/detail/OuterSize.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;
namespace hooks = Toolbox37::hooks;

// Serves as the dialog's object name and also as the name handed to the common window responder,
// so both must stay the same text.
constexpr const char* kWindowName = "frmSharePrintControl_V120";
constexpr const char* kCaption = "Print Preview";
// The designed outer size: the client area 9060 x 7080 twips and a sizable frame.
constexpr int32_t kDesignedWidth = 9180;
constexpr int32_t kDesignedHeight = 7500;
// Outer sizes in twips, frame included. Minimums round up to whole pixels: at 15 twips per pixel
// 8300 becomes 554 pixels (553.3 rounded up) and 5000 becomes 334.
constexpr int32_t kMinWidth = 8300;
constexpr int32_t kMinHeight = 5000;
constexpr int kBox = hooks::mbOKOnly | hooks::mbExclamation;

// Holds the responder in a function-local static, so it is made on first use and shared by all
// instances. It starts empty, and Show_ tests for that.
frmSharePrintControl_V120::Responder& OwnResponder() {
  static frmSharePrintControl_V120::Responder responder;
  return responder;
}

void Bip(int32_t count) { Utl().Snd()->Bip(count); }

// Being noreturn, it lets the Font_ getter end in its default case without a return value.
[[noreturn]] void RaiseInWindow(const char* member, const std::string& description) {
  Toolbox37::Raise(Toolbox37::LibError, member, description);
}

// Gives the members of a control array their own object names, for example txtMargin(0) and
// txtMargin(1).
QString IndexedName(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

// A decimal number without trailing zeros in the locale's number format (at most four decimals).
QString SizeText(double size) {
  // Four decimals are written first and then trimmed: 8.25 gives 8.2500 and then 8.25, while 10
  // gives 10.0000, then "10." and at last 10.
  QLocale locale;
  QString text = locale.toString(size, 'f', 4);
  const QString point = locale.decimalPoint();
  // Zeros are cut only when a decimal point is present; otherwise a whole number such as 100 would
  // shrink to 1.
  if (text.contains(point)) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

}  // namespace

// The dialog itself, made new for each showing. Its widgets are public because the owner fills
// them and reads the typed values straight from them.
class PrintControlWindow : public QDialog {
 public:
  explicit PrintControlWindow(frmSharePrintControl_V120& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    printers = new QComboBox;
    printers->setObjectName("cboPrinter");
    printers->setMinimumContentsLength(7);
    // Sizes the box by the minimum length above and not by its longest entry, so a long printer
    // name does not widen the window.
    printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The activated signal comes only from the operator's choice, not from FillPrinterList setting
    // the index. Choosing the same entry again also sends it, and PrinterName_ then returns
    // without an event.
    connect(printers, &QComboBox::activated, this, Toolbox37::ui::Handler([this](int index) {
      std::string name = Toolbox37::cp1252::FromQString(printers->itemText(index));
      owner_.PrinterName_(name);
    }));
    fontSettings = new QLineEdit;
    fontSettings->setObjectName("txtFontSettings");
    fontSettings->setReadOnly(true);
    fontSettings->setMinimumWidth(fontSettings->fontMetrics().horizontalAdvance("Courier New") + 8);
    auto* change = new QPushButton("...");
    change->setObjectName("cmdChangeFontSettings");
    change->setToolTip("Change Font Settings");
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a margin field
    // could press this one. The Print and Cancel buttons are set the same way.
    change->setAutoDefault(false);
    change->setFixedWidth(change->fontMetrics().horizontalAdvance("...") + 16);
    connect(change, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdChangeFontSettings_Click(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(Label("lblPrinter", "Print&er:", printers));
    top->addWidget(printers, 2);
    top->addSpacing(6);
    top->addWidget(Label("lblFont", "&Font:", fontSettings));
    top->addWidget(fontSettings, 2);
    top->addWidget(change);
    // Index 0 is the left margin and 1 the top one, the same numbering that Margin_, TypedMargin
    // and Print_ use.
    for (int i = 0; i < 2; ++i) {
      margins[i] = new QLineEdit;
      margins[i]->setObjectName(IndexedName("txtMargin", i));
      margins[i]->setAlignment(Qt::AlignRight);
      margins[i]->setFixedWidth(margins[i]->fontMetrics().horizontalAdvance("00000") + 12);
      top->addSpacing(6);
      top->addWidget(Label(i == 0 ? "lblLeft" : "lblTop", i == 0 ? "&Left:" : "&Top:", margins[i]));
      top->addWidget(margins[i]);
    }

    preview = new QPlainTextEdit;
    preview->setObjectName("rtxText");
    // Lines keep the breaks they have in the text; a long line scrolls sideways instead of being
    // folded.
    preview->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* displayFrame = new QGroupBox;
    displayFrame->setObjectName("fraContainerDisplayFont");
    auto* displayRow = new QHBoxLayout(displayFrame);
    auto* displayCaption = new QLabel("Display Font:");
    displayCaption->setObjectName("lblDisplayFontCaption");
    displayFont = new QLabel;
    displayFont->setObjectName("lblDisplayFont");
    // Shows the font name literally, so characters that look like markup in it are not
    // interpreted.
    displayFont->setTextFormat(Qt::PlainText);
    displayRow->addWidget(displayCaption);
    displayRow->addWidget(displayFont, 1);

    auto* buttonFrame = new QFrame;
    buttonFrame->setObjectName("fraContainerButtons");
    auto* buttonRow = new QHBoxLayout(buttonFrame);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* print = new QPushButton("&Print");
    print->setObjectName("cmdPrint");
    print->setAutoDefault(false);
    print->setMinimumWidth(Toolbox37::ui::ToPixelsX(1215));
    connect(print, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { Answer(frmSharePrintControl_V120::kPrint); }));
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("cmdCancel");
    cancel->setAutoDefault(false);
    cancel->setMinimumWidth(Toolbox37::ui::ToPixelsX(1215));
    connect(cancel, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { Answer(frmSharePrintControl_V120::kCancel); }));
    buttonRow->addWidget(print);
    buttonRow->addWidget(cancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(displayFrame, 1);
    bottom->addSpacing(12);
    bottom->addWidget(buttonFrame, 0, Qt::AlignBottom);

    // The widgets above were made without a parent. Adding the rows to this layout makes the
    // dialog their parent, so they are deleted with it.
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(preview, 1);
    all->addLayout(bottom);
  }

  // The owner handles the answer before the dialog closes, because Print_ still reads the text and
  // margins from the widgets. Setting the flag first keeps a later reject from sending a second
  // answer.
  void Answer(int32_t answer) {
    answered = true;
    owner_.TakeAnswer(answer);
    done(QDialog::Accepted);
  }

  QComboBox* printers = nullptr;
  QLineEdit* fontSettings = nullptr;
  QLineEdit* margins[2] = {nullptr, nullptr};
  QPlainTextEdit* preview = nullptr;
  QLabel* displayFont = nullptr;
  bool answered = false;

 protected:
  // The close box and Esc close without printing.
  void reject() override {
    // Sends the close-box answer only if no button has answered yet. The flag needs no resetting,
    // since the next showing has a new dialog.
    if (!answered) {
      answered = true;
      Toolbox37::ui::Guard([this] { owner_.TakeAnswer(frmSharePrintControl_V120::kCloseBox); });
    }
    QDialog::reject();
  }

  // The size rule; the size that passes it is remembered for the next showing.
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    // Writes the ruled size and its frame into the owner, which outlives this dialog. A resize
    // made by the rule itself comes back here and returns at once, because resizing_ is then true.
    detail::RuleResize(this, resizing_, kMinWidth, kMinHeight, owner_.width_, owner_.height_, owner_.frame_);
  }

 private:
  // The buddy makes the label's mnemonic work: Alt with the underlined letter moves the focus to
  // the given field.
  QLabel* Label(const char* name, const char* text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
  }

  frmSharePrintControl_V120& owner_;
  bool resizing_ = false;
};

// Chooses the starting printer and font. A failing or empty default printer query ends with the
// PDF file printer, so printerName_ is set in either case.
frmSharePrintControl_V120::frmSharePrintControl_V120() : width_(kDesignedWidth), height_(kDesignedHeight) {
  try {
    printerName_ = PrintBackend().DefaultPrinterName();
  } catch (...) {
    printerName_.clear();  // no printer system: no default printer
  }
  // Without a default queue (a fresh desktop) the PDF file printer, which is always there, is the one chosen.
  if (printerName_.empty()) printerName_ = kPdfFilePrinter;
  font_.name = DefaultPrintFontFamily();
}

frmSharePrintControl_V120::~frmSharePrintControl_V120() = default;

// Null except while Show_ has the real dialog open; a showing answered by a responder makes no
// window.
QDialog* frmSharePrintControl_V120::Window() const { return window_.get(); }

// Returns the responder that was installed before, so the caller can put it back afterwards.
frmSharePrintControl_V120::Responder frmSharePrintControl_V120::SetResponder(Responder responder) {
  return std::exchange(OwnResponder(), std::move(responder));
}

// Sets one font property. The value is converted and stored first, then PropertyChanged is raised
// if it differs from the old one, and last the open window is brought up to date. The event
// therefore finds the new value already in font_.
void frmSharePrintControl_V120::Font_(int32_t& FontParamID_I, Variant& Value_I) {
  bool changed = false;
  Variant now;
  std::string property;
  switch (FontParamID_I) {
    case kFontName: {
      QString name = Toolbox37::cp1252::ToQString(Value_I.ToString());
      changed = name != font_.name;
      font_.name = name;
      now = Toolbox37::cp1252::FromQString(name);
      property = "FontName";
      break;
    }
    case kFontSize: {
      // Rounding makes the exact comparison below dependable. A size of 8.1 that passed through
      // the font dialog's float returns as about 8.1000004; times 10000 and rounded it is 81000,
      // so it is 8.1 again and counts as unchanged.
      double size = std::nearbyint(Value_I.ToDouble() * 10000.0) / 10000.0;  // four decimals
      changed = size != font_.size;
      font_.size = size;
      now = size;
      property = "FontSize";
      break;
    }
    case kFontBold:
    case kFontItalic: {
      // The reference selects the member to change, so bold and italic share one branch.
      bool& flag = FontParamID_I == kFontBold ? font_.bold : font_.italic;
      bool value = Value_I.ToBool();
      changed = value != flag;
      flag = value;
      now = value;
      property = FontParamID_I == kFontBold ? "FontBold" : "FontItalic";
      break;
    }
    default:
      // An unknown ID raises here, before any event is sent or the window is touched.
      RaiseInWindow("Font_", "SW-Err 105427");
  }
  if (changed) PropertyChanged.Raise(property, now);
  if (window_) window_->fontSettings->setText(Toolbox37::cp1252::ToQString(FontDescription()));
  ApplyFontToPreview();
}

Variant frmSharePrintControl_V120::Font_(int32_t FontParamID_I) {
  switch (FontParamID_I) {
    case kFontName:
      return Toolbox37::cp1252::FromQString(font_.name);
    case kFontSize:
      return font_.size;
    case kFontBold:
      return font_.bold;
    case kFontItalic:
      return font_.italic;
    default:
      RaiseInWindow("Font_", "SW-Err 105436");
  }
}

// Stores a margin, which fills its field when Show_ next opens the window. The index is checked
// first because it addresses a two-element array.
void frmSharePrintControl_V120::Margin_(int32_t& MarginParamID_I, int32_t& Value_I) {
  if (MarginParamID_I != 0 && MarginParamID_I != 1) RaiseInWindow("Margin_", "SW-Err 105446");
  margins_[MarginParamID_I] = Value_I;
}

int32_t frmSharePrintControl_V120::Margin_(int32_t MarginParamID_I) {
  if (MarginParamID_I != 0 && MarginParamID_I != 1) RaiseInWindow("Margin_", "SW-Err 105505");
  return TypedMargin(MarginParamID_I);
}

// Returns what stands in the field at this moment while the dialog is open, so Print_ uses a
// margin the operator has just typed. Without a dialog it returns the stored value.
int32_t frmSharePrintControl_V120::TypedMargin(int32_t index) const {
  if (!window_) return margins_[index];
  return MarginFromText(Toolbox37::cp1252::FromQString(window_->margins[index]->text()));
}

// Takes the name without checking that such a printer exists; IsPrinterAvailable does that when
// printing or changing the font. The same name again raises no event.
void frmSharePrintControl_V120::PrinterName_(std::string& Name_I) {
  if (Name_I == printerName_) return;
  printerName_ = Name_I;
  std::string property = "PrinterName";
  Variant value = printerName_;
  PropertyChanged.Raise(property, value);
}

void frmSharePrintControl_V120::Text_(const std::string& Text_I) {
  text_ = Text_I;
  if (window_) window_->preview->setPlainText(Toolbox37::cp1252::ToQString(Text_I));
}

// Reads the preview while it is open, so the operator's edits are what gets printed.
std::string frmSharePrintControl_V120::Text() const {
  if (window_) return Toolbox37::cp1252::FromQString(window_->preview->toPlainText());
  return text_;
}

// Builds texts such as "Courier New, 10, Bold, Italic", leaving out the styles that are off.
std::string frmSharePrintControl_V120::FontDescription() const {
  QString text = font_.name + ", " + SizeText(font_.size);
  if (font_.bold) text += ", Bold";
  if (font_.italic) text += ", Italic";
  return Toolbox37::cp1252::FromQString(text);
}

void frmSharePrintControl_V120::ApplyFontToPreview() {
  if (!window_) return;
  QFont font(font_.name);
  // The hint asks Qt for a typewriter-like substitute when the named family is missing, which
  // keeps columns aligned where one exists.
  font.setStyleHint(QFont::TypeWriter);
  // Qt accepts only point sizes above zero; for others the font keeps its default size.
  if (font_.size > 0) font.setPointSizeF(font_.size);
  font.setBold(font_.bold);
  font.setItalic(font_.italic);
  window_->preview->setFont(font);
  window_->displayFont->setText(Toolbox37::cp1252::ToQString(FontDescription()));
}

void frmSharePrintControl_V120::FillPrinterList() {
  if (!window_) return;
  QComboBox* list = window_->printers;
  QSignalBlocker blocker(list);
  list->clear();
  for (const std::string& name : Printers()) list->addItem(Toolbox37::cp1252::ToQString(name));
  // When the current printer is no longer listed, findText gives -1 and the box shows no
  // selection. The stored name stays until the operator picks another.
  list->setCurrentIndex(list->findText(Toolbox37::cp1252::ToQString(printerName_), Qt::MatchExactly |
                                                                                       Qt::MatchCaseSensitive));
}

// Lists the installed queues and adds the PDF file printer at the end, unless a queue already has
// that name, so the addition never makes a duplicate.
std::vector<std::string> frmSharePrintControl_V120::Printers() {
  std::vector<std::string> names = PrintBackend().PrinterNames();
  if (std::find(names.begin(), names.end(), kPdfFilePrinter) == names.end()) names.push_back(kPdfFilePrinter);
  return names;
}

bool frmSharePrintControl_V120::IsPrinterAvailable() const {
  for (const std::string& name : Printers())
    if (name == printerName_) return true;
  return false;
}

// True only when the program has to write the PDF itself. If an installed queue has the same name,
// that queue wins and is opened like any other printer.
bool frmSharePrintControl_V120::IsPdfFilePrinter() const {
  const std::vector<std::string> installed = PrintBackend().PrinterNames();
  return printerName_ == kPdfFilePrinter &&
         std::find(installed.begin(), installed.end(), printerName_) == installed.end();
}

void frmSharePrintControl_V120::SetActivePrinter() {
  if (IsPdfFilePrinter()) {
    // Qt writes the PDF itself: the same device class and resolution as a queue's printer, so the same pages.
    activePrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The output file is still open at this point; ChoosePdfFile sets it just before printing.
    // Changing the font needs no file name.
    activePrinter_->setOutputFormat(QPrinter::PdfFormat);
    return;
  }
  if (auto printer = PrintBackend().OpenPrinter(printerName_)) {
    activePrinter_ = std::move(printer);
    return;
  }
  Bip(2);
  hooks::MsgBox("Unable to set active printer!", kBox, "Printer Error");
}

// Lets the operator pick a font in the common font dialog. Cancelling changes nothing; otherwise
// the four properties go through Font_ one by one, so each one that changed raises its own event.
void frmSharePrintControl_V120::cmdChangeFontSettings_Click() {
  if (!IsPrinterAvailable()) {
    Bip(3);
    hooks::MsgBox("The printer '" + printerName_ + "' is not available!\n\n"
                  "Please select another printer in order to change font settings.",
                  kBox, "Printer Error");
    FillPrinterList();
    return;
  }
  SetActivePrinter();
  Toolbox37::ui::CommonDialog cdlFont;
  cdlFont.setObjectName("cdlFont");
  cdlFont.FontName = Toolbox37::cp1252::FromQString(font_.name);
  cdlFont.FontSize = static_cast<float>(font_.size);
  cdlFont.FontBold = font_.bold;
  cdlFont.FontItalic = font_.italic;
  if (!cdlFont.ShowFont()) return;
  // Font_ takes its arguments by non-const reference, so each ID and value needs a named variable.
  int32_t id = kFontName;
  Variant name = cdlFont.FontName;
  Font_(id, name);
  id = kFontSize;
  Variant size = static_cast<double>(cdlFont.FontSize);
  Font_(id, size);
  id = kFontBold;
  Variant bold = cdlFont.FontBold;
  Font_(id, bold);
  id = kFontItalic;
  Variant italic = cdlFont.FontItalic;
  Font_(id, italic);
}

// Asks for the output file and sets it on the active printer, which must exist already; Print_
// checks that first. Returns false when the operator cancels or gives no name.
bool frmSharePrintControl_V120::ChoosePdfFile() {
  Toolbox37::ui::CommonDialog cdlPdf;
  cdlPdf.setObjectName("cdlPdfFile");
  cdlPdf.DialogTitle = "Print to PDF File";
  cdlPdf.Filter = "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*";
  cdlPdf.DefaultExt = "pdf";
  cdlPdf.Flags = Toolbox37::ui::CommonDialog::cdlOFNOverwritePrompt;
  std::string stem = documentName_.empty() ? std::string("Report") : documentName_;
  // Cuts the last extension only: "Run.1.txt" becomes "Run.1" and then "Run.1.pdf". A dot in first
  // place is kept, so a name such as ".txt" does not become empty.
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.erase(dot);
  cdlPdf.FileName = stem + ".pdf";
  // The document's own folder comes first, then the folder of the last PDF written. Only the
  // former is cleared after a showing.
  if (!documentFolder_.empty()) cdlPdf.InitDir = documentFolder_;
  else if (!pdfFolder_.empty()) cdlPdf.InitDir = pdfFolder_;
  // The user's documents folder, when the program can name it (else the dialog's own start).
  else cdlPdf.InitDir =
      Toolbox37::detail::FromQtName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
          .value_or(std::string());
  if (!cdlPdf.ShowSave() || cdlPdf.FileName.empty()) return false;
  const QString file = Toolbox37::cp1252::ToQString(cdlPdf.FileName);
  // The chosen file's folder, from the text the dialog gave (a full path).
  const size_t slash = cdlPdf.FileName.rfind('/');
  // For "/data/out.pdf" the folder is "/data". For "/out.pdf" the slash is at 0 and the part
  // before it would be empty, so the root is written out.
  if (slash != std::string::npos) pdfFolder_ = slash == 0 ? "/" : cdlPdf.FileName.substr(0, slash);
  activePrinter_->setOutputFileName(file);
  activePrinter_->setDocName(QFileInfo(file).completeBaseName());
  return true;
}

// Prints with the current settings. A missing printer or font raises an error when no showing is
// running, so the calling code can handle it; during a showing the operator gets a message. Later
// failures are reported in a message box in both cases.
void frmSharePrintControl_V120::Print_() {
  const std::string& name = printerName_;
  // There is always a printer: the PDF file printer stands after the installed ones.
  if (!IsPrinterAvailable()) {
    if (!showing_) RaiseInWindow("Print_", "The printer '" + name + "' is not available!");
    Bip(3);
    hooks::MsgBox("The printer '" + name + "' is not available!\n\nPlease select another printer.", kBox,
                  "Print Error");
    FillPrinterList();
    return;
  }
  SetActivePrinter();

  PrintJob job;
  std::string fontName = Toolbox37::cp1252::FromQString(font_.name);
  // With a missing family, Yes ends here without printing, and No goes on with job.Font left
  // unset.
  if (!PrintBackend().FontFamilies().contains(font_.name)) {
    if (!showing_) RaiseInWindow("Print_", "The font '" + fontName + "' is not available for the selected printer!");
    Bip(3);
    int32_t answer = hooks::MsgBox("The font '" + fontName +
                                       "' is not available for the selected printer!\n\n"
                                       "Do you want to select another font?\n\n"
                                       "Note: If you press 'No' the printer default font will be used.",
                                   hooks::mbYesNo | hooks::mbExclamation, "Print Error");
    if (answer == hooks::mrYes) return;
  } else {
    QFont font(font_.name);
    if (font_.size > 0) font.setPointSizeF(font_.size);
    font.setBold(font_.bold);
    font.setItalic(font_.italic);
    job.Font = font;
  }

  std::string failure;
  // Everything that can fail from here on ends up in one failure text, whether returned by
  // PrintText or thrown, so a single message below covers it. An empty text means success.
  try {
    job.LeftMarginTwips = TypedMargin(0);
    job.TopMarginTwips = TypedMargin(1);
    job.Text = Text();
    if (!activePrinter_) activePrinter_ = PrintBackend().OpenPrinter(PrintBackend().DefaultPrinterName());
    if (!activePrinter_) {
      // The file name is asked for only once a printer exists and the job has been read. The &&
      // skips the question for installed queues.
      failure = "No active printer";
    } else if (IsPdfFilePrinter() && !ChoosePdfFile()) {
      return;  // the operator gave no file name: nothing is printed
    } else {
      // The callback puts up the button-less notice; PrintText decides when to call it.
      failure = PrintText(*activePrinter_, job, [&] {
        notice_.TimeOut(-1);
        notice_.Show(Toolbox37::ucModal_, std::string("Print"), Toolbox37::ucIconPrinter_,
                     "Printing on " + name + "...", Toolbox37::ucNoButtons_);
      });
    }
  } catch (const Toolbox37::Error& e) {
    failure = e.Description();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) return;
  Bip(2);
  hooks::MsgBox("Could not print on " + name + "!\n\n\"" + failure + "\"", kBox, "Printer Error");
}

// Only the print answer leads to an action. Cancel and the close box need none, since the showing
// ends anyway.
void frmSharePrintControl_V120::TakeAnswer(int32_t answer) {
  if (answer == kPrint) Print_();
}

// Runs one showing: the form's own responder is asked first, then the common one, and only then is
// the real dialog opened. With a responder window_ stays empty, so printing uses the stored text
// and margins.
void frmSharePrintControl_V120::Show_() {
  if (showing_) Toolbox37::RaisePlatform(Toolbox37::errFormAlreadyDisplayed, "Show_");
  // Ends the showing on every way out, exceptions included. It is made after the check above, so a
  // refused second call does not clear the text of the running one. Printer, font and margins are
  // kept for the next showing.
  struct Showing {
    explicit Showing(frmSharePrintControl_V120& o) : owner(o) { owner.showing_ = true; }
    ~Showing() {
      owner.showing_ = false;
      owner.text_.clear();  // the text and its name go with the window
      owner.documentName_.clear();
      owner.documentFolder_.clear();
    }
    frmSharePrintControl_V120& owner;
  } showing(*this);

  if (OwnResponder()) {
    TakeAnswer(OwnResponder()(*this));
    return;
  }
  if (const WindowResponder& common = InstalledWindowResponder()) {
    TakeAnswer(common(WindowShowing{kWindowName, kCaption}));
    return;
  }
  if (!Toolbox37::ui::HaveApplication()) return;  // no screen to show it on

  // Must come before the filling below, because ApplyFontToPreview and FillPrinterList do nothing
  // while window_ is empty.
  window_ = std::make_unique<PrintControlWindow>(*this);
  window_->preview->setPlainText(Toolbox37::cp1252::ToQString(text_));
  ApplyFontToPreview();
  FillPrinterList();
  window_->fontSettings->setText(Toolbox37::cp1252::ToQString(FontDescription()));
  for (int i = 0; i < 2; ++i) window_->margins[i]->setText(QString::number(margins_[i]));
  // Restores the last outer size using the frame it was measured with. At 15 twips per pixel the
  // designed 9180 x 7500 gives 612 x 500 pixels, less that frame.
  detail::ResizeOuter(window_.get(), detail::OuterFromTwips(width_, height_), frame_);
  Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
  // Blocks until the dialog closes; any printing takes place inside this call, from the Print
  // button's handler.
  window_->exec();
  window_.reset();
}

}  // namespace RZ5KTest
