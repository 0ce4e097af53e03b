/*
 * The print request dialog, the printer chooser and the page setup launcher, with the parsing of
 * their typed fields. PrintRequest builds a PrintRequestDialog for the default printer and shows
 * it only when there is one; the Full form adds printer, margins, font and numbering to the port,
 * copies and range the Direct form has. On Print the dialog checks the typed fields and writes
 * them into the caller's values and settings before accepting; a bad field shows a message and
 * leaves the dialog open. Choosing a port, selecting a printer or setting one up changes the
 * profile at once, and jobs read it when they start.
 */
#include "printing/print_dialogs.h"

#include "platform/ui.h"
#include "printing/page_setup.h"
#include "printing/print_job.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace lorvane {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Returns the widget it names, so a widget is made and named in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A whole decimal number at the start of the text (blanks skipped), or nothing.
std::optional<long long> LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping at LLONG_MAX / 20 keeps the next value * 10 + 9 inside the range, so a long run of
    // digits stays at the cap instead of overflowing.
    value = std::min<long long>(value * 10 + (text[i] - '0'), LLONG_MAX / 20);
  }
  return negative ? -value : value;
}

// Two decimals and a decimal point, whatever the locale: the same form the settings
// file holds.
std::string MarginField(double inches) {
  // Fixed notation with two decimals: 0.5 is shown as "0.50".
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, inches, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(text, end) : std::string("0.00");
}

// Whether the margins, each kept at least at the printer's smallest margin, leave any
// of the default printer's paper to print on.
bool MarginsLeaveRoom(const PrintSettings& settings) {
  const std::optional<DefaultPrinter> printer = GetDefaultPrinter();
  if (!printer) return true;  // the job will say what is wrong
  const QPageLayout layout = PrinterPageLayout(*printer);
  const QRectF sheet = layout.fullRectPoints();
  const QMarginsF minimum = layout.marginsPoints();
  const auto points = [](double inches, double least) {
    return std::isfinite(inches) ? std::max(inches * 72.0, least) : 1e9;
  };
  const double across = points(settings.margLeft, minimum.left()) + points(settings.margRight, minimum.right());
  const double down = points(settings.margTop, minimum.top()) + points(settings.margBottom, minimum.bottom());
  return across < sheet.width() && down < sheet.height();
}

}  // namespace

double MarginFromText(const std::string& text) {
  // A margin typed with a decimal comma ("0,5", as a German keyboard user would) means
  // the same as with a point.
  std::string normal = text;
  // Only text with no point has its first comma turned into one: "0,5" becomes "0.5", while
  // "1.000,5" is left as it is.
  if (normal.find('.') == std::string::npos) {
    const std::size_t comma = normal.find(',');
    if (comma != std::string::npos) normal[comma] = '.';
  }
  return ParseMargin(normal);
}

// Text with no leading number means one copy; the number is clamped into int range, so "3 copies"
// gives 3 and "0" gives 0, which Print refuses.
int CopiesFromText(const std::string& text) {
  const std::optional<long long> n = LeadingNumber(text);
  if (!n) return 1;
  return static_cast<int>(std::clamp<long long>(*n, INT_MIN, INT_MAX));
}

PrintRequestDialog::PrintRequestDialog(RequestForm form, PrintRequestValues& values,
                                       PrintSettings& settings, QWidget* parent)
    : QDialog(parent), form_(form), values_(values), settings_(settings) {
  const bool full = form == RequestForm::Full;
  // The object name tells the Full form from the Direct form.
  setObjectName(full ? QStringLiteral("PrintRequest") : QStringLiteral("PrintRequest2"));
  setWindowTitle(values.title.empty() ? QStringLiteral("Print") : Q(values.title));
  const std::optional<DefaultPrinter> printer = GetDefaultPrinter();
  // With no default printer nothing is built and ready_ stays false, so PrintRequest returns false
  // without showing the dialog.
  if (!printer) return;
  ready_ = true;

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  layout->addLayout(top);
  if (full) {
    auto* device = Named(new QLineEdit(Q(printer->deviceName), this), "printerEdit");
    device->setReadOnly(true);
    top->addRow(QStringLiteral("Printer:"), device);
  }
  port_ = Named(new QLineEdit(Q(printer->port), this), "portEdit");
  top->addRow(QStringLiteral("Port:"), port_);
  ports_ = Named(new QListWidget(this), "portList");
  ports_->setMaximumHeight(90);
  std::vector<std::string> keys;
  // The choices listed are the key names read from kPortsSection, passed "NONE" as the default.
  ReadProfileList(kPortsSection, std::nullopt, "NONE", keys);
  for (const std::string& key : keys) ports_->addItem(Q(key));
  top->addRow(QStringLiteral("Available Ports:"), ports_);
  // A double-clicked port is written as the default printer's port at once, even if the dialog is
  // then cancelled.
  connect(ports_, &QListWidget::itemDoubleClicked, this, &PrintRequestDialog::PortChosen);

  if (full) {
    auto* marginBox = new QGroupBox(QStringLiteral("Margins: (in inches)"), this);
    auto* grid = new QGridLayout(marginBox);
    const char* names[4] = {"Left", "Right", "Top", "Bottom"};
    const char* marginNames[4] = {"leftMarginEdit", "rightMarginEdit", "topMarginEdit",
                                  "bottomMarginEdit"};
    const double inches[4] = {settings.margLeft, settings.margRight, settings.margTop,
                              settings.margBottom};
    // Two margins to a row, each a label and a field: Left and Right on row 0, Top and Bottom on
    // row 1.
    for (int i = 0; i < 4; ++i) {
      margins_[i] = Named(new QLineEdit(Q(MarginField(inches[i])), marginBox), marginNames[i]);
      grid->addWidget(new QLabel(QString::fromLatin1(names[i]), marginBox), i / 2, (i % 2) * 2);
      grid->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(marginBox);
  }
  auto* middle = new QFormLayout;
  layout->addLayout(middle);
  copies_ = Named(new QLineEdit(QStringLiteral("1"), this), "copiesEdit");
  middle->addRow(QStringLiteral("Copies:"), copies_);
  if (full) {
    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fonts = new QHBoxLayout(fontBox);
    auto* printerFont =
        Named(new QRadioButton(QStringLiteral("Default"), fontBox), "printerFontRadio");
    viewerFont_ =
        Named(new QRadioButton(QStringLiteral("Viewer Font"), fontBox), "viewerFontRadio");
    fonts->addWidget(printerFont);
    fonts->addWidget(viewerFont_);
    (settings.fontType == 1 ? viewerFont_ : printerFont)->setChecked(true);
    layout->addWidget(fontBox);
  }
  auto* range = new QHBoxLayout;
  selected_ = Named(new QCheckBox(QStringLiteral("Print Selected Text, Lines:"), this),
                    "selectedLinesCheck");
  selected_->setChecked(values.selectedLines);
  first_ = Named(new QLineEdit(this), "firstLineEdit");
  last_ = Named(new QLineEdit(this), "lastLineEdit");
  range->addWidget(selected_);
  range->addWidget(first_);
  range->addWidget(last_);
  layout->addLayout(range);
  // The range fields work only when both ends were given; otherwise they are disabled and Print
  // skips the range check.
  rangeEnabled_ = values.first && values.last;
  if (rangeEnabled_) {
    first_->setText(QString::number(ShownNumber(*values.first)));
    last_->setText(QString::number(ShownNumber(*values.last)));
  } else {
    selected_->setEnabled(false);
    first_->setEnabled(false);
    last_->setEnabled(false);
  }
  if (full) {
    // An option with an empty label shows "Disabled", unchecked and disabled.
    const auto option = [this, layout](const char* name, const std::string& label, bool on) {
      auto* box =
          Named(new QCheckBox(label.empty() ? QStringLiteral("Disabled") : Q(label), this), name);
      box->setChecked(on && !label.empty());
      box->setEnabled(!label.empty());
      layout->addWidget(box);
      return box;
    };
    lineNumbers_ = option("lineNumbersCheck", values.lineNumbersLabel, values.lineNumbers);
    pageNumbers_ = option("pageNumbersCheck", values.pageNumbersLabel, values.pageNumbers);
  }

  auto* buttons = new QHBoxLayout;
  auto* print = Named(new QPushButton(QStringLiteral("&Print"), this), "printButton");
  print->setDefault(true);
  auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelButton");
  buttons->addWidget(print);
  buttons->addWidget(cancel);
  connect(print, &QPushButton::clicked, this, &PrintRequestDialog::Print);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (full) {
    auto* select =
        Named(new QPushButton(QStringLiteral("&Select Printer"), this), "selectPrinterButton");
    auto* setup =
        Named(new QPushButton(QStringLiteral("Se&tup Printer"), this), "setupPrinterButton");
    buttons->addWidget(select);
    buttons->addWidget(setup);
    // The printer and port shown stay as they were: the job uses what WIN.INI holds
    // when it starts.
    connect(select, &QPushButton::clicked, this, [this] { SelectPrinter(this); });
    connect(setup, &QPushButton::clicked, this, [this] { SetupPrinter(this); });
  }
  layout->addLayout(buttons);
}

void PrintRequestDialog::PortChosen() {
  QListWidgetItem* item = ports_->currentItem();
  if (!item) return;
  port_->setText(item->text());
  SetDefaultPrinterPort(item->text().toStdString());
}

// In the Full form the margins are parsed into a copy, so the caller's settings stay unchanged
// when they leave no room; the font and numbering choices are taken only after that check.
void PrintRequestDialog::Print() {
  if (form_ == RequestForm::Full) {
    PrintSettings typed = settings_;
    typed.margLeft = MarginFromText(margins_[0]->text().toStdString());
    typed.margRight = MarginFromText(margins_[1]->text().toStdString());
    typed.margTop = MarginFromText(margins_[2]->text().toStdString());
    typed.margBottom = MarginFromText(margins_[3]->text().toStdString());
    if (!MarginsLeaveRoom(typed)) {
      platform::ShowMessageBox({std::string(kNoRoomText), "Lorvane Error", platform::BoxIcon::Stop});
      return;
    }
    settings_ = typed;
    // 1 means the viewer's font, 0 the printer's default.
    settings_.fontType = viewerFont_->isChecked() ? 1 : 0;
    values_.lineNumbers = lineNumbers_->isChecked();
    values_.pageNumbers = pageNumbers_->isChecked();
  }
  // Copies are read in both forms; fewer than one keeps the dialog open.
  values_.copies = CopiesFromText(copies_->text().toStdString());
  if (values_.copies < 1) {
    platform::ShowMessageBox({std::string(kTooFewCopiesText), "Lorvane Error", platform::BoxIcon::Stop});
    return;
  }
  if (rangeEnabled_) {
    const long long first = LeadingNumber(first_->text().toStdString()).value_or(0);
    const long long last = LeadingNumber(last_->text().toStdString()).value_or(0);
    // The shown numbers must both be at least 1 and in order, so 5 to 3 is refused, and so is
    // empty or non-numeric text, which reads as 0.
    if (!(first >= 1 && last >= 1 && last >= first)) {
      platform::ShowMessageBox({"Start and End Line Numbers are Invalid", "Lorvane Error", platform::BoxIcon::Stop});
      return;
    }
    values_.first = LineFromShown(first);
    values_.last = LineFromShown(last);
  }
  values_.selectedLines = selected_->isChecked();
  // Only the Direct form hands back the port typed or chosen.
  if (form_ == RequestForm::Direct) values_.port = port_->text().toStdString();
  accept();
}

// True only when the dialog was built and Print accepted it.
bool PrintRequest(RequestForm form, PrintRequestValues& values, PrintSettings& settings,
                  QWidget* parent) {
  PrintRequestDialog dialog(form, values, settings, parent);
  if (!dialog.Ready()) return false;
  return dialog.exec() == QDialog::Accepted;
}

SelectPrinterDialog::SelectPrinterDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SELECTPRINTER"));
  setWindowTitle(QStringLiteral("Select Printer"));
  choice_ = OpenPrinterChoice();
  // When OpenPrinterChoice gives nothing, no widgets are built.
  if (!choice_) return;
  auto* layout = new QVBoxLayout(this);
  current_ = Named(new QLineEdit(Q(choice_->currentText), this), "currentPrinterEdit");
  current_->setReadOnly(true);
  printers_ = Named(new QListWidget(this), "printerList");
  for (const std::string& line : choice_->lines) printers_->addItem(Q(line));
  layout->addWidget(new QLabel(QStringLiteral("Current Printer:"), this));
  layout->addWidget(current_);
  layout->addWidget(new QLabel(QStringLiteral("Available Printers:"), this));
  layout->addWidget(printers_);
  auto* buttons = new QHBoxLayout;
  auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "okButton");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
  auto* setup = Named(new QPushButton(QStringLiteral("Setup"), this), "setupButton");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(setup);
  layout->addLayout(buttons);
  // Choosing a row copies its text into the current field; OK then commits that text.
  connect(printers_, &QListWidget::currentTextChanged, current_, &QLineEdit::setText);
  connect(printers_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    current_->setText(item->text());
    Accept();
  });
  connect(ok, &QPushButton::clicked, this, &SelectPrinterDialog::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(setup, &QPushButton::clicked, this, [this] { SetupPrinter(this); });
}

void SelectPrinterDialog::Accept() {
  // Passes whatever the current field holds to ChoosePrinter for the opened choice.
  ChoosePrinter(*choice_, current_->text().toStdString());
  accept();
}

void SelectPrinter(QWidget* owner) {
  {
    SelectPrinterDialog dialog(owner ? owner->window() : nullptr);
    if (dialog.Ready()) dialog.exec();
  }
  if (owner) owner->setFocus();
}

void SetupPrinter(QWidget* owner) {
  const std::optional<DefaultPrinter> printer = GetDefaultPrinter();
  if (!printer) {
    platform::ShowMessageBox(
        {"Unable to Load Printer Configuration Routine", "ERROR", platform::BoxIcon::Exclamation});
    return;
  }
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  // Set up as PrinterPageLayout sets up its device, so the dialog opens on the saved paper and
  // orientation; they are saved again only when it is accepted.
  ConfigurePrinterDevice(device, *printer);
  QPageSetupDialog dialog(&device, owner);
  dialog.setWindowTitle(Q("Setup - " + printer->deviceName));
  if (dialog.exec() == QDialog::Accepted) SavePageSetup(printer->deviceName, device.pageLayout());
}

}  // namespace lorvane
