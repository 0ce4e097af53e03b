#include "printing/print_job.h"

#include "close_watch.h"

#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/page_setup.h"
#include "printing/pdf_text_surface.h"
#include "printing/qt_print_surface.h"
#include "progress/job.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace lorvane {
namespace {

// How often at most the cancel dialog's caption and text change while a job runs.
constexpr int kShowIntervalMs = 250;
// The resolution the viewer's font is drawn at.
constexpr int kFontDotsPerInch = 1200;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The part of a margin in inches that lies beyond the printer's own smallest margin: the
// surfaces measure from the printable area, the user from the paper's edge.
double BeyondMinimum(double inches, double minimumPt) {
  return std::max(0.0, inches - minimumPt / 72.0);
}

// The pages' side of the job, on the worker: captions go to the dialog as the job's
// progress, and Cancel is the job's stop request.
class WorkerMonitor final : public PrintMonitor {
 public:
  WorkerMonitor(JobContext& context, bool shown) : context_(context), shown_(shown) {}
  void SetCaption(std::string_view caption) override {
    // Without a dialog there is no one to tell, and no reason to wake the waiting thread.
    if (!shown_ || caption == last_) return;
    last_ = std::string(caption);
    context_.Progress(-1, last_);
  }
  [[nodiscard]] bool Cancelled() override { return context_.StopRequested(); }

 private:
  JobContext& context_;
  bool shown_;
  std::string last_;
};

}  // namespace

// What the job's printer reports its captions to: the monitor of the run drawing the
// pages, none before and after it.
class PrintJob::Relay final : public PrintMonitor {
 public:
  PrintMonitor* target = nullptr;
  void SetCaption(std::string_view caption) override {
    if (target) target->SetCaption(caption);
  }
  [[nodiscard]] bool Cancelled() override { return target && target->Cancelled(); }
};

namespace {

// The monitor of a job that never started: there is nothing to show or cancel.
class IdleMonitor final : public PrintMonitor {
 public:
  void SetCaption(std::string_view /*caption*/) override {}
  [[nodiscard]] bool Cancelled() override { return false; }
};

}  // namespace

void ShowPrinterProblem(const std::string& text) {
  platform::ShowMessageBox({text, "Printer Error", platform::BoxIcon::Stop});
}

void EnsurePrinterSections() {
  if (GetDefaultPrinter()) return;
  std::vector<std::string> queues;
  const QString defaultQueue = QPrinterInfo::defaultPrinterName();
  if (!defaultQueue.isEmpty()) queues.push_back(defaultQueue.toStdString());
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    if (name != defaultQueue) queues.push_back(name.toStdString());
  }
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  const std::string pdfPath = QDir(documents).filePath(QStringLiteral("Lorvane.pdf")).toStdString();
  std::vector<std::string> devicePorts;
  for (const char* device : {"/dev/usb/lp0", "/dev/usb/lp1", "/dev/lp0", "/dev/lp1"}) {
    std::error_code ec;
    if (std::filesystem::is_character_file(device, ec)) devicePorts.emplace_back(device);
  }
  SeedPrinterSections(queues, pdfPath, devicePorts);
}

AbortPrintDialog::AbortPrintDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AbortPrint"));
  setWindowTitle(QStringLiteral("Printing"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLabel"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setMinimumWidth(260);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  layout->addWidget(status_);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  connect(cancel, &QPushButton::clicked, this, &AbortPrintDialog::reject);
}

void AbortPrintDialog::SetStatus(const QString& text) { status_->setText(text); }

void AbortPrintDialog::reject() {
  // The dialog stays until the job ends; Cancel and Esc only mark the job.
  const bool first = !cancelled_;
  cancelled_ = true;
  setWindowTitle(QStringLiteral("Printing Cancelled..."));
  if (first) emit cancelPressed();
}

PrintJob::PrintJob(std::string documentName, const PrintSettings& settings,
                   const ViewerGlobals& viewerFont, PrintService& service, QWidget* parent,
                   JobDialog dialog, LineText text, std::optional<DefaultPrinter> printer)
    : QObject(parent),
      documentName_(std::move(documentName)),
      viewerFont_(viewerFont),
      service_(service),
      parent_(parent),
      dialogKind_(dialog),
      lineText_(text),
      relay_(std::make_unique<Relay>()) {
  if (service_.Active()) {
    ShowPrinterProblem("printing is already active");
  } else {
    started_ = Start(settings, std::move(printer));
  }
  if (!started_) text_ = std::make_unique<TextPrinter>(nullptr, settings, nullptr);
}

PrintJob::~PrintJob() {
  // Whoever made the job is letting go of it: there is no one to tell of its end.
  ended_ = nullptr;
  Abandon();
  if (lp_) {
    // The queue's lp is not waited for any more; the spool goes with the job.
    lp_.reset();
    Stop();
    delete dialog_.data();
  }
}

bool PrintJob::Start(const PrintSettings& settings, std::optional<DefaultPrinter> printer) {
  if (!printer) printer = GetDefaultPrinter();
  if (!printer) {
    ShowPrinterProblem("No default printer is chosen: choose one with Select Printer. Nothing was printed.");
    return false;
  }
  printer_ = *printer;
  std::string wanted;
  if (printer_.driverName == kPdfDriver) {
    wanted = PortFileName(printer_.port);
    if (wanted.empty()) {
      ShowPrinterProblem("The printer \"" + printer_.deviceName + "\" names no file to print to. Nothing was printed.");
      return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(wanted).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  } else {
    // Every other driver names a queue of the CUPS scheduler by the printer's name.
    const QPrinterInfo queue = QPrinterInfo::printerInfo(Q(printer_.deviceName));
    if (queue.isNull()) {
      ShowPrinterProblem("The printer \"" + printer_.deviceName +
                         "\" is no longer installed. Nothing was printed.");
      return false;
    }
    toQueue_ = true;
    const QString spoolDir = QDir::temp().filePath(QStringLiteral("lorvane-print-XXXXXX"));
    QTemporaryDir temp(spoolDir);
    temp.setAutoRemove(false);
    if (!temp.isValid()) {
      ShowPrinterProblem("Unable to make a spool file for the printer \"" + printer_.deviceName + "\". Nothing was printed.");
      return false;
    }
    spoolDir_ = temp.path().toStdString();
    wanted = QDir(temp.path()).filePath(QStringLiteral("job.pdf")).toStdString();
  }

  std::string problem;
  if (!output_.Create(wanted, problem) || !OpenSurface(settings, problem)) {
    ShowPrinterProblem("Unable to open the printer \"" + printer_.deviceName + "\" on " +
                       printer_.port + " for printing" + (problem.empty() ? "" : ": " + problem) +
                       ". Nothing was printed.");
    FinishSurface();
    Stop();
    return false;
  }
  if (!text_->HasRoom()) {
    platform::ShowMessageBox({std::string(kNoRoomText), "Lorvane Error", platform::BoxIcon::Stop});
    refused_ = true;
    FinishSurface();
    Stop();
    return false;
  }
  holdsService_ = service_.Begin();
  if (dialogKind_ == JobDialog::Show) {
    dialog_ = new AbortPrintDialog(parent_);
    // While the pages are drawn off this thread, no window may take a command that could
    // change what they are read from.
    dialog_->setWindowModality(Qt::ApplicationModal);
    shownCaption_ = wantedCaption_ = dialog_->windowTitle().toStdString();
    dialog_->show();
  }
  return true;
}

bool PrintJob::OpenSurface(const PrintSettings& settings, std::string& problem) {
  const QPageLayout layout = PrinterPageLayout(printer_);
  // The surfaces measure from the printable area inside the printer's smallest margins;
  // a margin the user set is kept from the paper's edge, and never comes nearer to it.
  const QMarginsF minimum = layout.marginsPoints();
  PrintSettings inside = settings;
  inside.margLeft = BeyondMinimum(settings.margLeft, minimum.left());
  inside.margRight = BeyondMinimum(settings.margRight, minimum.right());
  inside.margTop = BeyondMinimum(settings.margTop, minimum.top());
  inside.margBottom = BeyondMinimum(settings.margBottom, minimum.bottom());

  PrintSurface* surface = nullptr;
  if (settings.fontType == 1 || lineText_ == LineText::Utf8) {
    // Qt writes the document through the descriptor the file was created with, never
    // by its name.
    outputDevice_ = std::make_unique<QFile>();
    if (!outputDevice_->open(output_.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
      problem = outputDevice_->errorString().toStdString();
      return false;
    }
    writer_ = std::make_unique<QPdfWriter>(outputDevice_.get());
    writer_->setResolution(kFontDotsPerInch);
    writer_->setTitle(Q(documentName_));
    writer_->setCreator(QStringLiteral("Lorvane"));
    writer_->setPageLayout(layout);
    const PrintFont font = ChoosePrintFont(settings.fontType, viewerFont_);
    fontSurface_ = std::make_unique<QtPrintSurface>(*writer_, font.font, font.pointSize, lineText_);
    if (!fontSurface_->Active()) {
      fontSurface_.reset();
      problem = "the page could not be drawn";
      return false;
    }
    surface = fontSurface_.get();
  } else {
    const QRectF sheet = layout.fullRectPoints();
    const QRectF printable = layout.paintRectPoints();
    PageGeometry page{sheet.width(), sheet.height(), printable.left(), printable.top(),
                      printable.width(), printable.height()};
    textSurface_ = std::make_unique<PdfTextSurface>(page, documentName_);
    if (!textSurface_->Attach(output_.Release(), problem)) {
      textSurface_.reset();
      return false;
    }
    surface = textSurface_.get();
  }
  text_ = std::make_unique<TextPrinter>(surface, inside, relay_.get());
  return true;
}

bool PrintJob::FinishSurface() {
  const bool written = EndSurface();
  ReleaseSurface();
  return written;
}

bool PrintJob::EndSurface() {
  bool written = true;
  if (textSurface_) written = textSurface_->Finish();
  if (fontSurface_) fontSurface_->Finish();
  if (outputDevice_) {
    // Qt's writer does not report a failed write; the file does, and keeps saying so.
    written = outputDevice_->flush() && outputDevice_->error() == QFileDevice::NoError && written;
    outputDevice_->close();
  }
  written = output_.Close() && written;
  return written;
}

void PrintJob::ReleaseSurface() {
  text_ = std::make_unique<TextPrinter>(nullptr, PrintSettings{}, nullptr);
  textSurface_.reset();
  fontSurface_.reset();
  writer_.reset();
  outputDevice_.reset();
}

void PrintJob::SetStatus(const std::string& text) {
  wantedStatus_ = text;
  ShowPending(false);
}

void PrintJob::ShowProgress(const std::string& caption) {
  wantedCaption_ = caption;
  ShowPending(false);
}

void PrintJob::ShowPending(bool now) {
  if (!dialog_) return;
  const bool captionDiffers = wantedCaption_ != shownCaption_ && !dialog_->CancelPressed();
  const bool statusDiffers = wantedStatus_ != shownStatus_;
  if (!captionDiffers && !statusDiffers) return;
  if (!now && sinceShown_.isValid() && sinceShown_.elapsed() < kShowIntervalMs) return;
  if (captionDiffers) dialog_->setWindowTitle(Q(wantedCaption_));
  if (statusDiffers) dialog_->SetStatus(Q(wantedStatus_));
  shownCaption_ = wantedCaption_;
  shownStatus_ = wantedStatus_;
  sinceShown_.start();
}

void PrintJob::Stop() {
  // The spool folder and a cancelled or failed PDF are files of this job's own making.
  output_.Remove();
  if (!spoolDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(spoolDir_, ec);
    spoolDir_.clear();
  }
}

void PrintJob::Print(PageWork pages, Ended ended) {
  if (!started_ || finished_ || printing_) {
    IdleMonitor idle;
    end_ = pages(*text_, idle);
    if (ended) ended({});
    return;
  }
  printing_ = true;
  drawing_ = true;
  pages_ = std::move(pages);
  ended_ = std::move(ended);
  // The job has no owner window of its own: closing the parent cancels the print, which
  // still ends (see the watch below) rather than being dropped.
  job_ = new Job(nullptr);
  QObject::connect(job_, &Job::progress, this, [this](double /*percent*/, const QString& caption) {
    if (!caption.isEmpty()) ShowProgress(caption.toStdString());
  });
  QObject::connect(job_, &Job::finished, this, [this](bool stopped) {
    // The job is inside its own signal: it goes once this call is over.
    job_->deleteLater();
    job_ = nullptr;
    PagesDrawn(stopped);
  });
  // Deleted before its end (by this job, or by whoever owns the lines it reads), it has
  // stopped its worker and waited for it.
  QObject::connect(job_, &QObject::destroyed, this, [this] {
    if (drawing_) PagesDrawn(true);
  });
  if (dialog_) QObject::connect(dialog_.data(), &AbortPrintDialog::cancelPressed, job_, &Job::Cancel);
  // The window the pages may be read from is closing: the worker is stopped and waited
  // for before the window can go.
  closeWatch_ = std::make_unique<CloseWatch>(parent_, [this] { StopDrawing(); });
  const bool shown = dialog_ != nullptr;
  job_->Start([this, shown](JobContext& context) {
    WorkerMonitor monitor(context, shown);
    relay_->target = &monitor;
    outcome_.end = pages_(*text_, monitor);
    relay_->target = nullptr;
    outcome_.pages = text_->PagesEnded();
    outcome_.written = EndSurface();
    outcome_.ended = true;
  });
}

void PrintJob::StopDrawing() {
  if (job_) delete job_.data();
}

void PrintJob::PagesDrawn(bool stopped) {
  drawing_ = false;
  // The watch may be the caller: it goes later.
  if (closeWatch_) closeWatch_.release()->deleteLater();
  end_ = stopped && outcome_.end == JobEnd::Completed ? JobEnd::Cancelled : outcome_.end;
  pagesEnded_ = outcome_.pages;
  bool written = outcome_.written;
  if (!outcome_.ended) written = EndSurface();
  ReleaseSurface();
  finished_ = true;
  Conclude(written, end_ != JobEnd::Completed);
}

void PrintJob::Abandon() {
  if (drawing_) {
    // The pages it draws are this job's: it stops them and waits for its worker.
    StopDrawing();
    return;
  }
  if (finished_) return;
  finished_ = true;
  if (!started_) return;
  FinishSurface();
  Conclude(true, true);
}

void PrintJob::SendToQueue(const std::string& path) {
  lp_ = std::make_unique<QProcess>();
  lp_->setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(lp_.get(), &QProcess::finished, this, [this] { QueueEnded(true); });
  QObject::connect(lp_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) QueueEnded(false);
  });
  lp_->start(QStringLiteral("lp"), {QStringLiteral("-d"), Q(printer_.deviceName), QStringLiteral("-t"),
                                    Q(documentName_), QStringLiteral("--"), Q(path)});
}

void PrintJob::QueueEnded(bool ran) {
  if (!lp_) return;
  const std::string said = QString::fromLocal8Bit(lp_->readAll()).trimmed().toStdString();
  const bool taken = ran && lp_->exitStatus() == QProcess::NormalExit && lp_->exitCode() == 0;
  // The process is inside its own signal: it goes once this call is over.
  lp_.release()->deleteLater();
  std::string where;
  if (taken) {
    where = "the printer " + printer_.deviceName;
  } else {
    ShowPrinterProblem("The printer \"" + printer_.deviceName + "\" did not take the job" +
                       (said.empty() ? std::string(".") : ": " + said));
  }
  Stop();
  Complete(where);
}

void PrintJob::Conclude(bool written, bool cancelled) {
  // The last caption and text asked for are the ones the dialog ends with.
  ShowPending(true);
  if (holdsService_) service_.End();
  holdsService_ = false;
  const std::string outputPath = output_.Path();
  std::string where;
  if (!written && !cancelled) {
    ShowPrinterProblem(std::string(kWriteFailedText));
    Stop();
  } else if (cancelled) {
    Stop();
  } else if (!toQueue_) {
    where = "the PDF file " + outputPath;
  } else {
    SendToQueue(outputPath);
    return;
  }
  Complete(where);
}

void PrintJob::Complete(const std::string& where) {
  if (dialog_) {
    dialog_->deleteLater();
    dialog_ = nullptr;
  }
  printing_ = false;
  pages_ = nullptr;
  if (const Ended ended = std::exchange(ended_, nullptr)) ended(where);
}

}  // namespace lorvane
