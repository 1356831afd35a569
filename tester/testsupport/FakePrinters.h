// Named fake printers for the printing tests: each prints into a PDF file of its own, so no test needs a print
// system; and the read-back of such a file (its pages, its text through pdftotext).
#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "tester/common/PrintFlow.h"

namespace RZ5KTest::testsupport {

class FakePrinters : public IPrintBackend {
 public:
  // A printer of that name printing into the PDF file at `pdfPath`.
  void Add(const std::string& name, const std::string& pdfPath);
  // Takes a printer away (a stale name in a window that remembers it).
  void Remove(const std::string& name);

  std::vector<std::string> PrinterNames() override;
  std::string DefaultPrinterName() override { return DefaultName; }
  QStringList FontFamilies() override { return Families; }
  // A PDF device for a known name; nullptr for an unknown one or while RefuseActivation is set.
  std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) override;

  std::string DefaultName;
  QStringList Families;  // the installed families unless a test narrows them
  bool RefuseActivation = false;
  std::vector<std::string> Opened;  // the names asked for, in order

  FakePrinters();

 private:
  std::vector<std::pair<std::string, std::string>> printers_;
};

// The number of pages of a PDF file (0 when it cannot be read).
int PdfPageCount(const std::string& path);
// The text of a PDF file, page by page (form feed between pages), as pdftotext reads it with its layout.
std::string PdfText(const std::string& path);

// A word of a PDF file where pdftotext finds it: page (from 1), left and top edge in points (1/72 inch) from the
// paper's top left corner.
struct PdfWord {
  std::string Text;
  int Page = 0;
  double Left = 0;
  double Top = 0;
};
std::vector<PdfWord> PdfWords(const std::string& path);

}  // namespace RZ5KTest::testsupport
