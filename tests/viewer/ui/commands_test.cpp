/*
 * Drives the viewer's commands on a ViewWindow opened by the ViewerTest fixture: go to line,
 * execute, copy to the clipboard and the file dialogs. Modal dialogs are answered by callbacks
 * handed to WhenModal before the command that opens them. The message boxes each command raises
 * are read back through boxes_ and BoxTexts(). Execute tests write a shell script that records its
 * arguments in a marker file and then wait for that file, since the program runs as its own
 * process. Parameterised tables cover the answers to go to line and the ways execute can fail.
 */
#include "platform/profile.h"
#include "viewer/file_dialogs.h"
#include "viewer/lg_list_box.h"
#include "viewer/search_commands.h"
#include "viewer_fixture.h"
#include "pick_file.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace lorvane::testing {
namespace {

using ::testing::ElementsAre;

// Adds helpers for the go-to-line box and for programs started by Execute, and keeps the box's
// prompt and hint texts for the tests to check.
class CommandsTest : public ViewerTest {
 protected:
  // Answers the go-to-line box with `answer`, or cancels it when `answer` is null.
  void GotoLineAnswering(ViewWindow& viewer, const char* answer) {
    // The answer is registered before GotoLine is called, so it is in place when the box opens.
    // The prompt and hint are read before any click closes the box.
    WhenModal([this, answer](QWidget* dialog) {
      prompt_ = Control<QLabel>(dialog, "promptLabel")->text().toStdString();
      hint_ = Control<QLabel>(dialog, "hintLabel")->text().toStdString();
      if (answer == nullptr) {
        Control<QPushButton>(dialog, "cancelButton")->click();
        return;
      }
      Control<QLineEdit>(dialog, "answerEdit")->setText(QString::fromLatin1(answer));
      Control<QPushButton>(dialog, "okButton")->click();
    });
    viewer.GotoLine();
  }

  // An executable script that writes its arguments into `marker`.
  std::string RecordingProgram(const std::string& name, const std::string& marker) {
    // The script prints each argument followed by '|', so a name with a blank stays one entry. "a
    // b" gives "a b|", and no arguments give a lone "|".
    const std::string path =
        WriteFile(name, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker + "'\n");
    // Without the execute bit the script could not be started; chmod's result is not checked.
    chmod(path.c_str(), 0755);
    return path;
  }

  // Polls up to 500 times at 10 ms, about 5 seconds, for the marker. The extra 20 ms gives the
  // script time to finish writing after the redirection has created the file. If the file never
  // appears, an empty string is returned.
  static std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string prompt_, hint_;
};

// One answer to the go-to-line box, with the current line and top line expected after it.
struct GotoRow {
  const char* name;
  const char* answer;  // null: cancelled
  LineNumber current;
  std::optional<LineNumber> top;  // none: where moving to the last line leaves the view
};

class GotoLineTest : public CommandsTest, public ::testing::WithParamInterface<GotoRow> {};

TEST_P(GotoLineTest, MovesOnlyForAPositiveNumber) {
  const GotoRow& row = GetParam();
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 200));
  viewer.SelectLine(lorvane::LineNumber{2});
  GotoLineAnswering(viewer, row.answer);
  EXPECT_EQ(prompt_, "Goto Line Number:");
  EXPECT_EQ(hint_, "(Line Range is 1 to 200)");
  EXPECT_EQ(viewer.List().CurrentLine(), row.current);
  // The top expected when the last line, 0-based 199, is current. With 20 visible rows it is 199 -
  // 18 = 181.
  const LineNumber lastLineTop = LineNumber{199} - LineCount{viewer.List().VisibleRows() - 2};
  EXPECT_EQ(viewer.List().TopLine(), row.top.value_or(lastLineTop));
  EXPECT_TRUE(boxes_.empty());
}

// "PastTheEnd" asks for 5000 and lands on the last line, 199. "Reachable" moves to 119 and puts it
// at the top.
INSTANTIATE_TEST_SUITE_P(Answers, GotoLineTest,
                         ::testing::Values(GotoRow{"Cancelled", nullptr, LineNumber{2}, LineNumber{0}},
                                           GotoRow{"Zero", "0", LineNumber{2}, LineNumber{0}},
                                           GotoRow{"Text", "abc", LineNumber{2}, LineNumber{0}},
                                           GotoRow{"Negative", "-5", LineNumber{2}, LineNumber{0}},
                                           GotoRow{"Reachable", "120", LineNumber{119}, LineNumber{119}},
                                           GotoRow{"PastTheEnd", "5000", LineNumber{199}, std::nullopt}),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// "README" has no dot, so Execute starts nothing and shows exactly one box.
TEST_F(CommandsTest, ExecuteWithoutAnExtensionIsRefused) {
  ViewWindow& viewer = OpenViewer(NumberedLines("README", 2));
  viewer.Execute();
  EXPECT_THAT(BoxTexts(), ElementsAre("No extension on this file, can not execute!"));
}

TEST_F(CommandsTest, ExecuteStartsTheAssociatedProgramWithTheFileName) {
  const std::string marker = (dir_ / "ran").string();
  const std::string program = RecordingProgram("viewer-tool", marker);
  // Stores the association under the upper-case key TXT, while the file's own name ends in ".TXT".
  platform::WriteSystemProfileString("Extensions", "TXT", program + " ^.txt");
  const std::string file = NumberedLines("NOTES ONE.TXT", 2);
  ViewWindow& viewer = OpenViewer(file);
  viewer.Execute();
  EXPECT_TRUE(boxes_.empty());
  // The blank in "NOTES ONE.TXT" must not split the path into two arguments.
  EXPECT_EQ(WaitForFile(marker), file + "|");  // one argument, blank and all
}

// With no [Extensions] entry, Execute falls back to a mimeapps.list default for text/plain, which
// names a desktop entry whose Exec runs the script with "--open %f". The file information box must
// then name the entry's Name and its file name.
TEST_F(CommandsTest, WithoutAnAssociationExecuteUsesTheDesktopDefaultAndTheReportNamesIt) {
  const std::string marker = (dir_ / "ran").string();
  const std::string program = RecordingProgram("desktop-tool", marker);
  std::filesystem::create_directories(dir_ / "xdg-config");
  std::filesystem::create_directories(dir_ / "xdg-data" / "applications");
  WriteFile("xdg-config/mimeapps.list",
            "[Default Applications]\ntext/plain=lorvane-test-viewer.desktop\n");
  WriteFile("xdg-data/applications/lorvane-test-viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=\"" + program +
                "\" --open %f\n");
  const std::string file = NumberedLines("NOTES ONE.txt", 2);
  ViewWindow& viewer = OpenViewer(file);
  viewer.Execute();
  // The streamed text names the first box only when one came, so nothing is read from an empty
  // list.
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
  EXPECT_EQ(WaitForFile(marker), "--open|" + file + "|");

  ShowFileInformation(viewer);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("Association      : Test Viewer (lorvane-test-viewer.desktop)"),
            std::string::npos)
      << boxes_[0].text;
  EXPECT_EQ(boxes_[0].font, platform::BoxFont::FixedPitch);
}

// A file named like a program, TOOL.EXE, that has the execute bit is run itself with no arguments,
// so the marker holds only "|".
TEST_F(CommandsTest, ExecuteOfAProgramFileRunsTheFileItself) {
  const std::string marker = (dir_ / "ran").string();
  const std::string program = RecordingProgram("TOOL.EXE", marker);
  ViewWindow& viewer = OpenViewer(program);
  viewer.Execute();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(WaitForFile(marker), "|");
}

// A file, an optional association, whether the file is executable, and the single error text
// Execute must show.
struct ExecuteFailureRow {
  const char* name;
  const char* file;
  const char* association;  // value of the row for "exe"/"txt" in WIN.INI; null: none
  bool executable;
  const char* message;
};

class ExecuteFailureTest : public CommandsTest,
                           public ::testing::WithParamInterface<ExecuteFailureRow> {};

TEST_P(ExecuteFailureTest, ReportsWhyNothingWasStarted) {
  const ExecuteFailureRow& row = GetParam();
  const std::string file = WriteFile(row.file, "data\n");
  if (row.executable) chmod(file.c_str(), 0755);
  if (row.association != nullptr) {
    platform::WriteSystemProfileString("Extensions", ExtensionOf(file), row.association);
  }
  ViewWindow& viewer = OpenViewer(file);
  viewer.Execute();
  EXPECT_THAT(BoxTexts(), ElementsAre(row.message));
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
}

// A lower-case readme.exe is looked up in the table even though it is executable. GAME.EXE without
// the execute bit cannot run. An association naming a missing path, or a program absent from PATH,
// cannot be started.
INSTANTIATE_TEST_SUITE_P(
    Files, ExecuteFailureTest,
    ::testing::Values(
        ExecuteFailureRow{"LowerCaseExeLooksUpTheTable", "readme.exe", nullptr, true,
                          "No matching application for extension: exe"},
        ExecuteFailureRow{"ExeThatIsNotExecutable", "GAME.EXE", nullptr, false,
                          "Unable to Execute the current file.."},
        ExecuteFailureRow{"AssociationNamesAMissingProgram", "A.TXT",
                          "/nonexistent/notepad.exe ^.txt", false,
                          "Unable to Execute the application matching the current file.."},
        ExecuteFailureRow{"MissingProgramOnThePath", "B.DOC", "no-such-program-lorvane ^.doc",
                          false, "Unable to Execute the application matching the current file.."}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(CommandsTest, CopyToClipboardJoinsTheSelectedLinesWithTheFilesLineFeeds) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.List().SetSelection(lorvane::LineNumber{2}, lorvane::LineNumber{4});
  viewer.CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "line 3\nline 4\nline 5");
}

TEST_F(CommandsTest, CopyToClipboardBeyondItsCapSaysHowMuchWasCopied) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.List().SetSelection(lorvane::LineNumber{1}, lorvane::LineNumber{8});
  // "line 2" ... : six characters a line and one for each line feed; 30 takes four lines.
  CopyToClipboard(viewer, 30);
  // Four lines make 4 × 6 + 3 = 27 characters, the count in the message. A fifth line would make
  // 34, past the cap of 30.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "line 2\nline 3\nline 4\nline 5");
  ASSERT_THAT(BoxTexts(), ElementsAre("The selection is larger than the clipboard takes at once "
                                      "(30 bytes): lines 2 to 5 of 2 to 9 were copied "
                                      "(27 characters)."));
  EXPECT_EQ(boxes_[0].caption, "Lorvane Message");
}

TEST_F(CommandsTest, CopyToClipboardWithinItsCapSaysNothing) {
  ViewWindow& viewer = OpenViewer(NumberedLines("f.txt", 10));
  viewer.List().SetSelection(lorvane::LineNumber{1}, lorvane::LineNumber{4});
  CopyToClipboard(viewer, 30);
  EXPECT_TRUE(boxes_.empty());
}

// 0xE9 and 0x80 read as Windows-1252 give é and the euro sign; in Latin-1, 0x80 would be a control
// character. The final line feed is not copied.
TEST_F(CommandsTest, CopyToClipboardShowsHighBytesInWindows1252) {
  ViewWindow& viewer = OpenViewer(WriteFile("f.txt", "caf\xE9 \x80\n"));
  viewer.CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00e9 \u20ac"));
}

TEST_F(CommandsTest, ChoosingAFileToOpenRemembersItsDirectory) {
  const std::string file = NumberedLines("pick.txt", 1);
  std::string title, startDir;
  WhenModal([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle().toStdString();
    startDir = dialog->directory().absolutePath().toStdString();
    testing_support::PickFile(*dialog, file);
  });
  // Written before the call so the dialog starts in the test directory. The dialog reports that
  // directory without the trailing slash, and the choice writes it back with the slash to both the
  // setting and globals.
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "LastDir", dir_.string() + "/");
  const std::string chosen =
      ChooseFileToOpen({}, SettingsStore(settings_.settingsPath), shared_.globals, ArchiveCheck());
  EXPECT_EQ(title, "Lorvane - Open File");
  EXPECT_EQ(startDir, dir_.string());
  EXPECT_EQ(chosen, file);
  EXPECT_EQ(ReadSetting("LastDir"), dir_.string() + "/");
  EXPECT_EQ(shared_.globals.lastFileDir, dir_.string() + "/");
}

// The long file name forces a wide name column. Each visible column must fit its heading and its
// widest cell, and all columns together must fit the viewport.
TEST_F(CommandsTest, TheFileDialogShowsItsColumnsWhole) {
  NumberedLines("a file with a rather long name to show in the list.txt", 1);
  bool detail = false;
  std::vector<std::string> cut;
  WhenModal([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    detail = dialog->viewMode() == QFileDialog::Detail;
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel& model = *tree->model();
    // The directory is read in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount(tree->rootIndex()) > 0; }, 5000));
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      total += header->sectionSize(column);
      // Each column is at least as wide as its heading and the widest text it holds
      // (the names with their icons).
      int needed = header->sectionSizeHint(column);
      for (int row = 0; row < model.rowCount(tree->rootIndex()); ++row) {
        const QString text = model.index(row, column, tree->rootIndex()).data().toString();
        // The name column also draws an icon; 4 pixels is the gap allowed between icon and text.
        const int icon = column == 0 ? tree->iconSize().width() + 4 : 0;
        needed = std::max(needed, tree->fontMetrics().horizontalAdvance(text) + icon);
      }
      if (header->sectionSize(column) < needed) {
        cut.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
      }
    }
    if (total > tree->viewport()->width()) cut.push_back("all columns together");
    dialog->reject();
  });
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "LastDir", dir_.string() + "/");
  EXPECT_EQ(ChooseFile(FileDialogKind::OpenFile, {}, SettingsStore(settings_.settingsPath)), "");
  EXPECT_TRUE(detail);
  // The streamed message, and so cut.front(), is evaluated only when the expectation fails, and
  // then cut has an entry.
  EXPECT_TRUE(cut.empty()) << cut.front();
}

// An ArchiveCheck that returns true for the picked path makes ChooseFileToOpen answer "*" instead
// of the path. The check receives the full path.
TEST_F(CommandsTest, AnArchiveCheckThatHandlesTheFileAnswersAStar) {
  const std::string file = NumberedLines("pack.zip", 1);
  std::string checked;
  const ArchiveCheck check = [&checked](const std::string& path) {
    checked = path;
    return true;
  };
  WhenModal([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    testing_support::PickFile(*dialog, file);
  });
  EXPECT_EQ(ChooseFileToOpen(" - Pick", SettingsStore(settings_.settingsPath), shared_.globals, check),
            "*");
  EXPECT_EQ(checked, file);
}

// Rejecting the dialog answers an empty string and writes no LastDir, which reads back as
// "<missing>". The BrowseFile kind sets the title.
TEST_F(CommandsTest, CancellingTheFileDialogAnswersNothing) {
  std::string title;
  WhenModal([&](QWidget* widget) {
    title = widget->windowTitle().toStdString();
    qobject_cast<QDialog*>(widget)->reject();
  });
  EXPECT_EQ(ChooseFile(FileDialogKind::BrowseFile, "x.txt", SettingsStore(settings_.settingsPath)),
            "");
  EXPECT_EQ(title, "Lorvane - File Browse");
  EXPECT_EQ(ReadSetting("LastDir"), "<missing>");
}

}  // namespace
}  // namespace lorvane::testing
