/*
 * Checks how text in different encodings is laid out in screen cells, and how it is read, copied
 * and searched. A parameterized table feeds byte offsets to CellOfByte and compares the result
 * with the expected cell counts. The fixture tests open real files in a viewer and go further. One
 * paints the list and probes its pixels cell by cell. One switches the encoding choice and then
 * copies the text. One sends typed text through the search in a UTF-8 file and a UTF-16 file.
 */
#include "platform/profile.h"
#include "viewer/lg_list_box.h"
#include "viewer/search_dialogs.h"
#include "viewer_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

namespace lorvane::testing {
namespace {

// One table row: the test's name, a line's raw bytes, a byte offset into them, and the number of
// cells expected before that offset.
struct CellRow {
  const char* name;
  std::string text;
  std::size_t byte;
  std::size_t cell;
};

class CellsOfBytes : public ::testing::TestWithParam<CellRow> {};

// Traced on the rows: in "caf\xC3\xA9!" up to byte 5, c, a and f take one cell each and the
// two-byte letter takes one, giving 4. Each invalid byte counts as one cell, so "\xFF\xFE" gives
// 2. An offset past the end, such as 9 in "ab", gives the whole line's 2 cells.
TEST_P(CellsOfBytes, CountCharactersByTheirWidth) {
  EXPECT_EQ(CellOfByte(GetParam().text, GetParam().byte), GetParam().cell);
}

// The lambda turns each row's name into the test's own name, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(
    Table, CellsOfBytes,
    ::testing::Values(CellRow{"AsciiIsOneCellAByte", "abc", 2, 2},
                      CellRow{"AnAccentedLetterIsOneCell", "caf\xC3\xA9!", 5, 4},
                      CellRow{"AWideCharacterIsTwoCells", "\xE4\xB8\xAD" "x", 3, 2},
                      CellRow{"AnEmojiIsTwoCells", "\xF0\x9F\x98\x80" "x", 4, 2},
                      CellRow{"ABadByteIsOneCell", "\xFF\xFE" "x", 2, 2},
                      CellRow{"PastTheEndIsTheEnd", "ab", 9, 2}),
    [](const auto& row) { return std::string(row.param.name); });

class EncodingView : public ViewerTest {
 protected:
  // Whether any pixel of cell `cell` of the row of `line` differs from the background.
  static bool Inked(const QImage& image, const LgListBox& list, LineNumber line, int cell) {
    // The background is sampled near the row's right edge, one pixel below its top, well past
    // where these short lines' text reaches.
    const QColor back = image.pixelColor(image.width() - 2, list.RowHeight() * static_cast<int>(line.value()) + 1);
    const int top = list.RowHeight() * static_cast<int>(line.value());
    for (int y = top; y < top + list.RowHeight(); ++y) {
      // Cell `cell` spans pixels cell*CellWidth to (cell+1)*CellWidth-1; with a width of 8, cell 2
      // covers x 16 to 23.
      for (int x = cell * list.CellWidth(); x < (cell + 1) * list.CellWidth(); ++x) {
        if (image.pixelColor(x, y) != back) return true;
      }
    }
    return false;
  }
};

TEST_F(EncodingView, AWideCharacterTakesTwoCellsOnTheScreen) {
  platform::WriteProfileString(settings_.settingsPath, "Lorvane", "StatusLine", "False");
  ViewWindow& viewer = OpenViewer(WriteFile("wide.txt", "\xE4\xB8\xAD" "x\n\xC3\xA9x\n"));
  // ASSERT rather than EXPECT, because under any other encoding the cell checks below would test
  // nothing.
  ASSERT_EQ(viewer.Doc().Encoding(), TextEncoding::Utf8);
  LgListBox& list = viewer.List();
  EXPECT_TRUE(list.ShowsCharacters());
  // A forced full paint first, so the grabbed viewport holds every row and not just a damaged
  // part.
  list.ForceFullPaint();
  list.Repaint();
  const QImage image = list.viewport()->grab().toImage();
  // "x" after the wide character stands in the third cell, after "é" in the second.
  EXPECT_TRUE(Inked(image, list, LineNumber{0}, 2));
  // The wide character fills cells 0 and 1 and "x" fills cell 2, so cell 3 must stay blank.
  EXPECT_FALSE(Inked(image, list, LineNumber{0}, 3));
  EXPECT_TRUE(Inked(image, list, LineNumber{1}, 1));
  EXPECT_FALSE(Inked(image, list, LineNumber{1}, 2));
}

TEST_F(EncodingView, AChoiceRereadsTheFileAndCopiesCharacters) {
  // A lone \xE9 byte is not valid UTF-8, so the file loads as Legacy and the list does not show
  // decoded characters.
  ViewWindow& viewer = OpenViewer(WriteFile("latin.txt", "caf\xE9\n"));
  EXPECT_EQ(viewer.Doc().Encoding(), TextEncoding::Legacy);
  EXPECT_FALSE(viewer.List().ShowsCharacters());
  viewer.SetEncodingChoice(TextEncoding::Latin1);
  EXPECT_EQ(viewer.Doc().Lines().TextAt(LineNumber{0}), std::optional<std::string>("caf\xC3\xA9"));
  viewer.SelectAll();
  viewer.CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("caf\xC3\xA9"));
}

TEST_F(EncodingView, SearchFindsTypedTextInUtf8AndUtf16Files) {
  const std::string utf8 = WriteFile("u8.txt", "cafe\nthe\ncaf\xC3\xA9 au lait\n");
  // The length 16 is given because the bytes contain NULs, which a plain C-string constructor
  // would stop at. Two BOM bytes are followed by "cafe", a line break, the accented letter and
  // another line break, each character in two bytes.
  const std::string utf16 = WriteFile("u16.txt", std::string("\xFF\xFE" "c\0a\0f\0e\0\n\0\xE9\0\n\0", 16));
  for (const auto& [path, line] : {std::pair{utf8, 2}, std::pair{utf16, 1}}) {
    ViewWindow& viewer = OpenViewer(path);
    // What the search dialog makes of "é" typed into it.
    shared_.search.searchText = BytesOfTypedText(QString::fromUtf8("\xC3\xA9"));
    shared_.search.kind = SearchKind::PlainText;
    // These fields stand as the accepted answer of the search dialog, which the search reads.
    shared_.search.accepted = true;
    viewer.Search(SearchKind::PlainText);
    // The search runs in the background, so the test polls for up to 20 s before checking the
    // line.
    ASSERT_TRUE(QTest::qWaitFor([&viewer] { return !viewer.Searching(); }, 20000));
    EXPECT_EQ(viewer.List().CurrentLine(), LineNumber{line}) << path;
    // No message box, such as one reporting that nothing was found.
    EXPECT_TRUE(boxes_.empty());
  }
}

}  // namespace
}  // namespace lorvane::testing
