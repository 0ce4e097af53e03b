/*
 * Runs the disk search over real temporary trees and checks what it lists, counts, asks and
 * reports. WalkTest builds criteria rooted at the tree and reads results through the recording
 * host. Other hosts override Status to delete a directory mid-walk, or answer archive lookups by
 * path. OneCpu narrows scheduling so directories are read only when the walk reaches them, making
 * the vanishing case repeatable. The cases cover masks, hidden and special files, size and date
 * filters, prompts, cancelling, missing and unreadable directories, very deep trees, archives and
 * all-drive runs.
 */
#include "disksearch/disk_search.h"
#include "disksearch/search_list.h"
#include "search_fixture.h"
#include "test_support.h"
#include "tree_builder.h"

#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

namespace lorvane::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class WalkTest : public SearchTreeTest {
 protected:
  // A file search over the whole tree with the given name and extension patterns; every other
  // field keeps its default.
  SearchCriteria Files(const std::string& name, const std::string& ext) const {
    SearchCriteria criteria;
    criteria.mode = SearchMode::Files;
    criteria.namePattern = name;
    criteria.extPattern = ext;
    criteria.startDirectory = tree_.Start();
    return criteria;
  }
  // Matches are counted from the lines the host received.
  std::string Summary() const { return SummaryLine(host_.lines.size(), counts_); }
};

TEST_F(WalkTest, MasksPickFilesByPrefixOfNameAndExtension) {
  for (const char* name : {"ALPHA.TXT", "A.TMP", "BETA.TXT", "README.TXT", "README2.DOC", "notes.txt",
                           "sub/deeper.txt", "sub/inner/ALPHA.DOC"}) {
    tree_.File(name);
  }
  struct Row {
    const char* mask;
    const char* name;
    const char* ext;
    Names expected;
  };
  const Row rows[] = {
      {"*.*", "*", "*",
       {"A.TMP", "ALPHA.TXT", "BETA.TXT", "README.TXT", "README2.DOC", "notes.txt", "sub/deeper.txt",
        "sub/inner/ALPHA.DOC"}},
      {"A*.T*", "A", "T", {"A.TMP", "ALPHA.TXT"}},
      {"README", "README", "*", {"README.TXT", "README2.DOC"}},
      {"*.TXT (case ignored)", "*", "TXT", {"ALPHA.TXT", "BETA.TXT", "README.TXT", "notes.txt", "sub/deeper.txt"}},
      {"*AB matches nothing", "*AB", "*", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mask);
    // The host keeps lines across runs, so each row clears them first.
    host_.lines.clear();
    EXPECT_EQ(Run(Files(row.name, row.ext)), row.expected);
    // Every file is counted as searched whether or not the mask picks it: eight files across the
    // root, sub and sub/inner.
    EXPECT_EQ(counts_.filesSearched, 8);
    EXPECT_EQ(counts_.directories, 3);
  }
}

TEST_F(WalkTest, HiddenFilesLinksAndSpecialFilesNeverAppear) {
  tree_.File("plain.txt");
  tree_.File(".hidden.txt");
  tree_.File(".hiddendir/inside.txt");
  // One link points at a file and one at the root itself; following the second would loop.
  fs::create_symlink(tree_.Root() / "plain.txt", tree_.Root() / "link.txt");
  fs::create_directory_symlink(tree_.Root(), tree_.Root() / "loop");
  ASSERT_EQ(::mkfifo((tree_.Root() / "pipe.txt").c_str(), 0600), 0);
  // A socket, too.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (tree_.Root() / "sock.txt").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Only plain.txt is counted. The links, pipe, socket and dot-names are passed over before
  // counting, and the hidden directory is not entered, leaving one directory.
  EXPECT_EQ(Run(Files("*", "*")), Names{"plain.txt"});
  EXPECT_EQ(Summary(), "1 matches in 1 files searched in 1 directories");
  ::close(sock);
}

TEST_F(WalkTest, ResultLinesHoldPathDateAndSize) {
  tree_.Sized("sub/data.bin", 613);
  tree_.Date("sub/data.bin", 1994, 3, 15);
  Run(Files("*", "*"));
  ASSERT_EQ(host_.lines.size(), 1u);
  // The line is the full path, two spaces, the date as yy/mm/dd, the noon time set by Date, and
  // the size followed by "bytes".
  EXPECT_EQ(host_.lines[0], tree_.Start() + "sub/data.bin  94/03/15 12:00:00 613 bytes");
}

TEST_F(WalkTest, SizeFiltersKeepTheLimitItselfOnBothSides) {
  tree_.Sized("s999", 999);
  tree_.Sized("s1000", 1000);
  tree_.Sized("s1001", 1001);
  struct Row {
    const char* name;
    SizeFilter filter;
    Names expected;
  };
  // Both filters keep 1000 itself, so each keeps two of the three files.
  const Row rows[] = {
      {"at least 1000", SizeFilter::AtLeast, {"s1000", "s1001"}},
      {"at most 1000", SizeFilter::AtMost, {"s1000", "s999"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host_.lines.clear();
    SearchCriteria criteria = Files("*", "*");
    criteria.sizeFilter = row.filter;
    criteria.sizeLimit = 1000;
    EXPECT_EQ(Run(criteria), row.expected);
    // Files the filter drops are not counted as searched.
    EXPECT_EQ(counts_.filesSearched, 2);
  }
}

TEST_F(WalkTest, SizeLimitBeyondFourGigabytesWorks) {
  tree_.Sized("small", 10);
  SearchCriteria criteria = Files("*", "*");
  criteria.sizeFilter = SizeFilter::AtMost;
  // 5,000,000,000 is past 32 bits: AtMost keeps the 10-byte file and AtLeast keeps nothing.
  criteria.sizeLimit = 5'000'000'000LL;
  EXPECT_EQ(Run(criteria), Names{"small"});
  criteria.sizeFilter = SizeFilter::AtLeast;
  host_.lines.clear();
  EXPECT_EQ(Run(criteria), Names{});
}

TEST_F(WalkTest, DateFilterOfThirtyFirstAprilKeepsTheFirstOfMay) {
  tree_.File("april30");
  tree_.Date("april30", 1994, 4, 30);
  tree_.File("may1");
  tree_.Date("may1", 1994, 5, 1);
  tree_.File("later");
  tree_.Date("later", 2001, 1, 1);
  SearchCriteria criteria = Files("*", "*");
  // The filter keeps files dated on or after the given day. 31 April counts as 1 May, so the 30
  // April file is dropped while 1 May and 2001 are kept.
  criteria.dateFilter = true;
  criteria.month = 4;
  criteria.day = 31;
  criteria.year = 1994;
  EXPECT_EQ(Run(criteria), (Names{"later", "may1"}));
  EXPECT_EQ(counts_.filesSearched, 2);
}

TEST_F(WalkTest, DirectoryModeStaysInItsDirectory) {
  tree_.File("top.txt");
  tree_.File("sub/below.txt");
  SearchCriteria criteria = Files("*", "*");
  // Directory mode reads only the start directory, which is also the only one counted.
  criteria.mode = SearchMode::Directory;
  EXPECT_EQ(Run(criteria), Names{"top.txt"});
  EXPECT_EQ(Summary(), "1 matches in 1 files searched in 1 directories");
}

TEST_F(WalkTest, FilesComeBeforeSubdirectoriesAndStatusNamesEachDirectory) {
  tree_.File("b/one");
  tree_.File("a/two");
  tree_.File("z");
  // A directory's files are listed before its subdirectories are entered. Each directory gets one
  // "Searching:" status ending in "*.*" as the walk enters it.
  EXPECT_EQ(Run(Files("*", "*")), (Names{"z", "a/two", "b/one"}));
  EXPECT_EQ(host_.statuses, (Names{"Searching: " + tree_.Start() + "*.*", "Searching: " + tree_.Start() + "a/*.*",
                                   "Searching: " + tree_.Start() + "b/*.*"}));
}

TEST_F(WalkTest, AnswerNoToThePromptStopsAtOnceAndKeepsTheHit) {
  tree_.File("a.txt");
  tree_.File("b.txt");
  tree_.File("sub/c.txt");
  SearchCriteria criteria = Files("*", "*");
  criteria.promptAfterMatch = true;
  // The question comes after each match. The first Yes continues; the second answer, No, stops
  // before sub is entered, yet b.txt stays listed.
  host_.answers = {true, false};
  EXPECT_EQ(Run(criteria), (Names{"a.txt", "b.txt"}));
  ASSERT_EQ(host_.questions.size(), 2u);
  EXPECT_EQ(host_.questions[0], "Match found in:\r\n\r\n" + tree_.Start() + "\r\n\r\nDo you want to Continue?");
  EXPECT_EQ(Summary(), "2 matches in 2 files searched in 1 directories");
}

TEST_F(WalkTest, CancelHandlesTheEntryAtHandThenStops) {
  tree_.File("a.txt");
  tree_.File("b.txt");
  tree_.File("sub/c.txt");
  // cancelOnceListed cancels at the first poll after a status, so a.txt is still handled and
  // nothing after it.
  host_.cancelOnceListed = true;
  EXPECT_EQ(Run(Files("*", "*")), Names{"a.txt"});
  EXPECT_EQ(Summary(), "1 matches in 1 files searched in 1 directories");
}

// Pins the test's thread, and so the search's threads, to one CPU: the search then reads
// every directory when the walk comes to it, never ahead.
class OneCpu {
 public:
  // Saves the thread's affinity and narrows it to the lowest CPU already allowed; the destructor
  // restores the saved set.
  OneCpu() {
    CPU_ZERO(&saved_);
    ::sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picking from the saved set keeps the thread on a CPU it may already use.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t saved_;
};

// Turns each recorded failure into its message so tests can compare plain strings.
std::vector<std::string> FailureTexts(const SearchCounts& counts) {
  std::vector<std::string> texts;
  for (const SearchFailure& failure : counts.failures) texts.push_back(FailureText(failure));
  return texts;
}

TEST_F(WalkTest, AStartDirectoryThatIsMissingOrNoDirectoryGetsThePathMessage) {
  tree_.File("plain.txt");
  struct Row {
    const char* name;
    std::string path;
    const char* message;
  };
  const Row rows[] = {
      {"missing", tree_.Start() + "missing/", "Search Path is not in a valid format"},
      {"a file", tree_.Start() + "plain.txt/", "Search Path is not in a valid format"},
      {"there", tree_.Start(), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SearchCriteria criteria = Files("*", "*");
    criteria.startDirectory = row.path;
    EXPECT_EQ(CheckStartDirectory(criteria), row.message);
    criteria.allDrives = true;
    // An all-drives search ignores the start directory, so even a bad one passes.
    EXPECT_EQ(CheckStartDirectory(criteria), "") << "all drives search no start directory";
  }
  // Should the walk still be handed one, nothing is counted and the directory is named.
  SearchCriteria criteria = Files("*", "*");
  // Handed a missing start anyway, the walk records one failure, whose text names the directory
  // without its final "/".
  criteria.startDirectory = tree_.Start() + "missing/";
  EXPECT_EQ(Run(criteria), Names{});
  EXPECT_EQ(Summary(), "0 matches in 0 files searched in 0 directories");
  EXPECT_EQ(FailureTexts(counts_),
            std::vector<std::string>{"Could not read " + tree_.Start() + "missing: No such file or directory"});
}

TEST_F(WalkTest, ADirectoryThatVanishesBeforeItIsReadIsNamedAndNotCounted) {
  tree_.File("a/one.txt");
  tree_.File("b/two.txt");
  tree_.File("c/three.txt");
  // "b" goes while "a" is walked; on one CPU nothing reads it before the walk gets there.
  struct Vanishing : RecordingHost {
    fs::path victim;
    void Status(std::string text) override {
      // Status fires as the walk enters a directory; the first status under "/a/" removes b before
      // the walk gets to it. This override does not record statuses.
      if (text.find("/a/") != std::string::npos) fs::remove_all(victim);
    }
  } host;
  host.victim = tree_.Root() / "b";
  const OneCpu pinned;
  counts_ = RunDiskSearch(Files("*", "*"), host);
  EXPECT_EQ(host.Names(tree_.Start()), (Names{"a/one.txt", "c/three.txt"}));
  // Root, a and c make three directories; b is not counted because it could not be read.
  EXPECT_EQ(SummaryLine(host.lines.size(), counts_), "2 matches in 2 files searched in 3 directories");
  EXPECT_EQ(FailureTexts(counts_),
            std::vector<std::string>{"Could not read " + tree_.Start() + "b: No such file or directory"});
}

TEST_F(WalkTest, PathsLongerThanPathMaxAreWalkedToTheBottom) {
  // Thirty levels of 200-character names: the deepest paths run past 6000 bytes.
  const auto name = [](int level) { return std::string(200, static_cast<char>('a' + level % 26)); };
  const fs::path deep = tree_.Root() / "deep";
  ASSERT_TRUE(tree_.Deep("deep", 30, name));
  std::string relative = "deep/";
  Names expected;
  for (int level = 0; level < 30; ++level) {
    relative += name(level) + "/";
    expected.push_back(relative + "f.txt");
  }
  // Confirms the deepest path really exceeds PATH_MAX, or the test would prove nothing.
  ASSERT_GT(tree_.Start().size() + relative.size(), static_cast<std::size_t>(PATH_MAX));
  // The peer tool sees all thirty.
  std::string found;
  // find serves as an independent check that all thirty files exist.
  ASSERT_EQ(testing_support::RunTool({"find", deep.string(), "-name", "f.txt"}, &found), 0);
  ASSERT_EQ(std::count(found.begin(), found.end(), '\n'), 30);
  // The same walk runs unpinned and then on one CPU, so both read-ahead and read-on-arrival reach
  // the bottom.
  for (const bool oneCpu : {false, true}) {
    SCOPED_TRACE(oneCpu ? "one CPU" : "every CPU");
    std::optional<OneCpu> pinned;
    if (oneCpu) pinned.emplace();
    host_.lines.clear();
    host_.paths.clear();
    EXPECT_EQ(Run(Files("F", "TXT")), expected);
    // Thirty-two directories: the root, "deep", and the thirty levels.
    EXPECT_EQ(Summary(), "30 matches in 30 files searched in 32 directories");
    EXPECT_EQ(FailureTexts(counts_), std::vector<std::string>{});
    // The word search opens each file relative to its directory too.
    SearchCriteria words;
    words.mode = SearchMode::Words;
    words.word = "x";
    words.startDirectory = tree_.Start();
    host_.lines.clear();
    // Each f.txt holds "x", so the word search must find all thirty.
    EXPECT_EQ(Run(words).size(), 30u);
    EXPECT_EQ(FailureTexts(counts_), std::vector<std::string>{});
  }
  // Paths this long are beyond the temporary directory's own clean-up.
  EXPECT_EQ(testing_support::RunTool({"rm", "-rf", deep.string()}), 0);
}

TEST_F(WalkTest, AMaskThatSpellsANameFindsIt) {
  for (const char* name : {"archive.tar.gz", "archive.gz", "notes.old.txt", "ALPHA.TXT", "A.TMP", "BETA.TXT",
                           "README", "README2.DOC", "my  file.txt"}) {
    tree_.File(name);
  }
  struct Row {
    const char* mask;
    Names expected;
  };
  const Row rows[] = {
      {"archive.tar.gz", {"archive.tar.gz"}},
      {"*.tar.gz", {"archive.tar.gz"}},
      {"*.GZ", {"archive.gz", "archive.tar.gz"}},
      {"notes.old.txt", {"notes.old.txt"}},
      {"my  file.txt", {"my  file.txt"}},
      {"*.TXT", {"ALPHA.TXT", "BETA.TXT", "my  file.txt", "notes.old.txt"}},
      {"A*.T*", {"A.TMP", "ALPHA.TXT"}},
      {"README", {"README", "README2.DOC"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mask);
    SearchCriteria criteria = Files("", "");
    // The mask is split by SplitMask as the dialog would, rather than by hand-written patterns.
    SplitMask(row.mask, criteria.namePattern, criteria.extPattern);
    host_.lines.clear();
    host_.paths.clear();
    counts_ = RunDiskSearch(criteria, host_);
    // Hit paths are compared instead of lines, because "my  file.txt" contains a double space that
    // would cut Names short. The list is sorted since only which files match is checked.
    Names found = host_.Files(tree_.Start());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, row.expected);
  }
}

TEST_F(WalkTest, ATreeAThousandLevelsDeepIsWalkedToTheBottom) {
  std::string relative;
  // A thousand "d" levels make a relative path about two thousand bytes long.
  for (int i = 0; i < 1000; ++i) relative += "d/";
  tree_.File(relative + "bottom.txt");
  EXPECT_EQ(Run(Files("BOTTOM", "*")), Names{relative + "bottom.txt"});
  // The root plus a thousand levels.
  EXPECT_EQ(counts_.directories, 1001);
}

TEST_F(WalkTest, OddNamesAndAVanishingDirectoryDoNotStopTheWalk) {
  // A name holding bytes that are not plain text must not stop the walk.
  tree_.File(std::string("bad\xff\xfe name.txt"));
  tree_.File("a/one.txt");
  tree_.File("b/two.txt");
  tree_.File("c/three.txt");
  // Take "b" away while "a" is being walked.
  struct Vanishing : RecordingHost {
    fs::path victim;
    void Status(std::string text) override {
      if (text.find("/a/") != std::string::npos) fs::remove_all(victim);
    }
  } host;
  host.victim = tree_.Root() / "b";
  SearchCriteria criteria = Files("*", "*");
  counts_ = RunDiskSearch(criteria, host);
  // "b" may have been read ahead before it went; either way the walk reaches "c".
  Names found = host.Names(tree_.Start());
  // b's hit is dropped if present, so the check holds either way.
  std::erase(found, "b/two.txt");
  EXPECT_EQ(found, (Names{std::string("bad\xff\xfe name.txt"), "a/one.txt", "c/three.txt"}));
  EXPECT_FALSE(fs::exists(host.victim));
}

TEST_F(WalkTest, AnUnreadableDirectoryIsPassedOverNamedAndNotCounted) {
  tree_.File("locked/inside.txt");
  tree_.File("open/file.txt");
  // Permissions are restored right after the run, before any assertion can fail, so the temporary
  // directory can still be removed.
  fs::permissions(tree_.Root() / "locked", fs::perms::none);
  const Names found = Run(Files("*", "*"));
  fs::permissions(tree_.Root() / "locked", fs::perms::owner_all);
  // Root reads it anyway (the command line tests run this case as another user); anyone
  // else walks on without it and says so.
  if (::geteuid() == 0) {
    EXPECT_EQ(found, (Names{"locked/inside.txt", "open/file.txt"}));
    EXPECT_EQ(counts_.directories, 3);
  } else {
    EXPECT_EQ(found, Names{"open/file.txt"});
    EXPECT_EQ(counts_.directories, 2);
    EXPECT_EQ(FailureTexts(counts_),
              std::vector<std::string>{"Could not read " + tree_.Start() + "locked: Permission denied"});
  }
}

class RecordingArchives : public RecordingHost {
 public:
  [[nodiscard]] bool ArchivesAvailable() const override { return available; }
  bool ArchiveHolds(ArchiveType type, const std::string& path, const std::string& name,
                    const std::string& ext) override {
    // Records each lookup as "file:name.ext" and answers by path: a zip holds a match when its
    // path contains "holds", an lzh when its path contains "lholds".
    asked.push_back(path.substr(path.rfind('/') + 1) + ":" + name + "." + ext);
    return type == ArchiveType::Zip ? path.find("holds") != std::string::npos
                                    : path.find("lholds") != std::string::npos;
  }
  bool available = true;
  std::vector<std::string> asked;
};

TEST_F(WalkTest, ArchivesAreLookedIntoOnlyWhenTheirOwnNameDoesNotMatch) {
  tree_.File("notes.txt");
  tree_.File("holds.zip");
  tree_.File("empty.zip");
  tree_.File("lholds.lzh");
  tree_.File("other.bin");
  RecordingArchives host;
  SearchCriteria criteria = Files("*", "TXT");
  criteria.searchArchives = true;
  counts_ = RunDiskSearch(criteria, host);
  // notes.txt is a direct hit, while matching archives are listed with their tag. other.bin is
  // never asked about, since it is not an archive.
  EXPECT_EQ(host.Names(tree_.Start()), (Names{"holds.zip <zip>", "lholds.lzh <lzh>", "notes.txt"}));
  EXPECT_EQ(host.asked, (Names{"empty.zip:*.TXT", "holds.zip:*.TXT", "lholds.lzh:*.TXT"}));

  // *.ZIP: every ZIP file is a direct hit and none is looked into.
  RecordingArchives zips;
  criteria = Files("*", "ZIP");
  criteria.searchArchives = true;
  counts_ = RunDiskSearch(criteria, zips);
  // Under *.ZIP both zips match by name and are not looked into. The lzh does not match, so it is
  // asked about, and it is listed with its tag.
  EXPECT_EQ(zips.Names(tree_.Start()), (Names{"empty.zip", "holds.zip", "lholds.lzh <lzh>"}));
  EXPECT_EQ(zips.asked, Names{"lholds.lzh:*.ZIP"});

  // Without the library, or without the box, nothing is looked into.
  RecordingArchives absent;
  // ArchivesAvailable false stops every lookup even with searchArchives set.
  absent.available = false;
  criteria = Files("*", "TXT");
  criteria.searchArchives = true;
  counts_ = RunDiskSearch(criteria, absent);
  EXPECT_EQ(absent.Names(tree_.Start()), Names{"notes.txt"});
  EXPECT_TRUE(absent.asked.empty());
}

TEST_F(WalkTest, AllDrivesAsksPerDriveInOrderAndCountsDirectoriesTogether) {
  tree_.File("c/one.txt");
  tree_.File("c/sub/two.txt");
  tree_.File("d/three.txt");
  tree_.File("e/four.txt");
  host_.roots = {tree_.Start() + "c/", tree_.Start() + "d/", tree_.Start() + "e/"};
  host_.drivePrompt = true;
  // Yes, No, Yes: the d drive is asked about but skipped.
  host_.answers = {true, false, true};
  SearchCriteria criteria = Files("*", "*");
  criteria.allDrives = true;
  criteria.startDirectory.clear();
  EXPECT_EQ(Run(criteria), (Names{"c/one.txt", "c/sub/two.txt", "e/four.txt"}));
  EXPECT_EQ(host_.questions, (Names{"Do you want to search Drive " + tree_.Start() + "c/ ?",
                                    "Do you want to search Drive " + tree_.Start() + "d/ ?",
                                    "Do you want to search Drive " + tree_.Start() + "e/ ?"}));
  EXPECT_EQ(counts_.directories, 2);
}

TEST_F(WalkTest, CancelDuringAllDrivesTakesNoFurtherDrive) {
  tree_.File("c/one.txt");
  tree_.File("d/two.txt");
  host_.roots = {tree_.Start() + "c/", tree_.Start() + "d/"};
  host_.drivePrompt = true;
  // Cancelling inside the first drive ends the run before the second drive is even asked about.
  host_.cancelOnceListed = true;
  SearchCriteria criteria = Files("*", "*");
  criteria.allDrives = true;
  EXPECT_EQ(Run(criteria), Names{"c/one.txt"});
  EXPECT_EQ(host_.questions.size(), 1u);
}

// Each mount point must end in "/", none may be /proc, /sys or anything under /proc, and "/" must
// be among them.
TEST(RealMountPoints, ListsTheRootAndNoKernelFileSystem) {
  const std::vector<std::string> roots = RealMountPoints();
  for (const std::string& root : roots) {
    EXPECT_EQ(root.back(), '/');
    EXPECT_FALSE(root.starts_with("/proc/") && root.size() > 6) << root;
    EXPECT_NE(root, "/proc/");
    EXPECT_NE(root, "/sys/");
  }
  EXPECT_NE(std::find(roots.begin(), roots.end(), "/"), roots.end());
}

}  // namespace
}  // namespace lorvane::testing
