/*
 * Checks the frame's menu structure against fixed tables. Each row gives a popup position, an
 * entry index, the command number kept in the action's data and its exact text. Other tests check
 * check marks read from settings, which commands are greyed with and without a viewer, the wait
 * until a large file is indexed in full, the restricted edition chosen by the Customer setting,
 * and that each shortcut belongs to exactly one action.
 */
#include "frame_fixture.h"

#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

namespace lorvane::testing {
namespace {

QAction* BarEntry(FrameWindow& frame, int position) {
  // QList::value returns nullptr when the position is out of range.
  return frame.menuBar()->actions().value(position);
}

QAction* Item(FrameWindow& frame, int popup, int index) {
  QAction* entry = BarEntry(frame, popup);
  // Gives nullptr, so the test fails cleanly on a missing entry or on Execute, which has no popup.
  if (!entry || !entry->menu()) return nullptr;
  return entry->menu()->actions().value(index);
}

struct MenuRow {
  const char* name;
  int popup;
  int index;
  int command;  // 0: a separator
  const char* text;
};

// Separator rows only check isSeparator, so their text is left empty.
const MenuRow kMenuRows[] = {
    {"OpenFileFirstInFile", 0, 0, 101, "&Open File"},
    {"SaveFileSecondInFile", 0, 1, 125, "&Save File"},
    {"SeparatorAfterSaveContents", 0, 3, 0, ""},
    {"ShowInformationWithItsKey", 0, 5, 107, "Show &Information\t Ctrl+I"},
    {"ExitBeforeLastSeparator", 0, 8, 102, "E&xit"},
    {"LastFileSeparator", 0, 9, 0, ""},
    {"ScrollAllDown", 1, 6, 140, "Scroll all &Down 1 line\t Shift+DnArrow"},
    {"ContinueCompareLast", 2, 12, 143, "Con&tinue Compare\t Alt+C"},
    {"NextItemFromSearch", 2, 8, 122, "&Next Item from Search\t Shift+PgDn"},
    {"ExtractTextOnly", 3, 3, 145, "&Extract Text Only from File\t Ctrl+E"},
    {"ListContents", 3, 5, 182, "&List Contents of Zip,Lzh"},
    {"ReplaceNonVisible", 4, 1, 114, "&Replace Non-Visible Chars with: ~"},
    {"ZentrakFifth", 4, 5, 183, "&Zentrak"},
    {"VerticalTile", 6, 1, 137, "&Vertical Tile"},
    {"CloseAllMdi", 6, 7, 24338, "Close A&ll"},
    {"HelpIndex", 7, 0, 901, "&Index\t  F1"},
    {"About", 7, 3, 109, "&About..."},
};

class MenuRows : public FrameTest, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(MenuRows, ItemStandsAtItsPositionWithItsTextAndCommand) {
  FrameWindow& frame = MakeFrame();
  const MenuRow& row = GetParam();
  QAction* item = Item(frame, row.popup, row.index);
  ASSERT_NE(item, nullptr);
  if (row.command == 0) {
    EXPECT_TRUE(item->isSeparator());
    return;
  }
  EXPECT_EQ(item->text().toStdString(), row.text);
  // Actions are matched by the command number in their data, not by text alone.
  EXPECT_EQ(item->data().toInt(), row.command);
}

INSTANTIATE_TEST_SUITE_P(Frame, MenuRows, ::testing::ValuesIn(kMenuRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrameTest, MenuBarHasEightEntriesWithExecuteAsACommandOnTheBar) {
  FrameWindow& frame = MakeFrame();
  const QList<QAction*> bar = frame.menuBar()->actions();
  ASSERT_EQ(bar.size(), 8);
  const char* titles[] = {"&File", "&Edit", "&Search", "&View", "&Options", "E&xecute",
                          "&Window", "&Help"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bar[i]->text().toStdString(), titles[i]) << i;
  // Execute at position 5 is a command on the bar itself, with no popup, and keeps its number like
  // a menu item.
  EXPECT_EQ(bar[5]->menu(), nullptr);
  EXPECT_EQ(bar[5]->data().toInt(), 108);
}

TEST_F(FrameTest, CheckMarksFollowTheStoredSettings) {
  // Settings values are matched case-sensitively: "True" counts, and "true" does not.
  WriteSettings({{"ViewType", "Hex"}, {"ShowEdit", "True"}, {"Replace", "true"}});
  FrameWindow& frame = MakeFrame();
  EXPECT_FALSE(frame.CommandAction(Command::AsciiView)->isChecked());
  EXPECT_TRUE(frame.CommandAction(Command::HexView)->isChecked());
  EXPECT_TRUE(frame.CommandAction(Command::ExposeEditing)->isChecked());
  // "true" in lower case is not "True".
  EXPECT_FALSE(frame.CommandAction(Command::ReplaceNonVisible)->isChecked());
  // An absent StatusLine is on.
  EXPECT_TRUE(frame.CommandAction(Command::ShowStatusLine)->isChecked());
}

TEST_F(FrameTest, CommandsThatNeedAViewerStandGreyedWithoutOneAndTheFramesOwnWorkIsLive) {
  FrameWindow& frame = MakeFrame();
  const Command greyed[] = {Command::Search,          Command::Repeat,
                            Command::SearchAll,       Command::RepeatSearchAll,
                            Command::DisplayImage,    Command::ListArchive,
                            Command::SaveFile,        Command::CloseWindow,
                            Command::NextWindow,      Command::Execute};
  for (Command c : greyed) EXPECT_FALSE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  const Command working[] = {Command::OpenFile,      Command::Exit,          Command::AsciiView,
                             Command::HexView,       Command::RawAsciiView,  Command::TextOnlyView,
                             Command::About,         Command::ChangeFont,    Command::ShowStatusLine,
                             Command::ExposeEditing, Command::ReplaceNonVisible,
                             Command::VerticalTile,  Command::HorizontalTile, Command::Cascade,
                             Command::ArrangeIcons,  Command::CloseAll,      Command::HelpIndex,
                             Command::HelpHotKeys,   Command::Preferences,   Command::Zentrak,
                             Command::CompareAllViews, Command::ContinueCompare,
                             Command::SearchDiskFiles, Command::SearchDiskWords,
                             Command::SearchDirectory, Command::NextSearchItem,
                             Command::PreviousSearchItem};
  for (Command c : working) EXPECT_TRUE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
}

TEST_F(FrameTest, ViewerCommandsComeAliveWithAViewerAndGreyAgainWhenItCloses) {
  FrameWindow& frame = MakeFrame();
  const Command rows[] = {Command::ShowInformation, Command::Print,       Command::SaveContents,
                          Command::GotoLine,        Command::ScrollAllDown, Command::Iconize,
                          Command::Search,          Command::CopyToClipboard, Command::Execute,
                          Command::CloseWindow,     Command::KeyDown};
  for (Command c : rows) EXPECT_FALSE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 5)));
  for (Command c : rows) EXPECT_TRUE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  frame.RunCommand(Command::CloseWindow);
  QApplication::processEvents();
  ASSERT_EQ(frame.OpenWindowCount(), 0);
  for (Command c : rows) EXPECT_FALSE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
}

TEST_F(FrameTest, PrintSaveAndCompareWaitUntilALargeFileIsIndexedWhole) {
  // Large enough that its index is still growing in the background when the window opens.
  const std::string big = (dir_ / "big.log").string();
  {
    std::FILE* out = std::fopen(big.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string line(79, 'x');
    // 300 MiB split into 80-byte lines (79 x's and a newline) gives 3,932,160 lines.
    for (int i = 0; i < 300 * 1024 * 1024 / 80; ++i) std::fprintf(out, "%s\n", line.c_str());
    ASSERT_EQ(std::fclose(out), 0);
  }
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, big));
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  // A print, a saved copy or a comparison of part of the file would pass for the whole.
  const Command whole[] = {Command::Print, Command::SaveContents, Command::CompareAllViews,
                           Command::ContinueCompare};
  // Indexing is checked first; if it had already finished, the greyed checks that follow would
  // prove nothing.
  ASSERT_TRUE(viewer->Indexing());
  for (Command c : whole) EXPECT_FALSE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  // Search is allowed while indexing goes on; only commands that use the whole file are held back.
  EXPECT_TRUE(frame.CommandAction(Command::Search)->isEnabled());
  // The window takes in the end of the index at its next look.
  ASSERT_TRUE(QTest::qWaitFor([&frame] { return frame.CommandAction(Command::Print)->isEnabled(); }, 60000));
  EXPECT_FALSE(viewer->Indexing());
  for (Command c : whole) EXPECT_TRUE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  // Deletes the large file right away, ahead of TearDown's own clean-up.
  std::filesystem::remove(big);
}

TEST_F(FrameTest, ZelkonEditionGreysExecuteTheViewItemsAfterAsciiAndZentrak) {
  WriteSettings({{"Customer", "Zelkon"}});
  FrameWindow& frame = MakeFrame();
  // The Execute entry on the bar is disabled.
  EXPECT_FALSE(BarEntry(frame, 5)->isEnabled());
  EXPECT_TRUE(Item(frame, 3, 0)->isEnabled());
  // View items 1 to 5 are greyed, and only item 0 stays enabled.
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(Item(frame, 3, i)->isEnabled()) << i;
  // Options item 5 is Zentrak; the item after it stays enabled.
  EXPECT_FALSE(Item(frame, 4, 5)->isEnabled());
  EXPECT_TRUE(Item(frame, 4, 6)->isEnabled());
}

struct AcceleratorRow {
  const char* name;
  const char* keys;
  int command;
};

const AcceleratorRow kAcceleratorRows[] = {
    {"CtrlHIsHexView", "Ctrl+H", 104},      {"CtrlIIsShowInformation", "Ctrl+I", 107},
    {"TabIsItsOwnKey", "Tab", 158},         {"BackspaceIsItsOwnKey", "Backspace", 159},
    {"AltCContinuesCompare", "Alt+C", 143}, {"ShiftF3RepeatsInAll", "Shift+F3", 144},
    {"ShiftPgUpIsPrevious", "Shift+PgUp", 123}, {"DownIsForwarded", "Down", 150},
    {"F1IsHelp", "F1", 901},                {"CtrlSSelectsAll", "Ctrl+S", 117},
    {"CtrlOOpens", "Ctrl+O", 101},          {"CtrlWClosesTheWindow", "Ctrl+W", 136},
    {"CtrlQExits", "Ctrl+Q", 102},          {"CtrlF6GoesToTheNextWindow", "Ctrl+F6", 24339},
};

class AcceleratorRows : public FrameTest, public ::testing::WithParamInterface<AcceleratorRow> {};

TEST_P(AcceleratorRows, KeyGivesItsCommand) {
  FrameWindow& frame = MakeFrame();
  const AcceleratorRow& row = GetParam();
  const QKeySequence keys(row.keys);
  int found = 0;
  int count = 0;
  // Every action under the frame is searched, not just the menu items, so shortcuts held by
  // unlisted actions are caught too.
  for (QAction* action : frame.findChildren<QAction*>()) {
    if (action->shortcut() == keys) {
      found = action->data().toInt();
      ++count;
    }
  }
  // Exactly one action may hold the key; with two, the command of the last one found would hide
  // the clash.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(found, row.command);
}

INSTANTIATE_TEST_SUITE_P(Frame, AcceleratorRows, ::testing::ValuesIn(kAcceleratorRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lorvane::testing
