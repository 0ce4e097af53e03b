/*
 * Drives the Qt search dialog FileManSearchDialog and the frame window's search commands with real
 * widgets, the real archive library, and archives made by the zip and lha tools. BoxRecorder keeps
 * each message box request, so tests read its text, caption and icon. Dialogs that a frame command
 * opens modally are handled from a zero-delay QTimer, which runs inside the modal loop, fills the
 * dialog in and then closes or loads from it. Search starts the walk and waits for searchEnded.
 * The hits, their order and the list saved in services_.SearchResults() are then read back.
 */
#include "disksearch/disk_search_dialog.h"
#include "frame/archive_list_dialog.h"
#include "frame/disk_search_commands.h"
#include "frame/frame_window.h"
#include "frame/search_commands.h"
#include "frame/services.h"
#include "platform/profile.h"
#include "program_libraries.h"
#include "progress/status_dialog.h"
#include "test_support.h"
#include "tree_builder.h"
#include "viewer/lg_list_box.h"
#include "viewer/search.h"
#include "viewer/view_globals.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <regex>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Starts the search and lets the event loop run until its hits are all listed; a start
// that the criteria refuse ends at once.
void Search(FileManSearchDialog& dialog) {
  // When validation refuses the start, Searching stays false and this returns at once. Otherwise
  // it waits up to 60 seconds for searchEnded.
  dialog.StartSearch();
  if (!dialog.Searching()) return;
  QSignalSpy ended(&dialog, &FileManSearchDialog::searchEnded);
  ASSERT_TRUE(ended.wait(60000));
}

class DialogTest : public ::testing::Test {
 public:
  template <typename T>
  T* Child(const char* name) const {
    // Looks a widget up by object name. A missing name fails the test with that name, and null is
    // returned.
    T* child = dialog_->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // The entries a table row makes.
  void Check(const char* name, bool on = true) const { Child<QCheckBox>(name)->setChecked(on); }
  void Type(const char* name, const char* text) const { Child<QLineEdit>(name)->setText(text); }

 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", "StartUpScreen", "False"));
    // Binds only the zip viewer, in the Full edition. The assertion after it needs the archive
    // library to have loaded from beside the program.
    services_.Libraries().Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, Edition::Full);
    ASSERT_NE(LoadedArchive(services_.Libraries()), nullptr) << "liblorvazip.so not found beside " << LORVANE_BIN_DIR;
    fs::create_directories(root_);
  }
  void TearDown() override {
    dialog_.reset();
    frame_.reset();
  }

  FileManSearchDialog& Open(SearchMode mode, const std::string& text = "*.*") {
    // A new dialog replaces any earlier one held in dialog_. It opens in the given mode with the
    // given field text and the tree's start path.
    dialog_ = std::make_unique<FileManSearchDialog>(nullptr, MakeDiskSearchServices(services_.Store(), services_.Libraries(), {}),
                                                    services_.SearchResults(), mode, text, tree_.Start());
    dialog_->show();
    return *dialog_;
  }
  [[nodiscard]] Names Shown() const {
    Names lines;
    // Each line as the list shows it: full path and details.
    auto* list = Child<QListWidget>("results");
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
  [[nodiscard]] Names ShownNames() const {
    Names names;
    for (const std::string& line : Shown()) {
      // The name ends at the first two spaces, so a name that itself holds two spaces is cut
      // there, as one test relies on.
      std::string name = line.substr(0, line.find("  "));
      names.push_back(name.substr(tree_.Start().size()));
    }
    return names;
  }
  // Load, ListArchive and the saved position all go by the current row.
  void Select(int row) const { Child<QListWidget>("results")->setCurrentRow(row); }
  // Archives made by the real zip and lha from a member written in the working folder.
  std::string MakeArchive(const char* tool, const std::string& name, const std::string& member) const {
    // The member is written in the temporary directory, not the tree, so only the archive is
    // searched.
    std::ofstream(temp_.Path() / member) << "member text";
    const std::string path = (root_ / name).string();
    std::vector<std::string> argv = std::string(tool) == "zip"
                                              ? std::vector<std::string>{"zip", "-q", path, member}
                                              : std::vector<std::string>{"lha", "aq", path, member};
    // env -C runs the tool in the temporary directory, so the member is stored by its bare name.
    argv.insert(argv.begin(), {"env", "-C", temp_.Path().string()});
    EXPECT_EQ(testing_support::RunTool(argv), 0);
    return path;
  }

  // Runs the frame's word search for `text` (an expression when `regex`) over the tree and
  // loads the first file found.
  void LoadFirstWordHit(const char* text, bool regex) {
    // A fresh frame for the command. The timer below acts on the modal dialog once RunCommand has
    // opened it.
    frame_ = std::make_unique<FrameWindow>(services_);
    InstallDiskSearchCommands(*frame_, {});
    frame_->show();
    // The lambda keeps text as a pointer; callers pass string literals, which outlive it.
    QTimer::singleShot(0, [this, text, regex] {
      auto* dialog = qobject_cast<FileManSearchDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->findChild<QLineEdit*>("path")->setText(QString::fromStdString(tree_.Start()));
      dialog->findChild<QLineEdit*>("field")->setText(text);
      dialog->findChild<QCheckBox*>("regex")->setChecked(regex);
      Search(*dialog);
      dialog->findChild<QListWidget*>("results")->setCurrentRow(0);
      dialog->Load();
    });
    frame_->RunCommand(Command::SearchDiskWords);
  }
  // Whether the active viewer's search (a job) has ended, waiting for it; true with no viewer.
  bool ActiveViewerSearched() const {
    // qWaitFor turns the event loop for up to 10 seconds until the viewer's job ends; false means
    // it did not end.
    ViewWindow* active = frame_->ActiveViewer();
    return active == nullptr || QTest::qWaitFor([active] { return !active->Searching(); }, 10000);
  }

  // temp_ comes first because windows_, root_, tree_ and services_ are all built from its path, in
  // declaration order.
  testing_support::TempDir temp_;
  testing_support::ScopedWindowsDirectory windows_{temp_.Path()};
  testing_support::BoxRecorder boxes_;
  fs::path root_ = temp_.Path() / "tree";
  TreeBuilder tree_{root_};
  Services services_ = Services::StartedIn(temp_.Path());
  std::unique_ptr<FileManSearchDialog> dialog_;
  std::unique_ptr<FrameWindow> frame_;
};

// Each of the three modes has its caption, its field label and the option boxes it greys out.
TEST_F(DialogTest, EachModeSetsItsCaptionLabelAndGreyedBoxes) {
  struct Row {
    SearchMode mode;
    const char* caption;
    const char* label;
    Names greyed;
  };
  const Row rows[] = {
      {SearchMode::Files, "Lorvane - Search Disk for Files", "File Name To Search For:", {"caseSensitive"}},
      {SearchMode::Words, "Lorvane - Search Disk for Words\\Chars", "Word To Search For:", {"archives", "listArchive"}},
      {SearchMode::Directory, "Lorvane - List Current Directory", "Files to List:", {"allDrives", "caseSensitive", "prompt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    Open(row.mode);
    EXPECT_EQ(dialog_->windowTitle().toStdString(), row.caption);
    EXPECT_EQ(Child<QLabel>("fieldLabel")->text().toStdString(), row.label);
    // Every one of the five boxes not listed for the mode must be enabled.
    for (const char* name : {"allDrives", "caseSensitive", "prompt", "archives", "listArchive"}) {
      const bool greyed = std::find(row.greyed.begin(), row.greyed.end(), name) != row.greyed.end();
      EXPECT_EQ(dialog_->findChild<QWidget*>(name)->isEnabled(), !greyed) << name;
    }
    EXPECT_EQ(Child<QLineEdit>("field")->text(), "*.*");
    EXPECT_EQ(Child<QLineEdit>("path")->text().toStdString(), tree_.Start());
    // The date fields start filled: four digits of year and two of month.
    EXPECT_EQ(Child<QLineEdit>("year")->text().size(), 4);
    EXPECT_EQ(Child<QLineEdit>("month")->text().size(), 2);
    // Printing comes with the print feature; until then the command stands greyed.
    EXPECT_FALSE(dialog_->PrintAction()->isEnabled());
  }
}

TEST_F(DialogTest, ValidationMessagesStopTheStartAndOnlyTextChecksEmptyTheList) {
  tree_.File("a.txt");
  struct Row {
    const char* name;
    void (*enter)(DialogTest&);
    const char* message;
    bool listEmptied;
  };
  const Row rows[] = {
      {"both sizes", [](DialogTest& t) { t.Check("atLeast"); t.Check("atMost"); }, "Choose either Min Size or Max Size, not both!", false},
      {"12K", [](DialogTest& t) { t.Check("atLeast"); t.Type("atLeastSize", "12K"); }, "Minimum size is invalid, enter a valid size in bytes", false},
      {"-5 at most", [](DialogTest& t) { t.Check("atMost"); t.Type("atMostSize", "-5"); }, "Maximum size is invalid, enter a valid size in bytes", false},
      {"month 13", [](DialogTest& t) { t.Check("dated"); t.Type("month", "13"); }, "Month is invalid, enter 1 - 12", false},
      {"day 32", [](DialogTest& t) { t.Check("dated"); t.Type("day", "32"); }, "Day is invalid, enter 1 - 31", false},
      {"year 3000", [](DialogTest& t) { t.Check("dated"); t.Type("year", "3000"); }, "Year is invalid, enter 1900 - 2999", false},
      {"empty mask", [](DialogTest& t) { t.Type("field", ""); }, "You must enter a valid search criteria", true},
      {"empty path", [](DialogTest& t) { t.Type("path", ""); }, "Search Path is not in a valid format", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open(SearchMode::Files);
    // A good search first puts one line in the list, so each row can show whether the refused
    // start empties it.
    Search(*dialog_);
    ASSERT_EQ(Shown().size(), 1u);
    const std::size_t before = boxes_.Shown().size();
    row.enter(*this);
    Search(*dialog_);
    // Exactly one box per refused start, with the error caption and the Stop icon.
    ASSERT_EQ(boxes_.Shown().size(), before + 1);
    const platform::MessageBoxRequest& box = boxes_.Shown().back();
    EXPECT_EQ(box.text, row.message);
    EXPECT_EQ(box.caption, "Lorvane Error");
    EXPECT_EQ(box.icon, platform::BoxIcon::Stop);
    // Only the text checks, mask and path, empty the list. Size and date checks leave the last
    // hits shown.
    EXPECT_EQ(Shown().empty(), row.listEmptied);
  }
}

TEST_F(DialogTest, SearchListsHitsSortedWithArchiveMembersTagged) {
  tree_.File("b.txt");
  tree_.File("A.TXT");
  tree_.File("sub/c.txt");
  tree_.File("skip.doc");
  // other.zip holds inner.doc, which *.TXT does not match, so it is searched but not listed.
  MakeArchive("zip", "pack.zip", "inner.txt");
  MakeArchive("lha", "old.lzh", "inner.txt");
  MakeArchive("zip", "other.zip", "inner.doc");
  Open(SearchMode::Files, "*.TXT");
  Check("archives");
  Search(*dialog_);
  // Names sort with case ignored, so A.TXT comes before b.txt. Archive hits carry <lzh> or <zip>.
  EXPECT_EQ(ShownNames(), (Names{"A.TXT", "b.txt", "old.lzh <lzh>", "pack.zip <zip>", "sub/c.txt"}));
  // The seven files searched are b, A, c, skip.doc and the three archives, in the root and sub.
  EXPECT_EQ(dialog_->Summary(), "5 matches in 7 files searched in 2 directories");
  // Once the search has ended, the status dialog is gone and the search dialog is enabled again.
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_TRUE(dialog_->isEnabled());
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DialogTest, ResizedLargerTheDialogShowsMoreRowsAndKeepsItsButtonsBelowTheList) {
  for (int i = 0; i < 40; ++i) tree_.File("file" + std::to_string(100 + i) + ".txt");
  FileManSearchDialog& dialog = Open(SearchMode::Files, "*.TXT");
  Search(dialog);
  ASSERT_EQ(Shown().size(), 40u);
  // Lets the dialog lay itself out before its sizes are read.
  QApplication::processEvents();
  // Resizable, and maximisable, from the size it opens with.
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  const QSize smallest = dialog.size();
  EXPECT_EQ(dialog.minimumSize(), smallest);
  EXPECT_GT(dialog.maximumHeight(), smallest.height());

  auto* list = Child<QListWidget>("results");
  // Counts the whole rows that fit in the viewport, by the first row's height.
  auto rowsShown = [list] {
    const int rowHeight = list->sizeHintForRow(0);
    return rowHeight > 0 ? list->viewport()->height() / rowHeight : 0;
  };
  const int listHeight = list->height();
  const int rows = rowsShown();
  EXPECT_GE(rows, 5);
  const QRect start = Child<QPushButton>("start")->geometry();
  const QRect summary = Child<QLabel>("summary")->geometry();
  const QRect field = Child<QLineEdit>("field")->geometry();

  // Grown by 200 by 300: the list takes all the extra height and the field all the extra width.
  // The start button moves down 300 and right by half the width, 100.
  dialog.resize(smallest + QSize(200, 300));
  QApplication::processEvents();
  EXPECT_EQ(list->height(), listHeight + 300);
  EXPECT_GT(list->width(), 0);
  // Allows one row of slack for the rounding when 300 pixels are divided by the row height.
  EXPECT_GE(rowsShown(), rows + 300 / list->sizeHintForRow(0) - 1);
  EXPECT_EQ(Child<QPushButton>("start")->geometry(), start.translated(100, 300));
  EXPECT_EQ(Child<QLabel>("summary")->geometry().top(), summary.top() + 300);
  EXPECT_EQ(Child<QLineEdit>("field")->width(), field.width() + 200);
  EXPECT_GT(Child<QPushButton>("start")->geometry().top(), list->geometry().bottom());

  // Smaller than it opens with it does not go; back there everything is where it began.
  dialog.resize(smallest - QSize(50, 50));
  QApplication::processEvents();
  EXPECT_EQ(dialog.size(), smallest);
  EXPECT_EQ(list->height(), listHeight);
  EXPECT_EQ(Child<QPushButton>("start")->geometry(), start);
}

TEST_F(DialogTest, LoadTakesTheSelectedFileAndSavesTheList) {
  tree_.File("a.txt");
  MakeArchive("zip", "pack.zip", "inner.txt");
  Open(SearchMode::Files, "*.TXT");
  Check("archives");
  Search(*dialog_);
  // With nothing selected, Load only shows a box and leaves the dialog open.
  dialog_->Load();
  EXPECT_EQ(boxes_.Texts(), Names{"Select a file to load into the Lorvane Viewer window"});
  EXPECT_TRUE(dialog_->isVisible());
  // Row 1 is pack.zip, after a.txt, and Result is the archive's own path.
  Select(1);
  dialog_->Load();
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->Result(), (root_ / "pack.zip").string());
  EXPECT_EQ(services_.SearchResults().Lines(), dialog_->Lines());
  // The saved position is the row plus one, so row 1 is saved as 2, and the saved lines are the
  // dialog's.
  EXPECT_EQ(services_.SearchResults().Position(), 2);
}

TEST_F(DialogTest, ClosingAfterASearchWithoutHitsKeepsThePreviousList) {
  tree_.File("a.txt");
  Open(SearchMode::Files);
  Search(*dialog_);
  // Closing without a load saves the one hit, with position 0.
  dialog_->CloseSearch();
  ASSERT_EQ(services_.SearchResults().Lines().size(), 1u);
  EXPECT_EQ(services_.SearchResults().Position(), 0);

  Open(SearchMode::Files, "NOTHING");
  // The saved list is shown again when the dialog opens.
  EXPECT_EQ(Shown().size(), 1u);
  Search(*dialog_);
  // The new search finds nothing; Escape afterwards keeps the list saved before and leaves no
  // result.
  EXPECT_TRUE(Shown().empty());
  QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  EXPECT_EQ(services_.SearchResults().Lines().size(), 1u);
  EXPECT_TRUE(dialog_->Result().empty());
}

TEST_F(DialogTest, ListFilesInZipLzhNeedsAnArchiveLine) {
  tree_.File("a.txt");
  MakeArchive("zip", "pack.zip", "inner.txt");
  Open(SearchMode::Files, "*.TXT");
  Check("archives");
  Search(*dialog_);
  // First no row is selected, then row 0, a.txt, which is not an archive; each gives its own box.
  dialog_->ListArchive();
  Select(0);
  dialog_->ListArchive();
  EXPECT_EQ(boxes_.Texts(), (Names{"Select a compressed file to list", "File is not in a valid compression format"}));
  Select(1);
  QString shownTitle;
  // The archive list opens modally as a HexConvertDialog. The timer reads its title and rejects it
  // so that ListArchive returns.
  QTimer::singleShot(0, [&shownTitle] {
    if (auto* list = qobject_cast<HexConvertDialog*>(QApplication::activeModalWidget())) {
      shownTitle = list->windowTitle();
      list->reject();
    }
  });
  dialog_->ListArchive();
  EXPECT_FALSE(shownTitle.isEmpty());
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(DialogTest, CancelInTheStatusDialogStopsTheSearch) {
  // Enough directories that the walk, on its own thread, is still going when Cancel is
  // pressed at once.
  constexpr int kDirectories = 2000;
  // 2000 directories of one file each, plus a.txt at the root.
  for (int i = 0; i < kDirectories; ++i) tree_.File("dir" + std::to_string(i) + "/f.txt");
  tree_.File("a.txt");
  Open(SearchMode::Files);
  dialog_->StartSearch();
  ASSERT_TRUE(dialog_->Searching());
  QSignalSpy ended(dialog_.get(), &FileManSearchDialog::searchEnded);
  QWidget* status = StatusDialog::OpenDialog();
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(dialog_->isEnabled());
  // Cancel is clicked in the status dialog that StartSearch opened.
  status->findChild<QPushButton*>("cancel")->click();
  ASSERT_TRUE(ended.wait(60000));
  // Stopped before the end, with every file it searched listed (each matches *.*).
  const std::string summary = dialog_->Summary();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(summary, parts, std::regex(R"((\d+) matches in (\d+) files searched in (\d+) directories)")))
      << summary;
  // *.* matches every file, so the matches equal the files searched. Both that count and the
  // directories stay under the tree's 2001.
  EXPECT_EQ(parts[1].str(), parts[2].str()) << summary;
  EXPECT_EQ(Shown().size(), std::stoul(parts[1].str())) << summary;
  EXPECT_LT(std::stoi(parts[2].str()), kDirectories + 1) << summary;
  EXPECT_LT(std::stoi(parts[3].str()), kDirectories + 1) << summary;
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  EXPECT_TRUE(dialog_->isEnabled());
}

TEST_F(DialogTest, OnlyTheWordSearchHasARegularExpressionBoxAndItsTextFits) {
  for (const SearchMode mode : {SearchMode::Files, SearchMode::Words, SearchMode::Directory}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Open(mode);
    auto* box = Child<QCheckBox>("regex");
    // The box exists in every mode but is shown only for the word search.
    EXPECT_EQ(box->isVisible(), mode == SearchMode::Words);
    if (mode != SearchMode::Words) continue;
    EXPECT_EQ(box->text(), "Regular e&xpression");
    // It is wide enough for its whole text.
    EXPECT_GE(box->width(), box->sizeHint().width());
    // Beside the field, not over it, also once the dialog is made wider.
    EXPECT_LE(Child<QLineEdit>("field")->geometry().right(), box->geometry().left());
    // Made 200 wider, the dialog still keeps the box to the right of the field and inside its own
    // width.
    dialog_->resize(dialog_->width() + 200, dialog_->height());
    EXPECT_LE(Child<QLineEdit>("field")->geometry().right(), box->geometry().left());
    EXPECT_LE(box->geometry().right(), dialog_->width());
  }
}

TEST_F(DialogTest, ARegexWordSearchListsTheFilesWithAMatchingLine) {
  tree_.File("a.log", "boot\nerror 42: disk\n");
  tree_.File("b.log", "ERROR 7: net\n");
  tree_.File("c.log", "error\n42: split\n");
  Open(SearchMode::Words, "^error [0-9]+:");
  Check("regex");
  Search(*dialog_);
  // c.log splits error and 42: over two lines. With case ignored, both a.log and b.log match.
  EXPECT_EQ(ShownNames(), (Names{"a.log", "b.log"}));
  // Check only turns the box on, so the second search keeps case and leaves b.log out.
  Check("caseSensitive");
  Search(*dialog_);
  EXPECT_EQ(ShownNames(), Names{"a.log"});
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(DialogTest, AnInvalidExpressionIsNamedAndNoSearchRuns) {
  tree_.File("a.txt", "a(b\n");
  Open(SearchMode::Words, "a(b");
  Search(*dialog_);
  ASSERT_EQ(ShownNames(), Names{"a.txt"});  // as a word it is there
  Check("regex");
  // With the regex box on, the start is refused: the engine's message is shown and the list is
  // emptied, while the summary stays the last search's.
  dialog_->StartSearch();
  EXPECT_FALSE(dialog_->Searching());
  EXPECT_EQ(boxes_.Texts(), Names{"Invalid regular expression: missing ): a(b"});
  EXPECT_EQ(boxes_.Shown().back().caption, "Lorvane Error");
  EXPECT_EQ(Shown(), Names{});
  EXPECT_EQ(dialog_->Summary(), "1 matches in 1 files searched in 1 directories");  // the last search's
}

TEST_F(DialogTest, ARegexWordHitOpensAtTheFirstMatchingLineAndRepeatKeepsTheExpression) {
  tree_.File("a.txt", "one\nerror 1x\nerror 22: disk\nfour\nerror 333: net\n");
  // Lines count from 0. "one" is 0 and "error 1x" is 1, with no colon after its digits, so the
  // first matching line is 2, "error 22: disk".
  LoadFirstWordHit("^error [0-9]+:", true);
  ASSERT_TRUE(ActiveViewerSearched());
  ViewWindow* viewer = frame_->ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{2});
  // The viewers' shared search is set to treat the text as an expression, and Repeat searches with
  // it.
  EXPECT_TRUE(services_.Viewers().search.regex);
  frame_->RunCommand(Command::Repeat);
  ASSERT_TRUE(ActiveViewerSearched());
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{4});
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(DialogTest, AWordSearchFindsTheWordAfterAZeroByte) {
  using namespace std::string_literals;
  // Three zero bytes come before the word, and the case-ignored search still lists the file.
  tree_.File("bin.dat", "\0\0\0needle\0"s);
  tree_.File("text.txt", "no such word");
  Open(SearchMode::Words, "NEEDLE");
  Search(*dialog_);
  EXPECT_EQ(ShownNames(), Names{"bin.dat"});
  EXPECT_EQ(dialog_->Summary(), "1 matches in 2 files searched in 1 directories");
}

TEST_F(DialogTest, DoubleClickOpensTheLineAndTheFrameStepsThroughTheList) {
  for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"}) tree_.File(name, "text\n");
  frame_ = std::make_unique<FrameWindow>(services_);
  InstallDiskSearchCommands(*frame_, {});
  frame_->show();
  EXPECT_EQ(frame_->CommandAction(Command::SearchDiskFiles)->isEnabled(), true);
  // With no list saved yet, Next gives the empty-list box.
  frame_->RunCommand(Command::NextSearchItem);
  EXPECT_EQ(boxes_.Texts(), Names{"Search list is empty"});

  Open(SearchMode::Files);
  Search(*dialog_);
  // four, one, three, two: the third line is three.txt.
  Select(2);
  auto* list = Child<QListWidget>("results");
  // The double-click is emitted straight as the list's signal. It loads the row like Load and
  // saves position 3, the row plus one.
  emit list->itemDoubleClicked(list->item(2));
  EXPECT_EQ(dialog_->Result(), (root_ / "three.txt").string());
  EXPECT_EQ(services_.SearchResults().Position(), 3);

  // Next opens the following line of the saved list, two.txt. Next again at the end gives a box,
  // and Previous goes back to three.txt.
  frame_->RunCommand(Command::NextSearchItem);
  ASSERT_NE(frame_->ActiveViewer(), nullptr);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), (root_ / "two.txt").string());
  frame_->RunCommand(Command::NextSearchItem);
  EXPECT_EQ(boxes_.Texts().back(), "You have reached the last item in the search list");
  frame_->RunCommand(Command::PreviousSearchItem);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), (root_ / "three.txt").string());
}

}  // namespace
}  // namespace lorvane::testing

namespace lorvane::testing {
namespace {

TEST_F(DialogTest, LoadDoubleClickNextAndPreviousOpenAFileWhoseNameHoldsTwoSpaces) {
  // Two of the names hold two spaces, one also holds <zip>, so a line's text alone cannot tell the
  // name from the separator and tag.
  for (const char* name : {"my  file.txt", "my  other <zip>.txt", "plain.txt"}) tree_.File(name, "text\n");
  frame_ = std::make_unique<FrameWindow>(services_);
  InstallDiskSearchCommands(*frame_, {});
  frame_->show();
  Open(SearchMode::Files);
  Search(*dialog_);
  ASSERT_EQ(ShownNames(), (Names{"my", "my", "plain.txt"}));  // the line's text alone cannot tell
  Select(0);
  dialog_->Load();
  // The full path comes from the row's own data, not from the text cut at two spaces.
  EXPECT_EQ(dialog_->Result(), (root_ / "my  file.txt").string());
  Open(SearchMode::Files);  // the saved list comes back with its files
  auto* list = Child<QListWidget>("results");
  emit list->itemDoubleClicked(list->item(1));
  EXPECT_EQ(dialog_->Result(), (root_ / "my  other <zip>.txt").string());
  // The item keeps the full path under Qt::UserRole, as bytes.
  EXPECT_EQ(list->item(1)->data(Qt::UserRole).toByteArray().toStdString(), (root_ / "my  other <zip>.txt").string());

  // From position 2, Previous opens row 0 and Next opens row 1 again, both by their full names,
  // with no box shown.
  frame_->RunCommand(Command::PreviousSearchItem);
  ASSERT_NE(frame_->ActiveViewer(), nullptr);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), (root_ / "my  file.txt").string());
  frame_->RunCommand(Command::NextSearchItem);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), (root_ / "my  other <zip>.txt").string());
  EXPECT_EQ(boxes_.Texts(), Names{});
}

TEST_F(DialogTest, AWordHitOpensAtTheWordsFirstLineAndRepeatSearchesOnForIt) {
  tree_.File("a.txt", "one\ntwo\nthe Needle here\nfour\nneedle again\n");
  tree_.File("b.txt", "needle first\nsecond\n");
  tree_.File("c.txt", "no hit\n");
  LoadFirstWordHit("NEEDLE", false);
  // A viewer's search runs as a job; the checks below wait for the active viewer's to end.
  ASSERT_TRUE(ActiveViewerSearched());
  ViewWindow* viewer = frame_->ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->FileName(), tree_.Start() + "a.txt");
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{2});
  // The word and the ignored case are set in the viewers' shared search, which Repeat uses.
  EXPECT_EQ(services_.Viewers().search.searchText, "NEEDLE");
  EXPECT_EQ(services_.Viewers().search.caseSensitivity, CaseSensitivity::Insensitive);
  frame_->RunCommand(Command::Repeat);
  ASSERT_TRUE(ActiveViewerSearched());
  EXPECT_EQ(viewer->List().CurrentLine(), lorvane::LineNumber{4});
  // Next opens the following hit at its word, too.
  frame_->RunCommand(Command::NextSearchItem);
  ASSERT_TRUE(ActiveViewerSearched());
  // Next opens a new viewer for b.txt rather than reusing the first.
  ASSERT_NE(frame_->ActiveViewer(), viewer);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), tree_.Start() + "b.txt");
  EXPECT_EQ(frame_->ActiveViewer()->List().CurrentLine(), lorvane::LineNumber{0});
  frame_->RunCommand(Command::Repeat);
  ASSERT_TRUE(ActiveViewerSearched());
  EXPECT_EQ(boxes_.Texts().size(), 1u);  // "not found" after the only hit
  // After b.txt's only hit, Repeat gives the not-found message for a search that starts after the
  // current line.
  EXPECT_EQ(boxes_.Texts(), Names{SearchFailureMessage(SearchStart::AfterCurrent, tree_.Start() + "b.txt")});
}

TEST_F(DialogTest, WhatCouldNotBeReadIsNamedUnderTheSummaryAndNotCounted) {
  if (::geteuid() == 0) {
    // Mode bits stop no read of root's; the command line test runs this case as another user.
    GTEST_SKIP() << "runs as root, which reads every directory";
  }
  tree_.File("open/a.txt");
  tree_.File("locked/b.txt");
  // Permissions come back right after the search, so the same dialog's second search reads
  // everything.
  fs::permissions(root_ / "locked", fs::perms::none);
  Open(SearchMode::Files);
  Search(*dialog_);
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  // The locked directory is not counted: the root and open make 2, and the later full search
  // counts 3.
  EXPECT_EQ(dialog_->Summary(), "1 matches in 1 files searched in 2 directories");
  EXPECT_EQ(dialog_->Unreadable(), "Could not read " + tree_.Start() + "locked: Permission denied");
  // A search that reads everything takes the line away again.
  Search(*dialog_);
  EXPECT_EQ(dialog_->Unreadable(), "");
  EXPECT_EQ(dialog_->Summary(), "2 matches in 2 files searched in 3 directories");
}

TEST_F(DialogTest, AStartDirectoryThatIsMissingGetsThePathMessage) {
  Open(SearchMode::Files);
  // A start under the tree that does not exist gets the path message and leaves the summary empty.
  Type("path", (tree_.Start() + "missing").c_str());
  Search(*dialog_);
  EXPECT_EQ(boxes_.Texts(), Names{"Search Path is not in a valid format"});
  EXPECT_EQ(dialog_->Summary(), "");
}

TEST_F(DialogTest, FrameCommandsOpenTheDialogInTheirModesAndOpenWhatItHandsBack) {
  tree_.File("only.txt", "text\n");
  // lastFileDir is used only by the directory listing; both disk searches start at
  // DefaultSearchPath.
  services_.Viewers().globals.lastFileDir = tree_.Start() + "sub/";
  frame_ = std::make_unique<FrameWindow>(services_);
  InstallDiskSearchCommands(*frame_, {});
  frame_->show();
  struct Row {
    Command command;
    const char* caption;
    std::string path;
  };
  const Row rows[] = {
      {Command::SearchDiskFiles, "Lorvane - Search Disk for Files", DefaultSearchPath()},
      {Command::SearchDiskWords, "Lorvane - Search Disk for Words\\Chars", DefaultSearchPath()},
      {Command::SearchDirectory, "Lorvane - List Current Directory", tree_.Start() + "sub/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    std::string caption;
    std::string path;
    std::string field;
    // Reads the modal dialog's caption, path and field, then closes it without a search.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<FileManSearchDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      caption = dialog->windowTitle().toStdString();
      path = dialog->PathText();
      field = dialog->FieldText();
      dialog->CloseSearch();
    });
    frame_->RunCommand(row.command);
    EXPECT_EQ(caption, row.caption);
    EXPECT_EQ(path, row.path);
    EXPECT_EQ(field, "*.*");
  }
  // Closing each dialog loaded nothing, so no window opened.
  EXPECT_EQ(frame_->OpenWindowCount(), 0);

  // A file loaded from the dialog opens in a viewer.
  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<FileManSearchDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // The path is set to the tree's start, and the one hit, only.txt, is selected and loaded.
    dialog->findChild<QLineEdit*>("path")->setText(QString::fromStdString(tree_.Start()));
    Search(*dialog);
    dialog->findChild<QListWidget*>("results")->setCurrentRow(0);
    dialog->Load();
  });
  frame_->RunCommand(Command::SearchDiskFiles);
  ASSERT_NE(frame_->ActiveViewer(), nullptr);
  EXPECT_EQ(frame_->ActiveViewer()->FileName(), tree_.Start() + "only.txt");
}

}  // namespace
}  // namespace lorvane::testing
