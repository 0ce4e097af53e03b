/*
 * Checks the small shared vocabulary. File type codes must map to types and back, with no gaps
 * from 0 to 17, and any other code must be rejected. A sample of fixed codes is pinned, on-screen
 * numbering starts at one, line build options are clamped into range, and file dates print with
 * two-digit fields.
 */
#include "base/file_date.h"
#include "base/file_type.h"
#include "base/line_options.h"
#include "base/types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lorvane::FileType;

TEST(FileTypeTest, EveryTypeGoesToItsCodeAndBack) {
  // Every code from 0 to 17 must name a type whose code is that same number again.
  for (int code = 0; code <= 17; ++code) {
    const auto type = lorvane::FileTypeFromCode(code);
    ASSERT_TRUE(type.has_value()) << code;
    EXPECT_EQ(lorvane::CodeOf(*type), code);
  }
}

TEST(FileTypeTest, CodesOutsideTheKnownKindsAreNoType) {
  // 99 is the mark the frame leaves before asking a viewer for its picture.
  for (const int code : {-1, 18, 99, 255, 1 << 30}) EXPECT_EQ(lorvane::FileTypeFromCode(code), std::nullopt) << code;
}

struct CodeRow {
  FileType type;
  int code;
};

class FileTypeCodeTest : public testing::TestWithParam<CodeRow> {};

// The codes are stored, printed and passed between windows and libraries; they never move.
TEST_P(FileTypeCodeTest, KeepsTheNumberOtherPartsOfTheProgramKnow) {
  EXPECT_EQ(lorvane::CodeOf(GetParam().type), GetParam().code);
  EXPECT_EQ(lorvane::FileTypeFromCode(GetParam().code), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileTypeCodeTest,
                         testing::Values(CodeRow{FileType::Unknown, 0}, CodeRow{FileType::WordPerfect, 1},
                                         CodeRow{FileType::Bitmap, 2}, CodeRow{FileType::PkZip, 3},
                                         CodeRow{FileType::Executable, 6}, CodeRow{FileType::Pcx, 10},
                                         CodeRow{FileType::Gif, 15}, CodeRow{FileType::Lzh, 16},
                                         CodeRow{FileType::MsCompress, 17}));

TEST(ShownNumberTest, CountingOnTheScreenStartsAtOne) {
  EXPECT_EQ(lorvane::ShownNumber(0), 1);
  EXPECT_EQ(lorvane::ShownNumber(41), 42);
  EXPECT_EQ(lorvane::ShownNumber(std::int64_t{1} << 32), (std::int64_t{1} << 32) + 1);
}

TEST(LineBuildOptionsTest, NormalizingBringsLengthsIntoTheBuildersRanges) {
  struct Row {
    int lineLength, tabLength, wantLine, wantTab;
  };
  // Line length is clamped to 20 through 1024 and tab length to 1 through 1024: 19 becomes 20, -5
  // becomes 1, 5000 becomes 1024, and values already inside stay unchanged.
  for (const Row row : {Row{255, 8, 255, 8}, Row{0, 0, 20, 1}, Row{19, -5, 20, 1}, Row{20, 1, 20, 1},
                        Row{1024, 25, 1024, 25}, Row{5000, 5000, 1024, 1024}}) {
    lorvane::LineBuildOptions options;
    options.lineLength = row.lineLength;
    options.tabLength = row.tabLength;
    options.expandTabs = false;
    const lorvane::LineBuildOptions normal = options.Normalized();
    EXPECT_EQ(normal.lineLength, row.wantLine) << row.lineLength;
    EXPECT_EQ(normal.tabLength, row.wantTab) << row.tabLength;
    // Normalizing touches only the lengths; expandTabs keeps the false value it was given.
    EXPECT_FALSE(normal.expandTabs);
  }
}

TEST(FileDateTest, TheDateTextHasTwoDigitsInEveryField) {
  // The year keeps only its last two digits, so 1994 is 94 and 2000 is 00. Every field is
  // zero-padded to two digits.
  EXPECT_EQ(lorvane::FileDateText({1994, 3, 7, 9, 5, 2}), "94/03/07 09:05:02");
  EXPECT_EQ(lorvane::FileDateText({2026, 12, 31, 23, 59, 59}), "26/12/31 23:59:59");
  EXPECT_EQ(lorvane::FileDateText({2000, 1, 1, 0, 0, 0}), "00/01/01 00:00:00");
}

}  // namespace
