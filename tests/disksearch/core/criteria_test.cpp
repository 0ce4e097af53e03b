/*
 * Checks the search-criteria helpers: how a mask splits into name and extension patterns, how day
 * numbers roll over month ends, and how the entry checks either refuse bad input with the dialog's
 * messages or fill a SearchCriteria. Each table test starts from Valid() entries and changes only
 * what the row is about.
 */
#include "disksearch/criteria.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

TEST(SplitMask, SplitsTheMaskAtItsFirstDotAndStars) {
  struct Row {
    const char* mask;
    const char* name;
    const char* ext;
  };
  // A star after the first character cuts the part there ("AB*C" gives "AB"). A leading star
  // leaves the part as written, so "*AB" stays "*AB". No dot gives the extension "*", and only the
  // first dot splits, so "report.tar.gz" keeps "tar.gz".
  const Row rows[] = {
      {"*.*", "*", "*"},
      {"AB*C.TXT", "AB", "TXT"},
      {"*.T*", "*", "T"},
      {"A*", "A", "*"},
      {"*AB", "*AB", "*"},
      {"README", "README", "*"},
      {"A*.T*", "A", "T"},
      {"*.TXT", "*", "TXT"},
      {"averylongname.markdown", "averylongname", "markdown"},
      {"report.tar.gz", "report", "tar.gz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mask);
    std::string name;
    std::string ext;
    SplitMask(row.mask, name, ext);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(ext, row.ext);
  }
}

// 31 April equals 1 May, so an out-of-range day is counted forward into the next month rather than
// refused. The last three lines check 2000 as a leap year, 1900 as not, and a year boundary.
TEST(DayNumber, RunsADayBeyondTheMonthIntoTheNext) {
  EXPECT_EQ(DayNumber(31, 4, 1994), DayNumber(1, 5, 1994));
  EXPECT_EQ(DayNumber(1, 5, 1994) - DayNumber(30, 4, 1994), 1);
  EXPECT_EQ(DayNumber(1, 3, 2000) - DayNumber(28, 2, 2000), 2);  // a leap year
  EXPECT_EQ(DayNumber(1, 3, 1900) - DayNumber(28, 2, 1900), 1);  // a century without one
  EXPECT_EQ(DayNumber(1, 1, 2025) - DayNumber(31, 12, 2024), 1);
}

// These entries pass every check, including the date 31 April 1994, which CheckFilters accepts
// because day only has to be 1 to 31.
SearchEntries Valid() {
  SearchEntries entries;
  entries.text = "*.*";
  entries.path = "/tmp";
  entries.month = "4";
  entries.day = "31";
  entries.year = "1994";
  return entries;
}

TEST(CheckFilters, RefusesBadEntriesWithTheDialogsMessagesInOrder) {
  struct Row {
    const char* name;
    void (*change)(SearchEntries&);
    const char* message;
  };
  // Rows follow the order the checks run. The first row breaks the size boxes, the at-least text
  // and the month all at once, yet gets only the both-boxes message. "Month x" with day 32 shows
  // that month is checked before day.
  const Row rows[] = {
      {"both size boxes", [](SearchEntries& e) { e.atLeastChecked = e.atMostChecked = true; e.atLeastText = "x"; e.dateChecked = true; e.month = "0"; },
       "Choose either Min Size or Max Size, not both!"},
      // "At least" is the smallest size a file may have: its message names the minimum.
      {"12K as at least", [](SearchEntries& e) { e.atLeastChecked = true; e.atLeastText = "12K"; },
       "Minimum size is invalid, enter a valid size in bytes"},
      {"-5 as at least", [](SearchEntries& e) { e.atLeastChecked = true; e.atLeastText = "-5"; },
       "Minimum size is invalid, enter a valid size in bytes"},
      {"empty at most", [](SearchEntries& e) { e.atMostChecked = true; e.atMostText = ""; },
       "Maximum size is invalid, enter a valid size in bytes"},
      {"a size beyond 64 bits", [](SearchEntries& e) { e.atMostChecked = true; e.atMostText = "99999999999999999999"; },
       "Maximum size is invalid, enter a valid size in bytes"},
      {"month 0", [](SearchEntries& e) { e.dateChecked = true; e.month = "0"; }, "Month is invalid, enter 1 - 12"},
      {"month 13", [](SearchEntries& e) { e.dateChecked = true; e.month = "13"; }, "Month is invalid, enter 1 - 12"},
      {"month x before a bad day", [](SearchEntries& e) { e.dateChecked = true; e.month = "x"; e.day = "32"; },
       "Month is invalid, enter 1 - 12"},
      {"day 32", [](SearchEntries& e) { e.dateChecked = true; e.day = "32"; }, "Day is invalid, enter 1 - 31"},
      {"year 1899", [](SearchEntries& e) { e.dateChecked = true; e.year = "1899"; }, "Year is invalid, enter 1900 - 2999"},
      {"year 3000", [](SearchEntries& e) { e.dateChecked = true; e.year = "3000"; }, "Year is invalid, enter 1900 - 2999"},
  };
  // Each row starts from fresh valid entries so earlier changes don't leak into it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SearchEntries entries = Valid();
    row.change(entries);
    SearchCriteria criteria;
    EXPECT_EQ(CheckFilters(entries, criteria), row.message);
  }
}

TEST(CheckFilters, TakesTheSizeAndDateLimits) {
  SearchEntries entries = Valid();
  entries.atLeastChecked = true;
  // 5000000000 is past 32 bits, so sizeLimit must hold it without truncation.
  entries.atLeastText = "5000000000";
  entries.dateChecked = true;
  SearchCriteria criteria;
  ASSERT_EQ(CheckFilters(entries, criteria), "");
  EXPECT_EQ(criteria.sizeFilter, SizeFilter::AtLeast);
  EXPECT_EQ(criteria.sizeLimit, 5000000000LL);
  EXPECT_TRUE(criteria.dateFilter);
  EXPECT_EQ(criteria.month, 4);
  EXPECT_EQ(criteria.day, 31);
  EXPECT_EQ(criteria.year, 1994);

  // The same criteria object is reused, so this call must overwrite sizeFilter and sizeLimit
  // rather than keep the earlier AtLeast values.
  entries.atLeastChecked = false;
  entries.atMostChecked = true;
  entries.atMostText = "1000";
  ASSERT_EQ(CheckFilters(entries, criteria), "");
  EXPECT_EQ(criteria.sizeFilter, SizeFilter::AtMost);
  EXPECT_EQ(criteria.sizeLimit, 1000);
}

TEST(CheckTexts, RefusesAnEmptyMaskAndAnEmptyPathUnlessAllDrives) {
  SearchCriteria criteria;
  SearchEntries entries = Valid();
  entries.text = "";
  EXPECT_EQ(CheckTexts(entries, criteria), "You must enter a valid search criteria");
  entries = Valid();
  entries.path = "";
  EXPECT_EQ(CheckTexts(entries, criteria), "Search Path is not in a valid format");
  // With allDrives an empty path is accepted, since no start directory is used.
  entries.allDrives = true;
  EXPECT_EQ(CheckTexts(entries, criteria), "");
}

TEST(CheckTexts, EndsThePathWithASlashAndKeepsItWhole) {
  SearchCriteria criteria;
  SearchEntries entries = Valid();
  // A path over thirty-one characters is kept whole and gets a single "/" appended; one already
  // ending in "/" gets no second one.
  entries.path = "/a/path/that/is/much/longer/than/thirty/one/characters";
  ASSERT_EQ(CheckTexts(entries, criteria), "");
  EXPECT_EQ(criteria.startDirectory, entries.path + "/");
  entries.path = "/tmp/";
  ASSERT_EQ(CheckTexts(entries, criteria), "");
  EXPECT_EQ(criteria.startDirectory, "/tmp/");
}

TEST(CheckTexts, KeepsAnExpressionWholeAndRefusesOneTheEngineRefuses) {
  SearchCriteria criteria;
  SearchEntries entries = Valid();
  entries.mode = SearchMode::Words;
  entries.regex = true;
  // This expression is longer than twenty-five characters, yet the regex word is kept whole,
  // unlike a plain word.
  entries.text = "^(abcdefghijklmnopqrstuvwxyz)+[0-9]{2,}$";
  ASSERT_EQ(CheckTexts(entries, criteria), "");
  EXPECT_EQ(criteria.word, entries.text);
  EXPECT_TRUE(criteria.regex);
  entries.text = "a(b";
  // The refusal quotes the engine's message and what it points at: the whole expression for the
  // missing parenthesis, only "**" for the repetition.
  EXPECT_EQ(CheckTexts(entries, criteria), "Invalid regular expression: missing ): a(b");
  entries.text = "x**";
  EXPECT_EQ(CheckTexts(entries, criteria), "Invalid regular expression: bad repetition operator: **");
  // A file search takes its mask as ever: the box belongs to the word search.
  entries.mode = SearchMode::Files;
  // In file mode the regex box is ignored, so an unbalanced mask passes and criteria.regex is
  // cleared from the true left by the word run.
  entries.text = "a(b";
  EXPECT_EQ(CheckTexts(entries, criteria), "");
  EXPECT_FALSE(criteria.regex);
}

TEST(CheckTexts, CutsTheWordToTwentyFiveCharacters) {
  SearchCriteria criteria;
  SearchEntries entries = Valid();
  entries.mode = SearchMode::Words;
  // This thirty-character plain word is cut to its first twenty-five characters.
  entries.text = "abcdefghijklmnopqrstuvwxyz1234";
  ASSERT_EQ(CheckTexts(entries, criteria), "");
  EXPECT_EQ(criteria.word, "abcdefghijklmnopqrstuvwxy");
}

}  // namespace
}  // namespace lorvane
