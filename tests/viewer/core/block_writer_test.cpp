/*
 * Checks that WriteDisplayLines writes byte for byte what fetching each line on its own and adding
 * the saved line end gives, and that JoinedDisplayLines follows the clipboard rule. Seeded random
 * files are loaded under every mode and option mix, then a whole range, a middle range and a range
 * running past the end are written both ways and compared. Further tests cover a long regular file
 * across modes, a sink that fails, and an edited hex line.
 */
#include "test_support.h"
#include "viewer/document.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

using lorvane::LineBuildOptions;
using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::ViewMode;
using testing_support::TempDir;

namespace {

// Text with every byte value now and then: tabs, CR LF, lone CRs, zeros, high bytes, and
// lines from empty to several times the longest display line.
std::string AnyBytes(std::size_t size, unsigned seed) {
  // A fixed seed makes each parameter's file the same on every run.
  std::mt19937 rng(seed);
  std::string out;
  // The loop stops only after passing size, by at most one line of under 3000 bytes plus its end,
  // which the extra 4096 bytes cover.
  out.reserve(size + 4096);
  while (out.size() < size) {
    const unsigned kind = rng() % 10;
    // About six lines in ten are under 60 bytes, three under 400 and one under 3000, so some pass
    // both tested line lengths.
    const std::size_t len = kind < 6 ? rng() % 60 : kind < 9 ? rng() % 400 : rng() % 3000;
    for (std::size_t i = 0; i < len; ++i) {
      const unsigned r = rng() % 100;
      // Of every hundred bytes, about 4 are tabs, 2 lone CRs, 3 any byte including zero, and the
      // rest lowercase letters.
      out.push_back(r < 4 ? '\t' : r < 6 ? '\r' : r < 9 ? static_cast<char>(rng() % 256) : static_cast<char>('a' + r % 26));
    }
    // One line in three ends with CR LF.
    out += (rng() % 3 == 0) ? "\r\n" : "\n";
  }
  return out;
}

// What saving lines first...last gives when every line is fetched on its own.
std::string LineWalk(const LineStore& store, LineNumber first, LineNumber last) {
  std::string text;
  // The range is clamped to 0 and LastLine, so a last past the end adds nothing more and a first
  // past last gives empty text.
  for (LineNumber n = std::max(first, LineNumber{0}); n <= std::min(last, store.LastLine()); ++n) {
    std::string line = store.LineAt(n)->text;
    // In Hex mode the line walk turns each tab into a space, which is what the block writer must
    // match.
    if (store.Mode() == ViewMode::Hex) std::replace(line.begin(), line.end(), '\t', ' ');
    // Every line, the last included, is followed by the saved line end.
    text += line + lorvane::LineEndText(store.SavedLineEnd());
  }
  return text;
}

// The sink keeps every piece and always accepts it, so the write must report success.
std::string BlockWriter(const LineStore& store, LineNumber first, LineNumber last) {
  std::string text;
  EXPECT_TRUE(lorvane::WriteDisplayLines(store, first, last, [&text](const char* p, std::size_t n) {
    text.append(p, n);
    return true;
  }));
  return text;
}

}  // namespace

// Every mode with every combination of the options that change the text.
class BlockWriterOptions : public testing::TestWithParam<int> {};

TEST_P(BlockWriterOptions, WritesExactlyWhatTheLineWalkGives) {
  const int bits = GetParam();
  LineBuildOptions options;
  // Bits 0 and 1 pick the mode and bits 2 to 6 switch one option each; for example 37 gives
  // RawAscii, showEdit and line length 20 with tab length 8.
  options.mode = static_cast<ViewMode>(bits & 3);
  options.showEdit = (bits & 4) != 0;
  options.replace = (bits & 8) != 0;
  options.expandTabs = (bits & 16) != 0;
  options.lineLength = (bits & 32) != 0 ? 20 : 255;
  options.tabLength = (bits & 64) != 0 ? 1 : 8;
  TempDir dir;
  // Seeding with the bits gives each combination different content.
  const std::string path = dir.Write("any", AnyBytes(300000, static_cast<unsigned>(bits)));
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, options, store).Ok());
  const std::int64_t count = store.Count().value();
  const LineNumber last = store.LastLine();
  // Enough lines keep the third and half marks apart and inside the file.
  ASSERT_GT(count, 100);
  EXPECT_EQ(BlockWriter(store, LineNumber{0}, last), LineWalk(store, LineNumber{0}, last));
  // With 3000 lines, third is 999 and half is 1499.
  const LineNumber third{count / 3 - 1};
  const LineNumber half{count / 2 - 1};
  EXPECT_EQ(BlockWriter(store, third, half), LineWalk(store, third, half));
  // A range ending five lines past the last must write only the last line.
  EXPECT_EQ(BlockWriter(store, last, last + lorvane::LineCount{5}), LineWalk(store, last, last));
}

// Builds the name from the same bits, so 37 becomes RawAsciiShowEditLength20Tab8.
std::string OptionName(const testing::TestParamInfo<int>& row) {
  static const char* const kModes[] = {"Ascii", "RawAscii", "Hex", "TextOnly"};
  const int b = row.param;
  return std::string(kModes[b & 3]) + ((b & 4) ? "ShowEdit" : "") + ((b & 8) ? "Replace" : "") +
         ((b & 16) ? "ExpandTabs" : "") + ((b & 32) ? "Length20" : "Length255") + ((b & 64) ? "Tab1" : "Tab8");
}

// The range is half-open, so 0 to 127 cover all seven bits.
INSTANTIATE_TEST_SUITE_P(EveryModeAndOption, BlockWriterOptions, testing::Range(0, 128), OptionName);

TEST(BlockWriter, WritesALongRangeOnSeveralThreadsInOrder) {
  // Far more lines than one thread takes at a time, so that the ordered hand-over counts.
  std::string bytes;
  // Every seventh line carries two tabs and ends with CR LF.
  for (int i = 0; i < 300000; ++i) bytes += "line " + std::to_string(i) + (i % 7 == 0 ? "\t\tx\r\n" : "\n");
  TempDir dir;
  const std::string path = dir.Write("many", bytes);
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::Hex, ViewMode::TextOnly}) {
    LineStore store;
    ASSERT_TRUE(lorvane::LoadDocument(path, {.mode = mode}, store).Ok());
    EXPECT_EQ(BlockWriter(store, LineNumber{0}, store.LastLine()), LineWalk(store, LineNumber{0}, store.LastLine()));
    // The range starts and ends inside the file.
    EXPECT_EQ(BlockWriter(store, LineNumber{12344}, LineNumber{249999}), LineWalk(store, LineNumber{12344}, LineNumber{249999}));
  }
}

// The sink refuses its third piece; the writer must return false and make no further call, so
// exactly three calls are seen.
TEST(BlockWriter, StopsWhenTheOutputFails) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "some line of text\n";
  TempDir dir;
  const std::string path = dir.Write("many", bytes);
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, {}, store).Ok());
  int calls = 0;
  EXPECT_FALSE(lorvane::WriteDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), [&calls](const char*, std::size_t) {
    ++calls;
    return calls < 3;
  }));
  EXPECT_EQ(calls, 3);
}

TEST(BlockWriter, WritesEditedHexLinesAsEdited) {
  TempDir dir;
  const std::string path = dir.Write("bytes", std::string(100, 'A'));
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  std::string edited = store.LineAt(lorvane::LineNumber{1})->text;
  // After the 11 characters of "0000:0010  ", positions 11 and 12 hold the first byte's two hex
  // digits, here set to 42.
  edited[11] = '4';
  edited[12] = '2';
  store.SetEditedLine(lorvane::LineNumber{1}, edited);
  const std::string text = BlockWriter(store, LineNumber{0}, store.LastLine());
  EXPECT_EQ(text, LineWalk(store, LineNumber{0}, store.LastLine()));
  EXPECT_NE(text.find("0000:0010  42 41"), std::string::npos);
}

// The clipboard's rule, line by line: joined by the file's line end, stopping before a line (not the
// first) that would pass the capacity.
std::string JoinedByWalk(const LineStore& store, LineNumber first, LineNumber last, std::size_t capacity) {
  std::string text;
  const std::string end = lorvane::LineEndText(store.SavedLineEnd());
  for (LineNumber n = first; n <= std::min(last, store.LastLine()); ++n) {
    const std::string line = store.LineAt(n)->text;
    // The first line is always taken, so a capacity of 0 or 1 still yields the first line whole.
    if (n != first && text.size() + end.size() + line.size() > capacity) break;
    if (n != first) text += end;
    text += line;
  }
  return text;
}

TEST(JoinedLines, FollowTheClipboardRuleAtEveryCapacity) {
  TempDir dir;
  const std::string path = dir.Write("any", AnyBytes(200000, 99));
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::Hex, ViewMode::TextOnly}) {
    LineStore store;
    ASSERT_TRUE(lorvane::LoadDocument(path, {.mode = mode}, store).Ok());
    // A capacity this large never cuts, giving the full joined text.
    const std::string all = JoinedByWalk(store, LineNumber{0}, store.LastLine(), std::string::npos - 2);
    // Capacities around the full size test the cut exactly: all.size() keeps everything and
    // all.size() - 1 drops at least the last line.
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{4097},
                                 all.size() / 2, all.size() - 1, all.size(), all.size() + 1}) {
      // Starting at 16 checks that the first-line exemption follows the range start.
      for (LineNumber first : {LineNumber{0}, LineNumber{16}}) {
        EXPECT_EQ(lorvane::JoinedDisplayLines(store, first, store.LastLine(), capacity),
                  JoinedByWalk(store, first, store.LastLine(), capacity))
            << "mode " << static_cast<int>(mode) << " capacity " << capacity << " from "
            << lorvane::ShownNumber(first);
      }
    }
  }
}
