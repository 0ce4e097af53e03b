/*
 * Checks the file libraries dialog that Command::Zentrak opens from the frame. Each test writes
 * settings, builds the frame, and drives the modal dialog from a callback registered beforehand.
 * Once the dialog closes, the test reads the stored settings back to see what OK, cancel and
 * Browse left behind.
 */
#include "dialogs_fixture.h"

#include "frame/libraries_dialog.h"
#include "pick_file.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>

#include <fstream>
#include <functional>

namespace lorvane::testing {
namespace {

class LibrariesTest : public DialogTest {
 protected:
  void RunLibraries(const std::function<void(LibrariesDialog&)>& action) {
    // The handler is registered before the command runs, because the modal dialog blocks
    // RunCommand until it closes. ran is only read afterwards, to check that the dialog actually
    // appeared.
    const auto ran = WhenModal<LibrariesDialog>(action);
    frame_->RunCommand(Command::Zentrak);
    EXPECT_TRUE(*ran);
  }
};

TEST_F(LibrariesTest, DialogShowsTheSwitchesAndPathsAndHasNoCancel) {
  WriteSettings({{"ViewGif", "False"}, {"ViewZip", "true"}, {"ZipProgram", "/usr/bin/unzip"}});
  MakeFrame();
  RunLibraries([](LibrariesDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Lorvane File Libraries");
    EXPECT_TRUE(Button(dialog, "bmpPcxCheck").isChecked());
    EXPECT_FALSE(Button(dialog, "gifCheck").isChecked());
    // Only exactly "True" counts.
    EXPECT_FALSE(Button(dialog, "zipCheck").isChecked());
    EXPECT_EQ(Edit(dialog, "unzipPathEdit").text(), "/usr/bin/unzip");
    EXPECT_EQ(Edit(dialog, "unlzhPathEdit").text(), "");
    EXPECT_EQ(dialog.findChild<QAbstractButton*>("cancelButton"), nullptr);
    // With no Cancel button, reject is the only way out without OK; it must leave every setting
    // untouched.
    dialog.reject();
  });
  EXPECT_EQ(ReadSetting("ViewGif"), "False");
  // The dialog writes nothing until OK, so a switch that was never stored stays absent.
  EXPECT_EQ(ReadSetting("ViewBmpPcx"), "<absent>");
}

TEST_F(LibrariesTest, OkWritesTheSwitchesAndOnlyThePathsThatAreNotEmpty) {
  WriteSettings({{"ZipProgram", "/usr/bin/unzip"}});
  MakeFrame();
  RunLibraries([](LibrariesDialog& dialog) {
    Button(dialog, "gifCheck").click();
    // An emptied path field must not overwrite the stored path.
    Edit(dialog, "unzipPathEdit").clear();
    Edit(dialog, "unlzhPathEdit").setText("/opt/lha/bin/lha");
    Button(dialog, "okButton").click();
    EXPECT_FALSE(dialog.isVisible());
  });
  // Each switch is stored as "True" or "False", including the ones left as they were.
  EXPECT_EQ(ReadSetting("ViewBmpPcx"), "True");
  EXPECT_EQ(ReadSetting("ViewGif"), "False");
  EXPECT_EQ(ReadSetting("ViewZip"), "True");
  EXPECT_EQ(ReadSetting("ZipProgram"), "/usr/bin/unzip");
  EXPECT_EQ(ReadSetting("LzhProgram"), "/opt/lha/bin/lha");
}

TEST_F(LibrariesTest, BrowseThenCancelEmptiesTheFieldAndOkKeepsTheStoredPath) {
  WriteSettings({{"ZipProgram", "/usr/bin/unzip"}});
  MakeFrame();
  RunLibraries([this](LibrariesDialog& dialog) {
    const auto browsed = WhenModal<QFileDialog>([](QFileDialog& files) {
      EXPECT_EQ(files.windowTitle(), "Lorvane - File Browse");
      files.reject();
    });
    Button(dialog, "unzipBrowseButton").click();
    EXPECT_TRUE(*browsed);
    // Cancelling the file browser leaves the field empty, not holding the earlier text.
    EXPECT_EQ(Edit(dialog, "unzipPathEdit").text(), "");
    Button(dialog, "okButton").click();
  });
  // Because the field was empty when OK was clicked, the stored path survives.
  EXPECT_EQ(ReadSetting("ZipProgram"), "/usr/bin/unzip");
}

TEST_F(LibrariesTest, BrowsePutsTheChosenFileIntoItsField) {
  const std::string program = (dir_ / "mylha").string();
  // A file must exist on disk before the file dialog can pick it.
  std::ofstream(program) << "#!/bin/sh\n";
  MakeFrame();
  RunLibraries([this, &program](LibrariesDialog& dialog) {
    const auto browsed = WhenModal<QFileDialog>([&program](QFileDialog& files) {
      testing_support::PickFile(files, program);
    });
    Button(dialog, "unlzhBrowseButton").click();
    EXPECT_TRUE(*browsed);
    EXPECT_EQ(Edit(dialog, "unlzhPathEdit").text().toStdString(), program);
    EXPECT_EQ(Edit(dialog, "unzipPathEdit").text(), "");
    Button(dialog, "okButton").click();
  });
  EXPECT_EQ(ReadSetting("LzhProgram"), program);
  // The other path field stayed empty, so nothing is stored for it.
  EXPECT_EQ(ReadSetting("ZipProgram"), "<absent>");
}

}  // namespace
}  // namespace lorvane::testing
