#include "frame/archive_list_dialog.h"

#include "frame/archive_hex_dump.h"
#include "frame/frame_window.h"
#include "list_command.h"
#include "platform/ui.h"
#include "program_libraries.h"
#include "progress/job.h"
#include "ui_hexconvert.h"
#include "viewer/cell_character.h"
#include "viewer/view_globals.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace lorvane {
namespace {

// Where each heading word starts, in characters of the member lines. The sizes and the
// percentage are right-aligned in columns narrower than their words, so each word reaches
// left over its column's leading blanks and ends near the column's last digit. ZIP and LZH
// lines split the two size columns differently (ZIP 6 and 8 wide after a 15-character
// name, LZH 8 and 6 after 13 characters and two blanks); in LZH lines the words cannot all
// cover their last digits, so the compressed size's last digit stands in the blank just
// after "Comp Size". Date and time stand over the middle of their 8-character texts.
struct HeadingWord {
  const char* word;
  int zipColumn;
  int lzhColumn;
};
constexpr HeadingWord kHeadingWords[] = {
    {"File Name", 0, 0}, {"Comp Size", 12, 13}, {"Orig Size", 22, 23},
    {"Pcnt", 32, 33},    {"Date", 39, 39},      {"Time", 48, 48},
};

// The heading composed from the column layout, for the list's fixed font.
QString ArchiveHeading(std::uint8_t kind) {
  QString heading;
  for (const HeadingWord& entry : kHeadingWords) {
    const int column = kind == LORVAZIP_KIND_LZH ? entry.lzhColumn : entry.zipColumn;
    // A blank between words even if a column table ever crowds them.
    const int at = heading.isEmpty() ? column : std::max<int>(column, heading.size() + 1);
    heading += QString(at - heading.size(), QLatin1Char(' '));
    heading += QLatin1String(entry.word);
  }
  return heading;
}

// How far right of the list's own left edge a row's text begins: the frame, then the
// margin the style keeps inside an item before its text.
int ListTextInset(const QListWidget& list) {
  const QStyle* style = list.style();
  return list.frameWidth() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
}

// Dump lines hold only the bytes 32...127; DEL gets the visible stand-in the viewers use.
QString DumpLineText(const std::string& line) {
  QString text = QString::fromLatin1(line);
  text.replace(QChar(0x7F), QChar(0x2421));
  return text;
}

// A member line as the list shows it: UTF-8 names as such, and each control byte (an
// escape, a line feed) as the viewers' placeholder glyph, so the row stays one line.
QString MemberLineText(const char* line) {
  QString text = QString::fromUtf8(line);
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) c = QChar(static_cast<char16_t>(CellCharacter(static_cast<unsigned char>(u))));
  }
  return text;
}

void Disable(QPushButton* button) {
  button->setText(QStringLiteral("Disabled"));
  button->setEnabled(false);
}

}  // namespace

HexConvertDialog::HexConvertDialog(QWidget* parent, ListRequest& request)
    : QDialog(parent), ui_(std::make_unique<Ui::HEXCONVERT>()), request_(request) {
  ui_->setupUi(this);
  request_.result.clear();
  const QFont fixed = StockFixedFont();
  ui_->contentsList->setFont(fixed);
  ui_->headingLabel->setFont(fixed);
  // Room for a full member line (about 72 columns) and a dozen rows.
  const QFontMetrics metrics(fixed);
  ui_->contentsList->setMinimumSize(metrics.horizontalAdvance(QString(74, QLatin1Char('M'))),
                                    metrics.lineSpacing() * 12);

  connect(ui_->loadIntoViewerButton, &QPushButton::clicked, this, &HexConvertDialog::Unpack);
  connect(ui_->closeButton, &QPushButton::clicked, this, &HexConvertDialog::Close);
  connect(ui_->returnToOpenButton, &QPushButton::clicked, this,
          &HexConvertDialog::ReturnToOpenFile);
  connect(ui_->contentsList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (request_.mode == ListMode::HexConversion || item == nullptr) return;
    ui_->contentsList->setCurrentItem(item);
    Unpack();
  });

  if (request_.mode == ListMode::HexConversion) {
    SetUpHexConversion();
  } else {
    SetUpArchiveList();
  }
}

HexConvertDialog::~HexConvertDialog() = default;

std::string HexConvertDialog::Run() {
  exec();
  return request_.result;
}

void HexConvertDialog::SetUpHexConversion() {
  Disable(ui_->loadIntoViewerButton);
  Disable(ui_->returnToOpenButton);
  std::ifstream file(request_.fileName, std::ios::binary);
  if (!file) {
    platform::ErrorBox("Can not open the file");
    return;
  }
  const int count = std::clamp(request_.byteCount, 0, kHexConversionMaxBytes);
  if (request_.startOffset > FileOffset{0}) file.seekg(request_.startOffset.value());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  file.read(reinterpret_cast<char*>(bytes.data()), count);
  // A range that runs past the end dumps what is there.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  for (const std::string& line : HexDumpLines(bytes)) {
    ui_->contentsList->addItem(DumpLineText(line));
  }
  setWindowTitle(QStringLiteral("Lorvane Hex Conversion (%1 bytes)").arg(request_.byteCount));
}

void HexConvertDialog::SetUpArchiveList() {
  const LineCollection* lines = request_.lines;
  const int32_t count = lines != nullptr ? lines->count : 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* text = lines->items[i] != nullptr ? lines->items[i] : "";
    const char* name = lines->memberNames[i] != nullptr ? lines->memberNames[i] : "";
    ui_->contentsList->addItem(MemberLineText(text));
    memberNames_.emplace_back(name);
  }
  if (lines != nullptr && lines->damaged != 0) {
    // Under the members that could be read, so the list is not taken for the whole archive.
    auto* note = new QLabel(QString::fromStdString(DamagedArchiveText(request_.fileName, count)), this);
    note->setObjectName("damaged");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) column->insertWidget(2, note);
  }
  ui_->headingLabel->setText(ArchiveHeading(request_.archiveKind));
  // The heading shares the list's left edge; moving its text in by the list's inset
  // puts every word over its column.
  ui_->headingLabel->setContentsMargins(ListTextInset(*ui_->contentsList), 0, 0, 0);
  setWindowTitle(QStringLiteral("%1 Files Found in %2")
                     .arg(count)
                     .arg(QString::fromStdString(request_.fileName)));
  if (request_.mode == ListMode::ArchiveOnOpen) {
    ui_->closeButton->setText(QStringLiteral("&Continue"));
  } else {
    Disable(ui_->returnToOpenButton);
  }
}

// Load and a double click on a member. The member goes to the archive program by its own
// stored name, which the listing keeps beside each line, so long names, names with blanks
// and members in folders are unpacked as they are stored.
void HexConvertDialog::Unpack() {
  if (request_.mode == ListMode::HexConversion || busy_) return;
  const QList<QListWidgetItem*> selected = ui_->contentsList->selectedItems();
  if (selected.isEmpty()) return;
  const int row = ui_->contentsList->row(selected.front());
  if (row < 0 || static_cast<std::size_t>(row) >= memberNames_.size()) return;
  const std::string member = memberNames_[static_cast<std::size_t>(row)];

  const FrameWindow* owner = FrameOf(this);
  const ArchiveEntries* archive = owner != nullptr ? LoadedArchive(owner->Shared().Libraries()) : nullptr;
  if (archive == nullptr) {
    accept();
    return;
  }
  // The archive program runs on a worker thread while the windows go on; nothing in this
  // dialog may start a second library call meanwhile. Closing the program stops the
  // job, which stops the program, and nothing is reported unpacked.
  busy_ = true;
  setEnabled(false);
  auto* job = new Job(this);
  auto unpackedFile = std::make_shared<std::string>();
  connect(qApp, &QCoreApplication::aboutToQuit, job, &Job::Cancel);
  connect(job, &Job::finished, this, [this, job, member, unpackedFile](bool stopped) {
    job->deleteLater();
    setEnabled(true);
    busy_ = false;
    if (!stopped && !unpackedFile->empty()) {
      request_.result = member;
      // The private directory holds the member alone under its base name. The frame gets
      // the full path, so the viewer finds and later deletes this very file.
      if (FrameWindow* frame = FrameOf(this)) frame->OpenUnpackedFile(*unpackedFile);
    }
    accept();
  });
  job->Start([entries = *archive, file = request_.fileName, member, unpackedFile](JobContext& context) {
    // The library's wait for its program asks this job whether to stop.
    const platform::StopScope stop([&context] { return context.StopRequested(); });
    const std::uint8_t kind = entries.isFileAZip(file.c_str());
    std::uint8_t unpacked = 0;
    if (kind == LORVAZIP_KIND_ZIP) unpacked = entries.extractZipFile(file.c_str(), member.c_str());
    if (kind == LORVAZIP_KIND_LZH) unpacked = entries.extractLzhFile(file.c_str(), member.c_str());
    const std::string path = unpacked == 1 ? platform::UnpackedFile() : std::string();
    context.Deliver([unpackedFile, path] { *unpackedFile = path; });
  });
}

void HexConvertDialog::Close() {
  request_.result.clear();
  reject();
}

void HexConvertDialog::ReturnToOpenFile() {
  if (request_.mode != ListMode::ArchiveOnOpen) return;
  if (FrameWindow* frame = FrameOf(this)) {
    frame->RunCommand(Command::OpenFile);
  }
  request_.result.clear();
  reject();
}

}  // namespace lorvane
