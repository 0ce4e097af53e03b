// The parsing core of the archive library, without the shared library: line columns,
// dates, the member search, kind detection, hand-built LZH and ZIP layouts, the program
// information file, and the malformed inputs found by fuzzing.
#include "archive.h"
#include "listing.h"
#include "program_info.h"
#include "szdd.h"

#include "archive_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lorvazip {
namespace {

using archive_test::ReadFile;

// One row of the percentage table; `name` becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct PercentRow {
  const char* name;
  std::uint64_t compressed;
  std::uint64_t uncompressed;
  long expected;
};

class PercentageColumn : public testing::TestWithParam<PercentRow> {};

// The rows fit one minus compressed/uncompressed as a percent, plus 0.5, rounded: 333 of 1000
// gives 66.7 + 0.5 = 67.2, so 67. Nine bytes for seven gives -28.57 + 0.5 = -28.07, so -28. Five
// for five gives 0.5, which rounds up to 1. An uncompressed size of zero gives 0 whatever the
// compressed size is. Huge growth is held at -1000000000 rather than following the ratio.
TEST_P(PercentageColumn, IsOneMinusTheRatioPlusAHalfRoundedToNearest) {
  EXPECT_EQ(Percentage(GetParam().compressed, GetParam().uncompressed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PercentageColumn,
    testing::Values(PercentRow{"ThousandBytesInto333", 333, 1000, 67},
                    PercentRow{"SevenBytesStoredInNine", 9, 7, -28},
                    PercentRow{"StoredMemberRoundsItsHalfUp", 5, 5, 1},
                    PercentRow{"EmptyMemberDividesByNothing", 0, 0, 0},
                    PercentRow{"EmptyMemberWithOverheadStillZero", 2, 0, 0},
                    PercentRow{"HugeGrowthStaysBounded", 0xFFFFFFFFull, 1, -1000000000L}),
    [](const auto& row) { return std::string(row.param.name); });

// One row for DateText and TimeText; both expected texts are nine characters, ending in a space.
struct DateRow {
  const char* name;
  MemberTime time;
  const char* date;
  const char* clock;
};

class DateAndTimeText : public testing::TestWithParam<DateRow> {};

// Month, day, hour, minute and second are always two digits, and the year is its last two digits.
// So 2001 shows as "01", and the dates after 2000 never fall back to a single digit.
TEST_P(DateAndTimeText, UseTwoDigitFieldsAndTheYearsLastTwoDigits) {
  EXPECT_EQ(DateText(GetParam().time), GetParam().date);
  EXPECT_EQ(TimeText(GetParam().time), GetParam().clock);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DateAndTimeText,
    testing::Values(DateRow{"LastSecondsOf1999", {1999, 12, 31, 23, 59, 58}, "12/31/99 ", "23:59:58 "},
                    DateRow{"FirstYearsAfter2000KeepTheirLeadingZero", {2001, 1, 15, 7, 5, 0}, "01/15/01 ",
                            "07:05:00 "},
                    DateRow{"ThisCentury", {2026, 12, 16, 22, 8, 16}, "12/16/26 ", "22:08:16 "},
                    DateRow{"FirstDosDay", {1980, 1, 1, 0, 0, 0}, "01/01/80 ", "00:00:00 "}),
    [](const auto& row) { return std::string(row.param.name); });

// Both layouts come to 55 characters. ZIP has a 15-column name, a 6-wide compressed field and a
// 9-wide uncompressed field. LZH has a 13-column name, a 10-wide compressed field and a 7-wide
// uncompressed field. Either way the percent starts at column 30 and the date at 37.
TEST(MemberLines, ZipAndLzhLinesAre55CharactersWhenTheNameFits) {
  Member member{"README.TXT", 333, 1000, {1999, 12, 31, 23, 59, 58}};
  EXPECT_EQ(ZipLine(member), "README.TXT        333     1000   67% 12/31/99 23:59:58 ");
  EXPECT_EQ(LzhLine(member), "README.TXT          333   1000   67% 12/31/99 23:59:58 ");
  EXPECT_EQ(ZipLine(member).size(), 55u);
  EXPECT_EQ(LzhLine(member).size(), 55u);
}

// 10 stored in 20 gives 50 + 0.5 = 50.5, which rounds up to the 51% shown.
TEST(MemberLines, ThisCenturysDatesKeepThe55ColumnLine) {
  Member member{"NOTES.TXT", 10, 20, {2026, 12, 16, 22, 8, 16}};
  EXPECT_EQ(ZipLine(member), "NOTES.TXT          10       20   51% 12/16/26 22:08:16 ");
  EXPECT_EQ(LzhLine(member).size(), 55u);
}

// A 32-character name takes its own width instead of the name column, and the numeric fields keep
// their widths. The line grows to 32 + 40 = 72 characters, and 7 of 9 gives 22.2 + 0.5, which is
// 23%.
TEST(MemberLines, LongNamesAreKeptWholeAndMoveTheColumns) {
  Member member{"a/rather/long/directory/name.txt", 7, 9, {2020, 2, 29, 12, 0, 0}};
  EXPECT_EQ(ZipLine(member), "a/rather/long/directory/name.txt     7        9   23% 02/29/20 12:00:00 ");
  EXPECT_EQ(LzhLine(member), "a/rather/long/directory/name.txt         7      9   23% 02/29/20 12:00:00 ");
}

// One search case: a member name, a base pattern and an extension pattern, with the expected
// match.
struct MatchRow {
  const char* name;
  const char* member;
  const char* namePattern;
  const char* extPattern;
  bool matches;
};

class MemberSearch : public testing::TestWithParam<MatchRow> {};

// The rows show how matching works. An empty pattern or "*" matches any text. The comparison
// ignores case. The directory stays part of the base, so "SRC/MAIN" does not start with "MAIN". A
// long member's extension is compared whole.
TEST_P(MemberSearch, ComparesTheStartsOfBaseAndExtension) {
  EXPECT_EQ(MemberMatches(GetParam().member, GetParam().namePattern, GetParam().extPattern), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemberSearch,
    testing::Values(MatchRow{"PrefixOfBaseWithAnyExtension", "README.TXT", "READ", "*", true},
                    MatchRow{"ShortExtensionAfterPrefix", "READ.ME", "READ", "*", true},
                    MatchRow{"LowerCaseMemberName", "readme.txt", "READ", "TXT", true},
                    MatchRow{"EmptyPatternsMatchEverything", "anything", "", "", true},
                    MatchRow{"StarWithEmptyExtensionPattern", "x.y", "*", "", true},
                    MatchRow{"DirectoryIsPartOfTheBase", "SRC/MAIN.C", "MAIN", "*", false},
                    MatchRow{"WrongExtension", "README.TXT", "READ", "DOC", false},
                    MatchRow{"PatternLongerThanBase", "RE.TXT", "READ", "*", false},
                    MatchRow{"ExtensionOfALongNameIsNotCut", "a_long_member_name.txt", "*", "TXT", true}),
    [](const auto& row) { return std::string(row.param.name); });

// One kind-detection case: the first bytes of a file and the kind they should give.
struct KindRow {
  const char* name;
  std::vector<std::uint8_t> head;
  ArchiveKind kind;
};

// Pads `text` with 'x' to at least `size` bytes (22 by default), so detection sees a full fixed
// header. A longer text is kept whole.
std::vector<std::uint8_t> Bytes(std::string_view text, std::size_t size = 22) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.resize(std::max(size, bytes.size()), 'x');
  return bytes;
}

// The explicit length 7 keeps the embedded zero byte. A plain literal would stop there.
std::vector<std::uint8_t> Level2Head() {
  std::vector<std::uint8_t> head = Bytes(std::string("\x30\x00-lh5-", 7));
  // Byte 20 is the level byte, as in LzhHeader. Byte 1 stays zero, the case the row name points
  // at.
  head[20] = 2;
  return head;
}

std::vector<std::uint8_t> Level0WithZeroChecksum() {
  std::vector<std::uint8_t> head = Bytes(std::string("\x1b\x00-lh0-", 7));
  // Overrides the 'x' padding, so the level byte reads 0.
  head[20] = 0;
  return head;
}

class ArchiveKindFromFirstBytes : public testing::TestWithParam<KindRow> {};

// The rows show three rules. "PK" leads to Zip even when nonsense follows it. Fewer than ten bytes
// give None, even when they start with a ZIP local-header signature. For SZDD the whole eight-byte
// signature is given.
TEST_P(ArchiveKindFromFirstBytes, FollowsTheSignatures) {
  EXPECT_EQ(KindOf(GetParam().head), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ArchiveKindFromFirstBytes,
    testing::Values(KindRow{"PkIsZipEvenWhenNoArchive", Bytes("PKnonsense"), ArchiveKind::Zip},
                    KindRow{"LhAtBytesThreeAndFour", Bytes("\x1b\x9d-lh5-"), ArchiveKind::Lzh},
                    KindRow{"SzddSignature", Bytes("SZDD\x88\xf0\x27\x33"), ArchiveKind::MsCompress},
                    KindRow{"LzhLevel2WithZeroHighLengthByte", Level2Head(), ArchiveKind::Lzh},
                    KindRow{"LzhLevel0WithZeroChecksum", Level0WithZeroChecksum(), ArchiveKind::Lzh},
                    KindRow{"PlainText", Bytes("hello world"), ArchiveKind::None},
                    KindRow{"FewerThanTenBytes", std::vector<std::uint8_t>{'P', 'K', 3, 4}, ArchiveKind::None}),
    [](const auto& row) { return std::string(row.param.name); });

// An LZH level-0 style header: 22 fixed bytes, the name, then `tail` bytes, then data.
std::string LzhHeader(const std::string& name, const std::string& data, std::size_t tail, std::uint8_t level = 0) {
  // The 22 fixed bytes start zeroed; only the fields below are filled in.
  std::string h(22, '\0');
  // The size byte counts everything after the first two bytes: 20 fixed bytes, the name and the
  // tail. For "ONE.TXT" with a tail of 5 that is 20 + 7 + 5 = 32, so the data starts 34 bytes into
  // the header.
  h[0] = static_cast<char>(20 + name.size() + tail);
  h[1] = 0x55;
  std::memcpy(&h[2], "-lh0-", 5);
  for (int i = 0; i < 4; ++i) {
    // Compressed and uncompressed sizes as 4-byte little-endian values at offsets 7 and 11. They
    // are equal because the method written is -lh0-.
    h[7 + i] = static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    h[11 + i] = static_cast<char>((data.size() >> (8 * i)) & 0xFF);
  }
  // 1999-12-31 23:59:58 in the packed DOS layout.
  const std::uint16_t time = (23 << 11) | (59 << 5) | 29;
  // DOS dates keep years from 1980 in the top seven bits: 19 << 9, then month 12 << 5, then day
  // 31. The time before it stores 58 seconds as 29, in two-second units.
  const std::uint16_t date = ((1999 - 1980) << 9) | (12 << 5) | 31;
  h[15] = static_cast<char>(time & 0xFF);
  h[16] = static_cast<char>(time >> 8);
  h[17] = static_cast<char>(date & 0xFF);
  h[18] = static_cast<char>(date >> 8);
  h[19] = 0x20;
  // The level byte, which ArchiveKindFromFirstBytes also reads at offset 20.
  h[20] = static_cast<char>(level);
  h[21] = static_cast<char>(name.size());
  // The tail is written as zeros; with the default 2 it fills the CRC slot.
  return h + name + std::string(tail, '\0') + data;
}

// What a walk produced: each member in order and how the walk ended.
struct Walked {
  std::vector<Member> members;
  WalkEnd end = WalkEnd::Complete;
};

// Feeds `bytes` to a walk through a MemorySource. The visitor records each member and returns true
// so the walk goes on to the end.
Walked WalkBytes(const std::string& bytes, WalkEnd (*walk)(ByteSource&, const MemberVisitor&)) {
  MemorySource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  Walked walked;
  walked.end = walk(source, [&](const Member& m) {
    walked.members.push_back(m);
    return true;
  });
  return walked;
}

// A tail of 5 is three bytes more than the 2-byte CRC. The walk must take each data offset from
// the size byte rather than from a fixed layout. The final zero byte is what gives Complete.
TEST(LzhWalk, FindsHeadersThreeBytesFurtherWhenTheyCarryFiveTailBytes) {
  const std::string archive = LzhHeader("ONE.TXT", "aaaa", 5) + LzhHeader("TWO.TXT", "bbbbbb", 5) +
                              LzhHeader("THREE.TXT", "c", 5) + std::string(1, '\0');
  const Walked walked = WalkBytes(archive, WalkLzh);
  EXPECT_EQ(walked.end, WalkEnd::Complete);
  ASSERT_EQ(walked.members.size(), 3u);
  EXPECT_EQ(walked.members[1].name, "TWO.TXT");
  EXPECT_EQ(walked.members[2].name, "THREE.TXT");
  EXPECT_EQ(walked.members[2].uncompressedSize, 1u);
  // Four bytes stored in four gives 0 + 0.5, which rounds to the 1% in the line.
  EXPECT_EQ(LzhLine(walked.members[0]), "ONE.TXT               4      4    1% 12/31/99 23:59:58 ");
}

struct ExtensionAreaRow {
  const char* name;
  std::vector<std::size_t> tails;  // bytes after each name: the CRC and any extension area
};

class LzhHeaderSize : public testing::TestWithParam<ExtensionAreaRow> {};

// Unix and Amiga LHA writers put an extension area (OS id, Unix time, mode, owner) after
// the level-0 CRC; the header's own size byte counts it.
TEST_P(LzhHeaderSize, SaysWhereEachMembersDataStarts) {
  std::string archive;
  const std::vector<std::size_t>& tails = GetParam().tails;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    archive += LzhHeader("FILE" + std::to_string(i) + ".TXT", std::string(i + 3, 'd'), tails[i]);
  }
  archive += std::string(1, '\0');
  const Walked walked = WalkBytes(archive, WalkLzh);
  EXPECT_EQ(walked.end, WalkEnd::Complete);
  ASSERT_EQ(walked.members.size(), tails.size());
  for (std::size_t i = 0; i < tails.size(); ++i) {
    EXPECT_EQ(walked.members[i].name, "FILE" + std::to_string(i) + ".TXT");
    EXPECT_EQ(walked.members[i].compressedSize, i + 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LzhHeaderSize,
    testing::Values(ExtensionAreaRow{"DosCrcOnly", {2, 2, 2}},
                    ExtensionAreaRow{"UnixExtensionAreaOnEveryMember", {14, 14, 14}},
                    ExtensionAreaRow{"MixedWriters", {2, 14, 5, 3}},
                    ExtensionAreaRow{"ExtensionAreaAfterAPlainFirstMember", {2, 12}}),
    [](const auto& r) { return std::string(r.param.name); });

// The size byte still counts all nine name bytes, so the walk skips them. Only "AB" is shown,
// padded to the 13-column LZH name field.
TEST(LzhWalk, AZeroByteEndsTheNameButNotTheLine) {
  const Walked walked = WalkBytes(LzhHeader(std::string("AB\0CD.TXT", 9), "xyz", 2) + std::string(1, '\0'), WalkLzh);
  ASSERT_EQ(walked.members.size(), 1u);
  EXPECT_EQ(walked.members[0].name, "AB");
  EXPECT_EQ(LzhLine(walked.members[0]), "AB                    3      3    1% 12/31/99 23:59:58 ");
}

TEST(LzhWalk, ReportsAFormatErrorAfterTheMembersBeforeTheBadHeader) {
  // 'Z' is not the zero end byte, and 40 of them cannot be read as a header, so the walk ends with
  // FormatError after GOOD.TXT.
  const std::string archive = LzhHeader("GOOD.TXT", "data", 2) + std::string(40, 'Z');
  const Walked walked = WalkBytes(archive, WalkLzh);
  EXPECT_EQ(walked.end, WalkEnd::FormatError);
  ASSERT_EQ(walked.members.size(), 1u);
  EXPECT_EQ(walked.members[0].name, "GOOD.TXT");
}

TEST(LzhWalk, StopsAtTheEndOfAFileThatEndsWithoutItsEndByte) {
  // The B.TXT header is 22 + 5 + 2 = 29 bytes before its data, so cutting it at 25 ends the file
  // inside the header. Only A.TXT is listed.
  const std::string archive = LzhHeader("A.TXT", "xyz", 2) + LzhHeader("B.TXT", "0123456789", 2).substr(0, 25);
  const Walked walked = WalkBytes(archive, WalkLzh);
  EXPECT_EQ(walked.end, WalkEnd::EndOfFile);
  ASSERT_EQ(walked.members.size(), 1u);
}

TEST(LzhWalk, ShowsBackslashDirectoriesOfOldNamesWithSlashes) {
  const Walked walked = WalkBytes(LzhHeader("DIR\\SUB\\F.C", "x", 2) + std::string(1, '\0'), WalkLzh);
  ASSERT_EQ(walked.members.size(), 1u);
  EXPECT_EQ(walked.members[0].name, "DIR/SUB/F.C");
}

// A 30-byte local header with its signature, equal compressed and uncompressed sizes at 18 and 22,
// and only the low byte of the name length at 26. The extra-field length and the other fields stay
// zero, and the data follows the name directly.
std::string ZipLocal(const std::string& name, const std::string& data) {
  std::string h(30, '\0');
  std::memcpy(&h[0], "PK\x03\x04", 4);
  for (int i = 0; i < 4; ++i) {
    h[18 + i] = static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    h[22 + i] = static_cast<char>((data.size() >> (8 * i)) & 0xFF);
  }
  h[26] = static_cast<char>(name.size());
  return h + name + data;
}

TEST(ZipWalk, AZeroByteEndsTheNameButNotTheLine) {
  const Walked walked = WalkBytes(ZipLocal(std::string("ab\0cd.txt", 9), "12345"), WalkZip);
  ASSERT_EQ(walked.members.size(), 1u);
  EXPECT_EQ(walked.members[0].name, "ab");
  EXPECT_EQ(ZipLine(walked.members[0]).size(), 55u);
}

TEST(ZipWalk, StopsAtTheEndOfATruncatedArchiveAfterTheWholeMembers) {
  // The second header and name take 30 + 10 = 40 bytes, so a cut at 35 falls inside the name; only
  // the first member is whole.
  const std::string archive = ZipLocal("first.txt", "12345") + ZipLocal("second.txt", "abcdefgh").substr(0, 35);
  const Walked walked = WalkBytes(archive, WalkZip);
  EXPECT_EQ(walked.end, WalkEnd::EndOfFile);
  ASSERT_EQ(walked.members.size(), 1u);
  EXPECT_EQ(walked.members[0].name, "first.txt");
}

TEST(ZipWalk, GivesEmptyMembersALineAndWalksOn) {
  // A central directory record's signature, then the end record a whole archive ends in.
  const std::string archive = ZipLocal("dir/", "") + ZipLocal("empty", "") + ZipLocal("last", "z") + "PK\x01\x02" +
                              "PK\x05\x06" + std::string(18, '\0');
  const Walked walked = WalkBytes(archive, WalkZip);
  EXPECT_EQ(walked.end, WalkEnd::Complete);
  ASSERT_EQ(walked.members.size(), 3u);
  EXPECT_EQ(walked.members[2].name, "last");
}

TEST(ZipWalk, AnArchiveCutShortEndsAsDamagedAfterTheMembersItCouldRead) {
  const std::string whole = ZipLocal("one", "1111") + ZipLocal("two", "2222") + "PK\x01\x02" + "PK\x05\x06" +
                            std::string(18, '\0');
  struct Row {
    const char* name;
    std::size_t length;
    WalkEnd end;
    std::size_t members;
  };
  // The search starts at 1 to skip the first local header at offset 0.
  const std::size_t second = whole.find("PK\x03\x04", 1);
  const Row rows[] = {
      {"whole", whole.size(), WalkEnd::Complete, 2},
      {"in the second member's data", second + 30 + 3 + 2, WalkEnd::EndOfFile, 2},
      {"in the second member's header", second + 10, WalkEnd::EndOfFile, 1},
      {"after the members, before the end record", whole.find("PK\x05\x06"), WalkEnd::EndOfFile, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Walked walked = WalkBytes(whole.substr(0, row.length), WalkZip);
    EXPECT_EQ(walked.end, row.end);
    EXPECT_EQ(walked.members.size(), row.members);
  }
}

TEST(ProgramInfoFile, HasTheWindows30LayoutWithTheTextsInTheirFields) {
  const auto pif = BuildProgramInfo("/usr/bin/unzip", " e /tmp/a.lzh README.TXT");
  // The file is 545 bytes. The multi-byte fields below are read little-endian as low | high << 8,
  // and the last byte, 544, is zero.
  ASSERT_EQ(pif.size(), 545u);
  EXPECT_EQ(pif[0x001], 0xE3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x002]), 30), std::string(30, ' '));
  EXPECT_EQ(pif[0x020], 128);
  // The path is ended by a zero, and the byte after that zero holds a space: the text is written
  // over a space-filled field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x024]), 15), std::string("/usr/bin/unzip\0", 15));
  EXPECT_EQ(pif[0x024 + 15], ' ');
  EXPECT_EQ(pif[0x063], 0x10);
  EXPECT_EQ(pif[0x065], 0x00);
  EXPECT_EQ(pif[0x066], ' ');
  // 64 bytes at 0x0A5 stay zero, with no parameters written there.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(pif[0x0A5 + i], 0) << "basic parameters byte " << i;
  EXPECT_EQ(pif[0x0E5], 0x7F);
  EXPECT_EQ(pif[0x0ED], 7);
  EXPECT_EQ(pif[0x16F], 0xE0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x171]), 16), std::string("MICROSOFT PIFEX\0", 16));
  EXPECT_EQ(pif[0x181] | (pif[0x182] << 8), 0x0187);
  EXPECT_EQ(pif[0x185] | (pif[0x186] << 8), 0x0171);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x187]), 16), std::string("WINDOWS 386 3.0\0", 16));
  EXPECT_EQ(pif[0x19D] | (pif[0x19E] << 8), 640);
  EXPECT_EQ(pif[0x1AE], 0x10);
  EXPECT_EQ(pif[0x1B1], 0x46);
  // The parameters carry their zero terminator, and a space follows it, as with the path.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x1C5]), 26),
            std::string(" e /tmp/a.lzh README.TXT\0 ", 26));
  EXPECT_EQ(pif[0x204], ' ');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pif[0x205]), 16), std::string("WINDOWS 286 3.0\0", 16));
  EXPECT_EQ(pif[0x215] | (pif[0x216] << 8), 0xFFFF);
  EXPECT_EQ(pif[0x217] | (pif[0x218] << 8), 0x021B);
  EXPECT_EQ(pif[0x219], 6);
  EXPECT_EQ(pif[544], 0);
}

TEST(ProgramInfoFile, CutsTextsThatWouldSpillIntoTheNextField) {
  // The path field runs 0x024..0x062: 62 characters and a zero. The byte at 0x063 keeps its 0x10.
  const auto pif = BuildProgramInfo(std::string(100, 'p'), std::string(100, 'q'));
  EXPECT_EQ(pif[0x024 + 61], 'p');
  EXPECT_EQ(pif[0x024 + 62], 0);
  EXPECT_EQ(pif[0x063], 0x10);
  // The parameter field runs 0x1C5..0x204: 63 characters and a zero at 0x204, which held a space
  // in the test above. The 'W' at 0x205 shows that the next text is untouched.
  EXPECT_EQ(pif[0x1C5 + 62], 'q');
  EXPECT_EQ(pif[0x1C5 + 63], 0);
  EXPECT_EQ(pif[0x205], 'W');
}

TEST(SzddExpansion, ReportsAStreamThatEndsBeforeItsLength) {
  // Header promising 100 bytes, then one flag byte and three literals.
  std::string bytes("SZDD\x88\xf0\x27\x33" "A\0" "\x64\0\0\0" "\xff" "abc", 18);
  MemorySource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  std::string out;
  const auto result = ExpandSzdd(source, [&](std::span<const std::uint8_t> b) {
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
    return true;
  });
  // The three literals reach the sink before the expander finds the end 97 bytes short of the
  // length, and it reports Truncated.
  EXPECT_EQ(result, SzddResult::Truncated);
  EXPECT_EQ(out, "abc");
}

TEST(MalformedInputs, FoundByFuzzingEndEveryWalkCleanly) {
  // Every regular file except the README in the malformed data directory goes through both walks
  // and the SZDD expansion.
  const archive_test::fs::path dir = archive_test::fs::path(LORVANE_TEST_DATA) / "archive" / "malformed";
  int files = 0;
  for (const auto& entry : archive_test::fs::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    ++files;
    const std::string bytes = ReadFile(entry.path());
    const auto zip = WalkBytes(bytes, WalkZip);
    const auto lzh = WalkBytes(bytes, WalkLzh);
    MemorySource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::size_t expanded = 0;
    const auto result = ExpandSzdd(source, [&](std::span<const std::uint8_t> b) {
      expanded += b.size();
      return true;
    });
    // Each walk ends with one of its outcomes and lists at most one member per header byte.
    EXPECT_LE(zip.members.size(), bytes.size() / 30 + 1) << entry.path();
    EXPECT_LE(lzh.members.size(), bytes.size() / 22 + 1) << entry.path();
    if (result == SzddResult::Ok) {
      // An Ok expansion needs at least the 14 header bytes shown in SzddExpansion.
      EXPECT_GT(bytes.size(), 13u) << entry.path();
    }
  }
  // Keeps an empty data directory from passing without checking anything.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace lorvazip
