/*
 * Runs the lorvane program built in LORVANE_BIN_DIR with --disk-search and checks its standard
 * output, error stream and exit status. For the criteria messages it also calls
 * RunDiskSearchCommand in-process. Each test builds a tree in a temporary directory with
 * TreeBuilder. Run puts the program and mode in front of the arguments, and Lines turns the
 * captured output into lines relative to the tree with the date dropped. Exit status 0 is a
 * finished run, 1 a run where something could not be read, and 2 refused arguments or criteria.
 * The regex tests compare the listed files with what grep lists over the same tree.
 */
#include "disksearch/search_command.h"
#include "test_support.h"
#include "tree_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const std::string kProgram = std::string(LORVANE_BIN_DIR) + "/lorvane";

class CommandLineTest : public ::testing::Test {
 protected:
  // Creates the tree's root, so a test that adds no files still has a start directory that exists.
  void SetUp() override { tree_.Dir(""); }
  // Runs the real program; returns its exit status and keeps its standard output.
  int Run(Args args) {
    // The caller's arguments follow the program path and --disk-search. output_ is emptied so that
    // Lines sees only this run.
    args.insert(args.begin(), {kProgram, "--disk-search"});
    output_.clear();
    return testing_support::RunTool(args, &output_);
  }
  [[nodiscard]] std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(output_);
    for (std::string line; std::getline(in, line);) {
      // Hits print full paths; cutting tree_.Start() leaves each name relative to the tree.
      if (line.starts_with(tree_.Start())) line.erase(0, tree_.Start().size());
      // Keep the name and tag; the date depends on when the test runs.
      if (const auto gap = line.find("  "); gap != std::string::npos && line.ends_with(" bytes")) {
        // Example: "b.txt  <date> 12 bytes" becomes "b.txt | 12 bytes". The backward search for a
        // space starts at size - 7, before the space ahead of "bytes", so it finds the space
        // before the number. The summary does not end in " bytes" and is kept whole.
        line = line.substr(0, gap) + " | " + line.substr(line.rfind(' ', line.size() - 7) + 1);
      }
      lines.push_back(line);
    }
    return lines;
  }

  testing_support::TempDir temp_;
  // Declared after temp_ because it is built from temp_'s path, and members are initialised in
  // declaration order.
  TreeBuilder tree_{temp_.Path() / "tree"};
  std::string output_;
};

TEST_F(CommandLineTest, PrintsTheHitsInListOrderAndTheSummaryLast) {
  tree_.Sized("b.txt", 12);
  tree_.Sized("A.TXT", 3);
  tree_.Sized("sub/c.txt", 1000);
  tree_.Sized("sub/d.doc", 1);
  struct Row {
    const char* name;
    Args args;
    std::vector<std::string> lines;
  };
  // Masks ignore case, so *.TXT takes b.txt and sub/c.txt as well. The size bounds are inclusive,
  // keeping 12 and 3 at their own limits. ZZZ is found with case ignored in the three files of
  // three bytes or more, and with --case in none.
  const Row rows[] = {
      {"mask", {"*.TXT"},
       {"A.TXT | 3 bytes", "b.txt | 12 bytes", "sub/c.txt | 1000 bytes", "3 matches in 4 files searched in 2 directories"}},
      {"no subdirectories", {"--no-subdirs", "*.*"},
       {"A.TXT | 3 bytes", "b.txt | 12 bytes", "2 matches in 2 files searched in 1 directories"}},
      {"at least", {"--at-least", "12", "*.*"},
       {"b.txt | 12 bytes", "sub/c.txt | 1000 bytes", "2 matches in 2 files searched in 2 directories"}},
      {"at most", {"--at-most", "3", "*.*"},
       {"A.TXT | 3 bytes", "sub/d.doc | 1 bytes", "2 matches in 2 files searched in 2 directories"}},
      {"since", {"--since", "1/1/1990", "*.DOC"}, {"sub/d.doc | 1 bytes", "1 matches in 4 files searched in 2 directories"}},
      {"words", {"--words", "ZZZ"},
       {"A.TXT | 3 bytes", "b.txt | 12 bytes", "sub/c.txt | 1000 bytes", "3 matches in 4 files searched in 2 directories"}},
      {"words, case kept", {"--words", "--case", "ZZZ"}, {"0 matches in 4 files searched in 2 directories"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Args args = row.args;
    // The tree's root goes last, as the start directory.
    args.push_back(tree_.Root().string());
    EXPECT_EQ(Run(args), 0);
    EXPECT_EQ(Lines(), row.lines);
  }
}

TEST_F(CommandLineTest, LooksIntoArchivesThroughTheRealLibrary) {
  const fs::path members = temp_.Path() / "members";
  fs::create_directories(members);
  // The member is written outside the tree, so only pack.zip and plain.txt are under the search.
  std::ofstream(members / "inner.txt") << "member";
  // zip -j stores the member without its directory part.
  ASSERT_EQ(testing_support::RunTool({"zip", "-q", "-j", (tree_.Root() / "pack.zip").string(),
                                      (members / "inner.txt").string()}),
            0);
  tree_.File("plain.txt");
  EXPECT_EQ(Run({"--archives", "*.TXT", tree_.Root().string()}), 0);
  // Two hits and the summary: the archive is tagged <zip> and listed before plain.txt.
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_TRUE(Lines()[0].starts_with("pack.zip <zip> | ")) << Lines()[0];
  EXPECT_TRUE(Lines()[1].starts_with("plain.txt | ")) << Lines()[1];
}

TEST_F(CommandLineTest, BadCriteriaExitWithTheDialogsMessage) {
  struct Row {
    Args args;
    const char* message;
  };
  // Sizes must be plain byte counts, so 12K and abc are refused. The start must be an existing
  // directory, so a regular file fails like a missing one. An empty mask gets the criteria
  // message.
  const Row rows[] = {
      {{"--at-least", "1", "--at-most", "2", "x", "/"}, "Choose either Min Size or Max Size, not both!\n"},
      {{"--at-least", "12K", "x", "/"}, "Minimum size is invalid, enter a valid size in bytes\n"},
      {{"--at-least", "abc", "x", "/"}, "Minimum size is invalid, enter a valid size in bytes\n"},
      {{"--at-most", "abc", "x", "/"}, "Maximum size is invalid, enter a valid size in bytes\n"},
      {{"x", "/no/such/directory"}, "Search Path is not in a valid format\n"},
      {{"x", "/etc/passwd"}, "Search Path is not in a valid format\n"},
      {{"--since", "13/1/2000", "x", "/"}, "Month is invalid, enter 1 - 12\n"},
      {{"--since", "1/32/2000", "x", "/"}, "Day is invalid, enter 1 - 31\n"},
      {{"--since", "1/1/1899", "x", "/"}, "Year is invalid, enter 1900 - 2999\n"},
      {{"", "/"}, "You must enter a valid search criteria\n"},
      {{"x", ""}, "Search Path is not in a valid format\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::ostringstream out;
    std::ostringstream err;
    // In-process, the refusal returns 2 with the dialog's message on err and nothing on out.
    EXPECT_EQ(RunDiskSearchCommand(row.args, {}, out, err), 2);
    EXPECT_EQ(err.str(), row.message);
    EXPECT_EQ(out.str(), "");
    // And the real program says no the same way.
    EXPECT_EQ(Run(row.args), 2);
    EXPECT_EQ(output_, "");
  }
}

TEST_F(CommandLineTest, WhatCouldNotBeReadIsNamedOnTheErrorStreamNotCountedAndFailsTheRun) {
  tree_.File("open/a.txt", "a needle here");
  tree_.File("locked/inside.txt", "a needle inside");
  tree_.File("secret.txt", "a needle hidden");
  // No permission bits on locked and secret.txt, so a user without root cannot list the one or
  // open the other.
  fs::permissions(tree_.Root() / "locked", fs::perms::none);
  fs::permissions(tree_.Root() / "secret.txt", fs::perms::none);
  // Mode bits stop no read of root's: as root, the program runs as "nobody", who needs
  // a way through the temporary directory.
  Args prefix;
  if (::geteuid() == 0) {
    // setpriv runs the program as uid and gid 65534 with no supplementary groups.
    prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // Execute bits for group and others on the temporary directory let that user pass through to
    // the tree.
    fs::permissions(temp_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  const std::string root = tree_.Root().string();
  struct Row {
    const char* name;
    Args args;
    std::vector<std::string> lines;
    std::string errors;
  };
  const Row rows[] = {
      // A name is matched without reading the file; the locked directory is not searched.
      {"mask", {"*.TXT"},
       {"open/a.txt | 13 bytes", "secret.txt | 15 bytes", "2 matches in 2 files searched in 2 directories"},
       "Could not read " + root + "/locked: Permission denied\n"},
      {"word", {"--words", "needle"},
       {"open/a.txt | 13 bytes", "1 matches in 1 files searched in 2 directories"},
       "Could not read " + root + "/secret.txt: Permission denied\nCould not read " + root +
           "/locked: Permission denied\n"},
  };
  // In word mode secret.txt has to be opened, so it becomes an error line instead of a hit. Its
  // error comes before the one for locked because a directory's files are taken before its
  // subdirectories.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Args args = prefix;
    args.insert(args.end(), {kProgram, "--disk-search"});
    args.insert(args.end(), row.args.begin(), row.args.end());
    args.push_back(root);
    output_.clear();
    std::string errors;
    // A run that could not read everything exits 1 even though it listed hits.
    EXPECT_EQ(testing_support::RunTool(args, &output_, &errors), 1);
    EXPECT_EQ(Lines(), row.lines);
    EXPECT_EQ(errors, row.errors);
  }
  // Gives the owner access again so the temporary directory can be cleaned up.
  fs::permissions(tree_.Root() / "locked", fs::perms::owner_all);
}

TEST_F(CommandLineTest, PathsLongerThanPathMaxAreSearchedLikeAnyOther) {
  // Each level's name is 200 copies of one letter, a to z in turn, so 30 levels make a path of
  // more than 6000 bytes.
  const auto name = [](int level) { return std::string(200, static_cast<char>('a' + level % 26)); };
  ASSERT_TRUE(tree_.Deep("deep", 30, name));
  std::string found;
  // find confirms the tree holds 30 f.txt files before the program is asked for them.
  ASSERT_EQ(testing_support::RunTool({"find", tree_.Root().string(), "-name", "f.txt"}, &found), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 30);
  std::string errors;
  output_.clear();
  // F.TXT matches f.txt with case ignored, and no error line may appear for the long paths.
  EXPECT_EQ(testing_support::RunTool({kProgram, "--disk-search", "F.TXT", tree_.Root().string()}, &output_, &errors),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().back(), "30 matches in 30 files searched in 32 directories");
  EXPECT_EQ(testing_support::RunTool({"rm", "-rf", (tree_.Root() / "deep").string()}), 0);
}

TEST_F(CommandLineTest, UsageErrorsExitTwoAndHelpListsTheForm) {
  EXPECT_EQ(Run({"--bogus", "x", "/"}), 2);
  EXPECT_EQ(Run({"x"}), 2);
  // --words together with --no-subdirs is refused as a usage error.
  EXPECT_EQ(Run({"--words", "--no-subdirs", "x", "/"}), 2);
  std::string help;
  EXPECT_EQ(testing_support::RunTool({kProgram, "--help"}, &help), 0);
  EXPECT_NE(help.find("lorvane --disk-search [--words [--regex]]"), std::string::npos) << help;
  EXPECT_EQ(Run({"--regex", "x", "/"}), 2);  // an expression is for the word search
}

// The files of a --words --regex run, relative to the tree, sorted.
std::vector<std::string> ListedFiles(const std::string& output, const std::string& start) {
  std::vector<std::string> files;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(start)) continue;  // the summary
    // The name runs up to the first two spaces, as in Lines.
    files.push_back(line.substr(start.size(), line.find("  ") - start.size()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(CommandLineTest, RegexWordSearchListsTheFilesGrepListsForTheExpression) {
  // A generated tree: log-like lines, CR LF ends, a last line without its line feed, a
  // line longer than the first read, and many lines before a late hit.
  std::string many;
  // The 60000 filler lines put the late match far past the start of the files that get them.
  for (int i = 0; i < 60000; ++i) many += "filler line " + std::to_string(i) + " of text\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    std::string text = "header " + n + "\n";
    // Worked cases: error lines go to i = 0, 3, 6 and so on; Error with CR LF to 1, 5, 9; id lines
    // of i sevens to 2, 7, 12; the 100000-a line to 3, 10, 17; the filler and late line to 4, 15,
    // 26 and 37.
    if (i % 3 == 0) text += "error " + n + ": disk full\n";
    if (i % 4 == 1) text += "Error " + n + ": retry\r\n";
    if (i % 5 == 2) text += "id=" + std::string(static_cast<std::size_t>(i), '7') + "\n";
    if (i % 7 == 3) text += std::string(100000, 'a') + "b\n";
    if (i % 11 == 4) text = many + text + "late match here 99\n";
    // Even files end with done and no line feed, odd ones with done and CR LF, so under grep done$
    // matches only the even ones.
    if (i % 2 == 0) text += "done";
    else text += "done\r\n";
    // Files go to d0 to d3 by i % 4; with the root these are the five directories of the summary.
    tree_.File("d" + std::to_string(i % 4) + "/f" + n + ".log", text);
  }
  const std::string root = tree_.Root().string();
  struct Row {
    const char* expression;
    bool caseKept;
  };
  // ^id=7{7,12}$ takes only the id files of i = 7 and 12, whose runs of sevens are 7 and 12 long.
  const Row rows[] = {
      {"^error [0-9]+:", true},
      {"^error [0-9]+:", false},
      {"retry.?$", false},  // the line keeps its carriage return
      {"done$", true},
      {"^id=7{7,12}$", true},
      {"(a+)+b$", true},
      {"late (match|hit) here [0-9]{2}", false},
      {"^header (1|2)[0-9]$", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.expression) + (row.caseKept ? " with case" : " without case"));
    // LC_ALL=C makes grep treat each byte as a character, -r walks the tree and -l prints each
    // matching file once.
    std::vector<std::string> grep = {"env", "LC_ALL=C", "grep", "-rlE"};
    if (!row.caseKept) grep.push_back("-i");
    grep.insert(grep.end(), {"-e", row.expression, root});
    std::string grepOutput;
    const int grepStatus = testing_support::RunTool(grep, &grepOutput);
    // grep exits 1 when nothing matches, which is still an answer to compare here.
    ASSERT_TRUE(grepStatus == 0 || grepStatus == 1) << grepStatus;
    std::vector<std::string> expected;
    std::istringstream in(grepOutput);
    // grep prints full paths; cutting tree_.Start() makes them comparable with ListedFiles.
    for (std::string line; std::getline(in, line);) expected.push_back(line.substr(tree_.Start().size()));
    std::sort(expected.begin(), expected.end());
    // Each expression of the table is there in some files and not in others.
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), 40u);

    Args args = {"--words", "--regex"};
    if (row.caseKept) args.push_back("--case");
    args.insert(args.end(), {row.expression, root});
    EXPECT_EQ(Run(args), 0);
    EXPECT_EQ(ListedFiles(output_, tree_.Start()), expected);
    EXPECT_TRUE(output_.ends_with(" files searched in 5 directories\n")) << output_;
  }
}

TEST_F(CommandLineTest, AnInvalidExpressionExitsTwoWithTheEnginesMessage) {
  tree_.File("a.txt", "a(b\n");
  std::string errors;
  output_.clear();
  // The expression is refused before any search, so nothing reaches standard output.
  EXPECT_EQ(testing_support::RunTool({kProgram, "--disk-search", "--words", "--regex", "a(b", tree_.Root().string()},
                                     &output_, &errors),
            2);
  EXPECT_EQ(errors, "Invalid regular expression: missing ): a(b\n");
  EXPECT_EQ(output_, "");
  // Without --regex the same text is a word, and found.
  EXPECT_EQ(Run({"--words", "a(b", tree_.Root().string()}), 0);
  EXPECT_EQ(ListedFiles(output_, tree_.Start()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace lorvane::testing
