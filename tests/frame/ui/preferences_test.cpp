/*
 * Tests the Preferences dialog opened by the frame's Preferences command. The dialog shows the
 * stored settings. On OK it checks the fields in a fixed order, writing each valid one and
 * stopping with an error box at the first bad one; if every field passes it writes them all and
 * closes. It also tells the frame whether open viewers need only a repaint or a full rebuild. The
 * dialog is driven inside WhenModal callbacks that run while the modal dialog is up; the flag
 * WhenModal returns is read after RunCommand to confirm the callback actually ran.
 */
#include "dialogs_fixture.h"

#include "frame/preferences_dialog.h"
#include "frame/search_commands.h"
#include "platform/windir.h"
#include "viewer/hex_edit_dialog.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace lorvane::testing {
namespace {

// What ReadSetting returns for a key missing from the settings file; the hex-edit cases also use
// it to mean that setup must not write the key.
constexpr const char* kAbsent = "<absent>";

class PreferencesTest : public DialogTest {
 protected:
  // Opens Preferences from the frame, lets `edit` fill the fields, presses OK and then
  // Cancel when the dialog is still open. Returns whether OK left it open.
  bool RunPreferences(const std::function<void(QDialog&)>& edit) {
    bool stayedOpen = false;
    const auto ran = WhenModal<PreferencesDialog>([&](PreferencesDialog& dialog) {
      edit(dialog);
      Button(dialog, "okButton").click();
      // OK closes the dialog only when every field passes, so a dialog still visible means a field
      // was refused; Cancel then closes it so that RunCommand can return.
      stayedOpen = dialog.isVisible();
      if (stayedOpen) Button(dialog, "cancelButton").click();
    });
    frame_->RunCommand(Command::Preferences);
    EXPECT_TRUE(*ran);
    return stayedOpen;
  }
};

TEST_F(PreferencesTest, DialogShowsTheStoredSettings) {
  // Colours are stored as numbers and shown by name: 9 shows as Cyan, 5 as Lt Blue and 0 as Black.
  WriteSettings({{"LineLength", "100"}, {"BackColor", "9"}, {"TextColor", "5"}, {"SelColor", "0"},
                 {"PrintType", "Direct"}, {"AutoTile", "2"}, {"MaxViews", "10"},
                 {"Recycle", "True"}, {"StartUpScreen", "False"}, {"DrivePrompt", "True"},
                 {"ExpandTabs", "False"}, {"TabLength", "4"}});
  MakeFrame();
  const auto ran = WhenModal<PreferencesDialog>([this](PreferencesDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Lorvane - Preferences");
    EXPECT_EQ(Edit(dialog, "lineLengthEdit").text(), "100");
    EXPECT_EQ(Combo(dialog, "backColorCombo").currentText(), "Cyan");
    EXPECT_EQ(Combo(dialog, "textColorCombo").currentText(), "Lt Blue");
    EXPECT_EQ(Combo(dialog, "highlightBackColorCombo").currentText(), "Black");
    // SelText is not written here, and its combo shows System.
    EXPECT_EQ(Combo(dialog, "highlightTextColorCombo").currentText(), "System");
    EXPECT_EQ(Combo(dialog, "highlightTextColorCombo").count(), 17);
    EXPECT_TRUE(Button(dialog, "printDirectRadio").isChecked());
    EXPECT_TRUE(Button(dialog, "tileVerticalRadio").isChecked());
    EXPECT_EQ(Edit(dialog, "maxViewsEdit").text(), "10");
    EXPECT_TRUE(Button(dialog, "recycleOldestCheck").isChecked());
    EXPECT_TRUE(Button(dialog, "drivePromptCheck").isChecked());
    // StartUpScreen False shows as a checked skip-startup box: the box is the opposite of the
    // stored value.
    EXPECT_TRUE(Button(dialog, "skipStartupCheck").isChecked());
    EXPECT_FALSE(Button(dialog, "expandTabsCheck").isChecked());
    EXPECT_EQ(Edit(dialog, "tabLengthEdit").text(), "4");
    // With TemporaryDir unset, the field shows a Lorvane folder under the Windows directory.
    EXPECT_EQ(Edit(dialog, "temporaryDirEdit").text().toStdString(),
              (platform::WindowsDirectory() / "Lorvane").string());
    Button(dialog, "cancelButton").click();
  });
  frame_->RunCommand(Command::Preferences);
  EXPECT_TRUE(*ran);
  // Cancel leaves the stored value as it was.
  EXPECT_EQ(ReadSetting("PrintType"), "Direct");
}

struct InvalidFieldCase {
  const char* name;
  // In the order they are typed.
  std::vector<std::pair<const char*, const char*>> fields;
  const char* message;
  // Values expected in the settings file after the refused OK; kAbsent marks a key that must not
  // have been written.
  std::map<std::string, std::string> settingsAfter;
};

class InvalidFieldTest : public PreferencesTest,
                         public ::testing::WithParamInterface<InvalidFieldCase> {};

TEST_P(InvalidFieldTest, StopsWithItsMessageAfterWritingTheFieldsBeforeIt) {
  const InvalidFieldCase& row = GetParam();
  MakeFrame();
  const bool stayedOpen = RunPreferences([&row](QDialog& dialog) {
    for (const auto& [name, text] : row.fields) {
      // The colour fields are editable combos and are found by object name; every other name is
      // taken as a line edit.
      if (auto* combo = dialog.findChild<QComboBox*>(QLatin1String(name))) {
        combo->setEditText(text);
      } else {
        Edit(dialog, name).setText(text);
      }
    }
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, row.message);
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);
  for (const auto& [key, value] : row.settingsAfter) EXPECT_EQ(ReadSetting(key), value) << key;
}

// Together the rows show the order of the checks. PrintType, AutoTile, Recycle and StartUpScreen
// are written before MaxViews is checked, then come ExpandTabs, TabLength, LineLength and
// TemporaryDir. In the first row the bad line length 19 is therefore never reported: MaxViews 26
// stops the checks first. Colour names are matched case-sensitively, so "black" and "Lt blue" are
// both refused.
INSTANTIATE_TEST_SUITE_P(
    InOrder, InvalidFieldTest,
    ::testing::Values(
        InvalidFieldCase{"MaxViewsAboveTwentyFive",
                         {{"lineLengthEdit", "19"}, {"maxViewsEdit", "26"}},
                         "Maximum Views must be between 1 - 25",
                         {{"PrintType", "PrintM"}, {"AutoTile", "1"}, {"Recycle", "False"},
                          {"StartUpScreen", "True"}, {"MaxViews", kAbsent}, {"ExpandTabs", kAbsent}}},
        InvalidFieldCase{"TabLengthZero",
                         {{"maxViewsEdit", "7"}, {"tabLengthEdit", "0"}},
                         "Tab Length must be between 1 - 25",
                         {{"MaxViews", "7"}, {"ExpandTabs", "True"}, {"TabLength", kAbsent}}},
        InvalidFieldCase{"ColourNameInLowerCase",
                         {{"backColorCombo", "Yellow"}, {"textColorCombo", "black"}},
                         "Invalid Text Color selected",
                         {{"BackColor", "14"}, {"TextColor", kAbsent}}},
        InvalidFieldCase{"EmptyHighlightBackground",
                         {{"highlightBackColorCombo", ""}},
                         "Invalid Highlighted Background Color selected",
                         {{"SelColor", kAbsent}}},
        InvalidFieldCase{"HighlightTextNotAName",
                         {{"highlightTextColorCombo", "Lt blue"}},
                         "Invalid Highlighted Text Color selected",
                         {{"SelText", kAbsent}}},
        InvalidFieldCase{"LineLength19WithTabLength4",
                         {{"lineLengthEdit", "19"}, {"tabLengthEdit", "4"}},
                         "Invalid Line Length <20-1024>",
                         {{"TabLength", "4"}, {"LineLength", kAbsent}, {"TemporaryDir", kAbsent}}},
        InvalidFieldCase{"LineLengthNotANumber",
                         {{"lineLengthEdit", "wide"}},
                         "Invalid Line Length <20-1024>",
                         {{"LineLength", kAbsent}}}),
    [](const ::testing::TestParamInfo<InvalidFieldCase>& p) { return p.param.name; });

TEST_F(PreferencesTest, OkWritesEveryFieldAndMakesTheTemporaryDirectory) {
  MakeFrame();
  const std::string temporary = (dir_ / "scratch").string();
  const bool stayedOpen = RunPreferences([&temporary](QDialog& dialog) {
    Edit(dialog, "lineLengthEdit").setText("80");
    Button(dialog, "printDirectRadio").click();
    // The back colour's combo index is what gets stored, so index 9 is written as "9".
    Combo(dialog, "backColorCombo").setCurrentIndex(9);
    // Typed by name: White is stored as 15.
    Combo(dialog, "textColorCombo").setEditText("White");
    Edit(dialog, "maxViewsEdit").setText("5");
    // These clicks toggle the defaults the rows above show: Recycle False becomes True,
    // StartUpScreen True becomes False, and ExpandTabs True becomes False.
    Button(dialog, "recycleOldestCheck").click();
    Button(dialog, "tileOffRadio").click();
    Button(dialog, "skipStartupCheck").click();
    Button(dialog, "expandTabsCheck").click();
    Edit(dialog, "tabLengthEdit").setText("3");
    Edit(dialog, "temporaryDirEdit").setText(QString::fromStdString(temporary));
  });
  EXPECT_FALSE(stayedOpen);
  EXPECT_TRUE(boxes_.empty());
  const std::map<std::string, std::string> expected = {
      {"LineLength", "80"}, {"PrintType", "Direct"}, {"BackColor", "9"}, {"TextColor", "15"},
      {"SelColor", kAbsent}, {"MaxViews", "5"}, {"Recycle", "True"}, {"AutoTile", "0"},
      {"StartUpScreen", "False"}, {"ExpandTabs", "False"}, {"TabLength", "3"},
      {"TemporaryDir", temporary}};
  for (const auto& [key, value] : expected) EXPECT_EQ(ReadSetting(key), value) << key;
  // OK also creates the temporary directory.
  EXPECT_TRUE(std::filesystem::is_directory(temporary));
  const Settings& s = frame_->CurrentSettings();
  EXPECT_EQ(s.backColor, 9);
  EXPECT_EQ(s.maxViews, 5);
  EXPECT_EQ(s.lineLength, 80);
  EXPECT_FALSE(s.expandTabs);
}

TEST_F(PreferencesTest, UncheckedTabExpansionIsWrittenUnderItsOtherSpelling) {
  MakeFrame();
  RunPreferences([](QDialog& dialog) { Button(dialog, "expandTabsCheck").click(); });
  // The settings file lives at windows/QUENTARO.INI under the test directory; its raw text is read
  // so the exact key spelling can be checked.
  std::ifstream file(dir_ / "windows" / "QUENTARO.INI");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The key is spelled "Expandtabs" in the file, not like the ExpandTabs name the other checks
  // read.
  EXPECT_NE(text.find("Expandtabs=False"), std::string::npos) << text;
}

struct RefreshCase {
  const char* name;
  const char* field;
  const char* text;
  ViewerRefresh refresh;
  // At line length 40 the 100 characters wrap into 40 + 40 + 20, which is 3 lines.
  LineCount linesAfter;  // of a file with one line of 100 characters
};

class RefreshTest : public PreferencesTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshTest, ViewersAreRepaintedOrRebuiltAsTheFieldsAsk) {
  const RefreshCase& row = GetParam();
  const std::string path = (dir_ / "long.txt").string();
  std::ofstream(path) << std::string(100, 'x') << "\n";
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, path));
  ASSERT_EQ(frame.ActiveViewer()->List().ShownLineCount(), lorvane::LineCount{1});

  // The dialog's own decision, on a copy of the settings so the frame still sees the change.
  Settings copy = frame.CurrentSettings();
  PreferencesDialog dialog(copy, frame.Store());
  if (auto* combo = dialog.findChild<QComboBox*>(QLatin1String(row.field))) {
    combo->setEditText(row.text);
  } else {
    Edit(dialog, row.field).setText(row.text);
  }
  Button(dialog, "okButton").click();
  // A colour asks only for a repaint, a line length for a rebuild, and max views for neither.
  EXPECT_EQ(dialog.Refresh(), row.refresh);

  // The same through the frame's command.
  RunPreferences([&row](QDialog& shown) {
    if (auto* combo = shown.findChild<QComboBox*>(QLatin1String(row.field))) {
      combo->setEditText(row.text);
    } else {
      Edit(shown, row.field).setText(row.text);
    }
  });
  // After the frame's own run, the viewer has been rebuilt or left alone as Refresh said.
  EXPECT_EQ(frame.ActiveViewer()->List().ShownLineCount(), row.linesAfter);
}

struct HexEditSwitchCase {
  const char* name;
  // Also what ReadSetting should return after Cancel.
  const char* stored;  // kAbsent: setup never wrote the key
  // Whether the box starts checked, and also the running hexEdit value after Cancel.
  bool shown;
  // The value written once the box is toggled and OK is pressed.
  const char* afterToggle;
};

class HexEditSwitchTest : public PreferencesTest,
                          public ::testing::WithParamInterface<HexEditSwitchCase> {};

TEST_P(HexEditSwitchTest, TheBoxShowsTheSwitchOkWritesItAndCancelWritesNothing) {
  const HexEditSwitchCase& row = GetParam();
  // kAbsent rows write nothing, so the key stays missing from the file.
  if (std::string(row.stored) != kAbsent) WriteSettings({{"HexEdit", row.stored}});
  MakeFrame();

  // Cancel: the toggled box is dropped, the file and the running settings stay as they were.
  const auto cancelled = WhenModal<PreferencesDialog>([&row](PreferencesDialog& dialog) {
    EXPECT_EQ(Button(dialog, "hexEditCheck").isChecked(), row.shown);
    EXPECT_FALSE(Button(dialog, "hexEditCheck").text().isEmpty());
    Button(dialog, "hexEditCheck").click();
    Button(dialog, "cancelButton").click();
  });
  frame_->RunCommand(Command::Preferences);
  EXPECT_TRUE(*cancelled);
  EXPECT_EQ(ReadSetting("HexEdit"), row.stored);
  EXPECT_EQ(frame_->CurrentSettings().hexEdit, row.shown);

  const bool stayedOpen = RunPreferences([&row](QDialog& dialog) {
    EXPECT_EQ(Button(dialog, "hexEditCheck").isChecked(), row.shown);
    Button(dialog, "hexEditCheck").click();
  });
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(ReadSetting("HexEdit"), row.afterToggle);
  EXPECT_EQ(frame_->CurrentSettings().hexEdit, !row.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, HexEditSwitchTest,
    ::testing::Values(HexEditSwitchCase{"NeverWritten", kAbsent, false, "True"},
                      HexEditSwitchCase{"Off", "False", false, "True"},
                      HexEditSwitchCase{"On", "True", true, "False"},
                      HexEditSwitchCase{"OnlyExactTrueIsOn", "true", false, "True"}),
    [](const ::testing::TestParamInfo<HexEditSwitchCase>& p) { return p.param.name; });

TEST_F(PreferencesTest, AnOpenHexViewerFollowsTheHexEditBoxOnDoubleClick) {
  WriteSettings({{"ViewType", "Hex"}, {"StatusLine", "False"}});
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, MakeTextFile("bytes.txt", 8)));
  LgListBox& list = frame.ActiveViewer()->List();
  // A point 5 pixels in from the left, halfway down the second row.
  const QPoint secondLine(5, list.RowHeight() + list.RowHeight() / 2);
  auto doubleClickOpensTheEditor = [&] {
    // The editor is rejected as soon as it opens; the flag shows whether it opened at all.
    const auto opened = WhenModal<HexEditDialog>([](HexEditDialog& editor) { editor.reject(); });
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, secondLine);
    return *opened;
  };

  // HexEdit starts off, so the first toggle turns it on and the second turns it back off, which
  // writes "False".
  RunPreferences([](QDialog& dialog) { Button(dialog, "hexEditCheck").click(); });
  EXPECT_TRUE(doubleClickOpensTheEditor());
  RunPreferences([](QDialog& dialog) { Button(dialog, "hexEditCheck").click(); });
  EXPECT_FALSE(doubleClickOpensTheEditor());
  EXPECT_EQ(ReadSetting("HexEdit"), "False");
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, RefreshTest,
    ::testing::Values(RefreshCase{"NothingChanged", "maxViewsEdit", "25", ViewerRefresh::None, LineCount{1}},
                      RefreshCase{"OnlyAColour", "backColorCombo", "Yellow",
                                  ViewerRefresh::Repaint, LineCount{1}},
                      RefreshCase{"LineLength", "lineLengthEdit", "40", ViewerRefresh::Rebuild, LineCount{3}}),
    [](const ::testing::TestParamInfo<RefreshCase>& p) { return p.param.name; });

}  // namespace
}  // namespace lorvane::testing
