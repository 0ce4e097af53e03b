// The block comparison of windows built alike must decide exactly as the line-by-line
// comparison does; these tests run both on the same real files and compare the outcomes.

#include "compare_fakes.h"
#include "frame/compare_command.h"
#include "test_support.h"
#include "viewer/document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include "settings/settings.h"

#include <filesystem>

namespace {
// The settings file a program started in the test's working directory would use.
[[maybe_unused]] lorvane::SettingsStore StartedHereStore() {
  // Each call builds a new store; Locate is given the working directory as it is at the moment of
  // the call, so the command tests get whatever store is found from there.
  return lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
}
}  // namespace

namespace lorvane::testing {
namespace {

// Lines of mixed content: words, tabs, control bytes the text-only view drops, carriage
// returns, and now and then a line longer than any line length.
std::string MakeContent(std::size_t bytes, unsigned seed) {
  // A fixed seed gives the same content on every run, so the variants that search for particular
  // bytes always find the same places.
  std::mt19937 random(seed);
  // The size minus one leaves out the terminating NUL, so a NUL byte is never produced.
  static constexpr char kAlphabet[] = "abcdefghij klmnop\t\x01\x02\r~!\x7f\xe9";
  std::string text;
  // The loop stops only after a whole line is added, so the result can pass the requested size by
  // up to one line; it ends with a line feed unless the size asked for is zero.
  while (text.size() < bytes) {
    // About one line in 17 gets 300 to 1199 bytes, longer than every line length in kModes; the
    // rest get 0 to 69.
    const int length = random() % 17 == 0 ? 300 + static_cast<int>(random() % 900)
                                          : static_cast<int>(random() % 70);
    for (int i = 0; i < length; ++i) text += kAlphabet[random() % (sizeof kAlphabet - 1)];
    // About one line in five ends with a carriage return before its line feed.
    text += random() % 5 == 0 ? "\r\n" : "\n";
  }
  return text;
}

// One way to turn the original content into the second file; change edits the copy in place and
// name goes into the test name.
struct Variant {
  const char* name;
  std::function<void(std::string&)> change;
};

// The order is the index the parameterized suite uses, and its range of 0 to 12 matches the twelve
// entries here, so a new variant needs the range raised too.
const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {"Identical", [](std::string&) {}},
      {"OneByteInTheMiddle", [](std::string& s) { s[s.size() / 2] ^= 0x20; }},
      {"LastLineDiffers", [](std::string& s) { s.insert(s.size() - 1, "z"); }},
      {"OtherLonger", [](std::string& s) { s += "one more line\n"; }},
      {"OtherLongerWithoutLineFeed", [](std::string& s) { s += "tail"; }},
      {"OtherShorter", [](std::string& s) { s.resize(s.size() * 3 / 4); }},
      {"DroppedByteSwapped",
       [](std::string& s) {
         // Only the first 0x01 found after the first third is swapped; if there is none, the
         // content stays unchanged.
         const std::size_t at = s.find('\x01', s.size() / 3);
         if (at != std::string::npos) s[at] = '\x02';
       }},
      {"EveryDroppedByteSwapped",
       [](std::string& s) {
         for (char& c : s) {
           if (c == '\x01') c = '\x02';
         }
       }},
      {"LineFeedGetsACarriageReturn",
       [](std::string& s) {
         // The carriage return goes between an 'a' and its line feed in the second half of the
         // content.
         const std::size_t at = s.find("a\n", s.size() / 2);
         if (at != std::string::npos) s.insert(at + 1, "\r");
       }},
      {"TabForSpaces",
       [](std::string& s) {
         // Replaces a single space from the first fifth on, so the bytes differ at one place and
         // the length stays the same.
         const std::size_t at = s.find(' ', s.size() / 5);
         if (at != std::string::npos) s.replace(at, 1, "\t");
       }},
      {"ByteInsertedIntoALongLine",
       [](std::string& s) {
         std::size_t start = 0;
         // Walks line by line, with start at the first byte of each line and end at its line feed.
         for (std::size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1) {
           if (end - start > 400 && start > s.size() / 3) {
             // The insertion shifts every later byte by one, so the two files stop lining up by
             // byte offset although only this one long line changes.
             s.insert(start + 5, "Q");
             return;
           }
         }
       }},
      {"EmptyFile", [](std::string& s) { s.clear(); }},
  };
  return variants;
}

// lineLength 20 cuts each long line into many shown lines, which tests how the block comparison
// keeps line numbers in step.
struct ModeCase {
  const char* name;
  ViewMode mode;
  int lineLength;
};

constexpr ModeCase kModes[] = {{"Ascii", ViewMode::Ascii, 255},
                               {"AsciiShortLines", ViewMode::Ascii, 20},
                               {"Raw", ViewMode::RawAscii, 255},
                               {"TextOnly", ViewMode::TextOnly, 40},
                               {"Hex", ViewMode::Hex, 255}};

// Everything the user can see after a comparison, so the two ways of comparing can be checked
// field by field.
struct Observed {
  CompareResult result;
  LineNumber line;
  std::vector<std::pair<LineNumber, bool>> failures;
  std::string referenceNote, otherNote;
  LineNumber otherCurrent;
};

// byBytes picks the block comparison when true and the line-by-line one when false; the first
// window is also passed as the reference, and fetched, if given, gets the count the second window
// reports.
Observed Compare(const LineStore& a, const LineStore& b, bool byBytes, CompareMode mode,
                 LineNumber startA, LineNumber startB, LineCount* fetched = nullptr) {
  StoreWindow wa(a, byBytes);
  StoreWindow wb(b, byBytes);
  wa.current = startA;
  wb.current = startB;
  FakeProgress progress;
  Comparison comparison;
  const CompareOutcome outcome = comparison.Run(mode, {&wa, &wb}, &wa, progress);
  // The order follows Observed's fields; failures are filled in below as (line, missing) pairs.
  Observed seen{outcome.result, outcome.line, {}, wa.note, wb.note, wb.current};
  for (const CompareFailure& f : outcome.failures) seen.failures.emplace_back(f.line, f.missing);
  if (fetched) *fetched = wb.fetched;
  return seen;
}

// Notes and where the second window ends up are checked too, so both comparisons must leave the
// windows in the same state, not just return the same result.
void ExpectSame(const Observed& bytes, const Observed& lines) {
  EXPECT_EQ(bytes.result, lines.result);
  EXPECT_EQ(bytes.line, lines.line);
  EXPECT_EQ(bytes.failures, lines.failures);
  EXPECT_EQ(bytes.referenceNote, lines.referenceNote);
  EXPECT_EQ(bytes.otherNote, lines.otherNote);
  EXPECT_EQ(bytes.otherCurrent, lines.otherCurrent);
}

// The parameter is a mode case and an index into Variants().
class ByteComparisonTest : public ::testing::TestWithParam<std::tuple<ModeCase, std::size_t>> {
 protected:
  testing_support::TempDir dir_;
};

TEST_P(ByteComparisonTest, DecidesAsTheLineByLineComparisonForEveryVariant) {
  const auto& [modeCase, variantIndex] = GetParam();
  const Variant& variant = Variants()[variantIndex];
  // The same 200000 bytes from seed 7 are the original for every mode and variant.
  const std::string original = MakeContent(200000, 7);
  std::string changed = original;
  variant.change(changed);
  LineBuildOptions options;
  options.mode = modeCase.mode;
  options.lineLength = modeCase.lineLength;
  LineStore a, b;
  ASSERT_TRUE(LoadDocument(dir_.Write("a", original), options, a).Ok());
  ASSERT_TRUE(LoadDocument(dir_.Write("b", changed), options, b).Ok());

  ExpectSame(Compare(a, b, true, CompareMode::FromStart, LineNumber{0}, LineNumber{0}),
             Compare(a, b, false, CompareMode::FromStart, LineNumber{0}, LineNumber{0}));
  // Continued from places the user chose: the same places, and one line apart.
  for (const auto& [startA, startB] : {std::pair<LineNumber, LineNumber>{LineNumber{39}, LineNumber{39}}, {LineNumber{39}, LineNumber{40}}, {LineNumber{40}, LineNumber{39}}}) {
    // The trace shows the numbers as ShownNumber gives them, so a failure names the starting lines
    // as the user would see them.
    SCOPED_TRACE(std::to_string(ShownNumber(startA)) + " against " + std::to_string(ShownNumber(startB)));
    ExpectSame(Compare(a, b, true, CompareMode::Continue, startA, startB),
               Compare(a, b, false, CompareMode::Continue, startA, startB));
  }
}

// Five modes times twelve variants give sixty tests, named mode_variant.
INSTANTIATE_TEST_SUITE_P(
    Variants, ByteComparisonTest,
    ::testing::Combine(::testing::ValuesIn(kModes), ::testing::Range<std::size_t>(0, 12)),
    [](const ::testing::TestParamInfo<std::tuple<ModeCase, std::size_t>>& p) {
      return std::string(std::get<0>(p.param).name) + "_" +
             Variants()[std::get<1>(p.param)].name;
    });

// Each of the 20000 lines differs only by a byte the text-only view drops, so the bytes differ on
// every line while the text never does.
TEST(ByteComparison, BytesThatChangeNoTextOnEveryLineStillLetCancelBeAskedOften) {
  testing_support::TempDir dir;
  std::string a, b;
  for (int i = 0; i < 20000; ++i) {
    a += "text \x01 line\n";
    b += "text \x02 line\n";
  }
  LineBuildOptions options;
  options.mode = ViewMode::TextOnly;
  LineStore sa, sb;
  ASSERT_TRUE(LoadDocument(dir.Write("a", a), options, sa).Ok());
  ASSERT_TRUE(LoadDocument(dir.Write("b", b), options, sb).Ok());
  StoreWindow wa(sa, true), wb(sb, true);
  FakeProgress progress;
  Comparison comparison;
  // Both windows compare by blocks, with the first window as reference.
  EXPECT_EQ(comparison.Run(CompareMode::FromStart, {&wa, &wb}, &wa, progress).result,
            CompareResult::NoDifference);
  // Each step looks at a bounded number of such lines.
  EXPECT_GE(progress.polls, 20000 / 200);
}

TEST(ByteComparison, LargeIdenticalFilesAreComparedWithoutFetchingTheirLines) {
  testing_support::TempDir dir;
  // 12 << 20 is 12582912 bytes.
  const std::string content = MakeContent(12 << 20, 3);  // three steps of the comparison
  LineStore a, b;
  ASSERT_TRUE(LoadDocument(dir.Write("a", content), LineBuildOptions{}, a).Ok());
  ASSERT_TRUE(LoadDocument(dir.Write("b", content), LineBuildOptions{}, b).Ok());
  LineCount fetched;
  const Observed seen = Compare(a, b, true, CompareMode::FromStart, LineNumber{0}, LineNumber{0}, &fetched);
  EXPECT_EQ(seen.result, CompareResult::NoDifference);
  // Fewer than ten lines fetched shows that the identical blocks were matched without building
  // their lines.
  EXPECT_LT(fetched, LineCount{10});
}

TEST(ByteComparison, ADifferenceInTheLastLineOfLargeFilesStopsThereInBothWindows) {
  testing_support::TempDir dir;
  const std::string content = MakeContent(12 << 20, 5);
  std::string changed = content;
  // The last byte is the line feed MakeContent ends with, so the change lands just before it;
  // choosing between 'x' and 'y' makes sure the byte really changes.
  changed[changed.size() - 2] = changed[changed.size() - 2] == 'x' ? 'y' : 'x';
  LineStore a, b;
  ASSERT_TRUE(LoadDocument(dir.Write("a", content), LineBuildOptions{}, a).Ok());
  ASSERT_TRUE(LoadDocument(dir.Write("b", changed), LineBuildOptions{}, b).Ok());
  LineCount fetched;
  const Observed seen = Compare(a, b, true, CompareMode::FromStart, LineNumber{0}, LineNumber{0}, &fetched);
  EXPECT_EQ(seen.result, CompareResult::Difference);
  // The stop must be reported at the last line for the reference window and also for the second
  // window's current line.
  EXPECT_EQ(seen.line, a.LastLine());
  EXPECT_EQ(seen.otherCurrent, b.LastLine());
  EXPECT_LT(fetched, LineCount{10});
}

// Hex edits are bytes over the file's: the block comparison sees them as the lines show them.
struct EditCase {
  const char* name;
  LineNumber line;         // edited in the first window
  std::string bytes;       // the line's bytes after the edit (fewer than 16: blank pairs follow)
  bool editOtherToo;       // the same edit in the second window
  CompareResult expected;
};

class HexEditComparisonTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(HexEditComparisonTest, SeesTheEditedBytesAsTheLineByLineComparisonDoes) {
  const EditCase& row = GetParam();
  testing_support::TempDir dir;
  const std::string content = MakeContent(100000, 11);
  LineStore a, b;
  // Only the mode is set; the other options keep their defaults.
  ASSERT_TRUE(LoadDocument(dir.Write("a", content), {.mode = ViewMode::Hex}, a).Ok());
  ASSERT_TRUE(LoadDocument(dir.Write("b", content), {.mode = ViewMode::Hex}, b).Ok());
  HexLineBytes edit;
  // count is taken from the string's length; bytes past it are not copied.
  edit.count = row.bytes.size();
  std::copy(row.bytes.begin(), row.bytes.end(), edit.bytes.begin());
  a.SetEditedBytes(row.line, edit);
  // When both stores hold the same edit, the block comparison must treat them as matching even
  // though neither edit is in its file.
  if (row.editOtherToo) b.SetEditedBytes(row.line, edit);
  const Observed bytes = Compare(a, b, true, CompareMode::FromStart, LineNumber{0}, LineNumber{0});
  ExpectSame(bytes, Compare(a, b, false, CompareMode::FromStart, LineNumber{0}, LineNumber{0}));
  EXPECT_EQ(bytes.result, row.expected);
  // The line is only checked for a difference, since no line is reported when there is none.
  if (row.expected == CompareResult::Difference) {
    EXPECT_EQ(bytes.line, row.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, HexEditComparisonTest,
    ::testing::Values(
        EditCase{"OneEditedLineDiffers", LineNumber{299}, "ABCDEFGHIJKLMNOP", false, CompareResult::Difference},
        EditCase{"TheSameEditInBothIsNoDifference", LineNumber{299}, "ABCDEFGHIJKLMNOP", true, CompareResult::NoDifference},
        EditCase{"BlankPairsDiffer", LineNumber{1999}, "AB", false, CompareResult::Difference},
        EditCase{"TheSameBlankPairsInBothAreNoDifference", LineNumber{1999}, "AB", true, CompareResult::NoDifference}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return p.param.name; });

// The command-line form, called as main() calls it.
struct CommandCase {
  const char* name;
  std::vector<std::string> contents;
  std::vector<std::string> options;
  int exitCode;
  std::string output;  // with FILE1, FILE2... for the paths
};

class CompareCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CompareCommandTest, PrintsTheOutcomeAndExitsAsCmpDoes) {
  const CommandCase& row = GetParam();
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  std::vector<std::string> arguments = row.options;
  std::string expected = row.output;
  // The files are named f1, f2 and so on, and their paths follow the options in order, so the
  // first file is the reference.
  for (std::size_t i = 0; i < row.contents.size(); ++i) {
    const std::string path = dir.Write("f" + std::to_string(i + 1), row.contents[i]);
    arguments.push_back(path);
    const std::string token = "FILE" + std::to_string(i + 1);
    // Every FILEn token is replaced, since a path can appear more than once in the output.
    for (std::size_t at; (at = expected.find(token)) != std::string::npos;) expected.replace(at, token.size(), path);
  }
  // Temporary files capture what the command prints; rewind is needed before reading back from the
  // start.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(RunCompareCommand(StartedHereStore(), arguments, out, err), row.exitCode);
  std::rewind(out);
  std::string printed;
  for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  // Only standard output is checked; what goes to standard error is not.
  EXPECT_EQ(printed, expected);
}

// Exit code 0 means no difference, 1 a difference and 2 trouble; in the four-file case the third
// file matches the reference and so is not listed.
INSTANTIATE_TEST_SUITE_P(
    Forms, CompareCommandTest,
    ::testing::Values(
        CommandCase{"TwoIdenticalFiles", {"a\nb\n", "a\nb\n"}, {}, 0,
                    "Compare - No differences found between all open files\n"},
        CommandCase{"SecondLineDiffersInTwoOfThree", {"a\nb\nc\n", "a\nB\nc\n", "a\nb\nc\n", "a\nx\n"},
                    {}, 1, "Compare Failed on line 2\nFILE2: line 2\nFILE4: line 2\n"},
        CommandCase{"ShorterFileHasNoSuchLine", {"a\nb\nc\n", "a\nb\n"}, {}, 1,
                    "Compare Failed on line 3\nFILE2: has no line 3\n"},
        CommandCase{"HexModeSeesTheByteTheTextOnlyViewDrops", {"ab\x01" "c\n", "ab\x02" "c\n"},
                    {"--mode", "hex"}, 1, "Compare Failed on line 1\nFILE2: line 1\n"},
        CommandCase{"TextOnlyModeDropsTheByte", {"ab\x01" "c\n", "ab\x02" "c\n"}, {"--mode", "text"}, 0,
                    "Compare - No differences found between all open files\n"},
        CommandCase{"OneFileIsNotEnough", {"a\n"}, {}, 2, ""},
        CommandCase{"UnknownMode", {"a\n", "a\n"}, {"--mode", "octal"}, 2, ""}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return p.param.name; });

// The second path was never written, so it cannot be read.
TEST(CompareCommand, AFileThatCannotBeReadIsTrouble) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunCompareCommand(StartedHereStore(), {dir.Write("a", "x\n"), dir.File("missing")}, out, err), 2);
  // Nothing was printed to standard output, while an error went to standard error.
  EXPECT_EQ(std::ftell(out), 0);
  EXPECT_GT(std::ftell(err), 0);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace lorvane::testing
