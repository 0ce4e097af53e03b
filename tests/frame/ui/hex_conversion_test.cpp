// The hex conversion mode of the list dialog: the dump lines, the range it reads, and the
// double click on a text line of a viewer that opens it.
#include "archive_ui_fixture.h"

#include "frame/archive_hex_dump.h"
#include "viewer/lg_list_box.h"
#include "viewer/view_window.h"

#include <QTest>

namespace lorvane::testing {
namespace {

// Feeds a string's bytes to HexDumpLines, so test rows can be written as strings.
std::vector<std::string> Dump(const std::string& bytes) {
  return HexDumpLines(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

struct DumpRow {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class HexDumpLinesTest : public ::testing::TestWithParam<DumpRow> {};

TEST_P(HexDumpLinesTest, BuildsSixteenBytesToALine) {
  const std::vector<std::string> lines = Dump(GetParam().bytes);
  EXPECT_EQ(lines, GetParam().lines);
  // Every line, full or partial, is 67 characters: 16 hex columns of three less the trailing blank
  // make 47, "  | " brings it to 51, then 16 text columns.
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 67u) << line;
}

// In a partial line the hex part is padded with blanks to 48 characters before " | ", and the text
// to 16; in these rows 00, 01, 1F, 80, FE and FF show as dots while 20 and 7F show as themselves.
INSTANTIATE_TEST_SUITE_P(
    Rows, HexDumpLinesTest,
    ::testing::Values(
        DumpRow{"TwentyBytesMakeAFullLineAndAPartialOne",
                "ABCDEFGHIJKLMNOPQRST",
                {"41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  | ABCDEFGHIJKLMNOP",
                 "51 52 53 54" + std::string(37, ' ') + " | QRST" + std::string(12, ' ')}},
        DumpRow{"ControlAndHighBytesShowAsDotsBlankAndDelAsThemselves",
                std::string("\x1F\x80\x20\x7F", 4),
                {"1F 80 20 7F" + std::string(37, ' ') + " | .. \x7F" + std::string(12, ' ')}},
        DumpRow{"ExactlySixteenBytesMakeOneLine",
                std::string("\x00\x01\xFE\xFF" "0123456789AB", 16),
                {"00 01 FE FF 30 31 32 33 34 35 36 37 38 39 41 42  | ....0123456789AB"}},
        DumpRow{"NoBytesMakeNoLines", "", {}}),
    [](const auto& p) { return std::string(p.param.name); });

class HexConversionTest : public ArchiveUiTest {
 protected:
  // Sets up the dialog for a range of `file` without running it.
  std::unique_ptr<HexConvertDialog> Convert(ListRequest& request) {
    // The tests read rows, caption and boxes without showing the dialog, so building it already
    // reads and dumps the range.
    request.mode = ListMode::HexConversion;
    return std::make_unique<HexConvertDialog>(nullptr, request);
  }
};

struct RangeRow {
  const char* name;
  FileOffset start;
  int count;
  std::string dumped;  // the bytes the dump shows
};

class HexConversionRangeTest : public HexConversionTest,
                               public ::testing::WithParamInterface<RangeRow> {};

TEST_P(HexConversionRangeTest, DumpsTheBytesOfTheRangeThatAreThere) {
  // The file is 36 bytes, digits at offsets 0 to 9 and letters from 10, so offset 30 is u and only
  // six bytes remain for a count of 20.
  const std::string file = MakeFile("range.bin", "0123456789abcdefghijklmnopqrstuvwxyz");
  ListRequest request;
  request.fileName = file;
  request.startOffset = GetParam().start;
  request.byteCount = GetParam().count;
  auto dialog = Convert(request);
  EXPECT_EQ(Rows(*dialog), Dump(GetParam().dumped));
  // The caption names the count asked for, also when fewer bytes were there.
  EXPECT_EQ(dialog->windowTitle().toStdString(),
            "Lorvane Hex Conversion (" + std::to_string(GetParam().count) + " bytes)");
  EXPECT_TRUE(boxes_.empty());
}

// A negative offset reads from the first byte, and an offset past the end gives an empty dump with
// no error box.
INSTANTIATE_TEST_SUITE_P(
    Rows, HexConversionRangeTest,
    ::testing::Values(RangeRow{"OffsetZeroIsTheFirstByte", FileOffset{0}, 20, "0123456789abcdefghij"},
                      RangeRow{"AnOffsetBeforeTheFileIsTheFirstByteToo", FileOffset{-1}, 20,
                               "0123456789abcdefghij"},
                      RangeRow{"OffsetTenIsTheEleventhByte", FileOffset{10}, 5, "abcde"},
                      RangeRow{"ARangePastTheEndDumpsWhatIsThere", FileOffset{30}, 20, "uvwxyz"},
                      RangeRow{"ARangeBeyondTheEndDumpsNothing", FileOffset{99}, 8, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HexConversionTest, ShowsOnlyCloseAndDisablesTheOtherButtons) {
  ListRequest request;
  request.fileName = MakeFile("a.txt", "abc");
  request.byteCount = 3;
  auto dialog = Convert(request);
  EXPECT_EQ(Button(*dialog, "closeButton").text().toStdString(), "&Close");
  EXPECT_TRUE(Button(*dialog, "closeButton").isEnabled());
  for (const char* name : {"loadIntoViewerButton", "returnToOpenButton"}) {
    EXPECT_EQ(Button(*dialog, name).text().toStdString(), "Disabled") << name;
    EXPECT_FALSE(Button(*dialog, name).isEnabled()) << name;
  }
  EXPECT_EQ(Heading(*dialog), "");
}

TEST_F(HexConversionTest, AFileThatCannotBeOpenedLeavesTheListEmptyUnderTheResourceCaption) {
  ListRequest request;
  request.fileName = (dir_ / "missing.txt").string();
  request.byteCount = 10;
  // The failed open is reported while the dialog is built, leaving no rows and a caption without a
  // count.
  auto dialog = Convert(request);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Can not open the file");
  EXPECT_EQ(boxes_[0].caption, "Lorvane Error");
  EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Stop);
  EXPECT_EQ(List(*dialog).count(), 0);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Lorvane - Hex Conversion");
}

TEST_F(HexConversionTest, DoubleClickingADumpLineDoesNothing) {
  ListRequest request;
  request.fileName = MakeFile("a.txt", "abcdefghijklmnopqrstuvwxyz");
  request.byteCount = 26;
  auto dialog = Convert(request);
  dialog->show();
  QApplication::processEvents();
  // Row 1 is the second dump line; the dialog stays open and leaves request.result empty.
  DoubleClickRow(*dialog, 1);
  QApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(request.result, "");
  EXPECT_TRUE(boxes_.empty());
  dialog->close();
}

TEST_F(HexConversionTest, DoubleClickOnATextLineOfAViewerShowsThatLinesBytes) {
  const std::string file = MakeFile("lines.txt", "first line\r\nsecond line here\r\nthird\r\n");
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, file));
  ViewWindow* viewer = frame.ActiveViewer();
  ASSERT_NE(viewer, nullptr);
  LgListBox& list = viewer->List();
  std::vector<std::string> rows;
  QString caption;
  // The callback runs once the dialog runs, reads its rows and caption, then clicks Close so the
  // modal run ends.
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    rows = Rows(dialog);
    caption = dialog.windowTitle();
    Button(dialog, "closeButton").click();
  });
  // Half a row below the first row's bottom is the middle of the second row.
  const int y = list.RowHeight() + list.RowHeight() / 2;  // line 2
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, y));
  // ran is set only if the callback ran, so this fails when no dialog appeared.
  ASSERT_TRUE(*ran);
  // Line 2 starts at byte 13 (1-based) and its display text is 16 characters long.
  EXPECT_EQ(rows, Dump("second line here"));
  // The count is the 16 characters of the line's text, without its CR LF.
  EXPECT_EQ(caption.toStdString(), "Lorvane Hex Conversion (16 bytes)");
  // No second viewer was opened; the dump shows only in the dialog.
  EXPECT_EQ(Viewers().size(), 1u);
}

}  // namespace
}  // namespace lorvane::testing
