// Large files indexed in the background: the first lines show before the index is whole,
// readers on other threads see a prefix that never changes under them, stopping leaves a
// consistent prefix, and a file that grows is indexed on from where its index ended. Run
// under the sanitizers (ThreadSanitizer included), a race anywhere is a failure.

#include "reference_lines.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/line_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using lorvane::Document;
using lorvane::FileOffset;
using lorvane::FileSize;
using lorvane::LineAfter;
using lorvane::LineBuildOptions;
using lorvane::LineCount;
using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::LoadError;
using lorvane::ViewMode;
using testing_support::TempDir;

namespace {

// Text of varied lines: short and empty ones, tabs, CR LF ends, lines far longer than a
// display line (so that lines wrap), and for text-only runs of zero bytes.
std::string VariedText(std::size_t size, unsigned seed, bool zeros) {
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(size + 4096);
  while (text.size() < size) {
    const unsigned kind = rng() % 100;
    const std::size_t length = kind < 80 ? rng() % 70 : kind < 95 ? rng() % 600 : rng() % 3000;
    for (std::size_t k = 0; k < length; ++k) {
      const unsigned c = rng() % 40;
      text.push_back(c < 3 ? '\t' : zeros && c < 5 ? '\0' : static_cast<char>('a' + c % 26));
    }
    if (kind % 7 == 0) text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

// The same text made quickly in bulk: a block of varied lines over and over.
std::string RepeatedText(std::size_t size) {
  const std::string block = VariedText(std::size_t{1} << 20, 7, false);
  std::string text;
  text.reserve(size + block.size());
  while (text.size() < size) text += block;
  return text;
}

LineBuildOptions Options(ViewMode mode) {
  LineBuildOptions options;
  options.mode = mode;
  return options;
}

void WaitForIndex(Document& document) {
  while (document.Indexing()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Every line of `store` against what the builder makes of `bytes` byte by byte.
void ExpectReferenceLines(const LineStore& store, const std::string& bytes, const LineBuildOptions& options,
                          const std::string& label) {
  const auto expected = core_tests::ReferenceLines(bytes, options.Normalized());
  ASSERT_EQ(store.Count(), LineCount{static_cast<std::int64_t>(expected.size())}) << label;
  std::size_t wrong = 0;
  store.VisitLines(LineNumber{0}, store.LastLine(), [&](LineNumber n, const lorvane::DisplayLine& line) {
    const auto& want = expected[static_cast<std::size_t>(n.value())];
    if (line.text != want.first || line.offset != want.second) {
      if (++wrong < 4) {
        ADD_FAILURE() << label << ": line " << n.value() << " is \"" << line.text << "\" at " << line.offset.value();
      }
    }
    return true;
  });
  EXPECT_EQ(wrong, 0u) << label;
}

TEST(BackgroundIndex, GivesEveryLineAsTheByteByByteWalkDoesInEveryTextMode) {
  // Larger than what is indexed whole at once, so that the first stretch is cut at a line
  // start (a wrapped line's too) and the rest comes in the background.
  TempDir dir;
  struct Case {
    ViewMode mode;
    bool zeros;
    std::size_t size;
  };
  const Case cases[] = {
      {ViewMode::Ascii, false, 9 << 20},
      {ViewMode::TextOnly, true, 9 << 20},
      {ViewMode::RawAscii, false, 9 << 20},
      // Long enough for the in-order indexer of RawAscii to cut pieces of its own.
      {ViewMode::RawAscii, false, 70 << 20},
  };
  for (const Case& c : cases) {
    const std::string text = VariedText(c.size, 3, c.zeros);
    const std::string path = dir.Write("varied.txt", text);
    const std::string label = "mode " + std::to_string(static_cast<int>(c.mode)) + ", " + std::to_string(c.size);
    Document document(path);
    const lorvane::LoadResult opened = document.Open(Options(c.mode));
    ASSERT_TRUE(opened.Ok()) << label;
    WaitForIndex(document);
    const std::optional<lorvane::LoadResult> ended = document.TakeIndexResult();
    ASSERT_TRUE(ended.has_value()) << label;
    EXPECT_EQ(ended->error, LoadError::None) << label;
    ExpectReferenceLines(document.Lines(), text, Options(c.mode), label);
    // The extent the whole load gives.
    LineStore whole;
    const lorvane::LoadResult all = lorvane::LoadDocument(path, Options(c.mode), whole);
    EXPECT_EQ(ended->maxLineExtent, all.maxLineExtent) << label;
  }
}

TEST(BackgroundIndex, ShowsTheFirstLinesAtOnceAndEveryLineOnceWhole) {
  TempDir dir;
  const std::string text = RepeatedText(std::size_t{300} << 20);
  const std::string path = dir.Write("big.log", text);
  LineStore whole;
  ASSERT_TRUE(lorvane::LoadDocument(path, Options(ViewMode::Ascii), whole).Ok());

  Document document(path);
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(document.Open(Options(ViewMode::Ascii)).Ok());
  const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const LineStore& lines = document.Lines();
  // Not whole yet, but the first screen is there, line for line as the whole load has it.
  EXPECT_TRUE(document.Indexing());
  EXPECT_LT(lines.IndexedSize(), static_cast<FileSize>(text.size()));
  EXPECT_LT(lines.Count(), whole.Count());
  ASSERT_GE(lines.Count(), LineCount{100});
  EXPECT_LT(openSeconds, 0.5);
  for (LineNumber n{0}; n < LineNumber{100}; ++n) EXPECT_EQ(lines.TextAt(n), whole.TextAt(n)) << n.value();

  // A reader on another thread walks the lines published so far while more come.
  std::atomic<bool> reading{true};
  std::atomic<std::size_t> wrong{0};
  std::atomic<LineCount> seenMost{LineCount{0}};
  std::thread reader([&] {
    std::mt19937 rng(5);
    while (reading.load()) {
      const LineCount count = lines.Count();
      seenMost = std::max<LineCount>(seenMost.load(), count);
      for (int k = 0; k < 200 && count > LineCount{0}; ++k) {
        const LineNumber n{static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(count.value()))};
        if (lines.StartOfLine(n) != whole.StartOfLine(n) || lines.TextAt(n) != whole.TextAt(n)) ++wrong;
      }
      // The last line so far ends where the whole index says: no piece is half there.
      const LineNumber last = LineAfter(count) - LineCount{1};
      if (count > LineCount{0} && lines.TextAt(last) != whole.TextAt(last)) ++wrong;
    }
  });
  WaitForIndex(document);
  reading = false;
  reader.join();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_GT(seenMost.load(), LineCount{0});
  ASSERT_EQ(lines.Count(), whole.Count());
  EXPECT_EQ(lines.IndexedSize(), whole.IndexedSize());
  EXPECT_EQ(document.TakeIndexResult()->error, LoadError::None);
  std::size_t differing = 0;
  std::vector<FileOffset> mine(4097);
  std::vector<FileOffset> theirs(4097);
  for (LineNumber n{0}; n < LineAfter(whole.Count()); n += LineCount{4096}) {
    const auto run = static_cast<std::size_t>(std::min<std::int64_t>(4096, (LineAfter(whole.Count()) - n).value()));
    lines.LineBounds(n, run, mine.data());
    whole.LineBounds(n, run, theirs.data());
    for (std::size_t k = 0; k <= run; ++k) differing += mine[k] != theirs[k] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(lines.TextAt(lines.LastLine()), whole.TextAt(whole.LastLine()));
  // The index stays within what the whole load takes.
  EXPECT_LE(lines.IndexMemoryBytes(), whole.IndexMemoryBytes() + (std::size_t{64} << 10));
}

TEST(BackgroundIndex, StoppingOrClosingMidWayLeavesAConsistentPrefix) {
  TempDir dir;
  const std::string text = RepeatedText(std::size_t{200} << 20);
  const std::string path = dir.Write("big.log", text);
  LineStore whole;
  ASSERT_TRUE(lorvane::LoadDocument(path, Options(ViewMode::Ascii), whole).Ok());
  {
    Document document(path);
    ASSERT_TRUE(document.Open(Options(ViewMode::Ascii)).Ok());
    document.StopIndexing();
    EXPECT_FALSE(document.Indexing());
    const LineStore& lines = document.Lines();
    ASSERT_GT(lines.Count(), LineCount{0});
    EXPECT_LT(lines.Count(), whole.Count());
    EXPECT_EQ(document.TakeIndexResult()->error, LoadError::None);
    for (LineNumber n : {LineNumber{0}, LineNumber{lines.Count().value() / 2}, lines.LastLine()}) {
      EXPECT_EQ(lines.TextAt(n), whole.TextAt(n)) << n.value();
    }
    // What was stopped goes on from its end as a grown file would: this much in the
    // background again.
    (void)document.IndexAppended();
    EXPECT_TRUE(document.Indexing());
    WaitForIndex(document);
    EXPECT_EQ(lines.Count(), whole.Count());
    EXPECT_EQ(lines.TextAt(whole.LastLine()), whole.TextAt(whole.LastLine()));
  }
  // Let go of while its threads run: they are stopped and waited for.
  for (int k = 0; k < 3; ++k) {
    Document document(path);
    ASSERT_TRUE(document.Open(Options(k == 2 ? ViewMode::RawAscii : ViewMode::Ascii)).Ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(k * 5));
  }
  // A new load stops the one before it.
  Document document(path);
  ASSERT_TRUE(document.Open(Options(ViewMode::Ascii)).Ok());
  ASSERT_TRUE(document.Open(Options(ViewMode::TextOnly)).Ok());
  WaitForIndex(document);
  EXPECT_EQ(document.Lines().Mode(), ViewMode::TextOnly);
  EXPECT_EQ(document.Lines().IndexedSize(), static_cast<FileSize>(text.size()));
}

TEST(BackgroundIndex, AFileCutShortWhileItIsIndexedIsSaidToHaveChanged) {
  TempDir dir;
  const std::string text = RepeatedText(std::size_t{200} << 20);
  const std::string path = dir.Write("shrinking.log", text);
  Document document(path);
  ASSERT_TRUE(document.Open(Options(ViewMode::Ascii)).Ok());
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0);
  WaitForIndex(document);
  const std::optional<lorvane::LoadResult> ended = document.TakeIndexResult();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->error, LoadError::Changed);
  // Only bytes the file really held.
  EXPECT_LE(document.Lines().IndexedSize(), static_cast<FileSize>(text.size() / 2));
  // The lines before the cut are what the file held there.
  LineStore before;
  ASSERT_TRUE(lorvane::LoadDocument(dir.Write("before.log", text), Options(ViewMode::Ascii), before).Ok());
  for (LineNumber n : {LineNumber{0}, LineNumber{999}}) EXPECT_EQ(document.Lines().TextAt(n), before.TextAt(n)) << n.value();
}

TEST(BackgroundIndex, AGrownFileIsIndexedOnFromTheEndOfItsIndex) {
  TempDir dir;
  struct Case {
    ViewMode mode;
    std::size_t size;  // small files are indexed at once, large ones in the background
  };
  const Case cases[] = {{ViewMode::Ascii, 200000}, {ViewMode::Ascii, 6 << 20}, {ViewMode::TextOnly, 6 << 20},
                        {ViewMode::RawAscii, 6 << 20}, {ViewMode::Hex, 200000}};
  for (const Case& c : cases) {
    const std::string label = "mode " + std::to_string(static_cast<int>(c.mode)) + ", " + std::to_string(c.size);
    // The file ends inside a line, which the growth then goes on with.
    std::string text = VariedText(c.size, 9, c.mode == ViewMode::TextOnly) + "an open last line";
    const std::string path = dir.Write("growing.log", text);
    Document document(path);
    ASSERT_TRUE(document.Open(Options(c.mode)).Ok()) << label;
    WaitForIndex(document);
    (void)document.TakeIndexResult();
    const LineCount before = document.Lines().Count();
    const std::string second = document.Lines().TextAt(LineNumber{1}).value_or("");
    if (c.mode == ViewMode::Hex) {
      lorvane::HexLineBytes edit;
      edit.bytes.fill(0x41);
      edit.count = 16;
      document.Lines().SetEditedBytes(LineNumber{1}, edit);
      document.SetModified(true);
    }
    // Nothing appended: nothing changes.
    EXPECT_EQ(document.IndexAppended(), before) << label;

    const std::string appended = " goes on\r\nand\tmore lines\n" + VariedText(3000, 4, false) + "open again";
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(appended.data(), 1, appended.size(), file);
    std::fclose(file);
    text += appended;

    const LineCount after = document.IndexAppended();
    EXPECT_GT(after, before) << label;
    EXPECT_EQ(document.Lines().IndexedSize(), static_cast<FileSize>(text.size())) << label;
    EXPECT_EQ(document.Size(), static_cast<FileSize>(text.size())) << label;
    if (c.mode == ViewMode::Hex) {
      EXPECT_EQ(after, LineCount{static_cast<std::int64_t>((text.size() + 15) / 16)}) << label;
      ASSERT_EQ(document.Lines().EditedLines().size(), 1u) << label;
      EXPECT_EQ(document.Lines().EditedLines().begin()->first, LineNumber{1}) << label;
      EXPECT_TRUE(document.HasUnsavedEdits()) << label;
      EXPECT_NE(document.Lines().TextAt(LineNumber{1}), second) << label;
      EXPECT_FALSE(document.Lines().ChangedSinceIndexed()) << label;
      continue;
    }
    EXPECT_EQ(document.Lines().TextAt(LineNumber{1}), second) << label;
    ExpectReferenceLines(document.Lines(), text, Options(c.mode), label);
    EXPECT_FALSE(document.Lines().ChangedSinceIndexed()) << label;
  }
}

TEST(BackgroundIndex, ALongAppendIsIndexedInTheBackgroundAndOnlyAnAppendIsTakenForGrowth) {
  TempDir dir;
  std::string text = VariedText(200000, 3, false);
  const std::string path = dir.Write("app.log", text);
  Document document(path);
  ASSERT_TRUE(document.Open(Options(ViewMode::Ascii)).Ok());
  EXPECT_FALSE(document.Indexing());
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::None);
  auto append = [&](const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    text += bytes;
  };

  // Longer than is indexed at once: the first stretch now, the rest in the background.
  append(VariedText(std::size_t{9} << 20, 4, false));
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::Grew);
  const LineCount before = document.Lines().Count();
  EXPECT_GT(document.IndexAppended(), before);
  EXPECT_TRUE(document.Indexing());
  WaitForIndex(document);
  const std::optional<lorvane::LoadResult> ended = document.TakeIndexResult();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->error, LoadError::None);
  ExpectReferenceLines(document.Lines(), text, Options(ViewMode::Ascii), "long append");
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::None);

  // Bytes written over the indexed end and more after it: a rewrite, not an append.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "XYZ", 3, static_cast<off_t>(text.size() - 5)), 3);
  ::close(fd);
  append("more\n");
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::Rewritten);
  // Cut back, or another file under the name.
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::Truncated);
  const std::string other = dir.Write("new.log", text + "and more\n");
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::Replaced);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(document.ChangeOnDisk(), lorvane::DiskChange::Removed);
}

TEST(BackgroundIndex, AFileThatGrowsAFewLinesAtATimeKeepsTheIndexOfAFreshLoad) {
  TempDir dir;
  for (const ViewMode mode : {ViewMode::Ascii, ViewMode::TextOnly, ViewMode::RawAscii}) {
    const std::string label = "mode " + std::to_string(static_cast<int>(mode));
    std::string text = VariedText(100000, 11, mode == ViewMode::TextOnly);
    const std::string path = dir.Write("grows.log", text);
    Document document(path);
    ASSERT_TRUE(document.Open(Options(mode)).Ok()) << label;
    std::mt19937 rng(3);
    for (int look = 0; look < 3000; ++look) {
      // One to three lines, now and then a line left open for the next look to finish.
      std::string bytes = VariedText(20 + rng() % 200, static_cast<unsigned>(look), mode == ViewMode::TextOnly);
      if (look % 7 == 0) bytes += "open";
      std::FILE* file = std::fopen(path.c_str(), "ab");
      ASSERT_NE(file, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
      text += bytes;
      (void)document.IndexAppended();
      ASSERT_FALSE(document.Indexing()) << label;
    }
    ExpectReferenceLines(document.Lines(), text, Options(mode), label);
    LineStore fresh;
    ASSERT_TRUE(lorvane::LoadDocument(path, Options(mode), fresh).Ok()) << label;
    EXPECT_EQ(document.Lines().Count(), fresh.Count()) << label;
    // The growth costs what the same lines cost in one load, give or take a piece.
    EXPECT_LE(document.Lines().IndexMemoryBytes(), fresh.IndexMemoryBytes() + 4096) << label;
  }
}

}  // namespace
