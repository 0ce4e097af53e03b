/*
 * Builds and runs the disk search dialog. Its controls are placed in template dialog units, and
 * its criteria are read from the controls and checked. The search itself runs on a Job's thread
 * through a Host, which relays status, questions, archive look-ups and batches of hits to the GUI
 * thread. Each hit goes into results_ and into the list widget at the same sorted row, so widget
 * rows and Paths() stay aligned. Closing or loading saves the lines into the caller's SearchList,
 * which seeds the next dialog.
 */
#include "disksearch/disk_search_dialog.h"

#include "platform/ui.h"
#include "progress/job.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace lorvane {
namespace {

// The template's dialog units, converted with the dialog's font, below the menu bar.
class Units {
 public:
  Units(const QFont& font, int top) : top_(top) {
    const QFontMetrics metrics(font);
    // The old rule: a quarter of the mean width of the 52 letters, here a fifth wider,
    // since today's fonts set their labels wider than the old 8-point Helv did.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounds up six fifths of the mean letter width. If the 52 letters span 364 px, 364*6 = 2184,
    // and (2184 + 259) / 260 = 9 px per four horizontal units, so the 271-unit width is 271*9/4 =
    // 609 px.
    x_ = std::max(1, (letters * 6 + 5 * 52 - 1) / (5 * 52));
    // One line height stands for eight vertical units. With a 16 px line, 184 units become 368 px
    // below the menu bar.
    y_ = std::max(1, metrics.height());
  }
  [[nodiscard]] QRect Rect(int left, int top, int width, int height) const {
    // Horizontal units are quarters of x_ and vertical units are eighths of y_. top_ is added so
    // that template row 0 lies under the menu bar.
    return {left * x_ / 4, top_ + top * y_ / 8, width * x_ / 4, height * y_ / 8};
  }
  // Only the height takes top_, since the menu bar sits above the template's rows.
  [[nodiscard]] QSize Size(int width, int height) const { return {width * x_ / 4, top_ + height * y_ / 8}; }

 private:
  int x_ = 1;
  int y_ = 1;
  int top_ = 0;
};

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

std::string RunDiskSearchDialog(QWidget* parent, const DiskSearchServices& services, SearchList& list,
                                SearchMode mode, const std::string& text, const std::string& path) {
  FileManSearchDialog dialog(parent, services, list, mode, text, path);
  return dialog.Run();
}

// The walk's side of the dialog, on the job's thread: the status text goes to the status
// dialog, the hits to the list in small batches, and the questions and the archive
// library's look-ups to the GUI thread, where they ran before.
class FileManSearchDialog::Host : public SearchHost {
 public:
  Host(FileManSearchDialog& dialog, JobContext& job, bool archivesAvailable, bool drivePrompt)
      : dialog_(dialog), job_(job), archivesAvailable_(archivesAvailable), drivePrompt_(drivePrompt) {}
  // Sends the hits still held, fewer than a batch. StartSearch scopes the Host so that this
  // happens before the counts are delivered.
  ~Host() override { SendHits(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool PollCancel() override { return job_.StopRequested(); }
  void Status(std::string text) override { job_.Progress(-1, std::move(text)); }
  bool Ask(const std::string& question) override {
    // The hit the question is about is listed before the box opens.
    SendHits();
    // The hits are flushed first so the hit in question is listed before the box opens. The box
    // itself runs through the job, not on the walk's thread.
    return job_.Ask<bool>([question] { return platform::QuestionBox(question); }, false);
  }
  void AddResult(const SearchHit& hit) override {
    hits_.push_back(hit);
    const auto now = std::chrono::steady_clock::now();
    // A batch goes once it holds 256 hits, or when 50 ms have passed since the last send. The age
    // is checked only when a hit arrives, so a lone late hit waits for the next hit, a question or
    // the Host's end.
    if (hits_.size() >= kBatch || now - sent_ >= kBatchAge) SendHits();
  }
  [[nodiscard]] bool ArchivesAvailable() const override { return archivesAvailable_; }
  bool ArchiveHolds(ArchiveType type, const std::string& path, const std::string& namePattern,
                    const std::string& extPattern) override {
    return job_.Ask<bool>(
        [search = &dialog_.services_.archiveSearch, type, path, namePattern, extPattern] {
          return *search && (*search)(type, path, namePattern, extPattern);
        },
        false);
  }
  [[nodiscard]] bool DrivePrompt() const override { return drivePrompt_; }

  void SendHits() {
    // The clock restarts even with nothing to send, so a batch's age counts from the last flush.
    sent_ = std::chrono::steady_clock::now();
    if (hits_.empty()) return;
    // The hits move into the delivered call, where the dialog's AddResult sorts each one into the
    // list.
    job_.Deliver([dialog = &dialog_, hits = std::move(hits_)] {
      for (const SearchHit& hit : hits) dialog->AddResult(hit);
    });
    // A moved-from vector is only valid, not guaranteed empty, so it is cleared before it collects
    // the next batch.
    hits_.clear();
  }

 private:
  // A batch goes when it is this large or this old: the list fills as the walk goes, and
  // a fast walk does not cost a queued call per hit.
  static constexpr std::size_t kBatch = 256;
  static constexpr std::chrono::milliseconds kBatchAge{50};

  FileManSearchDialog& dialog_;  // touched only by what runs on the GUI thread
  JobContext& job_;
  const bool archivesAvailable_;
  const bool drivePrompt_;
  std::vector<SearchHit> hits_;
  // Starts at construction, so hits in the first 50 ms wait for a full batch or that age.
  std::chrono::steady_clock::time_point sent_ = std::chrono::steady_clock::now();
};

FileManSearchDialog::FileManSearchDialog(QWidget* parent, DiskSearchServices services, SearchList& list,
                                         SearchMode mode, const std::string& text, const std::string& path)
    : QDialog(parent), services_(std::move(services)), savedList_(list), mode_(mode) {
  setObjectName("FILEMANSEARCH");
  // The one dialog worth making larger: its list then shows more lines.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  Build();
  SetUpForMode(text, path);
}

FileManSearchDialog::~FileManSearchDialog() {
  // A search still running is abandoned while the dialog is whole.
  delete search_;
}

bool FileManSearchDialog::ArchivesLoaded() const {
  // Needs both the loaded library and a search function. Without them SetUpForMode greys the
  // archive controls and the Host is told archives are unavailable.
  return services_.archivesLoaded && services_.archivesLoaded() && services_.archiveSearch;
}

// search_ is nulled by the finished handler; Running also covers the time between Start and that
// handler.
bool FileManSearchDialog::Searching() const { return search_ != nullptr && search_->Running(); }

void FileManSearchDialog::Build() {
  setWindowTitle("Lorvane - Search Disk for Files");
  auto* menuBar = new QMenuBar(this);
  print_ = menuBar->addAction("&Print");
  print_->setObjectName("print");
  print_->setData(200);
  print_->setEnabled(static_cast<bool>(services_.printList));
  // A print with an empty list does nothing, even though the action stays enabled.
  connect(print_, &QAction::triggered, this, [this] {
    if (services_.printList && !results_.Lines().empty()) services_.printList(*this);
  });
  menuBar->adjustSize();
  // The menu bar's height becomes top_, so every Rect below is laid out under it.
  const Units du(font(), menuBar->sizeHint().height());
  menuBar->setGeometry(0, 0, du.Size(271, 0).width(), menuBar->sizeHint().height());
  size_ = du.Size(271, 184);
  // Twelve more units than size_ make room for the unreadable line, which stands at row 184, below
  // the buttons.
  sizeWithUnreadable_ = du.Size(271, 196);
  setMinimumSize(size_);
  resize(size_);

  auto label = [this](const char* text, const QRect& where, Qt::Alignment align) {
    auto* item = new QLabel(text, this);
    item->setGeometry(where);
    item->setAlignment(align | Qt::AlignVCenter);
    return item;
  };
  auto edit = [this](const char* name, const QRect& where) {
    auto* item = new QLineEdit(this);
    item->setObjectName(name);
    item->setGeometry(where);
    return item;
  };
  auto check = [this](const char* name, const char* text, const QRect& where) {
    auto* item = new QCheckBox(text, this);
    item->setObjectName(name);
    item->setGeometry(where);
    return item;
  };
  auto button = [this](const char* name, const char* text, const QRect& where) {
    auto* item = new QPushButton(text, this);
    item->setObjectName(name);
    item->setGeometry(where);
    item->setAutoDefault(false);
    return item;
  };

  fieldLabel_ = label("File Name To Search For:", du.Rect(5, 5, 90, 9), Qt::AlignRight);
  fieldLabel_->setObjectName("fieldLabel");
  // The word search's "Regular expression" box stands at the end of the field's row, the
  // field giving it room; the other searches have no such box.
  const bool words = mode_ == SearchMode::Words;
  // In Words mode the field ends at unit 192, leaving the regex box its room from unit 195.
  // Otherwise the field spans the row like the path field.
  field_ = edit("field", du.Rect(99, 3, words ? 93 : 170, 11));
  regex_ = check("regex", "Regular e&xpression", du.Rect(195, 3, 74, 11));
  regex_->setVisible(words);
  label("Search Path:", du.Rect(34, 17, 61, 9), Qt::AlignRight);
  path_ = edit("path", du.Rect(99, 16, 170, 11));
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  frame->setGeometry(du.Rect(2, 29, 267, 52));
  allDrives_ = check("allDrives", "Search All Drives", du.Rect(6, 30, 83, 11));
  caseSensitive_ = check("caseSensitive", "Case Sensitive", du.Rect(101, 30, 69, 11));
  prompt_ = check("prompt", "Prompt after Match", du.Rect(183, 30, 84, 11));
  atLeast_ = check("atLeast", "Select only files w/size >", du.Rect(6, 43, 92, 11));
  atLeastSize_ = edit("atLeastSize", du.Rect(100, 42, 37, 11));
  atMost_ = check("atMost", "Select only files w/size <", du.Rect(140, 43, 93, 11));
  atMostSize_ = edit("atMostSize", du.Rect(234, 43, 33, 11));
  dated_ = check("dated", "Select only files dated on or after:", du.Rect(6, 56, 122, 11));
  label("mon", du.Rect(130, 56, 13, 10), Qt::AlignLeft);
  month_ = edit("month", du.Rect(145, 55, 15, 11));
  label("day", du.Rect(163, 56, 12, 10), Qt::AlignLeft);
  day_ = edit("day", du.Rect(177, 55, 15, 11));
  label("yr", du.Rect(196, 56, 8, 10), Qt::AlignLeft);
  year_ = edit("year", du.Rect(205, 55, 24, 11));
  archives_ = check("archives", "Search for file within Zip,Lzh Compressed files.", du.Rect(6, 69, 163, 11));
  listArchive_ = button("listArchive", "&List Files in Zip,Lzh", du.Rect(175, 68, 86, 12));
  list_ = new QListWidget(this);
  list_->setObjectName("results");
  list_->setGeometry(du.Rect(3, 84, 265, 67));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  list_->setTextElideMode(Qt::ElideNone);
  summary_ = label("", du.Rect(4, 155, 264, 10), Qt::AlignHCenter);
  summary_->setObjectName("summary");
  // Below the buttons, shown (and the dialog made taller) only when something could not
  // be read.
  unreadable_ = label("", du.Rect(4, 184, 264, 10), Qt::AlignHCenter);
  unreadable_->setObjectName("unreadable");
  unreadable_->setTextFormat(Qt::PlainText);
  unreadable_->hide();
  start_ = button("start", "&Start Search", du.Rect(41, 168, 60, 13));
  start_->setDefault(true);
  start_->setAutoDefault(true);
  close_ = button("close", "&Close Search", du.Rect(105, 168, 60, 13));
  load_ = button("load", "Load &Viewer -->", du.Rect(170, 168, 60, 13));

  // How each control follows the dialog when it is made larger than its smallest size.
  const std::pair<QWidget*, Follow> follows[] = {
      {menuBar, Follow::Widen},  {field_, Follow::Widen},    {path_, Follow::Widen},
      {regex_, Follow::Right},
      {list_, Follow::Grow},     {summary_, Follow::Below},  {unreadable_, Follow::Below},
      {start_, Follow::Buttons}, {close_, Follow::Buttons},  {load_, Follow::Buttons}};
  // Each base is taken after resize(size_), so it is the geometry at the smallest size that
  // FollowSize offsets from.
  for (const auto& [widget, follow] : follows) stretch_.push_back({widget, follow, widget->geometry()});

  connect(start_, &QPushButton::clicked, this, &FileManSearchDialog::StartSearch);
  connect(close_, &QPushButton::clicked, this, &FileManSearchDialog::CloseSearch);
  connect(load_, &QPushButton::clicked, this, &FileManSearchDialog::Load);
  connect(listArchive_, &QPushButton::clicked, this, &FileManSearchDialog::ListArchive);
  // Double-clicking a line loads its file as Load does, but needs no prior selection.
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenLine(list_->row(item)); });
}

void FileManSearchDialog::SetUpForMode(const std::string& text, const std::string& path) {
  switch (mode_) {
    case SearchMode::Files:
      caseSensitive_->setEnabled(false);  // names are compared without case anyway
      break;
    case SearchMode::Words:
      fieldLabel_->setText("Word To Search For:");
      setWindowTitle("Lorvane - Search Disk for Words\\Chars");
      // Archives are never searched for words, whatever the library's state.
      archives_->setEnabled(false);
      listArchive_->setEnabled(false);
      break;
    case SearchMode::Directory:
      fieldLabel_->setText("Files to List:");
      setWindowTitle("Lorvane - List Current Directory");
      allDrives_->setEnabled(false);
      caseSensitive_->setEnabled(false);
      prompt_->setEnabled(false);
      break;
  }
  // This holds in every mode, on top of the mode's own greying.
  if (!ArchivesLoaded()) {
    archives_->setEnabled(false);
    listArchive_->setEnabled(false);
  }
  field_->setText(QString::fromStdString(text));
  path_->setText(QString::fromStdString(path));
  const SearchList& saved = savedList_;
  if (!saved.Empty()) {
    // Saved lines pass through AddResult so that the widget and results_ agree row for row.
    // Position is 1-based with 0 for none, so Position 3 selects row 2.
    for (std::size_t i = 0; i < saved.Lines().size(); ++i) AddResult({saved.Lines()[i], saved.Paths()[i]});
    word_ = saved.Word();
    if (saved.Position() > 0) list_->setCurrentRow(static_cast<int>(saved.Position() - 1));
  }
  const QDate today = QDate::currentDate();
  // Zero-padded to two digits, so July gives "07".
  month_->setText(QString("%1").arg(today.month(), 2, 10, QChar('0')));
  day_->setText(QString("%1").arg(today.day(), 2, 10, QChar('0')));
  year_->setText(QString::number(today.year()));
}

std::string FileManSearchDialog::Run() {
  exec();
  return result_;
}

std::string FileManSearchDialog::FieldText() const { return Text(field_); }
std::string FileManSearchDialog::PathText() const { return Text(path_); }
std::string FileManSearchDialog::Summary() const { return summary_->text().toStdString(); }
std::string FileManSearchDialog::Unreadable() const {
  // Hidden means the last search read everything, whatever text the label still holds.
  return unreadable_->isHidden() ? std::string() : unreadable_->text().toStdString();
}

SearchEntries FileManSearchDialog::Entries() const {
  SearchEntries entries;
  entries.mode = mode_;
  entries.text = Text(field_);
  entries.path = Text(path_);
  // Greyed boxes count as they stand.
  entries.allDrives = allDrives_->isChecked();
  entries.caseSensitive = caseSensitive_->isChecked();
  // The box exists but is hidden outside Words mode, so a leftover check there cannot turn on
  // regex.
  entries.regex = mode_ == SearchMode::Words && regex_->isChecked();
  entries.promptAfterMatch = prompt_->isChecked();
  entries.searchArchives = archives_->isChecked();
  entries.atLeastChecked = atLeast_->isChecked();
  entries.atLeastText = Text(atLeastSize_);
  entries.atMostChecked = atMost_->isChecked();
  entries.atMostText = Text(atMostSize_);
  entries.dateChecked = dated_->isChecked();
  entries.month = Text(month_);
  entries.day = Text(day_);
  entries.year = Text(year_);
  return entries;
}

void FileManSearchDialog::AddResult(const SearchHit& hit) {
  const std::size_t row = results_.Insert(hit);
  // The widget shows the line decoded as UTF-8, while results_ keeps the bytes unchanged.
  auto* item = new QListWidgetItem(QString::fromUtf8(hit.line.data(), static_cast<qsizetype>(hit.line.size())));
  // The file goes with its line: a name may hold the two spaces that end a line's path.
  item->setData(Qt::UserRole, QByteArray::fromStdString(hit.path));
  // Insert gives the sorted index, so the widget row and the results_ index match.
  list_->insertItem(static_cast<int>(row), item);
}

void FileManSearchDialog::ShowUnreadable(const std::vector<SearchFailure>& failures) {
  if (failures.empty()) {
    unreadable_->clear();
    unreadable_->hide();
    SetSmallestSize(size_);
    return;
  }
  std::string text = FailureText(failures.front());
  // With 3 failures the line reads the first one followed by " (and 2 more)".
  if (failures.size() > 1) text += " (and " + std::to_string(failures.size() - 1) + " more)";
  unreadable_->setText(QString::fromStdString(text));
  // Every one of them, as far as a tip can hold.
  constexpr std::size_t kTipLines = 40;
  QStringList tip;
  for (std::size_t i = 0; i < failures.size() && i < kTipLines; ++i) {
    tip << QString::fromStdString(FailureText(failures[i]));
  }
  // With 45 failures the tip lists 40 of them, then "... 5 more".
  if (failures.size() > kTipLines) tip << QString("... %1 more").arg(failures.size() - kTipLines);
  unreadable_->setToolTip(tip.join('\n'));
  SetSmallestSize(sizeWithUnreadable_);
  unreadable_->show();
}

void FileManSearchDialog::SetSmallestSize(QSize smallest) {
  // The line below the buttons takes room from nothing: the dialog grows (or shrinks) by
  // it, whatever size the user gave it.
  const int change = smallest.height() - minimumHeight();
  setMinimumSize(smallest);
  resize(width(), std::max(smallest.height(), height() + change));
  FollowSize();
}

void FileManSearchDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FollowSize();
}

void FileManSearchDialog::FollowSize() {
  // Measured from the current minimum, so the extra room for the unreadable line is never handed
  // to the list or the buttons.
  const int across = std::max(0, width() - minimumWidth());
  const int down = std::max(0, height() - minimumHeight());
  for (const Stretch& item : stretch_) {
    QRect where = item.base;
    switch (item.follow) {
      case Follow::Widen: where.setWidth(where.width() + across); break;
      case Follow::Grow: where.setSize(where.size() + QSize(across, down)); break;
      case Follow::Below:
        where.translate(0, down);
        where.setWidth(where.width() + across);
        break;
      // Buttons shift by half the widening, which keeps the row centred.
      case Follow::Buttons: where.translate(across / 2, down); break;
      case Follow::Right: where.translate(across, 0); break;
    }
    item.widget->setGeometry(where);
  }
}

void FileManSearchDialog::StartSearch() {
  if (Searching()) return;
  const SearchEntries entries = Entries();
  SearchCriteria criteria;
  // The size and date checks come before the list is emptied, the text checks after.
  if (const std::string message = CheckFilters(entries, criteria); !message.empty()) {
    platform::ErrorBox(message);
    return;
  }
  results_.Clear();
  list_->clear();
  ShowUnreadable({});
  // Text and directory errors come after the clearing, so they leave an empty list.
  std::string message = CheckTexts(entries, criteria);
  if (message.empty()) message = CheckStartDirectory(criteria);
  if (!message.empty()) {
    platform::ErrorBox(message);
    return;
  }
  word_.reset();
  if (criteria.mode == SearchMode::Words) word_ = SearchedWord{criteria.word, criteria.caseSensitive, criteria.regex};
  // A search abandoned when the dialog was closed meanwhile ends here.
  delete search_;
  search_ = new Job(this);
  search_->ShowStatus(StatusKind::Task, "Lorvane - Searching...");
  auto counts = std::make_shared<SearchCounts>();
  // counts is shared with the job's lambda. The Job is deleted with deleteLater because it is the
  // sender of the signal being handled.
  connect(search_, &Job::finished, this, [this, counts] {
    search_->deleteLater();
    search_ = nullptr;
    // Counts come from the job's last delivery, which RunDiskSearch's result fills.
    summary_->setText(QString::fromStdString(SummaryLine(results_.Size(), *counts)));
    ShowUnreadable(counts->failures);
    emit searchEnded();
  });
  // Both settings are read here on the GUI thread, so the job's thread never calls the services
  // for them.
  const bool archives = ArchivesLoaded();
  const bool drivePrompt = services_.drivePrompt && services_.drivePrompt();
  search_->Start([this, criteria, counts, archives, drivePrompt](JobContext& job) {
    SearchCounts found;
    {
      // Scoped so that the Host's destructor sends the last hits before the counts are delivered.
      Host host(*this, job, archives, drivePrompt);
      found = RunDiskSearch(criteria, host);
    }
    job.Deliver([counts, found = std::move(found)]() mutable { *counts = std::move(found); });
  });
}

void FileManSearchDialog::SaveList() {
  if (results_.Lines().empty()) return;
  const int row = list_->currentRow();
  // Rows are saved 1-based with 0 for none. An empty list leaves the caller's saved list as it
  // was.
  savedList_.Replace(results_.Lines(), results_.Paths(), row >= 0 ? row + 1 : 0, word_);
}

// Ends the dialog with the file of `row` as the result; -1 for none.
void FileManSearchDialog::Finish(int row) {
  result_.clear();
  // A row out of range leaves the result empty, which ends the dialog as Rejected.
  if (row >= 0 && static_cast<std::size_t>(row) < results_.Size()) {
    result_ = results_.Paths()[static_cast<std::size_t>(row)];
  }
  done(result_.empty() ? QDialog::Rejected : QDialog::Accepted);
}

void FileManSearchDialog::CloseSearch() {
  SaveList();
  Finish(-1);
}

// Escape and the close box also go through CloseSearch, so the list is saved there too.
void FileManSearchDialog::reject() { CloseSearch(); }

void FileManSearchDialog::Load() {
  const int row = list_->currentRow();
  // A current row can remain without a selection, so both are checked.
  if (row < 0 || list_->selectedItems().isEmpty()) {
    platform::ErrorBox("Select a file to load into the Lorvane Viewer window");
    return;
  }
  SaveList();
  Finish(row);
}

void FileManSearchDialog::OpenLine(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= results_.Size()) return;
  list_->setCurrentRow(row);
  SaveList();
  Finish(row);
}

void FileManSearchDialog::ListArchive() {
  const int row = list_->currentRow();
  if (row < 0 || list_->selectedItems().isEmpty()) {
    platform::ErrorBox("Select a compressed file to list");
    return;
  }
  // Without the service, the click does nothing.
  if (!services_.listArchive) return;
  services_.listArchive(this, results_.Paths()[static_cast<std::size_t>(row)]);
}

}  // namespace lorvane
