/*
 * Checks each batch line scanner that ScanBatchFor returns against Walk, a byte-at-a-time model of
 * one batch. A scan counts line feeds, writes each next line's start as startBase plus the
 * position after the feed, keeps the widest line finished in the batch, and hands on the tab count
 * of the unfinished tail. Each case fills its buffer from 20 seeds with set shares of line feeds
 * and tabs. It runs the portable level and also the wide one when ScanBatchFor offers it.
 */
#include "viewer/line_scan.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using lorvane::ScanBatchFor;
using lorvane::ScanLevel;
using lorvane::ScannedBatch;
using lorvane::ScanRequest;

namespace {

struct Expected {
  ScannedBatch batch;
  std::vector<std::uint32_t> nextStarts;
};

// What a scan of one batch must give, by walking its bytes one at a time.
Expected Walk(const ScanRequest& r) {
  Expected e;
  // The line already open when the batch starts brings its earlier bytes and tabs, which count
  // toward widest once its line feed comes.
  std::uint64_t bytes = r.carriedBytes;
  std::uint64_t tabs = r.carriedTabs;
  for (std::size_t i = 0; i < r.size; ++i) {
    const unsigned char b = r.bytes[i];
    if (b == '\n') {
      // Width is every byte, tabs included, plus tabExtra more for each counted tab; "a\tb" with
      // tabExtra 7 and nothing carried gives 3 + 7 = 10.
      e.batch.widest = std::max(e.batch.widest, bytes + tabs * r.tabExtra);
      e.nextStarts.push_back(r.startBase + static_cast<std::uint32_t>(i) + 1);
      ++e.batch.lines;
      bytes = 0;
      tabs = 0;
      continue;
    }
    ++bytes;
    if (b == '\t' && r.countTabs) ++tabs;
  }
  // Only the tail's tabs come back; a tail with no line feed never reaches widest.
  e.batch.tailTabs = tabs;
  return e;
}

struct ScanCase {
  const char* name;
  std::size_t size;
  unsigned lineFeedPercent;
  unsigned tabPercent;
  bool countTabs;
  std::size_t tabExtra;
  std::uint64_t carriedBytes;
  std::uint64_t carriedTabs;
};

// Lets gtest print a case by its name.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class BatchScan : public testing::TestWithParam<ScanCase> {};

TEST_P(BatchScan, EveryLevelAgreesWithAWalkOverTheBytes) {
  const ScanCase& c = GetParam();
  std::vector<ScanLevel> levels{ScanLevel::Portable};
  // Wide is tried only when ScanBatchFor gives a function for it.
  if (ScanBatchFor(ScanLevel::Wide) != nullptr) levels.push_back(ScanLevel::Wide);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    std::string bytes(c.size, 'x');
    for (char& b : bytes) {
      const unsigned roll = rng() % 100;
      b = roll < c.lineFeedPercent ? '\n' : roll < c.lineFeedPercent + c.tabPercent ? '\t' : static_cast<char>(rng() % 256);
      // Other bytes never count, whatever their value.
      if (roll >= c.lineFeedPercent + c.tabPercent && (b == '\n' || b == '\t')) b = 'y';
    }
    ScanRequest request;
    request.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    request.size = c.size;
    request.countTabs = c.countTabs;
    request.tabExtra = c.tabExtra;
    request.carriedBytes = c.carriedBytes;
    request.carriedTabs = c.carriedTabs;
    // Far into a buffer, as the last batch of one is.
    request.startBase = (std::uint32_t{1} << 18) - static_cast<std::uint32_t>(c.size);
    const Expected expected = Walk(request);
    for (ScanLevel level : levels) {
      SCOPED_TRACE(std::string(level == ScanLevel::Wide ? "wide" : "portable") + " seed " + std::to_string(seed));
      // Filled with 0xFFFFFFFF; only the first got.lines entries are compared.
      std::vector<std::uint32_t> starts(c.size, 0xFFFFFFFF);
      request.nextStarts = starts.data();
      ScannedBatch got;
      ScanBatchFor(level)(request, got);
      ASSERT_EQ(got.lines, expected.batch.lines);
      EXPECT_EQ(got.tailTabs, expected.batch.tailTabs);
      EXPECT_EQ(got.widest, expected.batch.widest);
      EXPECT_EQ(std::vector<std::uint32_t>(starts.begin(), starts.begin() + static_cast<long>(got.lines)),
                expected.nextStarts);
    }
  }
}

// LineCarriedFromFarBefore carries 9 GiB, past 32 bits, and WidestTabs adds 1023 cells for each
// tab. NoLineFeeds records no starts and only adds to the carried tabs.
INSTANTIATE_TEST_SUITE_P(
    Batches, BatchScan,
    testing::Values(ScanCase{"SourceText", 4096, 3, 4, true, 7, 0, 0},
                    ScanCase{"NoLineFeeds", 4096, 0, 5, true, 7, 100, 2},
                    ScanCase{"EveryByteALineFeed", 4096, 100, 0, true, 7, 3, 1},
                    ScanCase{"ManyLinesABlock", 1024, 40, 30, true, 3, 0, 0},
                    ScanCase{"OneBlock", 64, 10, 10, true, 7, 0, 0},
                    ScanCase{"TabsNotCounted", 4096, 3, 20, false, 7, 10, 0},
                    ScanCase{"WidestTabs", 4096, 1, 50, true, 1023, 0, 0},
                    ScanCase{"LineCarriedFromFarBefore", 2048, 2, 5, true, 7, std::uint64_t{9} << 30, 1u << 20}),
    [](const testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.name); });

}  // namespace
