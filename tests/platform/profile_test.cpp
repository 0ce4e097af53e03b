/*
 * Tests ReadProfileString and WriteProfileString against INI files written into a fresh temporary
 * folder. Reads are table-driven: each row gives the file text, section, key, default and
 * capacity, and the returned string must equal the row's expected value. Writes are also
 * table-driven and compare the whole file afterwards, so any change to another line, line end or
 * comment fails. The remaining tests cover missing files, capacity cuts, file modes, refused
 * writes, bare names, symbolic links and two threads writing at once.
 */
#include "platform/profile.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>

using platform::ReadProfileString;
using platform::WriteProfileString;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// capacity counts a terminating byte, so at most capacity − 1 bytes come back: capacity 7 on
// "Zelkonx" gives the 6 bytes "Zelkon", and a default of 8 bytes with capacity 4 gives 3.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* fallback;
  std::size_t capacity;
  const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, AnswersAsTheOldProfileFunctionsDid) {
  const ReadCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("p.ini", c.file);
  EXPECT_EQ(ReadProfileString(path, c.section, c.key, c.fallback, c.capacity), c.expected);
}

// The rows encode several read rules. Section and key names ignore case. Blanks around the key and
// value are trimmed, but blanks inside the value are kept. Lines without '=' or starting with ';'
// are skipped. The first of duplicate keys wins, and only the first '=' splits key from value.
// Value bytes come back unchanged, and an empty value is returned as "" rather than as the
// default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"present", "[Lorvane]\nViewType=Hex\n", "Lorvane", "ViewType", "Ascii", 256, "Hex"},
        ReadCase{"absentGivesDefault", "[Lorvane]\nOther=1\n", "Lorvane", "ViewType", "Ascii", 256, "Ascii"},
        ReadCase{"emptyValueIsNotAbsent", "[Lorvane]\nViewType=\n", "Lorvane", "ViewType", "Ascii", 256, ""},
        ReadCase{"sectionAndKeyIgnoreCase", "[LORVANE]\nviewtype=Hex\n", "Lorvane", "ViewType", "", 256, "Hex"},
        ReadCase{"capacityCutsToOneLess", "[L]\nCustomer=Zelkonx\n", "L", "Customer", "", 7, "Zelkon"},
        ReadCase{"defaultIsCutToo", "[L]\n", "L", "K", "abcdefgh", 4, "abc"},
        ReadCase{"crlfLineEnds", "[L]\r\nK=v\r\nJ=w\r\n", "L", "J", "", 256, "w"},
        ReadCase{"noFinalNewline", "[L]\nK=last", "L", "K", "", 256, "last"},
        ReadCase{"blanksAroundEquals", "[L]\n  K  =  v w  \n", "L", "K", "", 256, "v w"},
        ReadCase{"garbageAndMissingEqualsSkipped", "[L]\n\x01\xff garbage\nnoequals\nK=1\n", "L", "K", "", 256, "1"},
        ReadCase{"keyInOtherSectionIgnored", "[A]\nK=a\n[L]\nJ=1\n", "L", "K", "d", 256, "d"},
        ReadCase{"firstOfDuplicateKeys", "[L]\nK=1\nK=2\n", "L", "K", "", 256, "1"},
        ReadCase{"binaryValueBytesKept", "[L]\nK=\x80\x90\n", "L", "K", "", 256, "\x80\x90"},
        ReadCase{"commentLineNotAKey", "[L]\n;K=1\n", "L", "K", "d", 256, "d"},
        ReadCase{"valueWithEquals", "[L]\nK=a=b\n", "L", "K", "", 256, "a=b"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ProfileRead, MissingFileGivesDefault) {
  TempDir dir;
  EXPECT_EQ(ReadProfileString(dir.File("none.ini"), "L", "K", "dflt", 256), "dflt");
}

// A 100000-byte value read with capacity 256 comes back as exactly 255 bytes.
TEST(ProfileRead, HugeValueIsCutToCapacity) {
  TempDir dir;
  const std::string path = dir.Write("p.ini", "[L]\nK=" + std::string(100000, 'x') + "\n");
  EXPECT_EQ(ReadProfileString(path, "L", "K", "", 256), std::string(255, 'x'));
}

// The file text before one WriteProfileString call, the arguments of that call, and the whole text
// the file must hold afterwards.
struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheOneKey) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("p.ini", c.before);
  ASSERT_TRUE(WriteProfileString(path, c.section, c.key, c.value));
  EXPECT_EQ(ReadFile(path), c.after);
}

// A matched key line is rewritten with the spelling the write gives. A new key goes after the
// section's last key, before the blank line that precedes the next section. A missing section is
// appended at the end, after a newline is supplied if the file lacked one. A line break in a value
// drops everything from the break on, so no second key can be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"replacesKeyHoweverSpelled", "[Lorvane]\nExpandtabs=False\nX=1\n", "lorvane", "ExpandTabs",
                  "True", "[Lorvane]\nExpandTabs=True\nX=1\n"},
        WriteCase{"appendsToSectionBeforeTheNext", "[A]\nK=1\n\n[B]\nJ=2\n", "A", "N", "v",
                  "[A]\nK=1\nN=v\n\n[B]\nJ=2\n"},
        WriteCase{"addsSectionAtEnd", "[A]\nK=1", "B", "N", "v", "[A]\nK=1\n[B]\nN=v\n"},
        WriteCase{"keepsCrlfAndOtherLines", "; note\r\n[A]\r\nK=1\r\n\x01junk\r\nJ=2\r\n", "A", "J", "3",
                  "; note\r\n[A]\r\nK=1\r\n\x01junk\r\nJ=3\r\n"},
        WriteCase{"emptyFile", "", "Lorvane", "K", "v", "[Lorvane]\nK=v\n"},
        WriteCase{"lineBreakInValueCannotAddKeys", "[A]\n", "A", "K", "v\nInjected=1", "[A]\nK=v\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Writing to a path that does not exist creates the file, and reading it back ignores the case of
// the section and the key.
TEST(ProfileWrite, CreatesTheFileAndReadsBack) {
  TempDir dir;
  const std::string path = dir.File("new.ini");
  ASSERT_TRUE(WriteProfileString(path, "Lorvane", "File1", "/tmp/a b"));
  EXPECT_EQ(ReadProfileString(path, "LORVANE", "file1", "", 80), "/tmp/a b");
}

// The second write differs only in the case of the key, so it replaces the first line with the new
// spelling instead of adding a second key.
TEST(ProfileWrite, TurningASwitchOffAndOnLeavesOneKey) {
  TempDir dir;
  const std::string path = dir.File("q.ini");
  ASSERT_TRUE(WriteProfileString(path, "Lorvane", "Expandtabs", "False"));
  ASSERT_TRUE(WriteProfileString(path, "Lorvane", "ExpandTabs", "True"));
  EXPECT_EQ(ReadFile(path), "[Lorvane]\nExpandTabs=True\n");
}

// The file's 0600 mode must survive a write. The second half checks that a write which cannot be
// carried out returns false and leaves the blocking file unchanged.
TEST(ProfileWrite, KeepsPermissionsAndFailsWithoutTouchingTheFile) {
  TempDir dir;
  const std::string path = dir.Write("p.ini", "[A]\nK=1\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(WriteProfileString(path, "A", "K", "2"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A profile whose folder cannot hold a new file: its parent is a plain file.
  const std::string blocked = dir.Write("plain", "x") + "/p.ini";
  // dir.Write returns the plain file's path, so appending "/p.ini" names a file inside a file,
  // which cannot be created.
  EXPECT_FALSE(WriteProfileString(blocked, "A", "K", "v"));
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

// ScopedWindowsDirectory points the Windows directory at the temporary folder for this scope, so a
// name without a folder is written there. ReadSystemProfileString then finds no such key and
// returns its default.
TEST(ProfileWrite, BareNameResolvesInTheWindowsDirectory) {
  TempDir dir;
  testing_support::ScopedWindowsDirectory windir(dir.Path());
  ASSERT_TRUE(WriteProfileString("QUENTARO.INI", "Lorvane", "K", "v"));
  EXPECT_EQ(ReadFile(dir.File("QUENTARO.INI")), "[Lorvane]\nK=v\n");
  EXPECT_EQ(platform::ReadSystemProfileString("Extensions", "txt", "none", 256), "none");
}

// The link target is relative to the link's own folder, so "../real.ini" resolves to the file
// written above. The write must change that file and leave the link a link, not replace it with a
// regular file.
TEST(ProfileWrite, AWriteThroughASymbolicLinkUpdatesTheLinkedFile) {
  TempDir dir;
  const std::string real = dir.Write("real.ini", "[Lorvane]\nA=1\n");
  std::filesystem::create_directory(dir.Path() / "links");
  const std::filesystem::path link = dir.Path() / "links" / "QUENTARO.INI";
  std::filesystem::create_symlink("../real.ini", link);
  ASSERT_TRUE(WriteProfileString(link.string(), "Lorvane", "B", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[Lorvane]\nA=1\nB=2\n");
  EXPECT_EQ(ReadProfileString(link.string(), "Lorvane", "B", "", 80), "2");
}

// Each write reads the file, changes one key and replaces the file, so two writers running at once
// could overwrite each other's keys. After 150 writes from each thread, all 300 keys must read
// back as "x".
TEST(ProfileWrite, TwoWritersAtOnceKeepEveryOneOfTheirKeys) {
  TempDir dir;
  const std::string path = dir.Write("shared.ini", "[Lorvane]\n");
  constexpr int kKeysEach = 150;
  // Each writer stands for a running program; each write reads, changes and replaces.
  auto writer = [&path](const char* prefix) {
    for (int i = 0; i < kKeysEach; ++i) {
      EXPECT_TRUE(WriteProfileString(path, "Lorvane", prefix + std::to_string(i), "x"));
    }
  };
  std::thread first(writer, "First");
  std::thread second(writer, "Second");
  first.join();
  second.join();
  int missing = 0;
  for (const char* prefix : {"First", "Second"}) {
    for (int i = 0; i < kKeysEach; ++i) {
      if (ReadProfileString(path, "Lorvane", prefix + std::to_string(i), "", 8) != "x") ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
