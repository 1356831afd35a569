/*
 * Splits a text into lines, cuts the lines into page slices and paints each slice on a printer.
 * The layout works on plain numbers and needs no device; PrintText feeds it the font's line
 * spacing and the printable height in device units. Printers are reached through one process-wide
 * backend slot, which is filled with the system's backend on first use if it is empty.
 */
#include "tester/common/PrintFlow.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Val.h"

namespace RZ5KTest {
namespace {

constexpr double kTwipsPerInch = 1440.0;

// The print system's queues.
class SystemPrintBackend : public IPrintBackend {
 public:
  std::vector<std::string> PrinterNames() override {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
      names.push_back(Toolbox37::cp1252::FromQString(name));
    return names;
  }
  std::string DefaultPrinterName() override {
    return Toolbox37::cp1252::FromQString(QPrinterInfo::defaultPrinterName());
  }
  QStringList FontFamilies() override { return QFontDatabase::families(); }
  std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(Toolbox37::cp1252::ToQString(name));
    // The name is read back to make sure the device really took this printer, not another one.
    if (!printer->isValid() || printer->printerName() != Toolbox37::cp1252::ToQString(name)) return nullptr;
    return printer;
  }
};

std::shared_ptr<IPrintBackend>& Installed() {
  static std::shared_ptr<IPrintBackend> backend;
  return backend;
}

}  // namespace

std::vector<std::string> PrintLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  // After a closing line end the rest is empty and adds nothing: "a\n" gives one line, "\n" one
  // empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<PageSlice> LayoutPages(int32_t lineCount, double lineHeight, double printableHeight, double topMargin) {
  std::vector<PageSlice> pages;
  if (lineCount <= 0) return {PageSlice{0, 0}};
  double room = printableHeight - topMargin;
  int32_t perPage = 1;
  if (lineHeight > 0 && room > lineHeight) {
    // The cap at lineCount comes before the cast, so a tiny line height cannot overflow 32 bits.
    // Height 1000, margin 100 and line height 200 leave room 900, so 4 lines a page; 10 lines give
    // the slices {0,4}, {4,4}, {8,2}.
    perPage = static_cast<int32_t>(std::min<double>(std::floor(room / lineHeight), lineCount));
    perPage = std::max(perPage, 1);
  }
  for (int32_t first = 0; first < lineCount; first += perPage)
    pages.push_back(PageSlice{first, std::min(perPage, lineCount - first)});
  return pages;
}

int32_t MarginFromText(const std::string& text) {
  return Toolbox37::detail::RoundToLong(Toolbox37::Val(text), "MarginFromText");
}

QString DefaultPrintFontFamily() {
  const QStringList installed = QFontDatabase::families();
  for (const char* family : {"Courier New", "Liberation Mono", "DejaVu Sans Mono"})
    if (installed.contains(QString(family))) return QString(family);
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

std::string PrintText(QPrinter& printer, const PrintJob& job, const std::function<void()>& beforeEnd) {
  printer.setFullPage(false);  // (0, 0) is the top left corner of the printable area
  QPainter painter;
  if (!painter.begin(&printer)) return "The print job could not be started";
  if (job.Font) painter.setFont(QFont(*job.Font, &printer));
  const QFontMetricsF metrics(painter.font(), &printer);
  // At 1200 dots per inch a margin of 720 twips becomes 600 device units, half an inch.
  const double unitsPerTwip = printer.resolution() / kTwipsPerInch;
  const double left = job.LeftMarginTwips * unitsPerTwip;
  const double top = job.TopMarginTwips * unitsPerTwip;
  const double lineHeight = metrics.lineSpacing();

  const std::vector<std::string> lines = PrintLines(job.Text);
  const std::vector<PageSlice> pages =
      LayoutPages(static_cast<int32_t>(lines.size()), lineHeight, printer.height(), top);
  for (size_t p = 0; p < pages.size(); ++p) {
    // Beginning the painter has already opened the first page; a new page there would leave a
    // blank sheet.
    if (p > 0 && !printer.newPage()) {
      painter.end();
      return "A new page could not be started";
    }
    for (int32_t i = 0; i < pages[p].Count; ++i) {
      // drawText places the baseline, so the ascent is added to keep the first line's top at the
      // margin.
      double baseline = top + i * lineHeight + metrics.ascent();
      painter.drawText(QPointF(left, baseline),
                       Toolbox37::cp1252::ToQString(lines[static_cast<size_t>(pages[p].First + i)]));
    }
  }
  // A failed page returns earlier, so this does not run for a broken job.
  if (beforeEnd) beforeEnd();
  if (!painter.end() || printer.printerState() == QPrinter::Error) return "The print job could not be finished";
  return "";
}

IPrintBackend& PrintBackend() {
  // An installed nullptr leaves the slot empty, so the next call here makes a fresh system
  // backend.
  if (!Installed()) Installed() = std::make_shared<SystemPrintBackend>();
  return *Installed();
}

std::shared_ptr<IPrintBackend> SetPrintBackend(std::shared_ptr<IPrintBackend> backend) {
  return std::exchange(Installed(), std::move(backend));
}

}  // namespace RZ5KTest
