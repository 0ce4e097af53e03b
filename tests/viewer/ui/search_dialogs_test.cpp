/*
 * Tests the Ascii and Hex search dialogs, each built over a SearchRequest whose values fill its
 * controls and which receives the result when OK is pressed. Controls are found by object name
 * with Control<T>. Refusals show up as message boxes collected by the fixture and as a dialog that
 * is still visible. A last test covers converting typed text to and from code page bytes.
 */
#include "viewer/search_dialogs.h"
#include "viewer_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace lorvane::testing {
namespace {

class SearchDialogsTest : public ViewerTest {
 protected:
  // Each dialog is built over this request, and the tests read the outcome back from it after OK.
  SearchRequest request_;
};

// Types `text` into the Ascii dialog and presses OK; returns whether the dialog closed.
bool AcceptAscii(AsciiSearchDialog& dialog, const QString& text, bool caseSensitive) {
  dialog.show();
  Control<QLineEdit>(&dialog, "searchTextEdit")->setText(text);
  Control<QCheckBox>(&dialog, "caseSensitiveCheck")->setChecked(caseSensitive);
  Control<QPushButton>(&dialog, "okButton")->click();
  return !dialog.isVisible();
}

// Building the dialog already resets accepted, before any input.
TEST_F(SearchDialogsTest, AsciiDialogShowsTheLastRequestAndClearsAccepted) {
  request_.searchText = "needle";
  request_.caseSensitivity = CaseSensitivity::Sensitive;
  request_.accepted = true;
  AsciiSearchDialog dialog(nullptr, request_);
  EXPECT_EQ(dialog.windowTitle(), "Lorvane File Viewer - Ascii Search Options");
  EXPECT_EQ(Control<QLineEdit>(&dialog, "searchTextEdit")->text(), "needle");
  EXPECT_TRUE(Control<QCheckBox>(&dialog, "caseSensitiveCheck")->isChecked());
  EXPECT_FALSE(request_.accepted);
}

// Exactly 40 characters pass, and an earlier HexBoth kind becomes PlainText.
TEST_F(SearchDialogsTest, AsciiDialogAcceptsFortyCharactersAndRecordsAPlainSearch) {
  request_.kind = SearchKind::HexBoth;
  AsciiSearchDialog dialog(nullptr, request_);
  EXPECT_TRUE(AcceptAscii(dialog, QString(40, 'x'), true));
  EXPECT_EQ(request_.searchText, std::string(40, 'x'));
  EXPECT_EQ(request_.kind, SearchKind::PlainText);
  EXPECT_EQ(request_.caseSensitivity, CaseSensitivity::Sensitive);
  EXPECT_TRUE(request_.accepted);
  EXPECT_TRUE(boxes_.empty());
}

// The 41-character text is refused and the request keeps its old text.
TEST_F(SearchDialogsTest, AsciiDialogRefusesFortyOneCharactersAndStaysOpen) {
  request_.searchText = "old";
  AsciiSearchDialog dialog(nullptr, request_);
  EXPECT_FALSE(AcceptAscii(dialog, QString(41, 'x'), false));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Ascii search string can only be 40 chars in length"});
  EXPECT_EQ(request_.searchText, "old");
  EXPECT_FALSE(request_.accepted);
}

TEST_F(SearchDialogsTest, AsciiDialogAcceptsAnEmptyText) {
  request_.searchText = "old";
  AsciiSearchDialog dialog(nullptr, request_);
  EXPECT_TRUE(AcceptAscii(dialog, QString(), false));
  EXPECT_EQ(request_.searchText, "");
  EXPECT_TRUE(request_.accepted);
}

// With the expression box ticked, text longer than 40 characters is accepted. The second dialog
// starts from the updated request; unticking the box lets the unbalanced "a(b" through as plain
// text.
TEST_F(SearchDialogsTest, AsciiDialogShowsAndRecordsTheExpressionChoice) {
  request_.regex = true;
  AsciiSearchDialog dialog(nullptr, request_);
  EXPECT_TRUE(Control<QCheckBox>(&dialog, "regexCheck")->isChecked());
  EXPECT_EQ(Control<QCheckBox>(&dialog, "regexCheck")->text(), "&Regular expression");
  // An expression may be longer than the 40 characters of a text.
  const QString expression = "^(" + QString(60, 'x') + ")+[0-9]{2}$";
  EXPECT_TRUE(AcceptAscii(dialog, expression, false));
  EXPECT_EQ(request_.searchText, expression.toStdString());
  EXPECT_TRUE(request_.regex);
  EXPECT_TRUE(request_.accepted);
  EXPECT_TRUE(boxes_.empty());

  AsciiSearchDialog again(nullptr, request_);
  again.show();
  Control<QCheckBox>(&again, "regexCheck")->setChecked(false);
  EXPECT_TRUE(AcceptAscii(again, "a(b", false));
  EXPECT_FALSE(request_.regex);
  EXPECT_EQ(request_.searchText, "a(b");
}

// The message is the engine's error followed by the pattern, and the request keeps its old text
// and regex setting.
TEST_F(SearchDialogsTest, AsciiDialogRefusesAnInvalidExpressionWithTheEnginesWords) {
  request_.searchText = "old";
  AsciiSearchDialog dialog(nullptr, request_);
  Control<QCheckBox>(&dialog, "regexCheck")->setChecked(true);
  EXPECT_FALSE(AcceptAscii(dialog, "a(b", false));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid regular expression: missing ): a(b"});
  EXPECT_EQ(request_.searchText, "old");
  EXPECT_FALSE(request_.regex);
  EXPECT_FALSE(request_.accepted);
}

// The pairs "4D (" would fail as an expression but are not checked that way; only the text "*MZ"
// is. Once the text is valid, OK records HexBoth with both fields.
TEST_F(SearchDialogsTest, HexDialogChecksTheTextAsAnExpressionButNotThePairs) {
  HexSearchDialog dialog(nullptr, request_);
  dialog.show();
  Control<QCheckBox>(&dialog, "regexCheck")->setChecked(true);
  Control<QCheckBox>(&dialog, "searchTextCheck")->setChecked(true);
  Control<QCheckBox>(&dialog, "searchHexCheck")->setChecked(true);
  Control<QLineEdit>(&dialog, "hexPairsEdit")->setText("4D (");
  Control<QLineEdit>(&dialog, "searchTextEdit")->setText("*MZ");
  Control<QPushButton>(&dialog, "okButton")->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid regular expression: no argument for repetition operator: *"});
  EXPECT_FALSE(request_.accepted);
  EXPECT_TRUE(dialog.isVisible());
  Control<QLineEdit>(&dialog, "searchTextEdit")->setText("M[XYZ]");
  Control<QPushButton>(&dialog, "okButton")->click();
  EXPECT_TRUE(request_.accepted);
  EXPECT_TRUE(request_.regex);
  EXPECT_EQ(request_.kind, SearchKind::HexBoth);
  EXPECT_EQ(request_.hexPattern, "4D (");
  EXPECT_EQ(request_.searchText, "M[XYZ]");
}

// Both directions are checked: é (UTF-8 C3 A9) maps to byte E9, and € (E2 82 AC) maps to 80.
TEST_F(SearchDialogsTest, TypedTextBecomesWindowsCodePageBytes) {
  EXPECT_EQ(BytesOfTypedText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")), "caf\xE9 \x80");
  EXPECT_EQ(TextOfBytes("caf\xE9 \x80"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
}

// `previous` is the kind in the request before the dialog opens, and `hexBox` and `textBox` are
// the check box states to set. `kind` is expected in the request even when the input is refused.
struct HexRow {
  const char* name;
  SearchKind previous;
  bool hexBox;
  bool textBox;
  QString hex;
  QString text;
  std::string error;  // empty: accepted
  SearchKind kind;
};

class HexSearchDialogTest : public SearchDialogsTest, public ::testing::WithParamInterface<HexRow> {};

// The kind is checked on both paths, so it must already be set from the boxes when the length
// check refuses the input.
TEST_P(HexSearchDialogTest, ChoosesTheKindFromTheBoxesAndChecksTheLengths) {
  const HexRow& row = GetParam();
  request_.kind = row.previous;
  HexSearchDialog dialog(nullptr, request_);
  dialog.show();
  Control<QCheckBox>(&dialog, "searchHexCheck")->setChecked(row.hexBox);
  Control<QCheckBox>(&dialog, "searchTextCheck")->setChecked(row.textBox);
  Control<QLineEdit>(&dialog, "hexPairsEdit")->setText(row.hex);
  Control<QLineEdit>(&dialog, "searchTextEdit")->setText(row.text);
  Control<QPushButton>(&dialog, "okButton")->click();
  EXPECT_EQ(request_.kind, row.kind);
  if (row.error.empty()) {
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(request_.accepted);
    EXPECT_FALSE(dialog.isVisible());
  } else {
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{row.error});
    EXPECT_FALSE(request_.accepted);
    EXPECT_TRUE(dialog.isVisible());
  }
}

// Spaces count toward the hex limit: "4D 5A 90 00 " is 12 characters and passes, while adding "0"
// makes 13, which is refused.
const std::string kTextError = "Ascii search string entry error: 1-40 chars in length";
const std::string kHexError = "Hex search string entry error: 1-12 chars in length";

INSTANTIATE_TEST_SUITE_P(
    Rows, HexSearchDialogTest,
    ::testing::Values(
        HexRow{"HexBoxOnlySearchesPairs", SearchKind::PlainText, true, false, "4D 5A 90 00", "", "", SearchKind::HexPairs},
        HexRow{"TextBoxOnlySearchesCharacters", SearchKind::PlainText, false, true, "", "MZ", "", SearchKind::HexChars},
        HexRow{"BothBoxesSearchBoth", SearchKind::PlainText, true, true, "4D", "MZ", "", SearchKind::HexBoth},
        HexRow{"NeitherBoxKeepsThePreviousKind", SearchKind::HexPairs, false, false, "4D", "", "", SearchKind::HexPairs},
        HexRow{"TwelveHexCharactersAccepted", SearchKind::PlainText, true, false, "4D 5A 90 00 ", "", "", SearchKind::HexPairs},
        HexRow{"ThirteenHexCharactersRefused", SearchKind::PlainText, true, false, "4D 5A 90 00 0", "", kHexError, SearchKind::HexPairs},
        HexRow{"EmptyHexRefused", SearchKind::PlainText, true, false, "", "", kHexError, SearchKind::HexPairs},
        HexRow{"EmptyTextRefused", SearchKind::PlainText, false, true, "", "", kTextError, SearchKind::HexChars},
        HexRow{"FortyOneTextCharactersRefused", SearchKind::PlainText, false, true, "", QString(41, 'a'), kTextError, SearchKind::HexChars}),
    [](const ::testing::TestParamInfo<HexRow>& p) { return p.param.name; });

// PlainText and HexChars both mark only the text box. Both fields show the stored hex pairs and
// text whatever the kind.
TEST_F(SearchDialogsTest, HexDialogMarksTheBoxesOfTheLastKind) {
  struct Case {
    SearchKind kind;
    bool hexBox;
    bool textBox;
  };
  for (const Case c : {Case{SearchKind::PlainText, false, true}, Case{SearchKind::HexPairs, true, false},
                       Case{SearchKind::HexChars, false, true}, Case{SearchKind::HexBoth, true, true}}) {
    request_.kind = c.kind;
    request_.hexPattern = "4D 5A";
    request_.searchText = "MZ";
    HexSearchDialog dialog(nullptr, request_);
    EXPECT_EQ(dialog.windowTitle(), "Lorvane File Viewer - Hex Search Options");
    EXPECT_EQ(Control<QCheckBox>(&dialog, "searchHexCheck")->isChecked(), c.hexBox);
    EXPECT_EQ(Control<QCheckBox>(&dialog, "searchTextCheck")->isChecked(), c.textBox);
    EXPECT_EQ(Control<QLineEdit>(&dialog, "hexPairsEdit")->text(), "4D 5A");
    EXPECT_EQ(Control<QLineEdit>(&dialog, "searchTextEdit")->text(), "MZ");
  }
}

}  // namespace
}  // namespace lorvane::testing
