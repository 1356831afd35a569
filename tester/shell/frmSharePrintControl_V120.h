// frmSharePrintControl_V120 ("Print Preview"): shows a text in the print font and prints it on the chosen
// printer with the chosen font and left and top margins. One instance serves every use: the printer, the font,
// the stored margins and the window size last as long as the object; the window itself is built for each
// showing and destroyed when it closes, and the text goes with it.
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/ShellInterfaces.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

QT_BEGIN_NAMESPACE
class QDialog;
class QPrinter;
QT_END_NAMESPACE

namespace RZ5KTest {

class PrintControlWindow;

class frmSharePrintControl_V120 : public IPrintPreview {
 public:
  // The printer listed after the installed ones: it writes the pages a printer would get into a PDF file whose
  // name the operator gives when printing.
  static constexpr const char* kPdfFilePrinter = "PDF file";

  // The answers of a showing: cmdPrint, cmdCancel, the close box.
  enum Answer : int32_t { kPrint = 0, kCancel = 1, kCloseBox = -1 };
  // The font properties of Font_.
  enum FontParam : int32_t { kFontName = 0, kFontSize = 1, kFontBold = 2, kFontItalic = 3 };

  frmSharePrintControl_V120();
  ~frmSharePrintControl_V120() override;
  frmSharePrintControl_V120(const frmSharePrintControl_V120&) = delete;
  frmSharePrintControl_V120& operator=(const frmSharePrintControl_V120&) = delete;

  // A property of the print font: name (text), size (points, up to four decimals), bold, italic. Writing raises
  // PropertyChanged on a change and always refreshes the font read-outs; other ids raise 10000 "SW-Err 105427"
  // (write) or "SW-Err 105436" (read), source "Font_".
  void Font_(int32_t& FontParamID_I, Toolbox37::Variant& Value_I);
  Toolbox37::Variant Font_(int32_t FontParamID_I);
  // The stored margin (twips; 0 left, 1 top), shown by the next Show_; other ids raise 10000 "SW-Err 105446".
  void Margin_(int32_t& MarginParamID_I, int32_t& Value_I);
  // The margin typed in the margin box now (its leading number, rounded; the stored one while no window is up);
  // other ids raise 10000 "SW-Err 105505".
  int32_t Margin_(int32_t MarginParamID_I);
  // Prints the preview text on the chosen printer.
  void Print_();
  // The chosen printer's device name; a write that changes it (exact comparison) raises PropertyChanged.
  void PrinterName_(std::string& Name_I);
  std::string PrinterName_() const { return printerName_; }
  // Fills and shows the window modally; returns when it is closed.
  void Show_() override;
  // The text to preview and print (Windows-1252).
  void Text_(const std::string& Text_I) override;
  // The document's file name: the PDF file printer offers it with ".pdf" in place of its extension ("Report.pdf"
  // without one).
  void DocumentName_(const std::string& name) override { documentName_ = name; }
  // The document's folder: the PDF file printer's file dialog opens there (else in the folder of the last PDF file,
  // first the documents folder).
  void DocumentFolder_(const std::string& folder) override { documentFolder_ = folder; }
  // The printers the window lists: the installed ones in the system's order, then the PDF file printer.
  static std::vector<std::string> Printers();
  std::string Text() const;

  // A property the operator changed: "PrinterName", "FontName", "FontSize", "FontBold", "FontItalic".
  Toolbox37::Event<std::string&, Toolbox37::Variant&> PropertyChanged;

  // The "..." button (Change Font Settings).
  void cmdChangeFontSettings_Click();
  // The font description "name, size[, Bold][, Italic]" (size in the locale's number format).
  std::string FontDescription() const;
  // The outer size (twips) the next showing takes.
  int32_t RememberedWidth() const { return width_; }
  int32_t RememberedHeight() const { return height_; }
  // The window (nullptr while none is up).
  QDialog* Window() const;

  // Tests: answers every showing instead of the window (the object is shown as if the window were up) and
  // returns an Answer.
  using Responder = std::function<int32_t(frmSharePrintControl_V120&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class PrintControlWindow;
  struct PrintFont {
    QString name;
    double size = 10;
    bool bold = false;
    bool italic = false;
  };
  void FillPrinterList();
  bool IsPrinterAvailable() const;
  // The chosen printer is the PDF file printer (not an installed printer of that name).
  bool IsPdfFilePrinter() const;
  void SetActivePrinter();
  void ApplyFontToPreview();
  void TakeAnswer(int32_t answer);
  void CloseWindow();
  int32_t TypedMargin(int32_t index) const;
  // Asks for the PDF file's name and points the active printer at it; false when the operator cancels.
  bool ChoosePdfFile();

  std::string printerName_;
  std::string documentFolder_;
  PrintFont font_;
  int32_t margins_[2] = {1000, 1000};
  int32_t width_;
  int32_t height_;
  QSize frame_{0, 0};  // the frame the remembered size was measured with
  std::string text_;
  std::string documentName_;
  std::string pdfFolder_;  // where the latest PDF file went
  bool showing_ = false;
  std::unique_ptr<QPrinter> activePrinter_;
  std::unique_ptr<PrintControlWindow> window_;
  Toolbox37::cls_frmUtil_MsgDlg notice_;
};

}  // namespace RZ5KTest
