// Files beyond 4 and 8 GB, made sparse so that they cost no disk: a few bytes of text at
// the start, across the 4 GB mark and at the end, zero bytes everywhere else.
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

using lorvane::FileOffset;
using lorvane::FileSize;
using lorvane::LineCount;
using lorvane::LineStore;
using lorvane::ViewMode;
using testing_support::TempDir;

namespace {

// The 4 GiB boundary, 2^32 = 4 294 967 296, one past the largest unsigned 32-bit offset; the
// middle piece of text straddles it.
constexpr FileOffset kMark{std::int64_t{1} << 32};

// The file's non-zero bytes by offset.
std::map<FileOffset, std::string> Pieces(FileSize size) {
  // The line feeds fall at 10, kMark - 10, kMark + 6 and OffsetAfter(size) - 15; "across the mark"
  // runs from kMark - 9 to kMark + 5, and the last text ends at OffsetAfter(size) with no line
  // feed after it.
  return {{FileOffset{0}, "first line\n"},
          {kMark - 10, "\nacross the mark\n"},
          {lorvane::OffsetAfter(size) - 15, "\nlast line text"}};
}

std::string MakeSparse(const TempDir& dir, const std::string& name, FileSize size) {
  const std::string path = dir.File(name);
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  // Sizing the file first makes every byte not written below read back as zero; pwrite then places
  // each piece at its absolute offset without moving a file position.
  EXPECT_EQ(::ftruncate(fd, size), 0);
  for (const auto& [at, text] : Pieces(size)) {
    EXPECT_EQ(::pwrite(fd, text.data(), text.size(), at.value()), static_cast<ssize_t>(text.size()));
  }
  ::close(fd);
  return path;
}

// The line feeds of the layout above, in order.
std::vector<FileOffset> LineFeeds(FileSize size) {
  std::vector<FileOffset> feeds;
  // The map iterates in offset order, so the feeds come out ascending.
  for (const auto& [at, text] : Pieces(size)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') feeds.push_back(at + static_cast<FileSize>(i));
    }
  }
  return feeds;
}

// Ascii lines: every stretch between line feeds wraps every 255 cells (no tabs here).
LineCount AsciiLines(FileSize size) {
  LineCount lines;
  FileOffset begin;
  for (FileOffset lf : LineFeeds(size)) {
    // Ceiling division by 255, with a floor of 1 so that two adjacent line feeds still give an
    // empty line; the first stretch, bytes 0 to 9, gives (10 + 254) / 255 = 1 line.
    lines += LineCount{std::max<FileSize>(1, (lf - begin + 254) / 255)};
    begin = lf + 1;
  }
  // The stretch after the last line feed gets no floor of 1, so a file ending in a line feed adds
  // no empty line; here it is the 14 bytes of "last line text", one line.
  return lines + LineCount{(lorvane::OffsetAfter(size) - begin + 254) / 255};
}

struct SizeRow {
  const char* name;
  FileSize size;
};

class FilesBeyondFourGigabytes : public testing::TestWithParam<SizeRow> {
 protected:
  // One TempDir serves the whole suite: it is made before the first test and deleted after the
  // last.
  static void SetUpTestSuite() { dir_ = new TempDir; }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Each call truncates and rewrites the row's file, so no test sees bytes another test changed.
  std::string File() const {
    return MakeSparse(*dir_, GetParam().name, GetParam().size);
  }
  static TempDir* dir_;
};
TempDir* FilesBeyondFourGigabytes::dir_ = nullptr;

}  // namespace

TEST_P(FilesBeyondFourGigabytes, ShowEveryLineInAscii) {
  const FileSize size = GetParam().size;
  LineStore store;
  const lorvane::LoadResult r = lorvane::LoadDocument(File(), {}, store);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.fileSize, size);
  ASSERT_EQ(store.Count(), AsciiLines(size));
  EXPECT_EQ(store.TextAt(lorvane::LineNumber{0}), "first line");
  EXPECT_EQ(store.TextAt(store.LastLine()), "last line text");
  // The last line starts one byte after the final line feed at OffsetAfter(size) - 15.
  EXPECT_EQ(store.LineAt(store.LastLine())->offset, lorvane::OffsetAfter(size) - 14);
  // kMark falls inside "across the mark", so the line holding it starts at kMark - 9, just after
  // the line feed at kMark - 10.
  const lorvane::LineNumber across = store.LineOfOffset(kMark);
  EXPECT_EQ(store.TextAt(across), "across the mark");
  EXPECT_EQ(store.LineAt(across)->offset, kMark - 9);
  // A line of zero bytes just before the mark shows as spaces.
  EXPECT_EQ(store.TextAt(across - LineCount{1})->find_first_not_of(' '), std::string::npos);
}

TEST_P(FilesBeyondFourGigabytes, ShowEveryLineInRawAscii) {
  const FileSize size = GetParam().size;
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(File(), {.mode = ViewMode::RawAscii}, store).Ok());
  // Breaks come only every 255 bytes, line feeds included, so the count is the ceiling of size /
  // 255: 16 843 013 lines for the 4 GB + 1000 row.
  ASSERT_EQ(store.Count(), LineCount{(size + 254) / 255});
  // The last line is what is left after whole lines of 255 bytes: zeros as spaces, then
  // the last line feed as itself and the last text.
  const auto tail = static_cast<std::size_t>(size - (store.Count().value() - 1) * 255);
  EXPECT_EQ(store.TextAt(store.LastLine()), std::string(tail - 15, ' ') + "\nlast line text");
}

TEST_P(FilesBeyondFourGigabytes, ShowEveryLineInTextOnly) {
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(File(), {.mode = ViewMode::TextOnly}, store).Ok());
  // Zero bytes are dropped in TextOnly, so each zero stretch collapses to one empty line between
  // the text lines and nothing wraps: five lines at either size.
  ASSERT_EQ(store.Count(), LineCount{5});
  const std::vector<std::string> expected = {"first line", "", "across the mark", "", "last line text"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(store.TextAt(lorvane::LineNumber{static_cast<std::int64_t>(i)}), expected[i]) << i;
  }
}

TEST_P(FilesBeyondFourGigabytes, ShowWiderHexAddressesOnBothSidesOfTheMark) {
  const FileSize size = GetParam().size;
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(File(), {.mode = ViewMode::Hex}, store).Ok());
  // Sixteen bytes a line, so (size + 15) / 16 lines, the last one possibly short.
  ASSERT_EQ(store.Count(), LineCount{(size + 15) / 16});
  // Beyond 4 GB the address takes three groups of four hex digits, 14 characters, as the expected
  // strings below show.
  EXPECT_EQ(store.HexAddressGroups(), 3);
  EXPECT_EQ(store.TextAt(lorvane::LineNumber{0})->substr(0, 14), "0000:0000:0000");
  const lorvane::LineNumber before{kMark.value() / 16 - 1};
  const std::string last32 = *store.TextAt(before);
  // 14 address characters, a space and a tab, 16 hex fields of two digits and a tab each, "|" and
  // a tab, then 16 characters: 14 + 2 + 48 + 2 + 16 = 82.
  EXPECT_EQ(last32.size(), 82u);
  // 0xFFFFFFF0 is kMark - 16, the start of the last line below the mark.
  EXPECT_EQ(last32.substr(0, 16), "0000:FFFF:FFF0 \t");
  EXPECT_EQ(lorvane::HexFieldOf(last32), "00 00 00 00 00 00 0A 61 63 72 6F 73 73 20 74 68");
  // The six zero bytes and the line feed at kMark - 10 each show as a dot, and "across th" fills
  // kMark - 9 to kMark - 1.
  EXPECT_EQ(lorvane::CharFieldOf(last32), ".......across th");
  EXPECT_EQ(store.TextAt(before + LineCount{1})->substr(0, 14), "0001:0000:0000");
  // The line at kMark holds "e mark", then the line feed at kMark + 6 and nine zero bytes, ten
  // dots in all.
  EXPECT_EQ(lorvane::CharFieldOf(*store.TextAt(before + LineCount{1})), "e mark" + std::string(10, '.'));
  const std::string last = *store.TextAt(store.LastLine());
  // The last line starts at the last byte's offset rounded down to a multiple of 16.
  EXPECT_EQ(last.substr(0, 14), lorvane::HexAddress(FileOffset{(size - 1) / 16 * 16}, 3));
  EXPECT_EQ(store.LineOfOffset(kMark), before + LineCount{1});
}

TEST_P(FilesBeyondFourGigabytes, SaveAHexEditBeyondTheMarkChangingExactlyThatByte) {
  // 5 GiB lies between the two rows, so only the row just above 4 GB writes the edited copy.
  if (GetParam().size > (FileSize{5} << 30)) GTEST_SKIP() << "one size is enough for the save";
  const std::string path = File();
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  // kMark / 16 is the line whose first byte is at kMark, so the first hex pair is the byte at the
  // mark.
  const lorvane::LineNumber line{kMark.value() / 16};
  const std::string text = *store.TextAt(line);
  std::string hex = lorvane::HexFieldOf(text);
  hex.replace(0, 2, "45");  // "e" becomes "E"
  const lorvane::HexEditOutcome edit = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(text), lorvane::HexFieldOf(text));
  // Without a change there is nothing to save, so the test stops here and prints the outcome's
  // error.
  ASSERT_TRUE(edit.changed) << edit.error;
  store.SetEditedLine(line, lorvane::ReplaceHexFields(text, edit.hexField, edit.charField));
  EXPECT_EQ(lorvane::CharFieldOf(*store.TextAt(line)).substr(0, 6), "E mark");
  const std::string copy = dir_->File("edited");
  // The store, edited line included, goes to a separate copy, which leaves the original to compare
  // against.
  ASSERT_TRUE(lorvane::WriteHexLines(store, copy).Complete());
  std::string differences;
  // cmp exits with 1 when the files differ; with -l it prints one line per differing byte.
  EXPECT_EQ(testing_support::RunTool({"cmp", "-l", path, copy}, &differences), 1);
  // One difference: cmp counts from 1 and shows the bytes in octal, "e" 145 and "E" 105.
  std::istringstream in(differences);
  std::string at, was, now, more;
  in >> at >> was >> now;
  // ShownNumber counts offsets from one, as cmp does.
  EXPECT_EQ(at, std::to_string(lorvane::ShownNumber(kMark)));
  EXPECT_EQ(was, "145");
  EXPECT_EQ(now, "105");
  // Any further token would mean a second differing byte.
  EXPECT_FALSE(in >> more) << differences;
  ::unlink(copy.c_str());
}

// The 8 GB row also passes 2^33; each row's name doubles as its file name in the shared TempDir.
INSTANTIATE_TEST_SUITE_P(Sizes, FilesBeyondFourGigabytes,
                         testing::Values(SizeRow{"JustAboveFourGigabytes", (FileSize{1} << 32) + 1000},
                                         SizeRow{"AboveEightGigabytes", (FileSize{8} << 30) + 4099}),
                         [](const testing::TestParamInfo<SizeRow>& row) { return std::string(row.param.name); });
