/*
 * Drives ViewWindow through the ViewerTest fixture. Each test opens a viewer on a file written
 * into the fixture's temp dir and acts on it through its methods, keys or mouse. It then checks
 * the list box, the window title, the saved settings and the message boxes the recorder captured.
 * Boxes are answered from answers_, which a test fills before the call that raises them; once the
 * queue is empty the recorder answers No. Parameterised suites cover load failures, disk changes,
 * picture detection and byte cells, and each row names its case through the lambda given to
 * INSTANTIATE_TEST_SUITE_P.
 */
#include "platform/profile.h"
#include "viewer/lg_list_box.h"
#include "viewer/search.h"
#include "byte_glyphs.h"
#include "viewer_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

using ::testing::ElementsAre;

// Adds nothing to ViewerTest; the derived suites below share its temp dir, settings and box
// recorder through it.
class ViewWindowTest : public ViewerTest {};

TEST_F(ViewWindowTest, AFileThatCannotBeReadIsReportedAndTheViewerStaysUsable) {
  // The file is never created, so the load fails with the "not found" reason.
  const std::string missing = (dir_ / "no such file.txt").string();
  ViewWindow& viewer = OpenViewer(missing);
  EXPECT_THAT(BoxTexts(), ElementsAre("Error loading " + missing + ": not found"));
  EXPECT_FALSE(viewer.Loaded());
  EXPECT_EQ(boxes_.front().caption, "Lorvane Error");
  // The title is still the path, even though nothing was loaded.
  EXPECT_EQ(viewer.windowTitle().toStdString(), missing);
  EXPECT_EQ(viewer.List().ShownLineCount(), lorvane::LineCount{0});
  // On an empty list, asking for a line past the end leaves the current line at 0 rather than
  // failing.
  viewer.SelectLine(lorvane::LineNumber{4});
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{0});
  // End and SelectAll on zero lines have no expectation: reaching the end of the test without a
  // crash is the check.
  QTest::keyClick(&viewer.List(), Qt::Key_End);
  viewer.SelectAll();
}

TEST_F(ViewWindowTest, AFileBeyondFourGigabytesOpensInHexWithWiderAddressesThroughout) {
  const std::string huge = (dir_ / "huge.bin").string();
  {
    // Opening and closing the stream leaves an empty file for resize_file to grow.
    std::ofstream make(huge, std::ios::binary);
  }
  std::filesystem::resize_file(huge, 0x100000010ULL);  // sparse: costs no disk
  // Set before opening, so the first load is already in hex.
  settings_.viewType = ViewMode::Hex;
  ViewWindow& viewer = OpenViewer(huge);
  EXPECT_TRUE(BoxTexts().empty());
  LgListBox& list = viewer.List();
  // 0x100000010 is 4294967312 bytes, and at 16 bytes per hex line that makes 0x10000001 lines.
  ASSERT_EQ(list.ShownLineCount(), lorvane::LineCount{0x10000001});
  viewer.SelectLine(lorvane::LineNumber{268435456});
  EXPECT_EQ(list.CurrentLine(), lorvane::LineNumber{268435456});
  EXPECT_EQ(list.GetLineText(list.CurrentLine()).substr(0, 15), "0001:0000:0000 ");
  EXPECT_EQ(list.GetLineText(lorvane::LineNumber{0}).substr(0, 15), "0000:0000:0000 ");
  // The status row gives the size in decimal and the same 0x100000010 in grouped hex.
  EXPECT_NE(list.GetStatusText().find("Size: 4294967312 chars / 0001:0000:0010 hex"), std::string::npos)
      << list.GetStatusText();
  // The byte columns move right by the five characters the address grew.
  EXPECT_EQ(ComputeHexTabStops(8, 3)[0], ComputeHexTabStops(8)[0] + 5 * 8);
  // The last stop checked moves by the same 40 as the first.
  EXPECT_EQ(ComputeHexTabStops(8, 3)[17], ComputeHexTabStops(8)[17] + 5 * 8);
}

// One way a load can fail: how to make the path, and the reason expected after "Error loading
// <path>: ".
struct LoadFailureRow {
  const char* name;
  // Makes the thing to load inside `dir` and returns its path.
  std::function<std::string(const std::filesystem::path& dir)> make;
  const char* reason;
  bool needsPermissions;  // root reads everything, so the row means nothing for root
};

class LoadFailureTest : public ViewWindowTest, public ::testing::WithParamInterface<LoadFailureRow> {};

TEST_P(LoadFailureTest, ErrorLoadingSaysWhy) {
  const LoadFailureRow& row = GetParam();
  // Root ignores mode 0, so the NoPermission row would load the file and fail its check; it is
  // skipped instead.
  if (row.needsPermissions && geteuid() == 0) GTEST_SKIP() << "running as root";
  // make runs inside the test, so whatever it creates lands in this test's fresh dir_.
  const std::string path = row.make(dir_);
  ViewWindow& viewer = OpenViewer(path);
  // Exactly one box, whose text joins the path and the row's reason.
  EXPECT_THAT(BoxTexts(), ElementsAre("Error loading " + path + ": " + row.reason));
  EXPECT_FALSE(viewer.Loaded());
  EXPECT_EQ(viewer.List().ShownLineCount(), lorvane::LineCount{0});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LoadFailureTest,
    ::testing::Values(
        LoadFailureRow{"Missing", [](const auto& dir) { return (dir / "absent.txt").string(); },
                       "not found", false},
        LoadFailureRow{"Directory", [](const auto& dir) { return dir.string(); },
                       "it is a directory", false},
        // A FIFO would keep the load waiting for a writer that never comes.
        LoadFailureRow{"Fifo",
                       [](const auto& dir) {
                         const std::string path = (dir / "pipe").string();
                         // EXPECT_EQ rather than ASSERT, because gtest's fatal assertions only
                         // compile in functions returning void and this lambda returns the path.
                         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                         return path;
                       },
                       "not a regular file", false},
        LoadFailureRow{"NoPermission",
                       [](const auto& dir) {
                         const std::string path = (dir / "secret.txt").string();
                         std::ofstream(path) << "x\n";
                         // The temporary ofstream has written and closed before chmod; mode 0
                         // takes away every permission, the owner's read included.
                         chmod(path.c_str(), 0);
                         return path;
                       },
                       "no permission to read it", true}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// One kind of change made to the watched file while the viewer has it open, the notice expected in
// the box and the status row, and the first line after a reload.
struct DiskChangeRow {
  const char* name;
  std::function<void(const std::string& path)> change;
  const char* notice;
  const char* lineOneAfterReload;
};

class DiskChangeTest : public ViewWindowTest, public ::testing::WithParamInterface<DiskChangeRow> {};

TEST_P(DiskChangeTest, AChangeOnDiskIsShownAndReloadIsOfferedOnce) {
  const DiskChangeRow& row = GetParam();
  const std::string path = NumberedLines("watched.txt", 40);
  ViewWindow& viewer = OpenViewer(path);
  // Before any change, a check finds nothing and shows no box.
  viewer.CheckDisk();
  EXPECT_TRUE(boxes_.empty());
  row.change(path);
  // No declines the reload, so the notice stays for the checks that follow.
  answers_.push_back(platform::BoxAnswer::No);
  viewer.CheckDisk();
  EXPECT_THAT(BoxTexts(), ElementsAre(std::string(row.notice) + ": " + path + "\nDo you want to reload it?"));
  // rfind from position 0 tests that the status text begins with the notice followed by " |
  // Line:".
  EXPECT_EQ(viewer.List().GetStatusText().rfind(std::string(row.notice) + " | Line:", 0), 0u)
      << viewer.List().GetStatusText();
  // Asked once per change; the status row keeps saying it, keys or not.
  viewer.CheckDisk();
  QTest::keyClick(&viewer.List(), Qt::Key_Down);
  // Still one box: neither the repeated check nor the Down key asked again.
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(viewer.List().StatusNotice(), row.notice);

  // The reload clears the notice and reads the changed contents, so the next check has nothing new
  // to report.
  viewer.ReloadFromDisk();
  EXPECT_EQ(viewer.List().StatusNotice(), "");
  EXPECT_EQ(viewer.List().GetLineText(lorvane::LineNumber{0}), row.lineOneAfterReload);
  viewer.CheckDisk();
  EXPECT_EQ(boxes_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DiskChangeTest,
    ::testing::Values(
        DiskChangeRow{"Rewritten",
                      [](const std::string& path) {
                        // In place, and longer than it was: the same file, other contents.
                        std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
                            << "LINE 1\n" + std::string(400, 'x') + "\n";
                      },
                      "File changed on disk", "LINE 1"},
        DiskChangeRow{"Truncated",
                      [](const std::string& path) { std::filesystem::resize_file(path, 12); },
                      "File truncated on disk", "line 1"},
        DiskChangeRow{"Replaced",
                      [](const std::string& path) {
                        // Writing a second file and renaming it over the path puts another file
                        // under the same name, which the viewer reports as replaced rather than
                        // changed.
                        std::ofstream(path + ".new") << "new 1\nnew 2\n";
                        std::filesystem::rename(path + ".new", path);
                      },
                      "File replaced on disk", "new 1"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(ViewWindowTest, YesToTheOfferReloadsTheChangedFile) {
  const std::string path = NumberedLines("watched.txt", 40);
  ViewWindow& viewer = OpenViewer(path);
  // A truncating write: the file now holds only "fresh\n", one line.
  std::ofstream(path) << "fresh\n";
  // Yes to the one offer reloads at once, so the list shows the new contents and no notice.
  answers_.push_back(platform::BoxAnswer::Yes);
  viewer.CheckDisk();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(viewer.List().ShownLineCount(), lorvane::LineCount{1});
  EXPECT_EQ(viewer.List().GetLineText(lorvane::LineNumber{0}), "fresh");
  EXPECT_EQ(viewer.List().StatusNotice(), "");
}

TEST_F(ViewWindowTest, AViewerNoticesAChangeOnDiskByItself) {
  const std::string path = NumberedLines("watched.txt", 40);
  ViewWindow& viewer = OpenViewer(path);
  std::filesystem::resize_file(path, 5);
  // No CheckDisk call here: the viewer's own watching must raise the notice within 10 seconds, and
  // qWaitFor runs the event loop while it waits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.List().StatusNotice().empty(); }, 10000));
  EXPECT_EQ(viewer.List().StatusNotice(), "File truncated on disk");
}

TEST_F(ViewWindowTest, TheTitleIsTheFileNameAndMarksUnpackedFiles) {
  const std::string path = NumberedLines("a.txt", 3);
  EXPECT_EQ(OpenViewer(path).windowTitle().toStdString(), path);
  const std::string unpacked = NumberedLines("member.txt", 3);
  // A viewer of the UnpackedTemp kind prefixes "Unpacked: " to the path.
  EXPECT_EQ(OpenViewer(unpacked, ViewKind::UnpackedTemp).windowTitle().toStdString(),
            "Unpacked: " + unpacked);
  // Opening records the folder of the last file opened, with a trailing slash.
  EXPECT_EQ(shared_.globals.lastFileDir, dir_.string() + "/");
}

TEST_F(ViewWindowTest, SwitchingToHexPutsTheLineHoldingTheSameByteOnTop) {
  // Line 467 begins at file byte 4660 (1-based position 4661).
  std::string text;
  for (int i = 0; i < 466; ++i) text += "123456789\n";
  for (int i = 0; i < 400; ++i) text += "0123456789abcde\n";
  ViewWindow& viewer = OpenViewer(WriteFile("f.txt", text));
  viewer.SelectLine(lorvane::LineNumber{466});
  ASSERT_EQ(viewer.Lines().LineAt(lorvane::LineNumber{466})->offset, lorvane::FileOffset{4660});
  settings_.viewType = ViewMode::Hex;
  // The mode has changed in settings_, and the reload must carry the current byte over to the hex
  // layout.
  viewer.Reload(true);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{291});
  // The matched line is also put at the top of the view.
  EXPECT_EQ(viewer.List().TopLine(), lorvane::LineNumber{291});
  EXPECT_EQ(viewer.List().GetLineText(lorvane::LineNumber{291}).substr(0, 9), "0000:1230");
  EXPECT_TRUE(viewer.List().HexTabStops());
}

TEST_F(ViewWindowTest, ReloadingWithTheLastLineCurrentKeepsTheLastLineCurrent) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 500));
  // The End key sent through the viewer makes the last of the 500 lines, index 499, current.
  viewer.ForwardKey(Qt::Key_End);  // End
  ASSERT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{499});
  viewer.Reload(false);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{499});
  // After the reload the last line is both current and top line.
  EXPECT_EQ(viewer.List().TopLine(), lorvane::LineNumber{499});
}

TEST_F(ViewWindowTest, RebuildingReturnsToLineOne) {
  ViewWindow& viewer = OpenViewer(WriteFile("f.txt", "a\tb\nc\n"));
  viewer.SelectLine(lorvane::LineNumber{1});
  settings_.expandTabs = false;
  settings_.showEdit = true;
  // Both option changes alter how lines are drawn; Rebuild lays them out again and puts the
  // current line back at 0.
  viewer.Rebuild();
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{0});
  // With tabs not expanded and showEdit on, the tab and the line feed are spelled out as [TB] and
  // [LF].
  EXPECT_EQ(viewer.List().GetLineText(lorvane::LineNumber{0}), "a[TB]b[LF]");
}

TEST_F(ViewWindowTest, ClosingThreeViewersRotatesTheRecentFiles) {
  const std::string a = NumberedLines("A.txt", 2), b = NumberedLines("B.txt", 2),
                    c = NumberedLines("C.txt", 2);
  for (const std::string& path : {a, b, c}) {
    ViewWindow& viewer = OpenViewer(path);
    // The spy must be attached before CloseView, which sends the signal while closing.
    QSignalSpy spy(&viewer, &ViewWindow::updateRecentFiles);
    viewer.CloseView();
    EXPECT_EQ(spy.count(), 1);
  }
  // Runs pending events so whatever the closes queued is done before the settings file is read.
  QApplication::processEvents();
  // Most recently closed first: C, then B, then A.
  EXPECT_EQ(ReadSetting("File1"), c);
  EXPECT_EQ(ReadSetting("File2"), b);
  EXPECT_EQ(ReadSetting("File3"), a);
  // The in-memory settings agree with the file.
  EXPECT_EQ(settings_.file1, c);
  EXPECT_EQ(settings_.file3, a);
}

TEST_F(ViewWindowTest, ClosingAnUnpackedViewerDeletesItsFileAndLeavesTheRecentFiles) {
  const std::string member = NumberedLines("member.txt", 2);
  ViewWindow& viewer = OpenViewer(member, ViewKind::UnpackedTemp);
  QSignalSpy spy(&viewer, &ViewWindow::updateRecentFiles);
  viewer.CloseView();
  // Closing an unpacked viewer deletes its file and sends no recent-files update.
  EXPECT_FALSE(std::filesystem::exists(member));
  EXPECT_EQ(spy.count(), 0);
  // The key is absent, so ReadSetting returns its "<missing>" default.
  EXPECT_EQ(ReadSetting("File1"), "<missing>");
}

TEST_F(ViewWindowTest, SelectLineZeroAndScrollingUpFromLineOneStayOnLineOne) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  // -1 is before the first line and clamps to 0; ScrollOneLine(false) moves up and
  // ScrollOneLine(true) down, each stopping at the ends.
  viewer.SelectLine(lorvane::LineNumber{-1});
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{0});
  viewer.ScrollOneLine(false);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{0});
  viewer.ScrollOneLine(true);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{1});
  // 98 is past the ten lines and clamps to the last one, 9.
  viewer.SelectLine(lorvane::LineNumber{98});
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{9});
  viewer.ScrollOneLine(true);
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{9});
}

TEST_F(ViewWindowTest, ReportPositionAndFetchLineTextAnswerThroughTheExchange) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.SelectLine(lorvane::LineNumber{3});
  EXPECT_EQ(viewer.CurrentLine(), lorvane::LineNumber{3});
  EXPECT_EQ(viewer.LineTotal(), lorvane::LineCount{10});
  EXPECT_EQ(viewer.LineText(lorvane::LineNumber{6}), "line 7");
}

TEST_F(ViewWindowTest, ANewViewerForgetsTheSearchTextAndStartsWithATextSearch) {
  shared_.search.searchText = "needle";
  // Stale search state is left in the shared state before the viewer opens.
  shared_.search.kind = SearchKind::HexChars;
  OpenViewer(NumberedLines("f.txt", 3));
  // Opening a viewer clears the shared search text and resets the kind to plain text.
  EXPECT_EQ(shared_.search.searchText, "");
  EXPECT_EQ(shared_.search.kind, SearchKind::PlainText);
}

TEST_F(ViewWindowTest, SelectAllSelectsEveryLineWithoutMovingTheCurrentLine) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.SelectLine(lorvane::LineNumber{2});
  viewer.SelectAll();
  EXPECT_EQ(viewer.List().SelectionStart(), lorvane::LineNumber{0});
  EXPECT_EQ(viewer.List().SelectionEnd(), lorvane::LineNumber{9});
  EXPECT_EQ(viewer.List().CurrentLine(), lorvane::LineNumber{2});
}

struct ImageRow {
  const char* name;
  const char* bytes;
  FileType type;
};

class ShownPictureTest : public ViewerTest, public ::testing::WithParamInterface<ImageRow> {};

TEST_P(ShownPictureTest, AnswersThePathOnlyForImageFiles) {
  const std::string path = WriteFile("file.bin", GetParam().bytes);
  ViewWindow& viewer = OpenViewer(path);
  const std::optional<ViewWindow::Picture> picture = viewer.ShownPicture();
  // Only Unknown rows expect no picture; the dots fill out the bytes after each signature.
  ASSERT_EQ(picture.has_value(), GetParam().type != FileType::Unknown);
  if (picture) {
    EXPECT_EQ(picture->type, GetParam().type);
    EXPECT_EQ(picture->path, path);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShownPictureTest,
                         ::testing::Values(ImageRow{"Text", "hello\n", FileType::Unknown},
                                           ImageRow{"Gif", "GIF89a....", FileType::Gif},
                                           ImageRow{"Bitmap", "BM......", FileType::Bitmap}),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(ViewWindowTest, DoubleClickOnATextLineOpensTheConversionUnlessTheEditionIsZelkon) {
  int calls = 0;
  FileOffset start;
  int count = 0;
  // Records each call the viewer makes to open the hex conversion: how often, from which offset
  // and for how many bytes.
  const ViewWindow::HexConversionOpener opener = [&](ViewWindow&, const std::string&, FileOffset s, int n) {
        ++calls;
        start = s;
        count = n;
      };
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "StatusLine", "False");
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.SetHexConversionOpener(opener);
  LgListBox& list = viewer.List();
  const int y = list.RowHeight() * 2 + list.RowHeight() / 2;  // line 3
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, y));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(start, FileOffset{14});  // the 15th byte
  EXPECT_EQ(count, 6);
  settings_.customer = "Zelkon";
  // The customer is changed after the viewer opened, and this click makes no call, so the edition
  // is checked at the time of the click.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, y));
  EXPECT_EQ(calls, 1);
}

TEST_F(ViewWindowTest, ShowStatusRowFollowsTheSetting) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  EXPECT_TRUE(viewer.List().StatusRow());
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "StatusLine", "False");
  // ShowStatusRow reads the setting again and hides the row.
  viewer.ShowStatusRow();
  EXPECT_FALSE(viewer.List().StatusRow());
}

TEST_F(ViewWindowTest, TheFontSettingChoosesTheListFont) {
  // The -20 height gives pixel size 20, 700 is the weight and the 1 after it the italic flag, as
  // the checks below show.
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "Font",
                               "DejaVu Sans Mono,-20,0,0,0,700,1,0,0,0,0,0,0,49");
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  const QFont& font = viewer.List().ListFont();
  EXPECT_EQ(font.family(), "DejaVu Sans Mono");
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(shared_.globals.fontDescription.weight, 700);
  shared_.globals.fontDescription.height = -30;
  // ApplyFont takes the font from the shared description: height -30 gives pixel size 30, and the
  // print description gets the same height.
  viewer.ApplyFont();
  EXPECT_EQ(viewer.List().ListFont().pixelSize(), 30);
  EXPECT_EQ(shared_.globals.printFontDescription.height, -30);
}

}  // namespace
}  // namespace lorvane::testing

namespace lorvane::testing {
namespace {

TEST_F(ViewWindowTest, TheTitleShowsTheLoadingProgressThenTheFileName) {
  // 3 * 8192 = 24576 bytes: at least one progress title must come between the first title and the
  // last.
  const std::string path = WriteFile("three-blocks.txt", std::string(3 * 8192, 'x'));
  // Built by hand rather than through OpenViewer, so the title signal is connected before show()
  // and every title change is captured.
  auto* viewer = new ViewWindow(path, ViewKind::OrdinaryFile, settings_, shared_);
  // Kept in viewers_ so that TearDown deletes it.
  viewers_.push_back(viewer);
  QStringList titles;
  QObject::connect(viewer, &QWidget::windowTitleChanged,
                   [&titles](const QString& title) { titles.append(title); });
  viewer->show();
  ASSERT_GE(titles.size(), 3);
  EXPECT_EQ(titles.front(), "Lorvane");
  EXPECT_EQ(titles.back(), QString::fromStdString(path));
  // The report just before the file name is always 100%.
  EXPECT_EQ(titles[titles.size() - 2], "Reading file: 100% complete");
  // However often the loader reports, each report is one percentage in three places.
  const QRegularExpression progress(QStringLiteral("^Reading file: [ \\d]{2}\\d% complete$"));
  // Every middle title must match: the percentage is right-aligned in three characters, so 7%
  // reads "Reading file:   7% complete".
  for (qsizetype i = 1; i + 1 < titles.size(); ++i) {
    EXPECT_TRUE(progress.match(titles[i]).hasMatch()) << titles[i].toStdString();
  }
}

struct CellRow {
  const char* name;
  unsigned char byte;
  char32_t shown;
};

// Tests the free function CellCharacter, so no viewer or fixture is needed.
class CellCharacterTest : public ::testing::TestWithParam<CellRow> {};

TEST_P(CellCharacterTest, EveryByteShowsAsOneVisibleCharacter) {
  // Control bytes map to the Unicode control pictures, 0 to U+2400 and 9 to U+2409, with DEL at
  // U+2421. 0x80 is the euro sign, bytes with no character such as 0x81 and 0x9D show U+FFFD, and
  // 0xE9 keeps its Latin-1 value.
  EXPECT_EQ(CellCharacter(GetParam().byte), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, CellCharacterTest,
                         ::testing::Values(CellRow{"Letter", 'A', U'A'},
                                           CellRow{"Tab", 9, U'\u2409'},
                                           CellRow{"Nul", 0, U'\u2400'},
                                           CellRow{"Delete", 0x7F, U'\u2421'},
                                           CellRow{"Euro", 0x80, U'\u20AC'},
                                           CellRow{"Undefined81", 0x81, U'\uFFFD'},
                                           CellRow{"Undefined9D", 0x9D, U'\uFFFD'},
                                           CellRow{"LatinSmallEAcute", 0xE9, U'\u00E9'}),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

}  // namespace
}  // namespace lorvane::testing
