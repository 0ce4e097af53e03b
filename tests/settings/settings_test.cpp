/*
 * Tests how SettingsStore reads and writes an INI file. It covers where the file is found, the
 * defaults for absent keys, and how switches, whole numbers, margins and view names are parsed. It
 * also checks the exact text each write puts in the file. ReadAll writes a body under [Lorvane] to
 * a temp file and runs ReadConstruction then ReadSetUp, the two reads that together fill a
 * Settings. Print settings, library switches and extension descriptions are read separately from
 * the same store.
 */
#include "settings/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

using lorvane::Settings;
using lorvane::SettingsStore;
using testing_support::TempDir;

namespace {

// Settings read from a file holding `body` under [Lorvane].
Settings ReadAll(const TempDir& dir, const std::string& body) {
  // Each call overwrites the same file, so a loop over one TempDir sees only its latest body.
  const std::string path = dir.Write("QUENTARO.INI", "[Lorvane]\n" + body);
  SettingsStore store(path);
  Settings s;
  store.ReadConstruction(s);
  store.ReadSetUp(s);
  return s;
}

// Locate returns the bare name, to be looked up elsewhere, unless the local file gives ViewType or
// WinTop a non-empty value. The last case shows section and key names match regardless of case.
TEST(SettingsLocate, UsesTheCopyInTheCurrentDirectoryOnlyWhenItHoldsViewTypeOrWinTop) {
  TempDir cwd;
  const std::string local = cwd.File("QUENTARO.INI");
  EXPECT_EQ(SettingsStore::Locate(cwd.Path()), "QUENTARO.INI");  // no file
  cwd.Write("QUENTARO.INI", "[Lorvane]\nViewType=\nWinTop=\nFile1=x\n");
  EXPECT_EQ(SettingsStore::Locate(cwd.Path()), "QUENTARO.INI");  // keys empty
  cwd.Write("QUENTARO.INI", "[Lorvane]\nWinTop=5\n");
  EXPECT_EQ(SettingsStore::Locate(cwd.Path()), local);
  cwd.Write("QUENTARO.INI", "[lorvane]\nviewtype=Hex\n");
  EXPECT_EQ(SettingsStore::Locate(cwd.Path()), local);
}

TEST(SettingsLocate, TheRootDirectoryGetsNoExtraSeparator) {
  // "/" plays the part of a drive root; whatever it holds, the path is built without "//".
  const std::string found = SettingsStore::Locate("/");
  // Both answers are allowed because the root folder may or may not hold the file; the path must
  // simply never start with a double separator.
  EXPECT_TRUE(found == "QUENTARO.INI" || found == "/QUENTARO.INI") << found;
}

TEST(Settings, MissingFileGivesEveryDefault) {
  TempDir dir;
  SettingsStore store(dir.File("none.ini"));
  Settings s;
  store.ReadConstruction(s);
  store.ReadSetUp(s);
  EXPECT_EQ(s.viewType, lorvane::ViewMode::Ascii);
  EXPECT_EQ(s.placement.left, 0);
  EXPECT_EQ(s.placement.top, 0);
  // The default edges are left 0, top 0, right 630 and bottom 300, so width and height come out as
  // 630 and 300.
  EXPECT_EQ(s.placement.width, 630);
  EXPECT_EQ(s.placement.height, 300);
  EXPECT_EQ(s.printType, "PrintM");
  EXPECT_TRUE(s.statusLine);
  EXPECT_FALSE(s.drivePrompt);
  EXPECT_FALSE(s.hexEdit);
  EXPECT_EQ(s.autoTile, 1);
  EXPECT_EQ(s.lineLength, 255);
  EXPECT_EQ(s.maxViews, 25);
  EXPECT_EQ(s.tabLength, 8);
  EXPECT_EQ(s.backColor, 16);
  EXPECT_EQ(s.selText, 16);
  EXPECT_FALSE(s.recycle);
  EXPECT_TRUE(s.expandTabs);
  EXPECT_TRUE(s.startUpScreen);
  const lorvane::LibrarySwitches libs = store.ReadLibrarySwitches();
  EXPECT_TRUE(libs.viewBmpPcx && libs.viewGif && libs.viewZip);
}

TEST(Settings, SwitchRulesCompareWithRegardToCase) {
  TempDir dir;
  Settings s = ReadAll(dir, "ExpandTabs=false\nStatusLine=true\nStartUpScreen=False\nRecycle=True\nViewZip=TRUE\n");
  // The text "false" is not exactly "False", so the switch stays on.
  EXPECT_TRUE(s.expandTabs);    // on unless exactly "False"
  EXPECT_FALSE(s.statusLine);   // on only when exactly "True"
  EXPECT_FALSE(s.startUpScreen);
  EXPECT_TRUE(s.recycle);
  // Library switches are on when the key is missing, yet "TRUE" turns this one off: it counts as
  // on only for the exact text "True".
  EXPECT_FALSE(SettingsStore(dir.File("QUENTARO.INI")).ReadLibrarySwitches().viewZip);
}

TEST(Settings, IntegerRuleReadsAnythingButAWholeNumberAsZero) {
  struct Row {
    const char* text;
    int value;
  };
  // Leading spaces and a sign are accepted. Trailing junk, inner spaces and hex give 0, and a
  // value too large for int is clamped to 2147483647.
  for (const Row& row : {Row{"", 0}, Row{"12a", 0}, Row{"  42", 42}, Row{"-7", -7}, Row{"+3", 3},
                         Row{"4 2", 0}, Row{"0x10", 0}, Row{"99999999999999999999", 2147483647}}) {
    EXPECT_EQ(lorvane::ParseProfileInt(row.text), row.value) << '"' << row.text << '"';
  }
  TempDir dir;
}

TEST(Settings, AMaxViewsBelowOneAllowsOneWindow) {
  TempDir dir;
  // Values that parse to 0, including empty and malformed text, and negatives are raised to 1.
  for (const char* text : {"", "12a", "0", "-3"}) {
    EXPECT_EQ(ReadAll(dir, std::string("MaxViews=") + text + "\n").maxViews, 1) << text;
  }
  EXPECT_EQ(ReadAll(dir, "MaxViews=7\n").maxViews, 7);
}

TEST(Settings, WinTopAloneGivesDefaultsForTheOtherEdges) {
  TempDir dir;
  Settings s = ReadAll(dir, "WinTop=40\n");
  EXPECT_EQ(s.placement.left, 0);
  EXPECT_EQ(s.placement.top, 40);
  EXPECT_EQ(s.placement.width, 630);
  // Width and height are right minus left and bottom minus top, using defaults for the missing
  // edges. Here the height is 300 − 40 = 260, the width 630 − 0; in the next case 820 − 20 = 800
  // and 610 − 10 = 600.
  EXPECT_EQ(s.placement.height, 260);
  s = ReadAll(dir, "WinTop=10\nWinLeft=20\nWinRight=820\nWinBottom=610\n");
  EXPECT_EQ(s.placement.left, 20);
  EXPECT_EQ(s.placement.width, 800);
  EXPECT_EQ(s.placement.height, 600);
}

TEST(Settings, ZelkonEditionNeedsTheExactNameWithinSevenCharacters) {
  TempDir dir;
  // The comparison is case-sensitive, and a value one character longer than the name still counts,
  // while an empty value does not.
  EXPECT_TRUE(ReadAll(dir, "Customer=Zelkonx\n").IsZelkonEdition());
  EXPECT_FALSE(ReadAll(dir, "Customer=zelkon\n").IsZelkonEdition());
  EXPECT_FALSE(ReadAll(dir, "Customer=\n").IsZelkonEdition());
}

TEST(Settings, ReadsTheViewTypeWholeRecentFilesAndBuildOptions) {
  TempDir dir;
  // The path is over 300 characters, longer than any short fixed buffer, so a truncated read would
  // fail the equality check.
  const std::string longPath = "/" + std::string(300, 'a') + "/file.txt";
  Settings s = ReadAll(dir, "ViewType=TextOnly\nFile1=" + longPath +
                                "\nLineLength=5000\nTabLength=0\nShowEdit=True\n");
  EXPECT_EQ(s.viewType, lorvane::ViewMode::TextOnly);
  EXPECT_EQ(s.file1, longPath);  // a recent file keeps its whole path
  const lorvane::LineBuildOptions o = s.BuildOptions();
  // BuildOptions clamps the read values: a line length of 5000 becomes 1024, and a tab length of 0
  // becomes 1.
  EXPECT_EQ(o.lineLength, 1024);  // brought into range for the builder
  EXPECT_EQ(o.tabLength, 1);
  EXPECT_TRUE(o.showEdit);
  // Lowercase "hex" is not a known name, so it falls back to Ascii.
  EXPECT_EQ(lorvane::ViewModeFromText("hex"), lorvane::ViewMode::Ascii);  // names match exactly
}

TEST(Settings, WritesGoToTheFileAtOnceInTheirForms) {
  TempDir dir;
  SettingsStore store(dir.File("QUENTARO.INI"));
  store.WriteSwitch("StatusLine", false);
  store.WriteInteger("MaxViews", 12);
  store.Write("ViewType", lorvane::ViewModeText(lorvane::ViewMode::RawAscii));
  // Each write rewrites the file at once. The section header appears on the first write, keys
  // follow in the order written, switches are written as True/False and integers in decimal.
  EXPECT_EQ(testing_support::ReadFile(store.Path()),
            "[Lorvane]\nStatusLine=False\nMaxViews=12\nViewType=RawAscii\n");
  store.WriteText("Extensions", "TXT", "Text file");
  // The key was written as "TXT" and is found by "txt", so extension lookup ignores case.
  EXPECT_EQ(store.ExtensionDescription("txt"), "Text file");
}

TEST(PrintSettings, MarginsAreWrittenWithTwoDecimalsInFiveCharacters) {
  TempDir dir;
  SettingsStore store(dir.File("QUENTARO.INI"));
  lorvane::PrintSettings defaults = store.ReadPrintSettings();
  EXPECT_EQ(defaults.margLeft, 0);
  EXPECT_FALSE(defaults.pageNumbers);
  EXPECT_EQ(defaults.fontType, 0);

  lorvane::PrintSettings p;
  p.margLeft = 0.5;
  p.margTop = 1;
  p.margRight = 12.345;
  p.pageNumbers = true;
  p.fontType = 1;
  ASSERT_TRUE(store.WritePrintSettings(p));
  // Margins use two decimals padded to five characters: 0.5 gives " 0.50", and 12.345 gives
  // "12.35", so reading back yields 12.35 rather than the value set.
  EXPECT_EQ(testing_support::ReadFile(store.Path()),
            "[Print]\nMargLeft= 0.50\nMargTop= 1.00\nMargRight=12.35\nMargBottom= 0.00\n"
            "PageNumbers=True\nLineNumbers=False\nFontType=1\n");
  const lorvane::PrintSettings back = store.ReadPrintSettings();
  EXPECT_DOUBLE_EQ(back.margLeft, 0.5);
  EXPECT_DOUBLE_EQ(back.margRight, 12.35);
  EXPECT_TRUE(back.pageNumbers);
  EXPECT_FALSE(back.lineNumbers);
  EXPECT_EQ(back.fontType, 1);

  // Page and line numbers count as on unless exactly "False".
  store.WriteText("Print", "LineNumbers", "false");
  // The text "false" is not exactly "False", so line numbers read as on.
  EXPECT_TRUE(store.ReadPrintSettings().lineNumbers);
  EXPECT_EQ(lorvane::ParseMargin("abc"), 0);
  // ParseMargin takes a leading number, skipping leading spaces and ignoring trailing text, and
  // gives 0 when no number starts the text.
  EXPECT_EQ(lorvane::ParseMargin(" 1.25in"), 1.25);
}

}  // namespace
