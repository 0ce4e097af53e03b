// The filtered view's core: every display line a pattern matches, in every mode, found on
// all cores and from the file's bytes where the lines show them as they are, must be
// exactly what matching each line's text one at a time gives; a file that grows, or whose
// index still grows, is filtered on from where the filter ended (its last line again when
// the growth went on with it).

#include "pattern/pattern.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/filter.h"
#include "viewer/line_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using lorvane::CaseSensitivity;
using lorvane::Document;
using lorvane::FilterBatch;
using lorvane::FilterText;
using lorvane::LineBuildOptions;
using lorvane::LineFilter;
using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::Pattern;
using lorvane::PatternOptions;
using lorvane::PatternSyntax;
using lorvane::ViewMode;
using testing_support::TempDir;

namespace {

// Lines of words in mixed case with tabs, zero bytes, carriage returns, empty lines and
// lines far longer than a display line, so that every way a line's text can differ from
// its bytes is met.
std::string GeneratedText(std::size_t size, unsigned seed) {
  // Mixed-case spellings of the same word exercise case-insensitive patterns, and "a b" puts a
  // space inside one entry.
  static const char* const kWords[] = {"fox", "Fox", "FOX", "lazy", "dog", "ERROR", "error", "timeout",
                                       "the", "quick", "brown", "over", "a b", "x"};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) {
    // About 85 lines in 100 carry under 12 words; the rest carry up to 399, long enough to wrap
    // into many display lines.
    const unsigned kind = rng() % 100;
    const std::size_t words = kind < 85 ? rng() % 12 : rng() % 400;
    for (std::size_t k = 0; k < words; ++k) {
      text += kWords[rng() % std::size(kWords)];
      // Out of 30 separators one is a tab, one a zero byte and one a carriage return; the other 27
      // are spaces.
      const unsigned gap = rng() % 30;
      text.push_back(gap == 0 ? '\t' : gap == 1 ? '\0' : gap == 2 ? '\r' : ' ');
    }
    // kind values divisible by 9 (0, 9, … 99, twelve of the hundred) end the line with a carriage
    // return before the line feed.
    if (kind % 9 == 0) text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

// All the hits a filter hands on, with a later batch replacing what an earlier one gave
// from its first line on, as a receiver does.
struct Collected {
  std::vector<LineNumber> lines;
  std::vector<std::string> texts;
  int batches = 0;
};

lorvane::FilterSink CollectInto(Collected& collected) {
  return [&collected](const FilterBatch& batch) {
    ++collected.batches;
    while (!collected.lines.empty() && collected.lines.back() >= batch.from) {
      collected.lines.pop_back();
      // Guarded because batches without text leave texts empty; lines and texts stay paired only
      // when every batch carries text.
      if (!collected.texts.empty()) collected.texts.pop_back();
    }
    for (std::size_t k = 0; k < batch.lines.size(); ++k) {
      collected.lines.push_back(batch.lines[k]);
      // An empty textEnds marks a batch sent without text, as FilterText::LineNumbersOnly gives.
      if (!batch.textEnds.empty()) collected.texts.emplace_back(batch.TextOf(k));
    }
    return true;
  };
}

LineBuildOptions Options(ViewMode mode) {
  LineBuildOptions options;
  options.mode = mode;
  return options;
}

// Construction does not fail on a bad expression; callers check Valid and Error.
Pattern Make(std::string text, PatternSyntax syntax, CaseSensitivity sensitivity) {
  PatternOptions options;
  options.syntax = syntax;
  options.sensitivity = sensitivity;
  return Pattern(text, options);
}

struct PatternCase {
  const char* name;
  const char* text;
  PatternSyntax syntax;
  CaseSensitivity sensitivity;
};

const PatternCase kPatterns[] = {
    {"literal with case", "fox", PatternSyntax::Literal, CaseSensitivity::Sensitive},
    {"literal without case", "fOx", PatternSyntax::Literal, CaseSensitivity::Insensitive},
    {"literal with a space", "x lazy", PatternSyntax::Literal, CaseSensitivity::Sensitive},
    {"literal of spaces", "  ", PatternSyntax::Literal, CaseSensitivity::Sensitive},
    {"literal of one letter", "x", PatternSyntax::Literal, CaseSensitivity::Sensitive},
    {"literal of two letters", "Do", PatternSyntax::Literal, CaseSensitivity::Insensitive},
    {"long literal", "the quick brown fox", PatternSyntax::Literal, CaseSensitivity::Insensitive},
    {"literal across a wrap", "dog ERROR", PatternSyntax::Literal, CaseSensitivity::Insensitive},
    {"expression with case", "ERROR.*timeout", PatternSyntax::Regex, CaseSensitivity::Sensitive},
    {"expression without case", "^the (quick|lazy)", PatternSyntax::Regex, CaseSensitivity::Insensitive},
    {"expression at the end", "dog\\s*$", PatternSyntax::Regex, CaseSensitivity::Sensitive},
    {"expression with optional letters", "laz?y fo+x?", PatternSyntax::Regex, CaseSensitivity::Insensitive},
    {"expression with a count", "quickk{0,1} bro", PatternSyntax::Regex, CaseSensitivity::Sensitive},
    {"expression with a required word", "the.*do[g]", PatternSyntax::Regex, CaseSensitivity::Insensitive},
};

struct ViewCase {
  const char* name;
  LineBuildOptions options;
};

// Eight views over the same bytes: the four modes as they are, then Ascii at 40 columns, Ascii
// with tabs left unexpanded, Ascii with edit marks, and RawAscii with bytes replaced.
std::vector<ViewCase> Views() {
  std::vector<ViewCase> views;
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::Hex, ViewMode::TextOnly}) {
    views.push_back({"plain", Options(mode)});
  }
  LineBuildOptions narrow = Options(ViewMode::Ascii);
  narrow.lineLength = 40;
  views.push_back({"narrow lines", narrow});
  LineBuildOptions unexpanded = Options(ViewMode::Ascii);
  unexpanded.expandTabs = false;
  views.push_back({"tabs kept", unexpanded});
  LineBuildOptions marks = Options(ViewMode::Ascii);
  marks.showEdit = true;
  views.push_back({"edit marks", marks});
  LineBuildOptions replaced = Options(ViewMode::RawAscii);
  replaced.replace = true;
  views.push_back({"replaced bytes", replaced});
  return views;
}

std::string Label(const ViewCase& view, const PatternCase& pattern) {
  // The mode appears as its integer value, enough to tell which view a failure came from.
  return std::string(view.name) + " mode " + std::to_string(static_cast<int>(view.options.mode)) + ", " +
         pattern.name;
}

TEST(LineFilter, FindsExactlyTheLinesThatMatchOneByOneInEveryModeAndPattern) {
  TempDir dir;
  // Three MiB with seed 11, large enough that each filter hands on more than one batch, which the
  // batch count checks.
  const std::string text = GeneratedText(std::size_t{3} << 20, 11);
  const std::string path = dir.Write("words.txt", text);
  for (const ViewCase& view : Views()) {
    // A fresh store per view, since display lines depend on the build options.
    LineStore store;
    ASSERT_TRUE(lorvane::LoadDocument(path, view.options, store).Ok());
    for (const PatternCase& p : kPatterns) {
      const Pattern pattern = Make(p.text, p.syntax, p.sensitivity);
      ASSERT_TRUE(pattern.Valid()) << pattern.Error();
      // The reference list: each line from 0 to the last matched on its own.
      const auto expected = lorvane::FilterLinesOneByOne(store, pattern, LineNumber{0}, store.LastLine());
      LineFilter filter(store, pattern, FilterText::LineNumbersOnly);
      Collected got;
      EXPECT_TRUE(filter.Run(CollectInto(got)));
      EXPECT_EQ(got.lines, expected) << Label(view, p);
      EXPECT_GT(got.batches, 1) << Label(view, p);
    }
  }
}

TEST(LineFilter, HandsOnTheTextOfEachHitAsTheViewShowsIt) {
  TempDir dir;
  const std::string path = dir.Write("words.txt", GeneratedText(std::size_t{1} << 20, 3));
  for (const ViewCase& view : Views()) {
    LineStore store;
    ASSERT_TRUE(lorvane::LoadDocument(path, view.options, store).Ok());
    const Pattern pattern = Make("fox", PatternSyntax::Literal, CaseSensitivity::Insensitive);
    LineFilter filter(store, pattern, FilterText::WithText);
    Collected got;
    ASSERT_TRUE(filter.Run(CollectInto(got)));
    ASSERT_EQ(got.texts.size(), got.lines.size());
    ASSERT_FALSE(got.lines.empty());
    for (std::size_t k = 0; k < got.lines.size(); ++k) {
      // value_or("") keeps the comparison defined for a line with no text.
      ASSERT_EQ(got.texts[k], store.TextAt(got.lines[k]).value_or("")) << view.name << " line " << got.lines[k].value();
    }
  }
}

TEST(LineFilter, GivesTheSameHitsWithOneWorkerAsWithMany) {
  TempDir dir;
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(dir.Write("words.txt", GeneratedText(std::size_t{2} << 20, 5)),
                                    Options(ViewMode::Ascii), store)
                  .Ok());
  const Pattern pattern = Make("lazy", PatternSyntax::Literal, CaseSensitivity::Sensitive);
  LineFilter many(store, pattern, FilterText::LineNumbersOnly);
  // Eight workers against one: splitting the work must not change which lines match or their
  // order.
  many.SetWorkers(8);
  LineFilter one(store, pattern, FilterText::LineNumbersOnly);
  one.SetWorkers(1);
  Collected fromMany;
  Collected fromOne;
  ASSERT_TRUE(many.Run(CollectInto(fromMany)));
  ASSERT_TRUE(one.Run(CollectInto(fromOne)));
  EXPECT_EQ(fromMany.lines, fromOne.lines);
  EXPECT_FALSE(fromOne.lines.empty());
}

TEST(LineFilter, ARunAskedToStopHandsOnNothingMoreAndSaysSo) {
  TempDir dir;
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(dir.Write("words.txt", GeneratedText(std::size_t{2} << 20, 5)),
                                    Options(ViewMode::Ascii), store)
                  .Ok());
  const Pattern pattern = Make("fox", PatternSyntax::Literal, CaseSensitivity::Sensitive);
  LineFilter filter(store, pattern, FilterText::LineNumbersOnly);
  std::stop_source stop;
  // Stopped before the run begins: Run returns false, the sink is never called, and Next stays at
  // 0, so no line is skipped.
  stop.request_stop();
  Collected got;
  EXPECT_FALSE(filter.Run(CollectInto(got), stop.get_token()));
  EXPECT_EQ(got.batches, 0);
  EXPECT_EQ(filter.Next(), LineNumber{0});

  // A sink that stops after the first batch: the next run goes on after it.
  int seen = 0;
  // ++seen < 1 is false on the first call, so the run stops after one batch and reports false,
  // while Next moves past 0 for a later run to resume from.
  EXPECT_FALSE(filter.Run([&](const FilterBatch&) { return ++seen < 1; }));
  EXPECT_EQ(seen, 1);
  EXPECT_GT(filter.Next(), LineNumber{0});
}

TEST(LineFilter, AGrownFileIsFilteredOnFromWhereItEndedItsLastLineAgain) {
  TempDir dir;
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::TextOnly, ViewMode::Hex}) {
    const std::string label = "mode " + std::to_string(static_cast<int>(mode));
    // The file ends inside a line, which the growth makes match.
    std::string text = GeneratedText(400000, 9) + "a growing do";
    const std::string path = dir.Write("growing.log", text);
    Document document(path);
    ASSERT_TRUE(document.Load(Options(mode)).Ok()) << label;
    const Pattern pattern = Make("growing dog", PatternSyntax::Literal, CaseSensitivity::Sensitive);
    LineFilter filter(document.Lines(), pattern, FilterText::LineNumbersOnly);
    Collected got;
    ASSERT_TRUE(filter.Run(CollectInto(got))) << label;

    const std::string appended = "g here\nquick growing dog\n" + GeneratedText(200000, 4);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(appended.data(), 1, appended.size(), file);
    std::fclose(file);
    // Taken before the new bytes are indexed, so it names the partial line whose match can change.
    const LineNumber lastBefore = document.Lines().LastLine();
    (void)document.IndexAppended();
    // Without going back, the filter would resume after the partial line and miss its new match.
    filter.GoBackTo(lastBefore);
    // Each run resumes from Next while indexing adds lines; the run after the loop catches lines
    // added after the last run inside it.
    while (document.Indexing()) {
      ASSERT_TRUE(filter.Run(CollectInto(got))) << label;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(filter.Run(CollectInto(got))) << label;
    const LineStore& store = document.Lines();
    EXPECT_EQ(got.lines, lorvane::FilterLinesOneByOne(store, pattern, LineNumber{0}, store.LastLine())) << label;
    if (mode == ViewMode::Ascii || mode == ViewMode::TextOnly) {
      // In these two modes both the completed line and "quick growing dog" must match; the other
      // modes are held only to the reference list.
      EXPECT_GE(got.lines.size(), 2u) << label;
    }
  }
}

TEST(LineFilter, FiltersWhileTheIndexStillGrowsAndEndsWithEveryLine) {
  TempDir dir;
  // 24 MiB, so Open can return while the index is still being built and the filter meets a growing
  // store.
  const std::string path = dir.Write("large.log", GeneratedText(std::size_t{24} << 20, 21));
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::TextOnly}) {
    Document document(path);
    ASSERT_TRUE(document.Open(Options(mode)).Ok());
    const Pattern pattern = Make("timeout", PatternSyntax::Literal, CaseSensitivity::Insensitive);
    LineFilter filter(document.Lines(), pattern, FilterText::LineNumbersOnly);
    Collected got;
    // A do-while so the filter runs at least once even if indexing finished before the first
    // check.
    do {
      ASSERT_TRUE(filter.Run(CollectInto(got)));
    } while (document.Indexing());
    ASSERT_TRUE(filter.Run(CollectInto(got)));
    const LineStore& store = document.Lines();
    EXPECT_EQ(got.lines, lorvane::FilterLinesOneByOne(store, pattern, LineNumber{0}, store.LastLine()));
  }
}

// Lines with no tab, zero byte or carriage return, all shorter than a display line: an
// expression is then looked for in whole stretches, and must still match line by line.
TEST(LineFilter, ExpressionsOverPlainShortLinesMatchAsTheyDoLineByLine) {
  TempDir dir;
  std::mt19937 rng(17);
  // The empty entry puts double spaces and lines that start with a space into the text, which
  // anchored expressions meet.
  static const char* const kWords[] = {"fox", "Fox", "dog", "ERROR", "timeout", "the", "a", "", "x1", "end"};
  std::string text;
  while (text.size() < (std::size_t{3} << 20)) {
    const std::size_t words = rng() % 9;
    for (std::size_t k = 0; k < words; ++k) text += std::string(k > 0 ? " " : "") + kWords[rng() % std::size(kWords)];
    text.push_back('\n');
  }
  // The last line has no line feed, so "dog$" and "end$" must also match at the end of the file.
  text += "dog at the end without a line feed";
  LineStore store;
  ASSERT_TRUE(lorvane::LoadDocument(dir.Write("plain.txt", text), Options(ViewMode::Ascii), store).Ok());
  // Anchors, \A and \z, an inline (?i), "x*" that matches the empty string and "^$" for empty
  // lines.
  const char* const expressions[] = {"^dog", "dog$", "^$", "\\bx1\\b", "fox\\s+dog", "fox[^a]dog", "ERROR.*timeout",
                                     "^(the|a) ", "end$", "x*", "\\Afox", "(?i)FOX DOG", "^fox\\z",
                                     "tim?eout", "ERRORR?", "foxx*", "dogg{0,2}", "ERROR+", "the.+?dog"};
  for (const char* expression : expressions) {
    for (CaseSensitivity sensitivity : {CaseSensitivity::Sensitive, CaseSensitivity::Insensitive}) {
      const Pattern pattern = Make(expression, PatternSyntax::Regex, sensitivity);
      ASSERT_TRUE(pattern.Valid()) << expression << ": " << pattern.Error();
      LineFilter filter(store, pattern, FilterText::LineNumbersOnly);
      Collected got;
      ASSERT_TRUE(filter.Run(CollectInto(got)));
      EXPECT_EQ(got.lines, lorvane::FilterLinesOneByOne(store, pattern, LineNumber{0}, store.LastLine()))
          << expression;
    }
  }
}

TEST(LineFilter, AnInvalidExpressionMatchesNothing) {
  TempDir dir;
  LineStore store;
  // "(fox" is also present as plain text, yet the invalid expression matches neither line, and Run
  // still reports a finished run.
  ASSERT_TRUE(lorvane::LoadDocument(dir.Write("a.txt", "fox\n(fox\n"), Options(ViewMode::Ascii), store).Ok());
  const Pattern pattern = Make("(fox", PatternSyntax::Regex, CaseSensitivity::Sensitive);
  ASSERT_FALSE(pattern.Valid());
  LineFilter filter(store, pattern, FilterText::LineNumbersOnly);
  Collected got;
  EXPECT_TRUE(filter.Run(CollectInto(got)));
  EXPECT_TRUE(got.lines.empty());
}

}  // namespace
