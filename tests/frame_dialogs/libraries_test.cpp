/*
 * Tests the dialog that Command::Zentrak opens. Settings are written before MakeFrame, and
 * WhenModal installs a handler that acts on the dialog once it is shown modally. RunCommand
 * returns after the handler closes the dialog, and the stored settings are then read back. The
 * flag WhenModal returns shows that the handler ran at all, so a dialog that never opened fails
 * the test.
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
    // The handler has to be registered before RunCommand, because RunCommand is what opens the
    // dialog.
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
    EXPECT_TRUE(Button(dialog, 201).isChecked());
    EXPECT_FALSE(Button(dialog, 202).isChecked());
    // Only exactly "True" counts.
    EXPECT_FALSE(Button(dialog, 203).isChecked());
    EXPECT_EQ(Edit(dialog, 301).text(), "/usr/bin/unzip");
    EXPECT_EQ(Edit(dialog, 302).text(), "");
    // No control named ctl_2 exists, which is how the test shows there is no cancel button.
    EXPECT_EQ(dialog.findChild<QAbstractButton*>("ctl_2"), nullptr);
    // Closing by reject writes nothing: ViewGif keeps the value written above and ViewBmpPcx stays
    // absent.
    dialog.reject();
  });
  EXPECT_EQ(ReadSetting("ViewGif"), "False");
  EXPECT_EQ(ReadSetting("ViewBmpPcx"), "<absent>");
}

TEST_F(LibrariesTest, OkWritesTheSwitchesAndOnlyThePathsThatAreNotEmpty) {
  WriteSettings({{"ZipProgram", "/usr/bin/unzip"}});
  MakeFrame();
  RunLibraries([](LibrariesDialog& dialog) {
    Button(dialog, 202).click();
    // A cleared field is not written on OK, so ZipProgram keeps its stored path.
    Edit(dialog, 301).clear();
    Edit(dialog, 302).setText("/opt/lha/bin/lha");
    Button(dialog, 101).click();
    EXPECT_FALSE(dialog.isVisible());
  });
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
    // Registered before the click, since the click opens the file dialog modally.
    const auto browsed = WhenModal<QFileDialog>([](QFileDialog& files) {
      EXPECT_EQ(files.windowTitle(), "Lorvane - File Browse");
      files.reject();
    });
    Button(dialog, 401).click();
    EXPECT_TRUE(*browsed);
    // Cancelling the browse empties the field instead of keeping the earlier text.
    EXPECT_EQ(Edit(dialog, 301).text(), "");
    Button(dialog, 101).click();
  });
  EXPECT_EQ(ReadSetting("ZipProgram"), "/usr/bin/unzip");
}

TEST_F(LibrariesTest, BrowsePutsTheChosenFileIntoItsField) {
  // Created so that there is a real file to choose in the file dialog.
  const std::string program = (dir_ / "mylha").string();
  std::ofstream(program) << "#!/bin/sh\n";
  MakeFrame();
  RunLibraries([this, &program](LibrariesDialog& dialog) {
    const auto browsed = WhenModal<QFileDialog>([&program](QFileDialog& files) {
      testing_support::PickFile(files, program);
    });
    Button(dialog, 402).click();
    EXPECT_TRUE(*browsed);
    EXPECT_EQ(Edit(dialog, 302).text().toStdString(), program);
    EXPECT_EQ(Edit(dialog, 301).text(), "");
    Button(dialog, 101).click();
  });
  EXPECT_EQ(ReadSetting("LzhProgram"), program);
  // The zip field was left empty, so nothing is stored for it.
  EXPECT_EQ(ReadSetting("ZipProgram"), "<absent>");
}

}  // namespace
}  // namespace lorvane::testing
