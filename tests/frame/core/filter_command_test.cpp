// `lorvane --filter` against the real grep: for short lines of legacy ASCII text without
// tabs, the display lines are the file's lines, so the hits must be grep -n's, line for
// line, and their count grep -c's.

#include "frame/filter_command.h"
#include "settings/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace lorvane::testing {
namespace {

// Each Filter call builds a fresh SettingsStore, located by starting from the current directory.
SettingsStore StartedHereStore() {
  return SettingsStore(SettingsStore::Locate(std::filesystem::current_path()));
}

// Short log-like lines (well under a display line) of words in varied case, so that --case
// matters; no tabs or carriage returns, which the view shows otherwise than grep prints.
std::string ShortLines(std::size_t count, unsigned seed) {
  // Case variants of one word make --case change the hits, and "a.b" tells a literal dot from an
  // expression's dot.
  static const char* const kWords[] = {"ERROR", "error", "Error", "timeout", "Timeout", "the", "quick", "lazy",
                                       "dog",   "fox",   "404",   "user",    "u12345",  "GET", "-", "a.b"};
  std::mt19937 rng(seed);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Each line has 0 to 13 words, so some lines are empty. The fixed seed makes every run write
    // the same text.
    const std::size_t words = rng() % 14;
    for (std::size_t k = 0; k < words; ++k) {
      if (k > 0) text.push_back(' ');
      text += kWords[rng() % std::size(kWords)];
    }
    text.push_back('\n');
  }
  return text;
}

std::string ReadAll(std::FILE* file) {
  // Rewinds first, because after writing the position sits at the end of the temporary file.
  std::rewind(file);
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  return text;
}

// The result is a single-quoted shell word. An embedded quote closes the word, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted.push_back(c);
  }
  return quoted + "'";
}

// What the real grep prints, in the C locale, and its exit code.
std::string Grep(const std::string& options, const std::string& pattern, const std::vector<std::string>& files,
                 int* exitCode) {
  // LC_ALL=C makes grep match bytes and fold only ASCII case. The options string goes in unquoted,
  // so "-F -i" splits into two options. -e keeps a pattern that starts with "-" from being read as
  // an option.
  std::vector<std::string> words = {"LC_ALL=C", "grep", options, "-e", Quoted(pattern)};
  for (const std::string& file : files) words.push_back(Quoted(file));
  std::string command;
  for (const std::string& word : words) {
    command += word;
    command.push_back(' ');
  }
  std::FILE* pipe = ::popen(command.c_str(), "r");
  // On failure *exitCode is left as the caller set it, and the returned text matches no real
  // output.
  if (pipe == nullptr) return "(grep did not start)";
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  const int status = ::pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

struct Result {
  // Stays -1 when a temporary file could not be made.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// RunFilterCommand runs in this process and writes to two temporary files, which are read back
// after it returns.
Result Filter(const std::vector<std::string>& arguments) {
  Result result;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return result;
  result.exitCode = RunFilterCommand(StartedHereStore(), arguments, out, err);
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

// Counts newline characters, so a last line without one is not counted.
std::size_t CountLines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

struct GrepCase {
  const char* name;
  std::vector<std::string> ours;  // the options of --filter
  // The grep options that give the same hits as `ours`, without -n or -c, which the test adds.
  const char* grepOptions;
  const char* pattern;
};

class FilterCommandTest : public ::testing::TestWithParam<GrepCase> {};

TEST_P(FilterCommandTest, PrintsTheLinesGrepPrintsWithTheirNumbers) {
  const GrepCase& row = GetParam();
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  const std::string one = dir.Write("one.log", ShortLines(60000, 1));
  const std::string two = dir.Write("two.log", ShortLines(30000, 2));
  // Each case runs over one file and then over two. With two files grep prefixes each hit with its
  // file name, so --filter must do the same.
  for (const std::vector<std::string>& files : {std::vector<std::string>{one}, std::vector<std::string>{one, two}}) {
    std::vector<std::string> arguments = row.ours;
    arguments.push_back(row.pattern);
    arguments.insert(arguments.end(), files.begin(), files.end());
    const Result ours = Filter(arguments);
    int grepCode = -1;
    const std::string expected = Grep(std::string("-n ") + row.grepOptions, row.pattern, files, &grepCode);
    EXPECT_EQ(ours.exitCode, grepCode) << ours.err;
    EXPECT_EQ(ours.out, expected) << files.size() << " files";
    EXPECT_TRUE(ours.err.empty()) << ours.err;
    // The count check runs only for one file, because grep -c prints a separate count for each of
    // several files.
    if (files.size() == 1) {
      int countCode = -1;
      const std::string count = Grep(std::string("-c ") + row.grepOptions, row.pattern, files, &countCode);
      EXPECT_EQ(std::to_string(CountLines(ours.out)) + "\n", count);
    }
  }
}

// The rows show that without --case the filter ignores case, as grep -i does, and that --regex
// matches grep -E.
INSTANTIATE_TEST_SUITE_P(
    LiteralsAndExpressions, FilterCommandTest,
    ::testing::Values(GrepCase{"LiteralWithCase", {"--case"}, "-F", "ERROR"},
                      GrepCase{"LiteralWithoutCase", {}, "-F -i", "timeout"},
                      GrepCase{"LiteralWithSpacesAndADot", {"--case"}, "-F", "a.b lazy"},
                      GrepCase{"RareLiteral", {}, "-F -i", "u12345 404 dog"},
                      GrepCase{"ExpressionWithCase", {"--regex", "--case"}, "-E", "ERROR.*timeout"},
                      GrepCase{"ExpressionWithoutCase", {"--regex"}, "-E -i", "^the (quick|lazy)"},
                      GrepCase{"ExpressionAtTheEnd", {"--regex", "--case"}, "-E", "(dog|fox)$"},
                      GrepCase{"ExpressionWithACount", {"--regex", "--case"}, "-E", "[0-9]{3} user"}),
    [](const ::testing::TestParamInfo<GrepCase>& param) { return std::string(param.param.name); });

// A UTF-8 or UTF-16 file is filtered in characters: the pattern is UTF-8 text, a dot one
// character; the lines print as UTF-8.
TEST(FilterCommand, DecodedFilesAreFilteredInCharacters) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  const std::string utf8 = dir.Write("u.txt", "caf\xC3\xA9 noir\ncafe au lait\nth\xC3\xA9 vert\n");
  Result result = Filter({"\xC3\xA9", utf8});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "1:caf\xC3\xA9 noir\n3:th\xC3\xA9 vert\n");
  result = Filter({"--regex", "^caf[^e] ", utf8});
  EXPECT_EQ(result.out, "1:caf\xC3\xA9 noir\n");
  // The same text in UTF-16 LE with its byte-order mark.
  std::string utf16 = "\xFF\xFE";
  // Each character of this text is below 0x100, so following it with a zero byte gives its UTF-16
  // LE code unit.
  for (const char c : std::string("caf\xE9 noir\ncafe au lait\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  const std::string wide = dir.Write("w.txt", utf16);
  result = Filter({"--regex", "caf. noir$", wide});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "1:caf\xC3\xA9 noir\n");
  // Named as Latin-1, the UTF-8 file's bytes are two characters each.
  result = Filter({"--encoding", "latin-1", "--regex", "^caf[^e] ", utf8});
  // Read as Latin-1, the two bytes after "caf" are two characters, so "[^e] " cannot match and
  // nothing is found.
  EXPECT_EQ(result.exitCode, 1) << result.out;
  result = Filter({"--encoding", "klingon", "x", utf8});
  // An encoding name the command does not know exits with 2.
  EXPECT_EQ(result.exitCode, 2);
}

TEST(FilterCommand, ExitsWithOneWhenNothingMatches) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  // None of these three words is in ShortLines' word list, so no line can match.
  const Result result = Filter({"no such words", dir.Write("a.log", ShortLines(1000, 3))});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_TRUE(result.err.empty());
}

TEST(FilterCommand, AnInvalidExpressionIsTroubleWithTheEnginesWords) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  // The unbalanced parenthesis makes the expression fail to compile.
  const Result result = Filter({"--regex", "(dog", dir.Write("a.log", "dog\n")});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find("invalid regular expression: missing )"), std::string::npos) << result.err;
}

TEST(FilterCommand, AFileThatCannotBeReadIsTroubleEvenWhenAnotherMatched) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  const Result result = Filter({"dog", dir.Write("a.log", "dog\n"), dir.File("missing.log")});
  EXPECT_EQ(result.exitCode, 2);
  // The hit in the readable file is still printed, with its file name, since two files were named.
  EXPECT_EQ(result.out, dir.File("a.log") + ":1:dog\n");
  EXPECT_NE(result.err.find("missing.log"), std::string::npos) << result.err;
}

TEST(FilterCommand, BadArgumentsAreTroubleWithTheUsage) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  const std::string file = dir.Write("a.log", "dog\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"dog"}, {"--nonsense", "dog", file}, {"--mode"}, {"--mode", "braille", "dog", file}}) {
    const Result result = Filter(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_FALSE(result.err.empty());
  }
}

TEST(FilterCommand, ModesGiveTheLinesOfThatView) {
  testing_support::TempDir dir;
  testing_support::ScopedWindowsDirectory windows(dir.Path());
  // Hex lines show the bytes as pairs; the text-only view drops the control byte.
  const std::string file = dir.Write("a.bin", std::string("ab\x01" "cd\n0123456789abcdefDOG\n", 26));
  const Result hex = Filter({"--mode", "hex", "--case", "DOG", file});
  EXPECT_EQ(hex.exitCode, 0);
  EXPECT_EQ(hex.out.substr(0, 2), "2:") << hex.out;
  EXPECT_EQ(CountLines(hex.out), 1u) << hex.out;
  const Result text = Filter({"--mode", "text", "abcd", file});
  EXPECT_EQ(text.out, "1:abcd\n2:0123456789abcdefDOG\n");
  const Result ascii = Filter({"--mode", "ascii", "abcd", file});
  EXPECT_EQ(ascii.out, "2:0123456789abcdefDOG\n");
}

}  // namespace
}  // namespace lorvane::testing
