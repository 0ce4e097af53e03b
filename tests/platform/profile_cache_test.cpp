// A settings file is read from disk once and kept parsed; it is read again only when it
// has changed on disk, and a write leaves the kept copy current.
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>

using platform::ProfileDiskReads;
using platform::ReadProfileKeys;
using platform::ReadProfileString;
using platform::WriteProfileString;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// About 10 MB: 4000 sections of 50 keys with long values.
std::string LargeProfile() {
  std::string text;
  const std::string filler(40, 'v');
  for (int s = 0; s < 4000; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 50; ++k) {
      text += "Key" + std::to_string(k) + "=" + filler + std::to_string(s * 100 + k) + "\r\n";
    }
  }
  return text;
}

void SetModificationTime(const std::string& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ProfileCache, ATenMegabyteFileIsReadOnceForAThousandKeyReads) {
  TempDir dir;
  const std::string path = dir.Write("big.ini", LargeProfile());
  ASSERT_GE(ReadFile(path).size(), 10u * 1000 * 1000);
  const std::uint64_t before = ProfileDiskReads();
  const std::string filler(40, 'v');
  for (int i = 0; i < 1000; ++i) {
    const int s = (i * 37) % 4000;
    const int k = i % 50;
    ASSERT_EQ(ReadProfileString(path, "section" + std::to_string(s), "KEY" + std::to_string(k), "", 256),
              filler + std::to_string(s * 100 + k))
        << i;
  }
  EXPECT_EQ(ReadProfileString(path, "Section3999", "Missing", "dflt", 256), "dflt");
  EXPECT_EQ(ReadProfileKeys(path, "Section7").size(), 50u);
  EXPECT_EQ(ProfileDiskReads() - before, 1u);
}

TEST(ProfileCache, AChangeOnDiskIsSeenByTheNextRead) {
  TempDir dir;
  const std::string path = dir.Write("p.ini", "[L]\nK=1\n");
  SetModificationTime(path, 1000000);
  const std::uint64_t before = ProfileDiskReads();
  EXPECT_EQ(ReadProfileString(path, "L", "K", "", 256), "1");
  EXPECT_EQ(ReadProfileString(path, "L", "K", "", 256), "1");
  EXPECT_EQ(ProfileDiskReads() - before, 1u);

  struct Row {
    const char* name;
    const char* contents;
    bool keepTime;  // rewritten in place with the old modification time put back
    const char* expected;
  };
  const Row rows[] = {
      {"another size", "[L]\nK=22\n", false, "22"},
      {"same size, new time", "[L]\nK=33\n", false, "33"},
      {"same size and time, new inode", "[L]\nK=44\n", true, "44"},
  };
  std::uint64_t reads = ProfileDiskReads();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.keepTime) {
      // Another program replaces the file with one of the same size and time.
      const std::string fresh = dir.Write("fresh.ini", row.contents);
      SetModificationTime(fresh, 2000000);
      ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    } else {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << row.contents;
      SetModificationTime(path, 2000000 + static_cast<long>(reads));
    }
    EXPECT_EQ(ReadProfileString(path, "L", "K", "", 256), row.expected);
    EXPECT_EQ(ReadProfileString(path, "L", "K", "", 256), row.expected);
    EXPECT_EQ(ProfileDiskReads() - reads, 1u);
    reads = ProfileDiskReads();
  }
}

TEST(ProfileCache, AWriteKeepsTheNewContentsWithoutReadingTheFileAgain) {
  TempDir dir;
  const std::string path = dir.Write("p.ini", "[Lorvane]\nA=1\n");
  const std::uint64_t before = ProfileDiskReads();
  EXPECT_EQ(ReadProfileString(path, "Lorvane", "A", "", 256), "1");
  ASSERT_TRUE(WriteProfileString(path, "Lorvane", "B", "2"));
  ASSERT_TRUE(WriteProfileString(path, "lorvane", "a", "3"));
  EXPECT_EQ(ReadProfileString(path, "Lorvane", "A", "", 256), "3");
  EXPECT_EQ(ReadProfileString(path, "Lorvane", "B", "", 256), "2");
  EXPECT_EQ(ProfileDiskReads() - before, 1u);
  EXPECT_EQ(ReadFile(path), "[Lorvane]\na=3\nB=2\n");

  // A file that another program changed after the last write is read before the next one,
  // so that program's change is kept.
  std::ofstream(path, std::ios::binary | std::ios::app) << "C=4\n";
  SetModificationTime(path, 3000000);
  ASSERT_TRUE(WriteProfileString(path, "Lorvane", "D", "5"));
  EXPECT_EQ(ReadFile(path), "[Lorvane]\na=3\nB=2\nC=4\nD=5\n");
  EXPECT_EQ(ReadProfileString(path, "Lorvane", "C", "", 256), "4");
  EXPECT_EQ(ProfileDiskReads() - before, 2u);
}

TEST(ProfileCache, AFileThatIsRemovedReadsAsDefaultsAndAFileThatComesBackIsRead) {
  TempDir dir;
  const std::string path = dir.Write("p.ini", "[L]\nK=1\n");
  EXPECT_EQ(ReadProfileString(path, "L", "K", "d", 256), "1");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(ReadProfileString(path, "L", "K", "d", 256), "d");
  dir.Write("p.ini", "[L]\nK=2\n");
  EXPECT_EQ(ReadProfileString(path, "L", "K", "d", 256), "2");
}

}  // namespace

namespace {

TEST(ProfileCache, KeysComeInFileOrderAsSpelledAcrossARepeatedSection) {
  TempDir dir;
  const std::string path =
      dir.Write("p.ini", "Loose=0\n[Devices]\nZeta=1\n;Hidden=2\nalpha=3\n[Other]\nX=4\n[DEVICES]\nMid=5\nZETA=6\n");
  EXPECT_EQ(ReadProfileKeys(path, "devices"), (std::vector<std::string>{"Zeta", "alpha", "Mid", "ZETA"}));
  EXPECT_EQ(ReadProfileString(path, "Devices", "zeta", "", 256), "1");
  EXPECT_EQ(ReadProfileString(path, "Devices", "MID", "", 256), "5");
  EXPECT_EQ(ReadProfileString(path, "Devices", "Hidden", "none", 256), "none");
  EXPECT_EQ(ReadProfileString(path, "", "Loose", "none", 256), "none");
}

// What the platform layer keeps lives in the host installed: a host of its own starts with
// no kept files, no handlers and no boxes counted, and the previous host has its own back
// once it is installed again.
TEST(PlatformHost, EachInstalledHostKeepsItsOwnProfilesHandlersAndCounts) {
  TempDir dir;
  const std::string path = dir.Write("kept.ini", "[S]\r\nK=v\r\n");
  ASSERT_EQ(ReadProfileString(path, "S", "K", "", 16), "v");
  const std::uint64_t readsBefore = ProfileDiskReads();
  const std::uint64_t boxesBefore = platform::MessageBoxesShown();
  int outerBoxes = 0;
  const platform::MessageBoxHandler outerHandler =
      platform::SetMessageBoxHandler([&outerBoxes](const platform::MessageBoxRequest&) {
        ++outerBoxes;
        return platform::BoxAnswer::No;
      });

  platform::Host inner;
  platform::Host* const outer = platform::InstallHost(&inner);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(&platform::CurrentHost(), &inner);
  EXPECT_EQ(ProfileDiskReads(), 0u);
  EXPECT_EQ(ReadProfileString(path, "S", "K", "", 16), "v");  // not kept here: read from disk
  EXPECT_EQ(ProfileDiskReads(), 1u);
  EXPECT_EQ(platform::MessageBoxesShown(), 0u);
  // No handler in this host: the box answers its default.
  EXPECT_TRUE(platform::QuestionBox("asked of the inner host"));
  EXPECT_EQ(platform::MessageBoxesShown(), 1u);
  EXPECT_EQ(outerBoxes, 0);

  EXPECT_EQ(platform::InstallHost(outer), &inner);
  EXPECT_EQ(ReadProfileString(path, "S", "K", "", 16), "v");  // still kept by the outer host
  EXPECT_EQ(ProfileDiskReads(), readsBefore);
  EXPECT_FALSE(platform::QuestionBox("asked of the outer host"));
  EXPECT_EQ(outerBoxes, 1);
  EXPECT_EQ(platform::MessageBoxesShown(), boxesBefore + 1);
  platform::SetMessageBoxHandler(outerHandler);
}

}  // namespace
