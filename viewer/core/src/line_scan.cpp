#include "viewer/line_scan.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define LORVANE_SCAN_X86 1
#endif

namespace lorvane {

namespace {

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

// One bit a byte of one 64-byte block: which bytes are line feeds, and which are tabs.
struct BlockMarks {
  std::uint64_t lineFeeds;
  std::uint64_t tabs;
};

#if defined(LORVANE_SCAN_X86)
struct MarkPortable {
  [[gnu::always_inline]] BlockMarks operator()(const unsigned char* p) const {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    auto bits = [](__m128i v) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))); };
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    return {bits(_mm_cmpeq_epi8(a, lineFeed)) | bits(_mm_cmpeq_epi8(b, lineFeed)) << 16 |
                bits(_mm_cmpeq_epi8(c, lineFeed)) << 32 | bits(_mm_cmpeq_epi8(d, lineFeed)) << 48,
            bits(_mm_cmpeq_epi8(a, tab)) | bits(_mm_cmpeq_epi8(b, tab)) << 16 | bits(_mm_cmpeq_epi8(c, tab)) << 32 |
                bits(_mm_cmpeq_epi8(d, tab)) << 48};
  }
};

struct MarkWide {
  [[gnu::target("avx2"), gnu::always_inline]] static std::uint64_t Bits(__m256i v) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
  }
  [[gnu::target("avx2")]] BlockMarks operator()(const unsigned char* p) const {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return {Bits(_mm256_cmpeq_epi8(low, lineFeed)) | Bits(_mm256_cmpeq_epi8(high, lineFeed)) << 32,
            Bits(_mm256_cmpeq_epi8(low, tab)) | Bits(_mm256_cmpeq_epi8(high, tab)) << 32};
  }
};
#else
struct MarkPortable {
  [[gnu::always_inline]] BlockMarks operator()(const unsigned char* p) const {
    std::uint64_t lineFeeds = 0;
    std::uint64_t tabs = 0;
    for (unsigned b = 0; b < 64; ++b) {
      lineFeeds |= static_cast<std::uint64_t>(p[b] == '\n') << b;
      tabs |= static_cast<std::uint64_t>(p[b] == '\t') << b;
    }
    return {lineFeeds, tabs};
  }
};
#endif

// The starts after the line feeds of the batch and the widest line they end. Each block is
// marked one step ahead of the block being measured, in the same loop: the loads of bytes
// that come from memory then overlap the work on the line feeds, where a pass marking the
// whole batch first would wait on them alone.
template <bool kHardwareCount, typename Mark>
[[gnu::always_inline]] inline void Measure(const ScanRequest& r, Mark mark, ScannedBatch& out) {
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
  // Tabs count as nothing when they are not expanded.
  const std::uint64_t tabMask = r.countTabs ? ~std::uint64_t{0} : 0;
  BlockMarks next = blocks > 0 ? mark(r.bytes) : BlockMarks{0, 0};
  for (std::size_t k = 0; k < blocks; ++k) {
    const BlockMarks marks = next;
    if (k + 1 < blocks) next = mark(r.bytes + (k + 1) * 64);
    const std::uint64_t t = marks.tabs & tabMask;
    std::uint64_t m = marks.lineFeeds;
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
  Measure<false>(request, MarkPortable{}, out);
}

#if defined(LORVANE_SCAN_X86)
// Flattened: the marker's AVX2 code may only be inlined into a function built for AVX2, so
// it has to come in here with Measure rather than into Measure on its own.
[[gnu::target("avx2,popcnt,bmi,bmi2"), gnu::flatten]] void ScanWide(const ScanRequest& request, ScannedBatch& out) {
  Measure<true>(request, MarkWide{}, out);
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
