// Printing a plain text: the page layout, the margins typed by the operator, the one default print font, the
// print flow on a QPrinter, and the printers the program can reach (a seam, so tests print on named fake printers
// into PDF files). Lines are never wrapped (a long line is clipped at the paper's edge); a line that would pass
// the bottom of the printable area begins a new page at the same margins; no header, footer or page number.
#pragma once

#include <QFont>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QPrinter;
QT_END_NAMESPACE

namespace RZ5KTest {

// The lines of a text as printed: a CR LF, a lone CR and a lone LF each end a line; a line end at the very end
// starts no further line.
std::vector<std::string> PrintLines(const std::string& text);

// The lines one page takes.
struct PageSlice {
  int32_t First = 0;
  int32_t Count = 0;
  bool operator==(const PageSlice&) const = default;
};

// The page layout: lines go down from the top margin `lineHeight` apart; a line whose bottom would pass the
// printable height begins the next page. Every page takes at least one line (a margin deeper than the page
// still prints, one clipped line a page). No lines: one empty page. All lengths in one unit.
std::vector<PageSlice> LayoutPages(int32_t lineCount, double lineHeight, double printableHeight, double topMargin);

// The margin (twips) a margin box stands for: the leading number of its text, 0 when there is none, rounded
// half to even; overflow (6) beyond the 32-bit range.
int32_t MarginFromText(const std::string& text);

// The one default font family for reports on paper and screen: the first installed of "Courier New",
// "Liberation Mono", "DejaVu Sans Mono", else the system's fixed-pitch font.
QString DefaultPrintFontFamily();

// One print job of a text.
struct PrintJob {
  std::string Text;                // Windows-1252
  std::optional<QFont> Font;       // nothing: the printer's own font
  int32_t LeftMarginTwips = 0;     // from the left edge of the printable area
  int32_t TopMarginTwips = 0;      // from the top edge of the printable area
};

// Prints the job on the printer in one job (one begin, one end). `beforeEnd` runs after the last line, before
// the job is ended and released to the printer. Returns "" when the printer took the job, else the reason.
std::string PrintText(QPrinter& printer, const PrintJob& job, const std::function<void()>& beforeEnd = {});

// The printers the program can reach.
class IPrintBackend {
 public:
  virtual ~IPrintBackend() = default;
  // The device names of the installed printers, in the system's order.
  virtual std::vector<std::string> PrinterNames() = 0;
  // The default printer's device name; "" when there is none.
  virtual std::string DefaultPrinterName() = 0;
  // The font families a printer can print (every installed family: the fonts travel with the job).
  virtual QStringList FontFamilies() = 0;
  // A device printing on the named printer (it becomes the active printer); nullptr when it cannot be set.
  virtual std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) = 0;
};

// The installed backend, else the system's (the print system's queues through QPrinterInfo).
IPrintBackend& PrintBackend();
// Installs a backend (nullptr: the system's again); returns the previous one.
std::shared_ptr<IPrintBackend> SetPrintBackend(std::shared_ptr<IPrintBackend> backend);

// Installs a backend for the lifetime of the guard (tests).
class ScopedPrintBackend {
 public:
  explicit ScopedPrintBackend(std::shared_ptr<IPrintBackend> backend) : old_(SetPrintBackend(std::move(backend))) {}
  ~ScopedPrintBackend() { SetPrintBackend(std::move(old_)); }
  ScopedPrintBackend(const ScopedPrintBackend&) = delete;
  ScopedPrintBackend& operator=(const ScopedPrintBackend&) = delete;

 private:
  std::shared_ptr<IPrintBackend> old_;
};

}  // namespace RZ5KTest
