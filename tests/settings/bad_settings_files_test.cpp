// Settings files that cannot be read (a directory, a FIFO, an endless device, a loop of
// symbolic links, a folder that may not be searched) read as defaults at once and are
// reported once; writes that cannot be carried out are reported once and change nothing.
#include "platform/profile.h"
#include "settings/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::BoxRecorder;
using testing_support::TempDir;

// Each row gives a way to make an unreadable settings file, the reason text expected at the end of
// the message, and whether only non-root users are stopped, since permission bits do not stop
// root.
struct BadFileRow {
  const char* name;
  // Puts the bad file in place and returns the path the program reads.
  std::string (*make)(const TempDir& dir);
  const char* reason;
  bool stopsOnlyUnprivilegedUsers;
};

std::string MakeDirectory(const TempDir& dir) {
  fs::create_directory(dir.Path() / "QUENTARO.INI");
  return dir.File("QUENTARO.INI");
}
std::string MakeFifo(const TempDir& dir) {
  const std::string path = dir.File("QUENTARO.INI");
  // When mkfifo fails the row returns an empty path, which the test rejects rather than going on
  // to test a missing file.
  return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}
std::string MakeLinkToDevZero(const TempDir& dir) {
  // The link makes the settings path an endless device, so reading it to the end would never
  // finish.
  fs::create_symlink("/dev/zero", dir.Path() / "QUENTARO.INI");
  return dir.File("QUENTARO.INI");
}
std::string MakeSymlinkLoop(const TempDir& dir) {
  // The two links point at each other, so resolving either name fails with too many levels of
  // symbolic links.
  fs::create_symlink("other", dir.Path() / "QUENTARO.INI");
  fs::create_symlink("QUENTARO.INI", dir.Path() / "other");
  return dir.File("QUENTARO.INI");
}
std::string MakeUnsearchableFolder(const TempDir& dir) {
  fs::create_directory(dir.Path() / "locked");
  const std::string path = dir.Write("locked/QUENTARO.INI", "[Lorvane]\nViewType=Hex\n");
  // Without owner_exec the file inside cannot be reached although it exists. Its content would set
  // the view type to Hex, so reading the Ascii default shows it was not read.
  fs::permissions(dir.Path() / "locked", fs::perms::owner_read | fs::perms::owner_write);
  return path;
}

const BadFileRow kBadFiles[] = {
    {"Directory", MakeDirectory, "it is a directory", false},
    {"FifoWithoutAWriter", MakeFifo, "not a regular file", false},
    {"LinkToDevZero", MakeLinkToDevZero, "not a regular file", false},
    {"SymbolicLinkLoop", MakeSymlinkLoop, "Too many levels of symbolic links", false},
    {"FolderWithoutSearchPermission", MakeUnsearchableFolder, "Permission denied", true},
};

class BadSettingsFile : public testing::TestWithParam<BadFileRow> {
 protected:
  void TearDown() override {
    // Let the temp folder be removed again.
    std::error_code ignored;
    // Search permission is given back so TempDir can delete the folder; the error is ignored
    // because only one row makes that folder.
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_all, ignored);
  }
  TempDir dir_;
};

TEST_P(BadSettingsFile, GivesEveryDefaultAndIsReportedOnce) {
  const BadFileRow& row = GetParam();
  if (row.stopsOnlyUnprivilegedUsers && geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop root; the command-line test runs this row as an "
                    "unprivileged user";
  }
  const std::string path = row.make(dir_);
  ASSERT_FALSE(path.empty());
  // Recording starts after the bad file is made, so the one expected box covers all five reads:
  // the failure is reported once, however many reads meet it.
  BoxRecorder boxes;

  const lorvane::SettingsStore store(path);
  lorvane::Settings settings;
  store.ReadConstruction(settings);
  store.ReadSetUp(settings);
  EXPECT_EQ(settings.viewType, lorvane::ViewMode::Ascii);
  EXPECT_EQ(settings.maxViews, 25);
  EXPECT_EQ(settings.tabLength, 8);
  EXPECT_FALSE(settings.placement.saved);
  EXPECT_EQ(store.ReadPrintSettings().fontType, 0);
  // The low-level profile reader also finds no keys in the section, not just the settings layer.
  EXPECT_TRUE(platform::ReadProfileKeys(path, "Lorvane").empty());

  const std::vector<std::string> expected = {"Can not read settings from " + path + ": " + row.reason};
  EXPECT_EQ(boxes.Texts(), expected);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].caption, "Lorvane Error");
}

TEST_P(BadSettingsFile, IsNotTakenOverWhenLocatingTheSettings) {
  const BadFileRow& row = GetParam();
  if (row.stopsOnlyUnprivilegedUsers) {
    GTEST_SKIP() << "the settings are located in the current directory, which is searchable";
  }
  ASSERT_FALSE(row.make(dir_).empty());
  BoxRecorder boxes;
  // A local copy that cannot be read is treated like no copy: Locate returns the bare file name
  // and reports the failure in a single box.
  EXPECT_EQ(lorvane::SettingsStore::Locate(dir_.Path()), std::string(lorvane::kSettingsFileName));
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadSettingsFile, testing::ValuesIn(kBadFiles),
                         [](const auto& r) { return std::string(r.param.name); });

struct WriteFailureRow {
  const char* name;
  std::string (*make)(const TempDir& dir);
  const char* reason;
};

// Root may write into any folder, read-only or not; a folder that is a plain file stops
// everyone.
std::string ParentIsAPlainFile(const TempDir& dir) { return dir.Write("plain", "x") + "/QUENTARO.INI"; }

// Unlike the read rows there is no permission row, since root writes into read-only folders; a
// parent that is a plain file stops every user instead.
const WriteFailureRow kWriteFailures[] = {
    {"ParentIsAPlainFile", ParentIsAPlainFile, "Not a directory"},
    {"Directory", MakeDirectory, "it is a directory"},
    {"FifoWithoutAWriter", MakeFifo, "not a regular file"},
    {"LinkToDevZero", MakeLinkToDevZero, "not a regular file"},
    {"SymbolicLinkLoop", MakeSymlinkLoop, "Too many levels of symbolic links"},
};

class UnwritableSettingsFile : public testing::TestWithParam<WriteFailureRow> {};

TEST_P(UnwritableSettingsFile, SaysOnceThatTheSettingsCannotBeSavedAndChangesNothing) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  ASSERT_FALSE(path.empty());
  BoxRecorder boxes;
  const lorvane::SettingsStore store(path);
  // Three different writes fail, yet the expected box list below holds a single message.
  EXPECT_FALSE(store.WriteSwitch("StatusLine", false));
  EXPECT_FALSE(store.WriteInteger("MaxViews", 3));
  EXPECT_FALSE(store.WritePrintSettings({}));
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"Can not save settings to " + path + ": " + GetParam().reason});
  // No temporary file was left beside the bad one.
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    // Any entry named like the settings file plus a dot suffix counts as a leftover stage of a
    // write; the bad file itself, named exactly QUENTARO.INI, does not match.
    EXPECT_FALSE(entry.path().filename().string().starts_with("QUENTARO.INI."));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, UnwritableSettingsFile, testing::ValuesIn(kWriteFailures),
                         [](const auto& r) { return std::string(r.param.name); });

}  // namespace
