/*
 * Tests the hex edit dialog on a single hex line built by BuildHexLine from 16 bytes. The dialog
 * shows the line as a field of hex pairs and a field of characters, and keeps the two in step
 * while keys are typed. A typed non-hex digit is undone, and a message box says why. Restore puts
 * both fields back as they were. OK either rebuilds the line from the hex pairs alone, or refuses
 * with a message and leaves the dialog open.
 */
#include "viewer/hex_edit.h"
#include "viewer/hex_edit_dialog.h"
#include "viewer/line_builder.h"
#include "viewer_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lorvane::testing {
namespace {

// A hex line for bytes "MZ", 0x90, 0, 3, 0 ... (non-printables show as ".").
std::string MzLine() {
  const unsigned char bytes[16] = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  // A line at file offset 0 for the bytes above.
  return BuildHexLine(lorvane::FileOffset{0}, bytes, 16);
}

class HexEditDialogTest : public ViewerTest {
 protected:
  // Both fields are found by object name through the fixture's Control helper.
  QLineEdit* Hex(HexEditDialog& d) { return Control<QLineEdit>(&d, "hexEdit"); }
  QLineEdit* Chars(HexEditDialog& d) { return Control<QLineEdit>(&d, "charsEdit"); }
};

TEST_F(HexEditDialogTest, ShowsTheLineFieldsWithTabsAsSpaces) {
  // No parent and no show are needed just to read the fields' starting text.
  HexEditDialog dialog(nullptr, MzLine());
  EXPECT_EQ(dialog.windowTitle(), "Lorvane - Hex Edit");
  EXPECT_EQ(Hex(dialog)->text(), "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00");
  EXPECT_EQ(Chars(dialog)->text(), "MZ..............");
}

TEST_F(HexEditDialogTest, TypingALetterOverTheFirstCharacterChangesOnlyTheFirstPair) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  QLineEdit* chars = Chars(dialog);
  chars->setFocus();
  // Delete followed by a typed key replaces one character. Only the first character changes, so
  // only the first pair becomes 41.
  chars->setCursorPosition(0);
  QTest::keyClick(chars, Qt::Key_Delete);
  QTest::keyClicks(chars, "A");
  EXPECT_EQ(chars->text(), "AZ..............");
  EXPECT_EQ(Hex(dialog)->text(), "41 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00");
}

TEST_F(HexEditDialogTest, TypingAnInvalidDigitRestoresTheHexAndSaysWhy) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  QLineEdit* hex = Hex(dialog);
  hex->setFocus();
  // Position 1 is the second digit of "4D"; typing "G" there is undone and leaves exactly one
  // message box.
  hex->setCursorPosition(1);
  QTest::keyClick(hex, Qt::Key_Delete);
  QTest::keyClicks(hex, "G");
  EXPECT_EQ(hex->text(), "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid Hex Character typed, only 0123456789ABCDEF allowed"});
}

TEST_F(HexEditDialogTest, TypingValidDigitsUpdatesTheCharacters) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  QLineEdit* hex = Hex(dialog);
  hex->setFocus();
  // "4D 5A " is 6 characters, so position 6 starts the third pair; replacing both its digits gives
  // "41", the third character 'A'.
  hex->setCursorPosition(6);
  QTest::keyClick(hex, Qt::Key_Delete);
  QTest::keyClicks(hex, "4");
  QTest::keyClick(hex, Qt::Key_Delete);
  QTest::keyClicks(hex, "1");
  EXPECT_EQ(Chars(dialog)->text(), "MZA.............");
}

TEST_F(HexEditDialogTest, RestorePutsTheStartingTextsBack) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  Hex(dialog)->setText("41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41");
  Chars(dialog)->setText("AAAAAAAAAAAAAAAA");
  // Restore returns both fields to their opening text and leaves the dialog open.
  Control<QPushButton>(&dialog, "restoreButton")->click();
  EXPECT_EQ(Hex(dialog)->text(), "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00");
  EXPECT_EQ(Chars(dialog)->text(), "MZ..............");
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(HexEditDialogTest, OkWithoutChangeAcceptsAndLeavesTheLine) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  Control<QPushButton>(&dialog, "okButton")->click();
  EXPECT_TRUE(dialog.Accepted());
  // With the text unchanged, OK still accepts, but reports no change.
  EXPECT_FALSE(dialog.Changed());
}

TEST_F(HexEditDialogTest, OkWritesThePairsAndTheirCharactersIntoTheLine) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  // Lower-case pairs are accepted. The characters field is ignored on OK; its text is 16
  // characters long only so that it passes the length check.
  Hex(dialog)->setText("4d 5a 41 00 03 00 00 00 04 00 00 00 FF FF 00 00");
  Chars(dialog)->setText("typed, not used!");
  Control<QPushButton>(&dialog, "okButton")->click();
  ASSERT_TRUE(dialog.Changed());
  const unsigned char bytes[16] = {'M', 'Z', 'A', 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(dialog.EditedLine(), BuildHexLine(lorvane::FileOffset{0}, bytes, 16));
}

// One refused OK: the hex and character texts typed in, and the one message expected.
struct OkErrorRow {
  const char* name;
  QString hex;
  QString chars;
  std::string error;
};

class HexEditOkErrorTest : public HexEditDialogTest, public ::testing::WithParamInterface<OkErrorRow> {};

// Each row must raise exactly its one message, and the dialog must stay visible and not accepted.
TEST_P(HexEditOkErrorTest, RefusesAndStaysOpen) {
  HexEditDialog dialog(nullptr, MzLine());
  dialog.show();
  Hex(dialog)->setText(GetParam().hex);
  Chars(dialog)->setText(GetParam().chars);
  Control<QPushButton>(&dialog, "okButton")->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{GetParam().error});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.Accepted());
}

// DigitMixedWithBlank ends in "0 ", a blank in place of a digit; LetterBeyondF ends in "0X". Both
// lines still hold 16 pair positions.
INSTANTIATE_TEST_SUITE_P(
    Rows, HexEditOkErrorTest,
    ::testing::Values(
        OkErrorRow{"ShortHex", "4D 5A", "MZ..............", "The Hex Line must contain 16 hex pairs"},
        OkErrorRow{"ShortAscii", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00", "MZ", "The Ascii Text must be 16 chars in length"},
        OkErrorRow{"DigitMixedWithBlank", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 0 ", "MZ..............",
                   "Invalid Hex Character, only 0123456789ABCDEF are valid"},
        OkErrorRow{"LetterBeyondF", "4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 0X", "MZ..............",
                   "Invalid Hex Character, only 0123456789ABCDEF are valid"}),
    [](const ::testing::TestParamInfo<OkErrorRow>& p) { return p.param.name; });

}  // namespace
}  // namespace lorvane::testing
