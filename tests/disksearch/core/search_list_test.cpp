/*
 * Tests the result-list helpers: taking the file name from a result line, keeping results sorted
 * with case ignored, wording the summary, and stepping through a SearchList with its end-of-list
 * messages.
 */
#include "disksearch/disk_search.h"
#include "disksearch/search_list.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

TEST(ResultFileName, TakesTheTextBeforeTheDoubleSpaceLessTheTag) {
  struct Row {
    const char* line;
    const char* name;
  };
  // The name ends at the first double space, and a trailing " <zip>" or " <lzh>" tag is dropped.
  // Single spaces inside a name stay, and a line with no double space comes back whole.
  const Row rows[] = {
      {"/home/u/a.txt  94/03/15 13:45:02 613 bytes", "/home/u/a.txt"},
      {"/home/u/tools.zip <zip>  94/03/15 13:45:02 613 bytes", "/home/u/tools.zip"},
      {"/home/u/old.lzh <lzh>  94/03/15 13:45:02 1 bytes", "/home/u/old.lzh"},
      {"/home/u/with one space.txt  94/03/15 13:45:02 1 bytes", "/home/u/with one space.txt"},
      {"no separator", "no separator"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ResultFileName(row.line), row.name);
  }
}

TEST(SortedResults, KeepsLinesAscendingWithCaseIgnored) {
  SortedResults results;
  // Lines equal when case is ignored keep insertion order: "/t/b" was inserted before "/t/B" and
  // stays before it.
  for (const char* line : {"/t/b", "/t/C", "/t/a", "/t/B", "/t/A2"}) results.Insert({line, line + std::string("!")});
  EXPECT_EQ(results.Lines(), (std::vector<std::string>{"/t/a", "/t/A2", "/t/b", "/t/B", "/t/C"}));
  // Each path stays with its line.
  EXPECT_EQ(results.Paths(), (std::vector<std::string>{"/t/a!", "/t/A2!", "/t/b!", "/t/B!", "/t/C!"}));
}

TEST(SummaryLine, CountsMatchesFilesAndDirectories) {
  SearchCounts counts;
  counts.filesSearched = 70000;
  counts.directories = 40000;
  EXPECT_EQ(SummaryLine(3, counts), "3 matches in 70000 files searched in 40000 directories");
}

TEST(SearchList, NextAndPreviousWalkTheLinesAndSayWhenTheyEnd) {
  SearchList list;
  EXPECT_EQ(list.Next().message, "Search list is empty");
  EXPECT_EQ(list.Previous().message, "Search list is empty");
  // The last argument sets the position: with 3, Next moves to the fourth line, "/d". Past either
  // end the position stays put and a message comes back instead of a name, so Previous then gives
  // "/c".
  list.Replace({"/a  x", "/b <zip>  x", "/c  x", "/d  x"}, {"/a", "/b", "/c", "/d"}, 3);
  EXPECT_EQ(list.Next().fileName, "/d");
  EXPECT_EQ(list.Position(), 4);
  EXPECT_EQ(list.Next().message, "You have reached the last item in the search list");
  EXPECT_EQ(list.Previous().fileName, "/c");
  EXPECT_EQ(list.Previous().fileName, "/b");
  EXPECT_EQ(list.Previous().fileName, "/a");
  EXPECT_EQ(list.Previous().message, "You have reached the first item in the search list");
  EXPECT_EQ(list.Position(), 1);
  // Position 0 sits before the first line, so Previous is refused and Next yields "/a".
  list.Replace({"/a  x"}, {"/a"}, 0);
  EXPECT_EQ(list.Previous().message, "You have reached the first item in the search list");
  EXPECT_EQ(list.Next().fileName, "/a");
}

}  // namespace
}  // namespace lorvane
