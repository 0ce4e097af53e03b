/*
 * Checks the frame from the keyboard: every menu and the menu bar must give each entry its own
 * mnemonic letter, the frame's shortcuts must act on the active MDI window, the Window menu must
 * list and check open windows, and Escape must close help. Most tests start from FrameWithViewers,
 * three text viewers with the last one active. Menus are filled by sending their aboutToShow
 * signal, not by popping them up.
 */
#include "frame_fixture.h"

#include "frame/help_window.h"
#include "viewer/view_window.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

namespace lorvane::testing {
namespace {

// The mnemonic letter of a menu text ("E&xit" gives 'X'), or 0 when it has none.
QChar Mnemonic(const QString& text) {
  // Stops one character before the end, so a trailing '&' gives no letter. "Save && &Quit" skips
  // the literal pair and gives 'Q'.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;  // a literal ampersand
      continue;
    }
    // Upper-cased, so '&x' and '&X' count as the same letter.
    return text[i + 1].toUpper();
  }
  return QChar();
}

// Texts of a menu's actions (or of the bar's entries) that share a mnemonic.
std::vector<std::string> SharedMnemonics(const QList<QAction*>& actions) {
  // Groups texts by letter; actions without a mnemonic are left out here, and the test checks them
  // separately.
  std::map<QChar, QStringList> byLetter;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QChar letter = Mnemonic(action->text());
    if (!letter.isNull()) byLetter[letter].append(action->text());
  }
  std::vector<std::string> shared;
  for (const auto& [letter, texts] : byLetter) {
    // Only letters used more than once are reported, as their texts joined with " / ", in the
    // letter order of the map.
    if (texts.size() > 1) shared.push_back(texts.join(" / ").toStdString());
  }
  return shared;
}

// Emits aboutToShow by name, so menus that are built when shown (recent files, the window list)
// fill in without opening a popup.
void ShowMenu(QMenu* menu) { QMetaObject::invokeMethod(menu, "aboutToShow"); }

class KeyboardTest : public FrameTest {
 protected:
  // The frame with three viewers open, the last one active, and focus in the frame.
  FrameWindow& FrameWithViewers() {
    // AutoTile is off, so opening viewers does not rearrange them.
    WriteSettings({{"AutoTile", "0"}});
    FrameWindow& frame = MakeFrame();
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
      EXPECT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile(name, 5)));
    }
    frame.activateWindow();
    // Keys are sent to the frame, so it must be the active window before any test clicks.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    return frame;
  }

  static QMenu* Popup(FrameWindow& frame, int position) {
    // The menu of the bar entry at that position; nullptr when the entry has no popup.
    return frame.menuBar()->actions().value(position)->menu();
  }
};

struct MenuRow {
  const char* name;
  int position;  // -1: the menu bar itself
};

class MnemonicRows : public KeyboardTest, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(MnemonicRows, NoTwoEntriesOfAMenuShareAMnemonic) {
  // Recent files and open windows are entries too.
  WriteSettings({{"File1", "/tmp/a.txt"}, {"File2", "/tmp/b.txt"}, {"File3", "/tmp/c.txt"}});
  FrameWindow& frame = FrameWithViewers();
  const MenuRow& row = GetParam();
  QList<QAction*> actions;
  if (row.position < 0) {
    actions = frame.menuBar()->actions();
  } else {
    QMenu* menu = Popup(frame, row.position);
    ASSERT_NE(menu, nullptr);
    ShowMenu(menu);
    actions = menu->actions();
  }
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(SharedMnemonics(actions), std::vector<std::string>{});
  // Every entry can be reached by a letter.
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    EXPECT_FALSE(Mnemonic(action->text()).isNull()) << action->text().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Frame, MnemonicRows,
                         ::testing::Values(MenuRow{"MenuBar", -1}, MenuRow{"File", 0},
                                           MenuRow{"Edit", 1}, MenuRow{"Search", 2},
                                           MenuRow{"View", 3}, MenuRow{"Options", 4},
                                           MenuRow{"Window", 6}, MenuRow{"Help", 7}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(KeyboardTest, NewKeysRunTheirCommandsOnTheActiveWindow) {
  FrameWindow& frame = FrameWithViewers();
  QMdiArea& mdi = frame.MdiArea();
  QMdiSubWindow* third = mdi.currentSubWindow();
  ASSERT_NE(third, nullptr);

  // Ctrl+F6 goes on to the next window.
  QTest::keyClick(&frame, Qt::Key_F6, Qt::ControlModifier);
  // The active window changes, and some window stays active.
  EXPECT_NE(mdi.currentSubWindow(), third);
  EXPECT_NE(mdi.currentSubWindow(), nullptr);

  // Ctrl+W closes the active window, and only that one.
  QMdiSubWindow* active = mdi.currentSubWindow();
  // The spy is attached to the window that is active at this point, so the count shows that this
  // window, not another, was destroyed.
  QSignalSpy closed(active, &QObject::destroyed);
  QTest::keyClick(&frame, Qt::Key_W, Qt::ControlModifier);
  // Runs the deferred deletion so the destroyed signal has fired before counting.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(frame.OpenWindowCount(), 2);

  // Ctrl+O opens the open dialog, which is cancelled here.
  QSignalSpy opened(frame.CommandAction(Command::OpenFile), &QAction::triggered);
  bool dialogSeen = false;
  // The zero-delay timer fires inside the modal dialog's own event loop, which lets the test close
  // the dialog while keyClick is still blocked.
  QTimer::singleShot(0, [&dialogSeen] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      dialogSeen = true;
      dialog->close();
    }
  });
  QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(opened.count(), 1);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(frame.OpenWindowCount(), 2);

  // Ctrl+Q ends the program: the frame closes its windows and itself.
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.OpenWindowCount(), 0);
}

TEST_F(KeyboardTest, WindowMenuListsTheOpenWindowsNumberedWithTheActiveOneChecked) {
  FrameWindow& frame = FrameWithViewers();
  QMenu* menu = Popup(frame, kWindowPopup);
  ShowMenu(menu);
  QList<QAction*> entries;
  for (QAction* action : menu->actions()) {
    // Window list entries are told apart from the menu's fixed commands by the "window_" prefix of
    // their object names.
    if (action->objectName().startsWith("window_")) entries.append(action);
  }
  const QList<QMdiSubWindow*> open = frame.OpenWindows();
  ASSERT_EQ(entries.size(), 3);
  for (int n = 1; n <= 3; ++n) {
    QAction* entry = entries[n - 1];
    // Entries are numbered from 1, with the number as mnemonic, in the order OpenWindows returns.
    EXPECT_EQ(entry->text(), QString("&%1 %2").arg(n).arg(open[n - 1]->windowTitle()));
    EXPECT_EQ(entry->isChecked(), open[n - 1] == frame.MdiArea().currentSubWindow()) << n;
  }
  // The last viewer opened is the active one, so the third entry is checked.
  EXPECT_TRUE(entries[2]->isChecked());

  // Choosing an entry activates its window; the list follows when shown again.
  entries[0]->trigger();
  EXPECT_EQ(frame.MdiArea().currentSubWindow(), open[0]);
  // The menu is shown again so the list is rebuilt after the change of active window.
  ShowMenu(menu);
  QList<QAction*> again;
  for (QAction* action : menu->actions()) {
    if (action->objectName().startsWith("window_")) again.append(action);
  }
  ASSERT_EQ(again.size(), 3);
  EXPECT_TRUE(again[0]->isChecked());
  EXPECT_FALSE(again[2]->isChecked());

  // No window, no list.
  frame.RunCommand(Command::CloseAll);
  QApplication::processEvents();
  ShowMenu(menu);
  for (QAction* action : menu->actions()) {
    EXPECT_FALSE(action->objectName().startsWith("window_")) << action->text().toStdString();
  }
}

TEST_F(KeyboardTest, EscapeClosesTheHelpWindow) {
  FrameWindow& frame = MakeFrame();
  frame.RunCommand(Command::HelpIndex);
  HelpWindow* help = frame.Help();
  ASSERT_NE(help, nullptr);
  help->activateWindow();
  // The help window must be active, or Escape would go to another widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  ASSERT_TRUE(help->isVisible());
  QTest::keyClick(help, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
}

TEST_F(KeyboardTest, InformationAndSaveViewerContentsAreGreyedWithNoViewer) {
  FrameWindow& frame = MakeFrame();
  QMenu* file = Popup(frame, kFilePopup);
  // The menu is shown first, since enabled states are checked as they stand when the menu opens.
  ShowMenu(file);
  for (Command c : {Command::ShowInformation, Command::SaveContents}) {
    EXPECT_FALSE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  }
  // Their keys do nothing then: no box, no dialog.
  QTest::keyClick(&frame, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("a.txt", 3)));
  ShowMenu(file);
  for (Command c : {Command::ShowInformation, Command::SaveContents}) {
    EXPECT_TRUE(frame.CommandAction(c)->isEnabled()) << CommandNumber(c);
  }
}

}  // namespace
}  // namespace lorvane::testing
