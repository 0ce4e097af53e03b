#include "printing/print_job.h"

#include "platform/ui.h"
#include "printing/direct_print.h"
#include "printing/pdf_text_surface.h"
#include "printing/qt_print_surface.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

namespace lorvane {
namespace {

// One job at a time: a second start while one runs is refused.
bool jobActive = false;

// How often a running job lets the windows repaint and the Cancel button answer.
constexpr int kPumpIntervalMs = 20;

std::map<std::string, QPageLayout>& RememberedLayouts() {
  static std::map<std::string, QPageLayout> layouts;
  return layouts;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void RememberPageLayout(const std::string& deviceName, const QPageLayout& layout) {
  RememberedLayouts()[deviceName] = layout;
}

void ConfigurePrinterDevice(QPrinter& device, const DefaultPrinter& printer) {
  if (printer.driverName != kPdfDriver) {
    const QPrinterInfo queue = QPrinterInfo::printerInfo(Q(printer.deviceName));
    if (!queue.isNull() && queue.defaultPageSize().isValid()) device.setPageSize(queue.defaultPageSize());
  }
  const auto layout = RememberedLayouts().find(printer.deviceName);
  if (layout != RememberedLayouts().end()) device.setPageLayout(layout->second);
}

void ShowPrinterProblem(const std::string& text) {
  platform::ShowMessageBox({text, "Printer Error", platform::BoxIcon::Stop});
}

std::string FreePdfPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return path;
  const fs::path original(path);
  const std::string stem = original.stem().string();
  const std::string extension = original.extension().string();
  for (int n = 2;; ++n) {
    const fs::path candidate =
        original.parent_path() / (stem + "-" + std::to_string(n) + extension);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
  }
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
  status_->setObjectName(QStringLiteral("ctl_3"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setMinimumWidth(260);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("ctl_2"));
  layout->addWidget(status_);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  connect(cancel, &QPushButton::clicked, this, &AbortPrintDialog::reject);
}

void AbortPrintDialog::SetStatus(const QString& text) { status_->setText(text); }

void AbortPrintDialog::reject() {
  // The dialog stays until the job ends; Cancel and Esc only mark the job.
  cancelled_ = true;
  setWindowTitle(QStringLiteral("Printing Cancelled..."));
}

PrintJob::PrintJob(std::string documentName, const PrintSettings& settings, QWidget* parent,
                   JobDialog dialog, std::optional<DefaultPrinter> printer)
    : documentName_(std::move(documentName)), parent_(parent), dialogKind_(dialog) {
  if (jobActive) {
    ShowPrinterProblem("printing is already active");
  } else {
    started_ = Start(settings, std::move(printer));
  }
  if (!started_) text_ = std::make_unique<TextPrinter>(nullptr, settings, nullptr);
}

PrintJob::~PrintJob() {
  if (!finished_) Finish(true);
}

bool PrintJob::Start(const PrintSettings& settings, std::optional<DefaultPrinter> printer) {
  if (!printer) printer = GetDefaultPrinter();
  if (!printer) {
    ShowPrinterProblem("No default printer is chosen: choose one with Select Printer. Nothing was printed.");
    return false;
  }
  printer_ = *printer;
  device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  device_->setOutputFormat(QPrinter::PdfFormat);
  device_->setDocName(Q(documentName_));
  device_->setCreator(QStringLiteral("Lorvane"));
  if (printer_.driverName == kPdfDriver) {
    const std::string port = PortFileName(printer_.port);
    if (port.empty()) {
      ShowPrinterProblem("The printer \"" + printer_.deviceName + "\" names no file to print to. Nothing was printed.");
      return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(port).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    outputPath_ = FreePdfPath(port);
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
    outputPath_ = QDir(temp.path()).filePath(QStringLiteral("job.pdf")).toStdString();
  }
  // A PDF page is printable to its edges, so the margins typed are the margins printed; a
  // printer keeps the quarter inch that most printers cannot reach.
  if (toQueue_) {
    device_->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
  } else {
    device_->setFullPage(true);
  }
  ConfigurePrinterDevice(*device_, printer_);

  PrintSurface* surface = nullptr;
  std::string problem;
  if (settings.fontType == 1) {
    device_->setOutputFileName(Q(outputPath_));
    const PrintFont font = ChoosePrintFont(settings.fontType);
    fontSurface_ = std::make_unique<QtPrintSurface>(*device_, font.font, font.pointSize);
    if (fontSurface_->Active()) surface = fontSurface_.get();
    else fontSurface_.reset();
  } else {
    const QPageLayout layout = device_->pageLayout();
    const QRectF sheet = layout.fullRectPoints();
    const QRectF printable = device_->fullPage() ? sheet : layout.paintRectPoints();
    PageGeometry page{sheet.width(), sheet.height(), printable.left(), printable.top(),
                      printable.width(), printable.height()};
    textSurface_ = std::make_unique<PdfTextSurface>(page, documentName_);
    if (textSurface_->Create(outputPath_, problem)) surface = textSurface_.get();
    else textSurface_.reset();
  }
  outputCreated_ = surface != nullptr;
  if (!surface) {
    ShowPrinterProblem("Unable to open the printer \"" + printer_.deviceName + "\" on " +
                       printer_.port + " for printing" + (problem.empty() ? "" : ": " + problem) +
                       ". Nothing was printed.");
    Stop();
    return false;
  }
  jobActive = true;
  cancelled_ = false;
  if (dialogKind_ == JobDialog::Show) {
    dialog_ = new AbortPrintDialog(parent_);
    dialog_->show();
  }
  text_ = std::make_unique<TextPrinter>(surface, settings, this);
  sincePump_.start();
  return true;
}

void PrintJob::SetStatus(const std::string& text) {
  if (dialog_) dialog_->SetStatus(Q(text));
}

void PrintJob::SetCaption(std::string_view caption) {
  if (dialog_ && !dialog_->CancelPressed()) {
    dialog_->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
}

bool PrintJob::Cancelled() {
  if (sincePump_.elapsed() >= kPumpIntervalMs) {
    QCoreApplication::processEvents();
    sincePump_.restart();
  }
  if (dialog_ && dialog_->CancelPressed()) cancelled_ = true;
  return cancelled_;
}

void PrintJob::Stop() {
  // The spool folder and a cancelled PDF are files of this job's own making.
  std::error_code ec;
  if (toQueue_ && !outputPath_.empty()) {
    std::filesystem::remove_all(std::filesystem::path(outputPath_).parent_path(), ec);
  } else if (outputCreated_) {
    std::filesystem::remove(outputPath_, ec);
  }
}

std::string PrintJob::Finish(bool cancelled) {
  if (finished_) return {};
  finished_ = true;
  if (!started_) return {};
  cancelled = cancelled || cancelled_;
  text_ = std::make_unique<TextPrinter>(nullptr, PrintSettings{}, nullptr);
  bool written = true;
  if (textSurface_) written = textSurface_->Finish();
  if (fontSurface_) fontSurface_->Finish();
  textSurface_.reset();
  fontSurface_.reset();
  jobActive = false;
  std::string where;
  if (!written && !cancelled) {
    ShowPrinterProblem("Unable to write the print file " + outputPath_ + ". Nothing was printed.");
    Stop();
  } else if (cancelled) {
    Stop();
  } else if (!toQueue_) {
    where = "the PDF file " + outputPath_;
  } else {
    QProcess lp;
    lp.setProcessChannelMode(QProcess::MergedChannels);
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), Q(printer_.deviceName), QStringLiteral("-t"),
                                    Q(documentName_), QStringLiteral("--"), Q(outputPath_)});
    bool sent = lp.waitForStarted(5000);
    while (sent && !lp.waitForFinished(50)) {
      QCoreApplication::processEvents();
      if (lp.state() == QProcess::NotRunning) break;
    }
    sent = sent && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    if (sent) {
      where = "the printer " + printer_.deviceName;
    } else {
      const QString said = QString::fromLocal8Bit(lp.readAll()).trimmed();
      ShowPrinterProblem("The printer \"" + printer_.deviceName + "\" did not take the job" +
                         (said.isEmpty() ? std::string(".") : ": " + said.toStdString()));
    }
    Stop();
  }
  if (dialog_) {
    dialog_->deleteLater();
    dialog_ = nullptr;
  }
  device_.reset();
  return where;
}

}  // namespace lorvane
