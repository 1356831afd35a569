/*
 * Keeps printer names paired with PDF paths and hands out devices that write to those paths, then
 * reads such files back. A test adds a printer, lets the printing code open it by name, and passes
 * the same path to the read-back functions once printing has ended. The page count comes from the
 * file's own bytes, while text and words come from running pdftotext.
 */
#include "tester/testsupport/FakePrinters.h"

#include <QFile>
#include <QFontDatabase>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

#include "toolbox/core/Cp1252.h"

namespace RZ5KTest::testsupport {

// Needs the QGuiApplication to exist already, because QFontDatabase depends on it.
FakePrinters::FakePrinters() : Families(QFontDatabase::families()) {}

void FakePrinters::Add(const std::string& name, const std::string& pdfPath) { printers_.emplace_back(name, pdfPath); }

void FakePrinters::Remove(const std::string& name) {
  // Removes every entry of that name, so duplicates go together, whereas OpenPrinter uses the
  // first one added.
  std::erase_if(printers_, [&](const auto& p) { return p.first == name; });
}

std::vector<std::string> FakePrinters::PrinterNames() {
  std::vector<std::string> names;
  for (const auto& p : printers_) names.push_back(p.first);
  return names;
}

std::unique_ptr<QPrinter> FakePrinters::OpenPrinter(const std::string& name) {
  // Recorded before the lookup, so refused and unknown names are listed too.
  Opened.push_back(name);
  auto found = std::find_if(printers_.begin(), printers_.end(), [&](const auto& p) { return p.first == name; });
  if (found == printers_.end() || RefuseActivation) return nullptr;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(found->second));
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

int PdfPageCount(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = file.readAll();
  // The lookahead keeps the page tree out of the count: "/Type /Page" counts, "/Type /Pages" does
  // not. Latin-1 maps each byte to one character, so binary data cannot break the search.
  static const QRegularExpression page(R"(/Type\s*/Page(?![s\w]))");
  int pages = 0;
  for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next()) ++pages;
  return pages;
}

std::string PdfText(const std::string& path) {
  QProcess process;
  process.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
  // A pdftotext that cannot start, runs over 60 seconds or exits with an error gives the same
  // empty result as a file without text.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return "";
  return process.readAllStandardOutput().toStdString();
}

std::vector<PdfWord> PdfWords(const std::string& path) {
  QProcess process;
  process.start("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
  std::vector<PdfWord> words;
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return words;
  const QString html = QString::fromUtf8(process.readAllStandardOutput());
  static const QRegularExpression item(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
  int page = 0;
  for (auto it = item.globalMatch(html); it.hasNext();) {
    QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith("<page")) {
      // Matches arrive in document order, so a page tag raises the number before its words are
      // stored; the first page's words get 1.
      ++page;
      continue;
    }
    words.push_back({m.captured(3).toStdString(), page, m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return words;
}

}  // namespace RZ5KTest::testsupport
