/*
 * Tests the viewer's search and hex editing through the ViewerTest fixture. ViewerSearchTest fills
 * the shared SearchRequest as an accepted dialog would, starts Search or RepeatSearch, and waits
 * until Searching() turns false before reading the current line and the recorded boxes. Hex edits
 * go through EditHexLine with a modal hook that types into the editor. Saves go through
 * SaveHexChanges with a hook that picks the target in the file dialog. Box answers are queued in
 * answers_ before each call, in the order the boxes appear. HexEditSafetyTest and its
 * parameterised children check that unsaved edits survive mode changes, failed reloads, closes and
 * saves that cannot finish.
 */
#include "platform/profile.h"
#include "progress/status_dialog.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/hex_edit_dialog.h"
#include "viewer/lg_list_box.h"
#include "viewer/search.h"
#include "viewer/search_commands.h"
#include "viewer_fixture.h"
#include "pick_file.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

// Reads the whole file as raw bytes; when the file cannot be opened the iterators meet at once and
// the result is empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ViewerSearchTest : public ViewerTest {
 protected:
  // Only forwards to the fixture; the temp dir and settings come from there.
  void SetUp() override {
    ViewerTest::SetUp();
  }

  // Records an accepted request, as the dialog's OK does.
  void Accept(const std::string& text, SearchKind kind = SearchKind::PlainText,
                     const std::string& pattern = "") {
    // The request lives in shared_, so every viewer the test has open searches with it.
    SearchRequest& request = shared_.search;
    request.searchText = text;
    request.hexPattern = pattern;
    request.kind = kind;
    // Searches do nothing unless accepted is set, as SearchDoesNothingUnlessTheDialogWasAccepted
    // shows.
    request.accepted = true;
  }

  // The search runs as a job: these let it end, with its result shown, before going on.
  static void WaitForSearch(ViewWindow& viewer) {
    // A fatal failure inside this helper ends only the helper, not the calling test; the 20-second
    // cap keeps a search that never ends from hanging the run.
    ASSERT_TRUE(QTest::qWaitFor([&viewer] { return !viewer.Searching(); }, 20000));
  }
  static void SearchAndWait(ViewWindow& viewer, SearchKind kind) {
    viewer.Search(kind);
    WaitForSearch(viewer);
  }
  static void RepeatAndWait(ViewWindow& viewer, SearchKind kind) {
    viewer.RepeatSearch(kind);
    WaitForSearch(viewer);
  }

  // Types into the hex editor once it opens, then presses OK.
  static void EditWhenOpen(const QString& hex) {
    // The hook must be set before the call that opens the dialog; it finds the controls by the
    // object names "hexEdit" and "okButton".
    WhenModal([hex](QWidget* dialog) {
      Control<QLineEdit>(dialog, "hexEdit")->setText(hex);
      Control<QPushButton>(dialog, "okButton")->click();
    });
  }

  // Picks `file` in the save dialog once it opens.
  static void SaveAsWhenOpen(const std::string& file) {
    WhenModal([file](QWidget* widget) {
      // qobject_cast gives null for any other modal, and the ASSERT then leaves the hook without
      // picking.
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      ASSERT_NE(dialog, nullptr);
      testing_support::PickFile(*dialog, file);
    });
  }
};

TEST_F(ViewerSearchTest, SearchMakesTheFirstHitCurrent) {
  ViewWindow& viewer = OpenViewer(NumberedLines("a.txt", 30));
  Accept("LINE 17");
  SearchAndWait(viewer, SearchKind::PlainText);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{16});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ViewerSearchTest, ExpressionSearchFindsTheLineInEachTextMode) {
  const std::string path = WriteFile("log.txt", "start\nwarn: low\nERROR 42: disk\nerror 7: net\n");
  // Each mode gets its own viewer on the same file, so a mode is read at load.
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::TextOnly}) {
    settings_.viewType = mode;
    ViewWindow& viewer = OpenViewer(path);
    Accept("error [0-9]+:");
    shared_.search.regex = true;
    shared_.search.caseSensitivity = CaseSensitivity::Insensitive;
    SearchAndWait(viewer, SearchKind::PlainText);
    const lorvane::LineNumber folded = viewer.List().CurrentLine();
    shared_.search.caseSensitivity = CaseSensitivity::Sensitive;
    SearchAndWait(viewer, SearchKind::PlainText);
    const lorvane::LineNumber exact = viewer.List().CurrentLine();
    if (mode == ViewMode::RawAscii) {
      // One line holds the whole file: both are found on it.
      EXPECT_EQ(folded, lorvane::LineNumber{0});
      EXPECT_EQ(exact, lorvane::LineNumber{0});
    } else {
      EXPECT_EQ(folded, lorvane::LineNumber{2}) << static_cast<int>(mode);
      EXPECT_EQ(exact, lorvane::LineNumber{3}) << static_cast<int>(mode);
    }
    // Closed here; the fixture's QPointer list handles the viewer whether or not closing deleted
    // it.
    viewer.close();
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ViewerSearchTest, ARequestWithAnInvalidExpressionIsRefusedBeforeAnythingMoves) {
  ViewWindow& viewer = OpenViewer(NumberedLines("a.txt", 30));
  viewer.SelectLine(lorvane::LineNumber{4});
  // The unbalanced parenthesis makes the expression invalid.
  Accept("LINE (1");
  shared_.search.regex = true;
  SearchAndWait(viewer, SearchKind::PlainText);
  RepeatAndWait(viewer, SearchKind::PlainText);
  // Search and RepeatSearch both refuse with the same message, one box each.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid regular expression: missing ): LINE (1",
                                                  "Invalid regular expression: missing ): LINE (1"}));
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{4});
}

TEST_F(ViewerSearchTest, SearchThatFindsNothingNamesTheFileAndKeepsTheLine) {
  const std::string path = NumberedLines("a.txt", 30);
  ViewWindow& viewer = OpenViewer(path);
  viewer.SelectLine(lorvane::LineNumber{4});
  Accept("absent");
  SearchAndWait(viewer, SearchKind::PlainText);
  // The file path follows the message after a blank line.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Search: Text not found in file\r\n\r\n" + path});
  // Finding nothing is an answer, not an error.
  EXPECT_EQ(boxes_[0].caption, "Lorvane");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes_[0].beep, platform::Beep::No);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{4});
}

TEST_F(ViewerSearchTest, SearchDoesNothingUnlessTheDialogWasAccepted) {
  ViewWindow& viewer = OpenViewer(NumberedLines("a.txt", 30));
  // The text is set but accepted stays false.
  shared_.search.searchText = "line 17";
  SearchAndWait(viewer, SearchKind::PlainText);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{0});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ViewerSearchTest, RepeatGoesOnAfterTheCurrentLineUntilNoMoreAreFound) {
  const std::string path = WriteFile("r.txt", "x\nneedle\ny\nneedle\nz\n");
  ViewWindow& viewer = OpenViewer(path);
  Accept("needle");
  SearchAndWait(viewer, SearchKind::PlainText);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{1});
  RepeatAndWait(viewer, SearchKind::PlainText);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{3});
  RepeatAndWait(viewer, SearchKind::PlainText);
  // At the last hit, a repeat stays where it is and reports that there are no more.
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{3});
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Search: No more occurances found in file\r\n\r\n" + path});
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes_[0].caption, "Lorvane");
}

TEST_F(ViewerSearchTest, SearchAllReportsEachFileThatLacksTheText) {
  const std::string a = WriteFile("a.txt", "alpha\n");
  const std::string b = WriteFile("b.txt", "one\ntwo\nneedle\n");
  const std::string c = WriteFile("c.txt", "gamma\n");
  // Three viewers are open at once and share the one request.
  std::vector<ViewWindow*> viewers = {&OpenViewer(a), &OpenViewer(b), &OpenViewer(c)};
  Accept("needle");
  for (ViewWindow* viewer : viewers) SearchAndWait(*viewer, SearchKind::PlainText);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Search: Text not found in file\r\n\r\n" + a,
                                                  "Search: Text not found in file\r\n\r\n" + c}));
  // Only b holds the text, on its third line; a and c each report with their own path.
  EXPECT_EQ(viewers[1]->List().CurrentLine(), lorvane::LineNumber{2});
}

TEST_F(ViewerSearchTest, HexRepeatReachingATextViewReadsOnlyWhatItsLinesHold) {
  // The fourth line, index 3, holds eleven dots and then the text "4D 5A".
  const std::string path = WriteFile("t.txt", "a\n\nbb\n" + std::string(11, '.') + "4D 5A\n");
  ViewWindow& viewer = OpenViewer(path);
  // The pattern is written in lower case with a blank, and the first step is a repeat with no
  // search before it.
  Accept("", SearchKind::HexPairs, "4d 5a");
  RepeatAndWait(viewer, SearchKind::HexPairs);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{3});
  RepeatAndWait(viewer, SearchKind::HexPairs);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Search: No more occurances found in file\r\n\r\n" + path});
}

// A hex view of a large file whose only "needle" is on its last line: a plain text search
// there walks every line, long enough that a stop comes well before the end.
struct StopRow {
  // Stops the running search in one of three ways; closes says whether the viewer is gone
  // afterwards.
  const char* name;
  std::function<void(ViewWindow&)> stop;
  bool closes;
};

TEST_F(ViewerSearchTest, SearchRunsAsAJobThatCancelEscAndClosingTheViewerStop) {
  settings_.viewType = ViewMode::Hex;
  // 48 << 20 = 50331648 bytes.
  constexpr std::size_t kSize = std::size_t{48} << 20;
  std::string bytes(kSize, 'x');
  // The needle occupies bytes kSize-8 to kSize-3, inside the final 16-byte line.
  bytes.replace(kSize - 8, 6, "needle");
  const std::string path = WriteFile("big.bin", bytes);
  bytes.clear();
  // 50331648 / 16 = 3145728 hex lines, so the last is 3145727.
  const LineNumber last{static_cast<std::int64_t>(kSize / 16) - 1};

  // Left alone, the search runs to the last line under the status dialog, the frame (here
  // the viewer itself) held while it runs.
  {
    ViewWindow& viewer = OpenViewer(path);
    // Upper case, so the search must match without regard to case.
    Accept("NEEDLE");
    // Started without waiting, so the running state can be inspected.
    viewer.Search(SearchKind::PlainText);
    ASSERT_TRUE(viewer.Searching());
    QWidget* status = StatusDialog::OpenDialog();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->windowTitle(), "Lorvane - Searching...");
    // The viewer is disabled while the job runs.
    EXPECT_FALSE(viewer.isEnabled());
    WaitForSearch(viewer);
    EXPECT_EQ(viewer.List().CurrentLine(), last);
    // Once the job has ended the status dialog is gone and the viewer is enabled again.
    EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
    EXPECT_TRUE(viewer.isEnabled());
    EXPECT_TRUE(boxes_.empty());
  }

  const StopRow rows[] = {
      {"Cancel button", [](ViewWindow&) { StatusDialog::OpenDialog()->findChild<QPushButton*>("cancel")->click(); }, false},
      {"Esc key", [](ViewWindow&) { QTest::keyClick(StatusDialog::OpenDialog(), Qt::Key_Escape); }, false},
      {"viewer closed", [](ViewWindow& viewer) { viewer.close(); }, true},
  };
  for (const StopRow& row : rows) {
    SCOPED_TRACE(row.name);
    ViewWindow& viewer = OpenViewer(path);
    // A known starting place, to check that a stopped search leaves it.
    viewer.SelectLine(lorvane::LineNumber{2});
    // searchEnded is watched instead of Searching(), because in the close row the viewer may no
    // longer be shown.
    QSignalSpy ended(&viewer, &ViewWindow::searchEnded);
    viewer.Search(SearchKind::PlainText);
    ASSERT_TRUE(viewer.Searching());
    ASSERT_NE(StatusDialog::OpenDialog(), nullptr);
    row.stop(viewer);
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended.count() > 0; }, 20000));
    EXPECT_FALSE(viewer.Searching());
    // Stopped before the needle: the place stays, and nothing is said.
    if (row.closes) EXPECT_FALSE(viewer.isVisible());
    else EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{2});
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
    // Nothing more of the stopped job comes later.
    QTest::qWait(50);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(ViewerSearchTest, AViewerDestroyedWhileItSearchesWaitsForItsWorkerFirst) {
  settings_.viewType = ViewMode::Hex;
  // 16 << 20 = 16777216 bytes, so the last hex line is 16777216 / 16 - 1 = 1048575.
  constexpr std::size_t kSize = std::size_t{16} << 20;
  std::string bytes(kSize, 'x');
  bytes.replace(kSize - 8, 6, "needle");
  const std::string path = WriteFile("big.bin", bytes);
  // A QPointer, so the fixture's list sees the deletion below and does not delete the viewer a
  // second time.
  QPointer<ViewWindow> viewer = &OpenViewer(path);
  Accept("NEEDLE");
  viewer->Search(SearchKind::PlainText);
  ASSERT_TRUE(viewer->Searching());
  // Deleted while its worker still runs; afterwards no status dialog is left and no box appears.
  delete viewer.data();
  EXPECT_EQ(StatusDialog::OpenDialog(), nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(boxes_.empty());
  // A new viewer searches as before.
  ViewWindow& again = OpenViewer(path);
  Accept("NEEDLE");
  SearchAndWait(again, SearchKind::PlainText);
  EXPECT_EQ(again.List().CurrentLine(), LineNumber{static_cast<std::int64_t>(kSize / 16) - 1});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ViewerSearchTest, HexSearchFindsBytesAcrossTheLineEnd) {
  std::string bytes(64, '\x11');
  bytes[31] = '\x5A';
  bytes[32] = '\x90';
  settings_.viewType = ViewMode::Hex;
  ViewWindow& viewer = OpenViewer(WriteFile("h.bin", bytes));
  Accept("", SearchKind::HexPairs, "5A 90");
  SearchAndWait(viewer, SearchKind::HexPairs);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{1});
}

TEST_F(ViewerSearchTest, AcceptedHexEditIsSavedOverTheViewedFile) {
  settings_.viewType = ViewMode::Hex;
  settings_.hexEdit = true;
  const std::string original = "MZ" + std::string(30, '\x01');
  const std::string path = WriteFile("edit.bin", original);
  ViewWindow& viewer = OpenViewer(path);
  EditWhenOpen("41 5A 01 01 01 01 01 01 01 01 01 01 01 01 01 01");
  // EditHexLine returns true when the accepted text changed bytes.
  EXPECT_TRUE(EditHexLine(viewer, LineNumber{0}));
  EXPECT_TRUE(viewer.HexModified());
  // From column 61 the hex line shows the bytes as characters; the edited first byte now reads
  // "A".
  EXPECT_EQ(viewer.List().GetLineText(lorvane::LineNumber{0}).substr(61), "AZ..............");
  EXPECT_EQ(Slurp(path), original);  // nothing written before saving

  // The save dialog picks the viewed file itself, so the overwrite question comes and Yes answers
  // it.
  answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
  SaveAsWhenOpen(path);
  viewer.SaveHexChanges();
  // The boxes arrive in order: the overwrite question, then the report of the save.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File exists, do you want to overwrite it?", "File Saved!"}));
  EXPECT_EQ(Slurp(path), "AZ" + std::string(30, '\x01'));
  EXPECT_FALSE(viewer.HexModified());
}

TEST_F(ViewerSearchTest, UnchangedHexEditLeavesTheViewerUnmodified) {
  settings_.viewType = ViewMode::Hex;
  ViewWindow& viewer = OpenViewer(WriteFile("same.bin", "MZ"));
  // The same two bytes followed by blanks make no change, so EditHexLine returns false.
  EditWhenOpen("4D 5A                                          ");
  EXPECT_FALSE(EditHexLine(viewer, LineNumber{0}));
  EXPECT_FALSE(viewer.HexModified());
}

TEST_F(ViewerSearchTest, ClosingAModifiedHexViewerOffersToSave) {
  settings_.viewType = ViewMode::Hex;
  const std::string path = WriteFile("close.bin", "MZ");
  ViewWindow& viewer = OpenViewer(path);
  // A third pair appends one byte to the two-byte file.
  EditWhenOpen("4D 5A 21                                       ");
  ASSERT_TRUE(EditHexLine(viewer, LineNumber{0}));
  answers_.push_back(platform::BoxAnswer::Yes);  // save the changes
  answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
  SaveAsWhenOpen(path);
  viewer.CloseView();
  QApplication::processEvents();
  ASSERT_GE(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File in Hex View Mode has been modified, do you want to save the changes?");
  // The save wrote the grown line: the file now holds three bytes.
  EXPECT_EQ(Slurp(path), "MZ!");
}

// Viewers in Hex mode on 32 bytes whose first line carries an accepted, unsaved edit of
// the first byte ("MZ" becomes "AZ").
class HexEditSafetyTest : public ViewerSearchTest {
 protected:
  ViewWindow& EditedViewer(const std::string& name) {
    settings_.viewType = ViewMode::Hex;
    path_ = WriteFile(name, kOriginal);
    ViewWindow& viewer = OpenViewer(path_);
    EditWhenOpen("41 5A 01 01 01 01 01 01 01 01 01 01 01 01 01 01");
    EXPECT_TRUE(EditHexLine(viewer, LineNumber{0}));
    EXPECT_TRUE(viewer.HexModified());
    return viewer;
  }
  static bool ShowsTheEdit(ViewWindow& viewer) {
    return viewer.List().GetLineText(lorvane::LineNumber{0}).substr(61) == "AZ..............";
  }

  // Thirty-two bytes, two full hex lines.
  const std::string kOriginal = "MZ" + std::string(30, '\x01');
  std::string path_;
};

TEST_F(HexEditSafetyTest, OptionsThatLeaveHexLinesAloneKeepTheEdits) {
  ViewWindow& viewer = EditedViewer("keep.bin");
  // The replace and showEdit options and a reload in Hex leave hex lines unchanged, so none of
  // them asks about the edits or drops them.
  settings_.replace = true;
  viewer.Rebuild();
  settings_.showEdit = true;
  viewer.Rebuild();
  viewer.Reload(true);  // Hex chosen again
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(viewer.HexModified());
  EXPECT_TRUE(ShowsTheEdit(viewer));
}

struct ModeChangeRow {
  const char* name;
  platform::BoxAnswer answer;
  bool staysHex;
  const char* fileAfter;  // "original" or "edited"
  std::vector<std::string> boxes;
};

class ModeChangeTest : public HexEditSafetyTest,
                       public ::testing::WithParamInterface<ModeChangeRow> {};

TEST_P(ModeChangeTest, LeavingHexWithUnsavedEditsAsksFirst) {
  const ModeChangeRow& row = GetParam();
  ViewWindow& viewer = EditedViewer("mode.bin");
  // The first answer goes to the question about the modified hex view.
  answers_.push_back(row.answer);
  if (row.answer == platform::BoxAnswer::Yes) {
    answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
    // Yes goes on to a save, which needs a second Yes for the overwrite and a file choice.
    SaveAsWhenOpen(path_);
  }
  settings_.viewType = ViewMode::Ascii;
  // Asking for Ascii with edits pending raises the question before anything is reloaded.
  viewer.Reload(false);
  EXPECT_EQ(BoxTexts(), row.boxes);
  // The question offers three buttons: save, discard or stay.
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNoCancel);
  EXPECT_EQ(viewer.ShownMode() == ViewMode::Hex, row.staysHex);
  // The edits are kept exactly when the view stays in Hex.
  EXPECT_EQ(viewer.HexModified(), row.staysHex);
  if (row.staysHex) {
    EXPECT_TRUE(ShowsTheEdit(viewer));
  }
  const std::string edited = "AZ" + std::string(30, '\x01');
  EXPECT_EQ(Slurp(path_), std::string(row.fileAfter) == "edited" ? edited : kOriginal);
}

const char* const kModifiedQuestion =
    "File in Hex View Mode has been modified, do you want to save the changes?";

INSTANTIATE_TEST_SUITE_P(
    Answers, ModeChangeTest,
    ::testing::Values(
        ModeChangeRow{"CancelKeepsTheHexViewAndItsEdits", platform::BoxAnswer::Cancel, true,
                      "original", {kModifiedQuestion}},
        ModeChangeRow{"NoDropsTheEdits", platform::BoxAnswer::No, false, "original",
                      {kModifiedQuestion}},
        ModeChangeRow{"YesSavesThenSwitches", platform::BoxAnswer::Yes, false, "edited",
                      {kModifiedQuestion, "File exists, do you want to overwrite it?", "File Saved!"}}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(HexEditSafetyTest, AFailedReloadKeepsTheEditsSoTheCloseStillAsks) {
  ViewWindow& viewer = EditedViewer("gone.bin");
  // With the file gone, the reload that follows the answer must fail.
  ASSERT_TRUE(std::filesystem::remove(path_));
  answers_.push_back(platform::BoxAnswer::No);  // drop the edits and reload
  viewer.Reload(true);
  // The question comes first; then the load error.
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{kModifiedQuestion, "Error loading " + path_ + ": not found"}));
  // The failed reload kept the edits even though No was answered.
  EXPECT_TRUE(viewer.HexModified());
  EXPECT_TRUE(ShowsTheEdit(viewer));
  answers_.push_back(platform::BoxAnswer::No);  // do not save on closing
  viewer.CloseView();
  QApplication::processEvents();
  // Closing asks again, as the third box.
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[2].text, kModifiedQuestion);
}

TEST_F(HexEditSafetyTest, AHexSaveOverAFileThatChangedOnDiskAsksBeforeWriting) {
  ViewWindow& viewer = EditedViewer("changed.bin");
  // Someone else has rewritten the file with longer contents since it was loaded.
  std::ofstream(path_, std::ios::binary) << "written by someone else, and longer than it was";
  answers_.push_back(platform::BoxAnswer::No);  // do not write over it
  SaveAsWhenOpen(path_);
  viewer.SaveHexChanges();
  // Only the changed-on-disk question appears; after No, neither the overwrite question nor the
  // saved report follows.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "File changed on disk since it was loaded: " + path_ +
                            "\nDo you want to write your changes over it all the same?"}));
  EXPECT_EQ(Slurp(path_), "written by someone else, and longer than it was");
  // Nothing was written, so the edits remain pending.
  EXPECT_TRUE(viewer.HexModified());
}

TEST_F(HexEditSafetyTest, AHexSaveOverTheViewedFileIsNotTakenForAChangeOnDisk) {
  ViewWindow& viewer = EditedViewer("own.bin");
  answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
  SaveAsWhenOpen(path_);
  viewer.SaveHexChanges();
  ASSERT_EQ(BoxTexts().back(), "File Saved!");
  // The viewer's own save is not counted as a change on disk.
  EXPECT_EQ(viewer.ChangeOnDisk(), DiskChange::None);
  viewer.CheckDisk();
  // A check after the save adds no box and sets no notice.
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(viewer.List().StatusNotice(), "");
}

struct CloseRow {
  const char* name;
  // Answers queued in order for the boxes that closing raises.
  std::vector<platform::BoxAnswer> answers;
  // In the save dialog (only opened by Save): pick the viewed file, or cancel.
  enum class Dialog { NotOpened, PicksTheFile, Cancelled } dialog;
  // Whether the window is expected still shown afterwards.
  bool staysOpen;
  // Whether the file should hold the edited bytes afterwards.
  bool fileEdited;
};

class CloseWithEditsTest : public HexEditSafetyTest, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseWithEditsTest, ClosingWithUnsavedEditsAsksSaveDiscardOrCancel) {
  const CloseRow& row = GetParam();
  // A QPointer, because closing may delete the viewer and the checks must see that.
  QPointer<ViewWindow> viewer = &EditedViewer("close.bin");
  for (platform::BoxAnswer answer : row.answers) answers_.push_back(answer);
  if (row.dialog == CloseRow::Dialog::PicksTheFile) SaveAsWhenOpen(path_);
  if (row.dialog == CloseRow::Dialog::Cancelled) {
    // Rejecting the dialog through its slot cancels the save as the Cancel button would.
    WhenModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
  }
  viewer->CloseView();
  QApplication::processEvents();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0].text, kModifiedQuestion);
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNoCancel);
  // Open means the viewer still exists and is still shown.
  const bool open = viewer && viewer->isVisible();
  EXPECT_EQ(open, row.staysOpen);
  if (row.staysOpen) {
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->HexModified());
    EXPECT_TRUE(ShowsTheEdit(*viewer));
  }
  const std::string edited = "AZ" + std::string(30, '\x01');
  EXPECT_EQ(Slurp(path_), row.fileEdited ? edited : kOriginal);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseWithEditsTest,
    ::testing::Values(
        CloseRow{"CancelKeepsTheWindowAndItsEdits", {platform::BoxAnswer::Cancel}, CloseRow::Dialog::NotOpened,
                 true, false},
        CloseRow{"DiscardClosesWithoutWriting", {platform::BoxAnswer::No}, CloseRow::Dialog::NotOpened, false,
                 false},
        CloseRow{"SaveWritesThenCloses", {platform::BoxAnswer::Yes, platform::BoxAnswer::Yes},
                 CloseRow::Dialog::PicksTheFile, false, true},
        CloseRow{"SaveCancelledInTheFileDialogKeepsTheWindow", {platform::BoxAnswer::Yes},
                 CloseRow::Dialog::Cancelled, true, false}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(HexEditSafetyTest, ASaveThatCouldNotWriteEveryLineKeepsTheWindowOpenAndModified) {
  QPointer<ViewWindow> viewer = &EditedViewer("cut.bin");
  ASSERT_EQ(truncate(path_.c_str(), 10), 0);  // line 1 no longer whole
  answers_.push_back(platform::BoxAnswer::Yes);  // save the changes
  answers_.push_back(platform::BoxAnswer::Yes);  // write over the changed file all the same
  answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
  SaveAsWhenOpen(path_);
  viewer->CloseView();
  QApplication::processEvents();
  // Four boxes: the modified question, the truncation question, the overwrite question and, last,
  // the list of lines that could not be written.
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[1].text, "File truncated on disk since it was loaded: " + path_ +
                                "\nDo you want to write your changes over it all the same?");
  EXPECT_EQ(boxes_[3].text, UnsavedLinesMessage({LineNumber{0}}));
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->HexModified());
  EXPECT_TRUE(ShowsTheEdit(*viewer));
  // The save wrote nothing: the file keeps its 10 bytes.
  EXPECT_EQ(Slurp(path_), kOriginal.substr(0, 10));
}

TEST_F(HexEditSafetyTest, AnInPlaceSaveLeavesTheFileItsInodeAndTheViewerUnmodified) {
  ViewWindow& viewer = EditedViewer("inode.bin");
  struct stat before {};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  answers_.push_back(platform::BoxAnswer::Yes);  // overwrite
  SaveAsWhenOpen(path_);
  viewer.SaveHexChanges();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File exists, do you want to overwrite it?", "File Saved!"}));
  struct stat after {};
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  // The same inode: the bytes were written into the existing file rather than into a replacement.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(viewer.HexModified());
  EXPECT_FALSE(viewer.HasUnsavedEdits());
  // A finished save empties the list of edited lines.
  EXPECT_TRUE(viewer.Lines().EditedLines().empty());
  EXPECT_TRUE(ShowsTheEdit(viewer));  // now read from the file
}

TEST_F(ViewerSearchTest, ShowInformationReportsTheFileInItsOwnBox) {
  // 1023 bytes, which the box shows as [0k]: the kilobyte figure is not rounded up.
  const std::string path = WriteFile("README", std::string(1023, 'x'));
  ViewWindow& viewer = OpenViewer(path);
  viewer.ShowInformation();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Lorvane - File Information");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::None);
  EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::Ok);
  // rfind from 0 checks the text as a prefix; the modification time that follows varies and is
  // left unchecked.
  EXPECT_EQ(boxes_[0].text.rfind("Name             : " + path +
                                     "\r\n\r\nType             : Unable to identify the file"
                                     "\r\nAssociation      : None"
                                     "\r\n\r\nSize             : 1023 bytes [0k]\r\nLast Modified    : ",
                                 0),
            0u)
      << boxes_[0].text;
}

// One file and what the information box should call its type.
struct FileKindCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* settingsRow;  // nullptr: the settings file has no row for the extension
  // The text expected on the Type row.
  const char* type;
};

// A PNG signature and the start of its header chunk, enough for the content to be read as PNG.
const std::string kPngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);  // the signature and the header chunk, without its check sum

class FileKindTest : public ViewerSearchTest, public ::testing::WithParamInterface<FileKindCase> {};

TEST_P(FileKindTest, InformationNamesTheKindFromSettingsThenSetupsTableThenTheMimeDatabase) {
  const FileKindCase& row = GetParam();
  const std::string path = WriteFile(row.file, row.bytes);
  // The settings row is keyed by the file's extension, as ExtensionOf gives it.
  const std::string extension = ExtensionOf(path);
  if (row.settingsRow != nullptr) {
    // Written under the Extensions section before the viewer opens.
    ASSERT_TRUE(platform::WriteProfileString(settings_.settingsPath, "Extensions", extension,
                                             row.settingsRow));
  }
  ViewWindow& viewer = OpenViewer(path);
  viewer.ShowInformation();
  ASSERT_EQ(boxes_.size(), 1u);
  // The surrounding separators make sure the whole Type row is matched, not just part of it.
  const std::string typeLine = std::string("\r\n\r\nType             : ") + row.type + "\r\n";
  EXPECT_NE(boxes_[0].text.find(typeLine), std::string::npos) << boxes_[0].text;
}

// MIME rows rely on the fixture pointing XDG_DATA_DIRS at the system MIME database. The .qqq rows
// show the content deciding when the extension is unknown. The last two rows show a settings row
// taking precedence.
INSTANTIATE_TEST_SUITE_P(
    BeforeAndAfterSetup, FileKindTest,
    ::testing::Values(
        FileKindCase{"TextFromSetupsTable", "notes.txt", "hello\n", nullptr, "DOS Text file"},
        FileKindCase{"SetupsTableIgnoresLetterCase", "NOTES.Txt", "hello\n", nullptr, "DOS Text file"},
        FileKindCase{"ShellScriptFromMime", "run.sh", "#!/bin/sh\necho hi\n", nullptr, "shell script"},
        FileKindCase{"PythonFromMime", "tool.py", "#!/usr/bin/env python3\nprint('hi')\n", nullptr,
                     "Python 3 script"},
        FileKindCase{"LogFromMime", "run.log", "started\n", nullptr, "application log"},
        FileKindCase{"PdfFromMime", "paper.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", nullptr, "PDF document"},
        FileKindCase{"PngFromMime", "dot.png", kPngStart, nullptr, "PNG image"},
        FileKindCase{"FirstBytesNameAnUnknownExtension", "dot.qqq", kPngStart, nullptr, "PNG image"},
        FileKindCase{"UnknownDataStaysUnidentified", "blob.qqq", std::string("\0\x01\x02\x03\xff", 5),
                     nullptr, "Unable to identify the file"},
        FileKindCase{"SettingsRowWinsOverMime", "run.sh", "#!/bin/sh\n", "Bourne shell script",
                     "Bourne shell script"},
        FileKindCase{"SettingsRowWinsOverSetupsTable", "notes.txt", "hello\n", "Notes",
                     "Notes"}),
    [](const ::testing::TestParamInfo<FileKindCase>& p) { return p.param.name; });

}  // namespace
}  // namespace lorvane::testing
