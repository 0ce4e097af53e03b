/*
 * Checks the frame's settings-backed commands and window placement: view modes, toggles, font
 * choice, placement across runs, and a settings file that cannot be used. Each test runs a command
 * and then reads back both the stored setting and the visible state, such as an action's check
 * mark, viewer line counts or the frame's geometry. Font choice goes through an injected chooser,
 * and the About dialog is answered by a zero-delay timer because RunCommand blocks in it. Other
 * checks cover the help window, which is created once and kept, and two frames with separate
 * services that share no viewer or search state.
 */
#include "frame_fixture.h"

#include "frame/about_dialog.h"
#include "frame/help_window.h"
#include "viewer/line_store.h"
#include "viewer/view_globals.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFont>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <cstdlib>
#include <sstream>

namespace lorvane::testing {
namespace {

// stored is the value expected under the ViewType key, and mode is the mode the frame and every
// viewer should end up in.
struct ViewModeRow {
  const char* name;
  Command command;
  const char* stored;
  ViewMode mode;
};

const ViewModeRow kViewModeRows[] = {
    {"HexView", Command::HexView, "Hex", ViewMode::Hex},
    {"RawAsciiView", Command::RawAsciiView, "RawAscii", ViewMode::RawAscii},
    {"TextOnlyView", Command::TextOnlyView, "TextOnly", ViewMode::TextOnly},
};

class ViewModeRows : public FrameTest, public ::testing::WithParamInterface<ViewModeRow> {};

TEST_P(ViewModeRows, CommandWritesViewTypeMovesTheCheckAndRebuildsEveryViewer) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 40)));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 40)));
  const ViewModeRow& row = GetParam();
  frame.RunCommand(row.command);
  EXPECT_EQ(ReadSetting("ViewType"), row.stored);
  EXPECT_EQ(frame.CurrentSettings().viewType, row.mode);
  EXPECT_TRUE(frame.CommandAction(row.command)->isChecked());
  // AsciiView is not one of the rows, so its check must be off whatever mode was picked.
  EXPECT_FALSE(frame.CommandAction(Command::AsciiView)->isChecked());
  for (QMdiSubWindow* window : frame.OpenWindows()) {
    auto* viewer = qobject_cast<ViewWindow*>(window->widget());
    ASSERT_NE(viewer, nullptr);
    // Two viewers are open, so a rebuild that reached only the active one would fail here.
    EXPECT_EQ(viewer->Lines().Mode(), row.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Frame, ViewModeRows, ::testing::ValuesIn(kViewModeRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrameTest, HexViewRebuildsIntoSixteenBytesALine) {
  FrameWindow& frame = MakeFrame();
  const std::string path = MakeTextFile("a.txt", 40);
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, path));
  ASSERT_EQ(frame.ActiveViewer()->Lines().Count(), lorvane::LineCount{40});
  frame.RunCommand(Command::HexView);
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  // The count rounds up to whole 16-byte lines. For example, a 500-byte file gives (500 + 15) / 16
  // = 32 lines.
  EXPECT_EQ(frame.ActiveViewer()->Lines().Count(), LineCount{(size + 15) / 16});
}

struct ToggleRow {
  const char* name;
  Command command;
  const char* key;
  // "" leaves the key unwritten so the built-in default is what gets toggled.
  const char* before;  // the stored value before the first toggle, or "" for none
  const char* first;   // stored after one toggle
};

const ToggleRow kToggleRows[] = {
    {"StatusLineStartsOn", Command::ShowStatusLine, "StatusLine", "", "False"},
    {"ShowEditStartsOff", Command::ExposeEditing, "ShowEdit", "", "True"},
    {"ReplaceStoredTrue", Command::ReplaceNonVisible, "Replace", "True", "False"},
};

class ToggleRows : public FrameTest, public ::testing::WithParamInterface<ToggleRow> {};

TEST_P(ToggleRows, EachToggleFlipsTheCheckAndWritesTheKey) {
  const ToggleRow& row = GetParam();
  // *row.before is false only for the empty string, meaning no key is written.
  if (*row.before) WriteSettings({{row.key, row.before}});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 4)));
  const bool firstOn = std::string(row.first) == "True";
  frame.RunCommand(row.command);
  EXPECT_EQ(ReadSetting(row.key), row.first);
  EXPECT_EQ(frame.CommandAction(row.command)->isChecked(), firstOn);
  frame.RunCommand(row.command);
  EXPECT_EQ(ReadSetting(row.key), firstOn ? "False" : "True");
  EXPECT_EQ(frame.CommandAction(row.command)->isChecked(), !firstOn);
}

INSTANTIATE_TEST_SUITE_P(Frame, ToggleRows, ::testing::ValuesIn(kToggleRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrameTest, PlacementIsReadAtConstructionAndWrittenOnExit) {
  WriteSettings({{"WinLeft", "10"}, {"WinTop", "20"}, {"WinRight", "610"}, {"WinBottom", "420"}});
  // The frame is built directly rather than through MakeFrame, so the stored placement is what the
  // constructor applies.
  frame_ = std::make_unique<FrameWindow>(*services_);
  EXPECT_EQ(frame_->pos(), QPoint(10, 20));
  // The right and bottom keys are exclusive edges: 610 - 10 gives a width of 600 and 420 - 20 a
  // height of 400.
  EXPECT_EQ(frame_->size(), QSize(600, 400));
  frame_->show();
  frame_->move(30, 40);
  frame_->resize(500, 300);
  QApplication::processEvents();
  // The position is read after processing events because the window system may place the window
  // differently from the move request.
  const QPoint corner = frame_->pos();
  frame_->RunCommand(Command::Exit);
  EXPECT_EQ(ReadSetting("WinLeft"), std::to_string(corner.x()));
  EXPECT_EQ(ReadSetting("WinTop"), std::to_string(corner.y()));
  // The stored right edge is left plus width, not QRect::right(), which is one less.
  EXPECT_EQ(ReadSetting("WinRight"), std::to_string(corner.x() + 500));
  EXPECT_EQ(ReadSetting("WinBottom"), std::to_string(corner.y() + 300));
}

TEST_F(FrameTest, TheFrameKeepsItsSizeAcrossRuns) {
  WriteSettings({{"WinLeft", "10"}, {"WinTop", "20"}, {"WinRight", "710"}, {"WinBottom", "520"},
                 {"StartUpScreen", "False"}});
  // Three save-and-reload cycles show that the stored size does not creep by a frame border on
  // each run.
  for (int run = 0; run < 3; ++run) {
    frame_ = std::make_unique<FrameWindow>(*services_);
    frame_->Start({});
    QApplication::processEvents();
    EXPECT_EQ(frame_->size(), QSize(700, 500)) << "run " << run;
    EXPECT_EQ(frame_->pos(), QPoint(10, 20)) << "run " << run;
    frame_->RunCommand(Command::Exit);
    frame_.reset();
  }
  // 710 and 520 are the values written before the first run.
  EXPECT_EQ(ReadSetting("WinRight"), "710");
  EXPECT_EQ(ReadSetting("WinBottom"), "520");
}

TEST_F(FrameTest, AFirstStartOpensInTheMiddleOfTheScreenAtAUsefulSize) {
  WriteSettings({{"StartUpScreen", "False"}});
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->Start({});
  QApplication::processEvents();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // With no stored placement the frame takes three quarters of the available screen area in each
  // direction.
  EXPECT_EQ(frame_->width(), area.width() * 3 / 4);
  EXPECT_EQ(frame_->height(), area.height() * 3 / 4);
  // The two-pixel tolerance allows for rounding when centring.
  EXPECT_LE(std::abs(frame_->geometry().center().x() - area.center().x()), 2);
  EXPECT_LE(std::abs(frame_->geometry().center().y() - area.center().y()), 2);
}

TEST_F(FrameTest, MinimisedFrameKeepsThePreviousPlacementOnExit) {
  WriteSettings({{"WinLeft", "10"}, {"WinTop", "20"}, {"WinRight", "610"}, {"WinBottom", "420"}});
  FrameWindow& frame = MakeFrame();
  frame.setGeometry(30, 40, 500, 300);
  frame.showMinimized();
  QApplication::processEvents();
  // Geometry changes made while minimised must not be saved, so the stored values stay those
  // written before.
  ASSERT_TRUE(frame.MinimisedFlag());
  frame.RunCommand(Command::Exit);
  EXPECT_EQ(ReadSetting("WinLeft"), "10");
  EXPECT_EQ(ReadSetting("WinTop"), "20");
  EXPECT_EQ(ReadSetting("WinRight"), "610");
  EXPECT_EQ(ReadSetting("WinBottom"), "420");
}

TEST_F(FrameTest, ASettingsFileThatIsAFolderGivesTheDefaultsAndOneBoxForReadingAndOneForSaving) {
  const std::filesystem::path settings = dir_ / "windows" / "QUENTARO.INI";
  // A directory at the settings path makes both reading and writing fail.
  std::filesystem::create_directory(settings);
  for (int run = 0; run < 2; ++run) {
    FrameWindow& frame = MakeFrame();
    // Reading failed, so the defaults apply and the frame is not minimised.
    EXPECT_FALSE(frame.MinimisedFlag());
    frame.RunCommand(Command::Exit);
    QApplication::processEvents();
    // A failed save still lets the frame close.
    EXPECT_FALSE(frame.isVisible()) << "run " << run;
    frame_.reset();
  }
  std::vector<std::string> texts;
  for (const platform::MessageBoxRequest& box : boxes_) texts.push_back(box.text);
  // Both runs share the same services, yet only one read box and one save box appear in total.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Can not read settings from " + settings.string() + ": it is a directory",
                       "Can not save settings to " + settings.string() + ": it is a directory"}));
  EXPECT_TRUE(std::filesystem::is_directory(settings));
}

TEST_F(FrameTest, ExitClosesEveryViewer) {
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 4)));
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("b.txt", 4)));
  frame.RunCommand(Command::Exit);
  QApplication::processEvents();
  EXPECT_EQ(frame.OpenWindowCount(), 0);
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(FrameTest, ChangeFontStoresFourteenFieldsAndThePointSize) {
  FrameWindow& frame = MakeFrame();
  QFont offered;
  // The chooser stands in for the font dialog. It receives the current font and returns a bold
  // 14-point font.
  frame.SetFontChooser([&offered](QWidget*, const QFont& initial) -> std::optional<QFont> {
    offered = initial;
    QFont font("DejaVu Sans Mono");
    font.setPointSize(14);
    font.setBold(true);
    return font;
  });
  frame.RunCommand(Command::ChangeFont);
  // The chooser is cleared so that no later command uses it.
  frame.SetFontChooser(nullptr);
  const std::string stored = ReadSetting("Font");
  std::vector<std::string> fields;
  std::stringstream in(stored);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // The Font value is fourteen comma-separated fields. Field 0 is the family and field 5 is the
  // weight, where 700 means bold.
  ASSERT_EQ(fields.size(), 14u) << stored;
  EXPECT_EQ(fields[0], "DejaVu Sans Mono");
  EXPECT_EQ(fields[5], "700");
  // The point size is stored in tenths, so 14 points is stored as 140.
  EXPECT_EQ(ReadSetting("PointSize"), "140");
  EXPECT_EQ(services_->Viewers().globals.pointSize, 140);
}

// Each frame works from the services it was given: a font chosen in one, a viewer opened in
// one and the disk search list of one leave the other's as they were.
TEST_F(FrameTest, TwoFramesWithServicesOfTheirOwnShareNoViewerOrSearchState) {
  FrameWindow& first = MakeFrame();
  Services otherServices = Services::StartedIn(dir_);
  FrameWindow second(otherServices);
  second.resize(800, 600);
  second.show();
  const std::string file = MakeTextFile("shared.txt", 5);
  services_->Viewers().search.searchText = "needle";
  otherServices.Viewers().search.searchText = "needle";
  services_->SearchResults().Replace({"a line"}, {file}, 1);

  ASSERT_TRUE(second.OpenWindow(WindowKind::TextFile, file));
  // EnsureSetUp brings the viewer's globals up, so the point size read next is the second frame's
  // settled value.
  second.ForEachViewer([](ViewWindow& viewer) { viewer.EnsureSetUp(); });
  const int secondPointSize = otherServices.Viewers().globals.pointSize;
  first.SetFontChooser([](QWidget*, const QFont&) -> std::optional<QFont> {
    QFont font("DejaVu Sans Mono");
    font.setPointSize(14);
    return font;
  });
  first.RunCommand(Command::ChangeFont);

  EXPECT_EQ(services_->Viewers().globals.pointSize, 140);
  EXPECT_EQ(otherServices.Viewers().globals.pointSize, secondPointSize);
  // This proves the equality check above would have caught a leak of the first frame's font.
  EXPECT_NE(secondPointSize, 140);
  // A new viewer forgets the search text of its own frame only.
  EXPECT_EQ(otherServices.Viewers().search.searchText, "");
  EXPECT_EQ(services_->Viewers().search.searchText, "needle");
  // Opening a file records its folder, with a trailing slash, in the opening frame's globals only.
  EXPECT_EQ(otherServices.Viewers().globals.lastFileDir, dir_.string() + "/");
  EXPECT_EQ(services_->Viewers().globals.lastFileDir, "");
  EXPECT_EQ(services_->SearchResults().Lines().size(), 1u);
  EXPECT_TRUE(otherServices.SearchResults().Empty());
}

TEST_F(FrameTest, CancelledFontDialogChangesNothing) {
  FrameWindow& frame = MakeFrame();
  frame.SetFontChooser([](QWidget*, const QFont&) -> std::optional<QFont> { return std::nullopt; });
  frame.RunCommand(Command::ChangeFont);
  frame.SetFontChooser(nullptr);
  // "<absent>" is what ReadSetting gives for a key that was never written.
  EXPECT_EQ(ReadSetting("Font"), "<absent>");
  EXPECT_EQ(ReadSetting("PointSize"), "<absent>");
}

TEST_F(FrameTest, AboutShowsTheVersionAndTheMemoryLine) {
  FrameWindow& frame = MakeFrame();
  std::string version, memory, caption, button;
  // The values are captured by reference and read after RunCommand returns, since the command
  // blocks until OK closes the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    caption = dialog->windowTitle().toStdString();
    version = dialog->findChild<QLabel*>("versionLabel")->text().toStdString();
    memory = dialog->findChild<QLabel*>("memoryLabel")->text().toStdString();
    auto* ok = dialog->findChild<QPushButton*>("okButton");
    button = ok->text().toStdString();
    ok->click();
  });
  frame.RunCommand(Command::About);
  EXPECT_EQ(caption, "Lorvane - Windows File Viewer");
  EXPECT_EQ(version, "Ver 1.47 (04/15/94)\nwith Zentrak (tm)");
  // The ampersand marks the button's keyboard mnemonic in Qt.
  EXPECT_EQ(button, "&Ok");
  // Only the prefix and suffix are checked because the byte count varies from run to run.
  EXPECT_EQ(memory.rfind("Contiguous Memory Available : ", 0), 0u) << memory;
  EXPECT_EQ(memory.substr(memory.size() - 6), " bytes");
}

TEST_F(FrameTest, HelpCommandsShowTheirTopicsInOneKeptWindow) {
  FrameWindow& frame = MakeFrame();
  frame.RunCommand(Command::HelpIndex);
  auto* help = frame.findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  QApplication::processEvents();
  // The scroll position is read after events are processed so that the browser has laid out and
  // scrolled to the contents topic.
  const int contents = help->Browser().verticalScrollBar()->value();
  EXPECT_TRUE(help->Browser().toPlainText().contains("Lorvane Help Contents"));
  frame.RunCommand(Command::HelpHotKeys);
  QApplication::processEvents();
  // Later help commands reuse the same window rather than opening another.
  EXPECT_EQ(frame.findChildren<HelpWindow*>().size(), 1);
  // The hot keys are the last topic, far below the contents.
  EXPECT_GT(help->Browser().verticalScrollBar()->value(), contents + 100);
  frame.RunCommand(Command::HelpIndex);
  QApplication::processEvents();
  // Returning to the index restores exactly the contents position.
  EXPECT_EQ(help->Browser().verticalScrollBar()->value(), contents);
}

TEST_F(FrameTest, TheHelpWindowOpensOnTheScreenOverTheFrame) {
  FrameWindow& frame = MakeFrame();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // A frame in the bottom-right corner: centring the help over it would run off the screen.
  frame.setGeometry(area.right() - 300, area.bottom() - 200, 300, 200);
  QApplication::processEvents();
  frame.RunCommand(Command::HelpIndex);
  auto* help = frame.findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  QApplication::processEvents();
  // The help window's outer frame must fit the available area, so it is moved onto the screen
  // instead of being centred over the frame.
  EXPECT_TRUE(area.contains(help->frameGeometry()))
      << help->x() << "," << help->y() << " " << help->width() << "x" << help->height() << " in "
      << area.x() << "," << area.y() << " " << area.width() << "x" << area.height() << " "
      << help->geometry().x() << "," << help->geometry().y();
  EXPECT_GE(help->width(), 300);
}

}  // namespace
}  // namespace lorvane::testing
