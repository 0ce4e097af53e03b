/*
 * Tests how a print file is made and removed. Create takes the name it is given, or else the first
 * free name with -2, -3 and so on added, counting any link as a taken name, even one to nowhere.
 * It also reports why a folder cannot hold the file. Remove deletes the file only while it is
 * still the one Create made.
 */
#include "printing/print_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace lorvane::testing {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Links to the user's file are planted at the wanted names; the expected name is the first one
// with nothing at it.
TEST(PrintFile, TakesTheFirstNameNothingIsAtAndNeverFollowsALinkPlantedThere) {
  struct Row {
    const char* name;
    std::vector<const char*> planted;  // links at these names, to the user's file
    const char* expected;
  };
  const Row rows[] = {
      {"a free name", {}, "out.pdf"},
      {"a link at the name", {"out.pdf"}, "out-2.pdf"},
      {"links at the name and beside it", {"out.pdf", "out-2.pdf"}, "out-3.pdf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string victim = dir.Write("victim", "the user's own file");
    for (const char* name : row.planted) std::filesystem::create_symlink(victim, dir.File(name));
    // A dangling link is a name taken too.
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("out-4.pdf"));
    PrintFile file;
    std::string problem;
    ASSERT_TRUE(file.Create(dir.File("out.pdf"), problem)) << problem;
    EXPECT_EQ(file.Path(), dir.File(row.expected));
    ASSERT_EQ(::write(file.Descriptor(), "%PDF", 4), 4);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(dir.File(row.expected)), "%PDF");
    EXPECT_EQ(ReadFile(victim), "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
  }
}

// The second file is replaced under its name after Create, and Remove must then leave the newcomer
// in place.
TEST(PrintFile, RemovesOnlyTheFileItMadeNotOneThatTookItsName) {
  TempDir dir;
  PrintFile mine;
  std::string problem;
  ASSERT_TRUE(mine.Create(dir.File("a.pdf"), problem)) << problem;
  mine.Remove();
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.pdf")));

  PrintFile replaced;
  ASSERT_TRUE(replaced.Create(dir.File("b.pdf"), problem)) << problem;
  std::filesystem::remove(dir.File("b.pdf"));
  dir.Write("b.pdf", "someone else's");
  replaced.Remove();
  EXPECT_EQ(ReadFile(dir.File("b.pdf")), "someone else's");
}

TEST(PrintFile, SaysWhyWhenTheFolderCannotHoldIt) {
  TempDir dir;
  const std::string blocker = dir.Write("not-a-folder", "x");
  PrintFile file;
  std::string problem;
  EXPECT_FALSE(file.Create(blocker + "/out.pdf", problem));
  // The problem is the system's text for the failed create: a regular file stands where the folder
  // should be.
  EXPECT_EQ(problem, "Not a directory");
}

}  // namespace
}  // namespace lorvane::testing
