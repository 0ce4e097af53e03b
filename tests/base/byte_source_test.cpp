/*
 * Checks that the byte sources agree with one another. A memory source, and a file source opened
 * for direct or windowed reads, must each return only the bytes that exist at an offset, leave the
 * rest of the caller's buffer untouched, and report the same Size. Further tests pin down how the
 * two file modes differ when the file grows after opening, which paths Open turns down, and how a
 * windowed source serves small reads scattered across its window edges. The last test drives a
 * SequentialReader over a memory source, from a start offset through buffer refills to the end.
 */
#include "base/byte_source.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

using lorvane::FileReads;
using lorvane::FileSource;
using lorvane::MemorySource;
using lorvane::SequentialReader;

// Byte i is i*7+1 cut to eight bits, so byte 40 is 281-256=25. Since 7 is odd, the values run
// through all 256 before repeating, so neighbouring bytes differ and a read from a shifted offset
// shows up in the compare.
std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One read: ask for asked bytes at offset and expect got back, which is what lies between offset
// and the 100-byte end. For example, offset 96 with 8 asked gives 4, and offset 100 or 1000 gives
// 0.
struct ReadRow {
  const char* name;
  std::uint64_t offset;
  std::size_t asked;
  std::size_t got;
};

// The same reads at and around the end of 100 bytes, from memory and from a file in both
// ways of reading it.
class ReadAtEndTest : public testing::TestWithParam<ReadRow> {};

TEST_P(ReadAtEndTest, EverySourceGivesOnlyTheBytesThatAreThere) {
  const ReadRow& row = GetParam();
  const std::vector<std::uint8_t> bytes = Counting(100);
  testing_support::TempDir dir;
  const std::string path = dir.Write("f", AsText(bytes));
  MemorySource memory(bytes);
  auto direct = FileSource::Open(path.c_str(), FileReads::Direct);
  auto windowed = FileSource::Open(path.c_str(), FileReads::Windowed);
  ASSERT_TRUE(direct && windowed);
  for (lorvane::ByteSource* source : {static_cast<lorvane::ByteSource*>(&memory),
                                      static_cast<lorvane::ByteSource*>(direct.get()),
                                      static_cast<lorvane::ByteSource*>(windowed.get())}) {
    EXPECT_EQ(source->Size(), 100u);
    // The buffer is prefilled with 0xEE so the check below can tell the bytes a source wrote from
    // the bytes it left alone.
    std::vector<std::uint8_t> out(row.asked, 0xEE);
    ASSERT_EQ(source->ReadAt(row.offset, out), row.got);
    for (std::size_t i = 0; i < row.got; ++i) EXPECT_EQ(out[i], bytes[row.offset + i]) << i;
    for (std::size_t i = row.got; i < row.asked; ++i) EXPECT_EQ(out[i], 0xEE) << "written past what was read";
    // ReadExactAt reports success only for a full read over the whole buffer; with nothing asked,
    // 0 of 0 counts as full.
    EXPECT_EQ(source->ReadExactAt(row.offset, out), row.got == row.asked);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadAtEndTest,
                         testing::Values(ReadRow{"Whole", 0, 100, 100}, ReadRow{"LastByte", 99, 1, 1},
                                         ReadRow{"RunsOverTheEnd", 96, 8, 4}, ReadRow{"AtTheEnd", 100, 4, 0},
                                         ReadRow{"PastTheEnd", 1000, 4, 0}, ReadRow{"NothingAsked", 10, 0, 0},
                                         ReadRow{"MoreThanTheFile", 0, 70000, 100}),
                         [](const auto& r) { return std::string(r.param.name); });

TEST(FileSourceTest, ADirectSourceReadsWhatAFileGainedAfterOpeningAWindowedOneStartsNoReadPastItsOldSize) {
  testing_support::TempDir dir;
  const std::string path = dir.Write("grows", "abcd");
  auto direct = FileSource::Open(path.c_str(), FileReads::Direct);
  auto windowed = FileSource::Open(path.c_str(), FileReads::Windowed);
  ASSERT_TRUE(direct && windowed);
  // The temporary stream is destroyed, and so flushed and closed, at the end of this statement, so
  // the four new bytes are in the file before any read below.
  std::ofstream(path, std::ios::app | std::ios::binary) << "efgh";
  std::array<std::uint8_t, 8> out{};
  EXPECT_EQ(direct->ReadAt(0, out), 8u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefgh");
  EXPECT_EQ(direct->ReadAt(4, out), 4u);
  // The windowed source keeps the size it saw at open, 4, so offset 4 is already its end and the
  // appended bytes stay out of reach.
  EXPECT_EQ(windowed->ReadAt(4, out), 0u);
  EXPECT_EQ(windowed->ReadAt(100, out), 0u);
  EXPECT_EQ(windowed->Size(), 4u);
}

TEST(FileSourceTest, OnlyRegularFilesOpen) {
  testing_support::TempDir dir;
  const std::string fifo = dir.File("fifo");
  // A FIFO exists in the directory but is not a regular file; it is the case beside the directory
  // itself that Open must refuse.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const FileReads reads : {FileReads::Direct, FileReads::Windowed}) {
    EXPECT_EQ(FileSource::Open(nullptr, reads), nullptr);
    EXPECT_EQ(FileSource::Open(dir.File("missing").c_str(), reads), nullptr);
    EXPECT_EQ(FileSource::Open(dir.Path().c_str(), reads), nullptr);
    EXPECT_EQ(FileSource::Open(fifo.c_str(), reads), nullptr);
    // An empty regular file still opens, so a size of zero is not a failure.
    EXPECT_NE(FileSource::Open(dir.Write("empty", "").c_str(), reads), nullptr);
  }
}

TEST(FileSourceTest, AWindowedSourceServesScatteredSmallReadsAsTheFileHoldsThem) {
  const std::vector<std::uint8_t> bytes = Counting(200000);
  testing_support::TempDir dir;
  auto source = FileSource::Open(dir.Write("big", AsText(bytes)).c_str(), FileReads::Windowed);
  ASSERT_TRUE(source);
  // Forward, backward and across the 64 KiB window's edges.
  for (const std::uint64_t at : {0ull, 65530ull, 65536ull, 10ull, 131070ull, 199996ull, 70000ull}) {
    std::array<std::uint8_t, 8> out{};
    const std::size_t got = source->ReadAt(at, out);
    // Each read gets 8 bytes unless the end is closer: at 199996 only 4 remain. The list crosses
    // window edges (65530 reads 65530 to 65537, and 131070 likewise), then goes back to 10 after
    // 65536, so the window has to move both ways.
    ASSERT_EQ(got, std::min<std::uint64_t>(8, 200000 - at)) << at;
    for (std::size_t i = 0; i < got; ++i) EXPECT_EQ(out[i], bytes[at + i]) << at << "+" << i;
  }
}

TEST(SequentialReaderTest, ReadsAcrossItsBufferAndReportsTheEnd) {
  const std::vector<std::uint8_t> bytes = Counting(50);
  MemorySource memory(bytes);
  SequentialReader reader(memory, 3, 8);  // a small buffer, so reads cross its refills
  std::uint8_t b = 0;
  ASSERT_TRUE(reader.ReadByte(b));
  // Start offset 3 means the first byte read is bytes[3], not bytes[0].
  EXPECT_EQ(b, bytes[3]);
  std::array<std::uint8_t, 20> out{};
  EXPECT_EQ(reader.Read(out.data(), out.size()), 20u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 4));
  // The 1 + 20 bytes read from start 3 put the position at 24, although the 8-byte buffer has been
  // refilled several times.
  EXPECT_EQ(reader.Position(), 24u);
  EXPECT_TRUE(reader.Skip(20));
  EXPECT_EQ(reader.Position(), 44u);
  // Position 44 leaves 6 of the 50 bytes, so a 20-byte read comes back short rather than failing.
  EXPECT_EQ(reader.Read(out.data(), out.size()), 6u);
  EXPECT_FALSE(reader.ReadByte(b));
  // At the end, skipping nothing still succeeds, but skipping even one byte fails.
  EXPECT_TRUE(reader.Skip(0));
  EXPECT_FALSE(reader.Skip(1));
}

}  // namespace
