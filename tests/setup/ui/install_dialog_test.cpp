/*
 * Drives the setup InstallDialog in the test process through its child widgets, found by object
 * name, and checks its caption and controls, what SetUp fills in, the message boxes it shows, and
 * the files and settings an install leaves behind. The fixture fills a dist folder with the
 * shipped files and the setup program, keeps settings in a temporary folder, and builds each
 * dialog with menu folders under a folder the test picks and an About runner that only counts
 * calls. StartInstall clicks the button and waits on installEnded, because the copy runs as a job
 * while the event loop goes on. Tests then read LastOutcome, the copied files and the recorded box
 * texts.
 */
#include "setup/install_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/profile.h"
#include "platform/ui.h"
#include "progress/status_dialog.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BoxRecorder;
using testing_support::ScopedWindowsDirectory;
using testing_support::TempDir;

// Looks the widget up by object name; a miss records a non-fatal failure naming the object, and
// the null pointer is still returned to the caller.
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Clicks Start Install and lets the event loop run until the install has ended: the copy
// runs as a job, and a click that the checks stop ends at once.
void StartInstall(setup::InstallDialog& dialog) {
  // The spy is made before the click so that an end signalled inside the click itself is still
  // counted.
  QSignalSpy ended(&dialog, &setup::InstallDialog::installEnded);
  QTest::mouseClick(Child<QPushButton>(dialog, "installButton"), Qt::LeftButton);
  // A count of one means the checks stopped the install within the click; otherwise wait up to 60
  // s for the job. A timeout fails the assertion, which returns only from this helper.
  ASSERT_TRUE(ended.count() == 1 || ended.wait(60000));
  EXPECT_FALSE(dialog.Installing());
}

struct InstallDialogTest : ::testing::Test {
  // The initialiser reads windowsDir, which is declared before windows and so is already built.
  InstallDialogTest() : windows(windowsDir.Path()) {
    for (const char* name : {"lorvane", "lorvane.hlp", "liblorvaimg.so", "liblorvagif.so",
                             "liblorvazip.so", "liblorvane_platform.so", "lorvane.png"}) {
      // Each shipped file gets 2,000,000 copies of its fourth character, e.g. "lorvane" is filled
      // with 'v'.
      dist.Write(name, std::string(2000000, name[3]));
    }
    // MakeDialog passes this file's path, and the source field is later expected to be the folder
    // holding it.
    dist.Write("setup", "the installer");
  }
  // A dialog as the program makes it, with the menu folders in the test's own folder and
  // an About box that only counts its showings.
  std::unique_ptr<setup::InstallDialog> MakeDialog(const fs::path& menus) {
    auto dialog =
        std::make_unique<setup::InstallDialog>(QString::fromStdString(dist.File("setup")));
    // Test 93 passes a regular file here, so no data or config folder can be made beneath it.
    dialog->SetMenuFolders({menus / "data", menus / "config"});
    dialog->SetAboutRunner([this](QWidget*) { ++aboutShown; });
    dialog->show();
    return dialog;
  }

  TempDir dist;
  TempDir windowsDir;
  TempDir work;
  ScopedWindowsDirectory windows;
  BoxRecorder boxes;
  int aboutShown = 0;
};

TEST_F(InstallDialogTest, TheMainWindowCarriesItsCaptionFieldsAndButtons) {
  auto dialog = MakeDialog(work.Path());
  EXPECT_EQ(dialog->windowTitle(), "Lorvane Installation and Setup");
  EXPECT_EQ(Child<QCheckBox>(*dialog, "hexEditorCheck")->text(), "Enable Hex Editor option");
  EXPECT_FALSE(Child<QCheckBox>(*dialog, "hexEditorCheck")->isChecked());
  EXPECT_EQ(Child<QPushButton>(*dialog, "installButton")->text(), "&Start Install");
  EXPECT_TRUE(Child<QPushButton>(*dialog, "installButton")->isDefault());
  EXPECT_EQ(Child<QPushButton>(*dialog, "cancelButton")->text(), "&Cancel");
  EXPECT_EQ(Child<QLabel>(*dialog, "targetLabel")->text(), "Quentaro Directory:");
}

TEST_F(InstallDialogTest, SetUpShowsTheAboutBoxAndFillsTheFieldsFromTheProgramAndRootDir) {
  // SetUp is expected to copy this RootDir value into the target field.
  platform::WriteSystemProfileString("Quentaro", "RootDir", work.File("apps"));
  auto dialog = MakeDialog(work.Path());
  dialog->SetUp();
  EXPECT_EQ(aboutShown, 1);
  // On this path SetUp shows no box; the About box goes through the counting runner, not the box
  // handler.
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(Child<QLineEdit>(*dialog, "sourceDirEdit")->text().toStdString(),
            dist.Path().string() + "/");
  EXPECT_EQ(Child<QLineEdit>(*dialog, "targetDirEdit")->text().toStdString(), work.File("apps"));
}

TEST_F(InstallDialogTest, WithoutAWritableMenuFolderSetUpSaysSoAndTheInstallStillRuns) {
  // A regular file named "menus" stands where the menu folders would be created.
  const std::string blocker = work.Write("menus", "a file where the folders should go");
  auto dialog = MakeDialog(blocker);
  dialog->SetUp();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "Cannot establish DDE link to Program Manager.");
  EXPECT_EQ(boxes.Shown()[0].caption, "Error");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Exclamation);
  EXPECT_EQ(aboutShown, 1);

  // No RootDir was written, so the target is set by hand.
  Child<QLineEdit>(*dialog, "targetDirEdit")->setText(QString::fromStdString(work.File("target")));
  StartInstall(*dialog);
  EXPECT_EQ(dialog->LastOutcome(), setup::InstallOutcome::Complete);
  EXPECT_TRUE(fs::is_regular_file(work.File("target/lorvane")));
  // back() is the last box; the first one was the menu-folder error.
  EXPECT_EQ(boxes.Texts().back(), "Installation Complete!");
}

TEST_F(InstallDialogTest,
       StartInstallShowsTheStatusDialogDisablesTheWindowAndClosesItBeforeTheFinalBox) {
  auto dialog = MakeDialog(work.Path());
  dialog->SetUp();
  Child<QLineEdit>(*dialog, "targetDirEdit")->setText(QString::fromStdString(work.File("target")));
  Child<QCheckBox>(*dialog, "hexEditorCheck")->setChecked(true);
  bool sawStatus = false;
  bool ownerDisabled = false;
  // The copy runs as a job while the event loop goes on, so this timer looks at the screen.
  QTimer probe;
  // With an interval of 0 the probe fires on each pass of the event loop while the copy job runs.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowTitle() == "Status") sawStatus = true;
    }
    if (!dialog->isEnabled()) ownerDisabled = true;
  });
  probe.start(0);
  // What stood on the screen when each box came up: the final box must not find the
  // status window, with its Cancel, still open behind it.
  std::vector<std::string> statusAtBox;
  // Declared before the lambda so the lambda can capture it by reference; it receives the handler
  // that was in place before, and forwarding to it keeps boxes recording.
  platform::MessageBoxHandler recorder;
  recorder = platform::SetMessageBoxHandler(
      [&](const platform::MessageBoxRequest& box) {
        // Both the dialog's own record of an open status window and any visible top-level window
        // titled Status count as open.
        bool statusVisible = lorvane::StatusDialog::OpenDialog() != nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (window->isVisible() && window->windowTitle() == "Status") statusVisible = true;
        }
        statusAtBox.push_back(box.text + (statusVisible ? " (status open)" : ""));
        return recorder(box);
      });
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  StartInstall(*dialog);
  probe.stop();
  // Restores the earlier handler, so later boxes no longer pass through the lambda above.
  platform::SetMessageBoxHandler(std::move(recorder));
  EXPECT_EQ(statusAtBox, (std::vector<std::string>{"Installation Complete!"}));
  EXPECT_TRUE(sawStatus);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(dialog->LastOutcome(), setup::InstallOutcome::Complete);
  EXPECT_EQ(finished.count(), 1);
  // A checked box is expected to write HexEdit=True under [Lorvane]; 16 is the size of the read
  // buffer.
  EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "HexEdit", "", 16), "True");
  EXPECT_TRUE(fs::is_regular_file(
      work.Path() / "data/applications/quentaro-pim-v1-0-lorvane-file-viewer.desktop"));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Installation Complete!"}));
}

TEST_F(InstallDialogTest, AStoppedInstallLeavesTheWindowOpenForAnotherTry) {
  auto dialog = MakeDialog(work.Path());
  dialog->SetUp();
  // An empty source field makes the checks stop the install inside the click, before any copy
  // starts.
  Child<QLineEdit>(*dialog, "sourceDirEdit")->setText("");
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  StartInstall(*dialog);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"You must enter a source directory"}));
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(InstallDialogTest, CancelClosesTheWindowWithoutWritingAnything) {
  auto dialog = MakeDialog(work.Path());
  dialog->SetUp();
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  QTest::mouseClick(Child<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(dialog->isVisible());
  // Cancel must leave no settings file in the settings folder.
  EXPECT_FALSE(fs::exists(windowsDir.File("QUENTARO.INI")));
}

TEST_F(InstallDialogTest, TheAboutBoxNamesTheProgramAndContinueClosesIt) {
  setup::SetupAboutDialog about;
  EXPECT_EQ(about.windowTitle(), "Lorvane Installation & Setup");
  // The name the menu item carries, not the platform the program once ran on.
  EXPECT_EQ(Child<QLabel>(about, "productNameLabel")->text(), "\nLorvane File Viewer");
  QPushButton* button = Child<QPushButton>(about, "continueButton");
  EXPECT_EQ(button->text(), "&Continue");
  // Queued before exec, so it fires once exec's own loop is running and clicks Continue.
  QTimer::singleShot(0, [button] { button->click(); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
}

}  // namespace
