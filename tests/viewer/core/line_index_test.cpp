/*
 * Checks LineIndex, a store of line start offsets, against the plain list it was built from, and
 * checks LoadDocument's indexed lines against ReferenceLines. ExpectIndexHolds builds an index
 * from the list by single Append calls or by runs through AppendRelative. It also builds one that
 * is finished, truncated and appended to again. Every such index goes through ExpectReadsGiveBack,
 * which reads it by At, Starts and CountAtOrBefore both before and after Finish. The distance
 * table spaces line starts from 1 byte to 5 GiB apart, and one test caps what a million log-like
 * lines cost in memory.
 */
#include "reference_lines.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/line_index.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using lorvane::FileOffset;
using lorvane::LineBuildOptions;
using lorvane::LineIndex;
using lorvane::LineStore;
using lorvane::ViewMode;
using core_tests::ReferenceLines;
using testing_support::TempDir;

namespace {

void ExpectReadsGiveBack(LineIndex& index, const std::vector<FileOffset>& starts) {
  // Read before and after packing: the last partial block is served either way.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(index.Size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(index.At(i), starts[i]) << i;
    std::vector<FileOffset> run(starts.size());
    // Starts is called only with a count of at least one.
    if (!starts.empty()) index.Starts(0, starts.size(), run.data());
    EXPECT_EQ(run, starts);
    // Reads that begin part-way in, at 1, 63, 64 and 100, must give the rest of the list; a start
    // at or beyond the list's end is skipped.
    for (std::size_t from : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{100}}) {
      if (from >= starts.size()) continue;
      std::vector<FileOffset> tail(starts.size() - from);
      index.Starts(from, tail.size(), tail.data());
      EXPECT_EQ(tail, std::vector<FileOffset>(starts.begin() + static_cast<long>(from), starts.end()));
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // The count at a start includes that start, and one byte earlier excludes it, so the starts
      // must be strictly increasing.
      EXPECT_EQ(index.CountAtOrBefore(starts[i]), i + 1);
      EXPECT_EQ(index.CountAtOrBefore(starts[i] - 1), i);
    }
    // Finish runs after each pass, so the second pass reads a finished index and the last call
    // lands on an index that is already finished.
    index.Finish();
  }
}

// Appends starts[at, at + take) as offsets from a little before the first, halving runs
// whose offsets would not fit.
void AppendRun(LineIndex& index, const std::vector<FileOffset>& starts, std::size_t at, std::size_t take) {
  // Relative offsets begin at 3 rather than 0; the only caller's starts begin at 5, so origin
  // stays above zero.
  const FileOffset origin = starts[at] - 3;
  // A run whose span from origin passes 0xFFFFFFFF is halved until each part fits, down to single
  // starts; with 5 GiB gaps, any run holding a gap is split until none does.
  if (take > 1 && starts[at + take - 1] - origin > lorvane::FileSize{0xFFFFFFFF}) {
    AppendRun(index, starts, at, take / 2);
    AppendRun(index, starts, at + take / 2, take - take / 2);
    return;
  }
  // A single start goes through Append instead.
  if (take == 1) {
    index.Append(starts[at]);
    return;
  }
  std::vector<std::uint32_t> offsets;
  // The span check above keeps each difference within 32 bits.
  for (std::size_t k = at; k < at + take; ++k) offsets.push_back(static_cast<std::uint32_t>(starts[k] - origin));
  index.AppendRelative(origin, offsets.data(), offsets.size());
}

// Checks every way of reading the index against the starts it was given, once appended
// one by one and once in runs of uneven lengths mixed with single starts.
void ExpectIndexHolds(const std::vector<FileOffset>& starts) {
  for (const bool inRuns : {false, true}) {
    SCOPED_TRACE(inRuns ? "appended in runs" : "appended one by one");
    LineIndex index;
    if (inRuns) {
      // Run lengths cycle through this table; the zero appends nothing and moves on to the next
      // length.
      const std::size_t runs[] = {128, 1, 5, 64, 0, 70, 1, 200, 63};
      std::size_t at = 0;
      for (std::size_t k = 0; at < starts.size(); ++k) {
        const std::size_t take = std::min(runs[k % std::size(runs)], starts.size() - at);
        if (take > 0) AppendRun(index, starts, at, take);
        at += take;
      }
    } else {
      for (FileOffset s : starts) index.Append(s);
    }
    ExpectReadsGiveBack(index, starts);
  }
  // Finished, cut back and appended to again, as a growing file's last piece is.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                                std::size_t{65}, std::size_t{130}, starts.size() - 1, starts.size()}) {
    SCOPED_TRACE("cut back to " + std::to_string(cut));
    LineIndex index;
    for (FileOffset s : starts) index.Append(s);
    index.Finish();
    index.Truncate(cut);
    ASSERT_EQ(index.Size(), cut);
    for (std::size_t k = cut; k < starts.size(); ++k) index.Append(starts[k]);
    ExpectReadsGiveBack(index, starts);
  }
}

}  // namespace

struct DistanceRow {
  const char* name;
  std::vector<lorvane::FileSize> distances;  // repeated until the index has 300 lines
};

class LineIndexDistances : public testing::TestWithParam<DistanceRow> {};

TEST_P(LineIndexDistances, GivesBackEveryStartItWasGiven) {
  std::vector<FileOffset> starts;
  // Starting at 5 keeps starts[i] - 1 and AppendRun's origin of starts[at] - 3 above zero.
  FileOffset at{5};
  for (std::size_t i = 0; starts.size() < 300; ++i) {
    starts.push_back(at);
    at += GetParam().distances[i % GetParam().distances.size()];
  }
  ExpectIndexHolds(starts);
}

// Distances sit on each side of 256 and 65 536, then reach 1 MiB and 5 GiB. The last row steps
// (2^32) / 150 = 28 633 115 bytes, so starts[150] is 4 294 967 255, 41 below 2^32, and starts[151]
// lies past it.
INSTANTIATE_TEST_SUITE_P(
    EveryWidth, LineIndexDistances,
    testing::Values(DistanceRow{"OneByteLines", {1}},
                    DistanceRow{"LinesOfUpTo256Bytes", {1, 256, 37}},
                    DistanceRow{"LinesOf257Bytes", {257, 3}},
                    DistanceRow{"LinesOf65536Bytes", {65536, 1}},
                    DistanceRow{"LinesOf65537Bytes", {65537, 12}},
                    DistanceRow{"LinesOfOneMebibyte", {1 << 20, 80}},
                    DistanceRow{"LinesBeyondFourGigabytes", {lorvane::FileSize{5} << 30, 2}},
                    DistanceRow{"StartsAcrossTheFourGigabyteMark", {(lorvane::FileSize{1} << 32) / 150}}),
    [](const testing::TestParamInfo<DistanceRow>& row) { return std::string(row.param.name); });

TEST(LineIndexMemory, ATypicalLogCostsLittleMoreThanOneByteALine) {
  LineIndex index;
  // A fixed seed makes the million distances, 20 to 199 bytes each, the same on every run.
  std::mt19937 rng(7);
  FileOffset at;
  const std::size_t lines = 1000000;
  for (std::size_t i = 0; i < lines; ++i) {
    index.Append(at);
    at += 20 + static_cast<lorvane::FileSize>(rng() % 180);
  }
  index.Finish();
  // The bound is checked after Finish: at most 1.3 bytes a line.
  EXPECT_LE(static_cast<double>(index.MemoryBytes()) / lines, 1.3);
}

struct ModeRow {
  const char* name;
  LineBuildOptions options;
};

class IndexedLinesOfEveryLength : public testing::TestWithParam<ModeRow> {};

// Lines whose bytes span 0, 1, 65 535, 65 536 and 1 MiB: as text (which wraps), as
// dropped bytes in TextOnly (one line spanning them all), and as zero bytes.
TEST_P(IndexedLinesOfEveryLength, MatchTheByteWalk) {
  std::string bytes;
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{1} << 20}) {
    // For each length: a run of 'a', a run of 0x01 before "b", a run of zero bytes before "c"
    // ended by CR LF, and half as many tabs; the 1 MiB round alone adds about 3.5 MiB.
    bytes += std::string(length, 'a') + "\n";
    bytes += std::string(length, '\x01') + "b\n";
    bytes += std::string(length, '\0') + "c\r\n";
    bytes += std::string(length / 2, '\t') + "\n";
  }
  TempDir dir;
  const std::string path = dir.Write("lengths", bytes);
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, GetParam().options, store).Ok());
  // The reference walk gets the normalized options and gives each line's text with its starting
  // offset.
  const auto expected = ReferenceLines(bytes, GetParam().options.Normalized());
  ASSERT_EQ(store.Count(), lorvane::LineCount{static_cast<std::int64_t>(expected.size())});
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const lorvane::LineNumber n{static_cast<std::int64_t>(i)};
    const auto line = store.LineAt(n);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->offset, expected[i].second) << "line " << i + 1;
    ASSERT_EQ(line->text, expected[i].first) << "line " << i + 1;
    // Each line's first offset must map back to that same line.
    ASSERT_EQ(store.LineOfOffset(expected[i].second), n);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, IndexedLinesOfEveryLength,
    testing::Values(ModeRow{"Ascii", {}}, ModeRow{"AsciiShowingEdits", {.showEdit = true}},
                    ModeRow{"RawAscii", {.mode = ViewMode::RawAscii}},
                    ModeRow{"RawAsciiWithoutTabExpansion", {.mode = ViewMode::RawAscii, .expandTabs = false}},
                    ModeRow{"TextOnly", {.mode = ViewMode::TextOnly}}),
    [](const testing::TestParamInfo<ModeRow>& row) { return std::string(row.param.name); });
