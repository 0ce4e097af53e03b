#pragma once

#include "printing/printer_profile.h"
#include "printing/text_printer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPageLayout>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPrinter;
class QWidget;

namespace lorvane {

class PdfTextSurface;
class QtPrintSurface;

// Dialog "AbortPrint": the job's status text (control 3) and Cancel (2). Cancel only
// marks the job cancelled; the job then stops before its next line.
class AbortPrintDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AbortPrintDialog(QWidget* parent);
  void SetStatus(const QString& text);
  [[nodiscard]] bool CancelPressed() const { return cancelled_; }

 protected:
  void reject() override;

 private:
  QLabel* status_;
  bool cancelled_ = false;
};

// Whether a job shows its cancel dialog (the command line form shows none).
enum class JobDialog { Show, None };

// One print job on the default printer of WIN.INI, from start to end. Pages are drawn
// into a PDF document: the "PDF File" printer's document is the output itself (at its
// port's path, or beside it when that file exists), a CUPS queue gets it with `lp` once
// the job has ended. A cancelled job sends nothing and leaves no file behind.
// Pages are drawn in the printer's own font (FontType 0) or in the viewer's (1).
class PrintJob final : public PrintMonitor {
 public:
  // Prints on `printer`, or on the default printer of WIN.INI when none is given.
  PrintJob(std::string documentName, const PrintSettings& settings, QWidget* parent,
           JobDialog dialog, std::optional<DefaultPrinter> printer = std::nullopt);
  ~PrintJob() override;
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the job could not start; the user has been told why.
  [[nodiscard]] bool Started() const { return started_; }
  [[nodiscard]] TextPrinter& Printer() { return *text_; }
  void SetStatus(const std::string& text);
  [[nodiscard]] AbortPrintDialog* Dialog() const { return dialog_; }

  void SetCaption(std::string_view caption) override;
  [[nodiscard]] bool Cancelled() override;

  // Ends the job after its loop ended as `end`. Returns where the output went ("the PDF
  // file ...", "the printer ..."), empty when nothing was printed; failures are shown.
  std::string Finish(bool cancelled);

 private:
  bool Start(const PrintSettings& settings, std::optional<DefaultPrinter> printer);
  void Stop();

  std::string documentName_;
  QWidget* parent_;
  JobDialog dialogKind_;
  DefaultPrinter printer_;
  bool toQueue_ = false;
  std::string outputPath_;  // the PDF being written
  bool outputCreated_ = false;  // only a file this job created is ever removed
  std::unique_ptr<QPrinter> device_;
  // The printer's own font is written straight into the PDF; the viewer's font is drawn
  // through Qt, which embeds it.
  std::unique_ptr<PdfTextSurface> textSurface_;
  std::unique_ptr<QtPrintSurface> fontSurface_;
  std::unique_ptr<TextPrinter> text_;
  AbortPrintDialog* dialog_ = nullptr;
  QElapsedTimer sincePump_;
  bool started_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
};

// The page layout chosen in the printer's setup, kept for the rest of the run.
void RememberPageLayout(const std::string& deviceName, const QPageLayout& layout);
// Sets up `device` for the printer as a job would: page size of the queue, remembered layout.
void ConfigurePrinterDevice(QPrinter& device, const DefaultPrinter& printer);

// Shows a failure of the printer in a box captioned "Printer Error".
void ShowPrinterProblem(const std::string& text);

// The path a PDF is written to for the port `path`: the path itself while no file is
// there, else the first free "name-2.pdf", "name-3.pdf", ... beside it.
[[nodiscard]] std::string FreePdfPath(const std::string& path);

// Makes sure WIN.INI names printers: seeds the printer sections from the CUPS queues and
// the "PDF File" printer in the user's documents folder when it names none.
void EnsurePrinterSections();

}  // namespace lorvane
