#include "viewer/line_scan.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define LORVANE_SCAN_X86 1
#endif

namespace lorvane {

namespace {

constexpr std::size_t kMaxBlocks = kScanBatchBytes / 64;

// Set bits of a 64-bit mask without branches: the baseline x86-64 target has no population
// count instruction, and the library call it falls back to costs more than the rest of the scan.
inline std::size_t CountBitsPortable(std::uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ULL);
  v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<std::size_t>((v * 0x0101010101010101ULL) >> 56);
}

template <bool kHardwareCount>
[[gnu::always_inline]] inline std::size_t CountBits(std::uint64_t v) {
  if constexpr (kHardwareCount) {
    return static_cast<std::size_t>(__builtin_popcountll(v));
  } else {
    return CountBitsPortable(v);
  }
}

// One bit a byte: which bytes of each block are line feeds, and which are tabs.
struct Marks {
  std::uint64_t lineFeeds[kMaxBlocks];
  std::uint64_t tabs[kMaxBlocks];
};

#if defined(LORVANE_SCAN_X86)
void MarkPortable(const ScanRequest& r, Marks& marks) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  auto bits = [](__m128i v) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))); };
  const std::size_t blocks = r.size / 64;
  for (std::size_t k = 0; k < blocks; ++k) {
    const unsigned char* p = r.bytes + k * 64;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    marks.lineFeeds[k] = bits(_mm_cmpeq_epi8(a, lineFeed)) | bits(_mm_cmpeq_epi8(b, lineFeed)) << 16 |
                         bits(_mm_cmpeq_epi8(c, lineFeed)) << 32 | bits(_mm_cmpeq_epi8(d, lineFeed)) << 48;
    marks.tabs[k] = r.countTabs ? bits(_mm_cmpeq_epi8(a, tab)) | bits(_mm_cmpeq_epi8(b, tab)) << 16 |
                                      bits(_mm_cmpeq_epi8(c, tab)) << 32 | bits(_mm_cmpeq_epi8(d, tab)) << 48
                                : 0;
  }
}

[[gnu::target("avx2")]] inline std::uint64_t WideBits(__m256i v) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
}

[[gnu::target("avx2")]] void MarkWide(const ScanRequest& r, Marks& marks) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i tab = _mm256_set1_epi8('\t');
  const std::size_t blocks = r.size / 64;
  for (std::size_t k = 0; k < blocks; ++k) {
    const unsigned char* p = r.bytes + k * 64;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    marks.lineFeeds[k] = WideBits(_mm256_cmpeq_epi8(low, lineFeed)) | WideBits(_mm256_cmpeq_epi8(high, lineFeed)) << 32;
    marks.tabs[k] = r.countTabs ? WideBits(_mm256_cmpeq_epi8(low, tab)) | WideBits(_mm256_cmpeq_epi8(high, tab)) << 32 : 0;
  }
}
#else
void MarkPortable(const ScanRequest& r, Marks& marks) {
  const std::size_t blocks = r.size / 64;
  for (std::size_t k = 0; k < blocks; ++k) {
    std::uint64_t lineFeeds = 0;
    std::uint64_t tabs = 0;
    for (unsigned b = 0; b < 64; ++b) {
      const unsigned char byte = r.bytes[k * 64 + b];
      lineFeeds |= static_cast<std::uint64_t>(byte == '\n') << b;
      tabs |= static_cast<std::uint64_t>(byte == '\t') << b;
    }
    marks.lineFeeds[k] = lineFeeds;
    marks.tabs[k] = r.countTabs ? tabs : 0;
  }
}
#endif

// From the marks to the starts after the line feeds and the widest line they end.
template <bool kHardwareCount>
[[gnu::always_inline]] inline void Measure(const ScanRequest& r, const Marks& marks, ScannedBatch& out) {
  const std::size_t blocks = r.size / 64;
  // For each line feed, the start after it and the tabs before it in the batch: a line's
  // width is the difference in starts plus tabExtra times the difference in tabs between
  // the line feeds around it. Two line feeds a block are taken without a branch, which
  // covers most blocks of most texts; a loop takes the rest.
  std::int32_t tabsAt[kScanBatchBytes];
  constexpr std::uint64_t kStop = std::uint64_t{1} << 63;
  std::uint32_t* const starts = r.nextStarts;
  const std::uint32_t startBase = r.startBase + 1;
  std::size_t count = 0;
  std::size_t tabs = 0;
  auto tabsTo = [&](std::uint64_t tabMarks, std::uint64_t m) {
    // Up to and including the lowest line feed left in m.
    return static_cast<std::int32_t>(tabs + CountBits<kHardwareCount>(tabMarks & (m ^ (m - 1))));
  };
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::uint64_t t = marks.tabs[k];
    std::uint64_t m = marks.lineFeeds[k];
    const std::uint32_t startAt = startBase + static_cast<std::uint32_t>(k * 64);
    const std::size_t found = CountBits<kHardwareCount>(m);
    std::uint32_t* s = starts + count;
    std::int32_t* c = tabsAt + count;
    s[0] = startAt + static_cast<std::uint32_t>(__builtin_ctzll(m | kStop));
    c[0] = tabsTo(t, m);
    m &= m - 1;
    s[1] = startAt + static_cast<std::uint32_t>(__builtin_ctzll(m | kStop));
    c[1] = tabsTo(t, m);
    for (std::size_t f = 2; f < found; ++f) {
      m &= m - 1;
      s[f] = startAt + static_cast<std::uint32_t>(__builtin_ctzll(m));
      c[f] = tabsTo(t, m);
    }
    count += found;
    tabs += CountBits<kHardwareCount>(t);
  }

  std::uint64_t widest = 0;
  std::size_t tailTabs = r.carriedTabs + tabs;
  if (count > 0) {
    // The first line began before the batch; the rest lie inside it.
    const auto tabExtra = static_cast<std::int32_t>(r.tabExtra);
    widest = r.carriedBytes + (r.carriedTabs + static_cast<std::uint64_t>(tabsAt[0])) * r.tabExtra +
             (starts[0] - startBase);
    std::int32_t inner = 0;
    for (std::size_t j = 1; j < count; ++j) {
      const auto bytes = static_cast<std::int32_t>(starts[j] - starts[j - 1]) - 1;
      inner = std::max(inner, bytes + tabExtra * (tabsAt[j] - tabsAt[j - 1]));
    }
    widest = std::max(widest, static_cast<std::uint64_t>(inner));
    tailTabs = tabs - static_cast<std::size_t>(tabsAt[count - 1]);
  }
  out.lines = count;
  out.tailTabs = tailTabs;
  out.widest = widest;
}

void ScanPortable(const ScanRequest& request, ScannedBatch& out) {
  Marks marks;
  MarkPortable(request, marks);
  Measure<false>(request, marks, out);
}

#if defined(LORVANE_SCAN_X86)
[[gnu::target("avx2,popcnt,bmi,bmi2")]] void ScanWide(const ScanRequest& request, ScannedBatch& out) {
  Marks marks;
  MarkWide(request, marks);
  Measure<true>(request, marks, out);
}

bool HasWide() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}
#endif

}  // namespace

ScanBatchFunction ScanBatchFor(ScanLevel level) {
  switch (level) {
    case ScanLevel::Portable:
      return &ScanPortable;
    case ScanLevel::Wide:
#if defined(LORVANE_SCAN_X86)
      return HasWide() ? &ScanWide : nullptr;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

ScanBatchFunction BestScanBatch() {
  static const ScanBatchFunction best = [] {
    const ScanBatchFunction wide = ScanBatchFor(ScanLevel::Wide);
    return wide != nullptr ? wide : ScanBatchFor(ScanLevel::Portable);
  }();
  return best;
}

}  // namespace lorvane
