/*
 * Tests two things: the two-digit date text, and the file report that GatherFileReport assembles
 * and FileReportText lays out. The fixture roots everything in a temporary tree. That tree holds a
 * windows directory for system association rows and QUENTARO.INI for extension descriptions. The
 * tree is also the current directory, so the report's last row is predictable. Each test writes
 * its table rows first, then the file and its modification time, and only then asks for the
 * report. A report never asks a content describer, so an unidentified type shows "Unable to
 * identify the file".
 */
#include "settings/settings.h"
#include "platform/profile.h"
#include "search_fixtures.h"
#include "viewer/document.h"
#include "viewer/file_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <utime.h>

using lorvane::FileDate;
using lorvane::FileDateText;
using search_testing::TempDir;

namespace {

// One case per row: name becomes the generated test name, text is the exact expected output.
struct DateRow {
  const char* name;
  FileDate date;
  std::string text;
};

class FileDateTextTest : public testing::TestWithParam<DateRow> {};

// Per the rows, the year keeps only its last two digits (1994 gives "94", 2000 gives "00") and
// every field is zero-padded, so month 4 and second 3 become "04" and "03".
TEST_P(FileDateTextTest, ShowsTwoDigitFields) { EXPECT_EQ(FileDateText(GetParam().date), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Rows, FileDateTextTest,
    testing::Values(DateRow{"NineteenNinetyFour", {1994, 4, 15, 9, 5, 3}, "94/04/15 09:05:03"},
                    DateRow{"YearTwoThousandFive", {2005, 12, 31, 23, 59, 58}, "05/12/31 23:59:58"},
                    DateRow{"YearTwoThousand", {2000, 1, 1, 0, 0, 0}, "00/01/01 00:00:00"}),
    [](const testing::TestParamInfo<DateRow>& p) { return p.param.name; });

// A file with a known modification time in local time.
void SetModified(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  // Zeroed first so the fields not set below hold no indeterminate values when mktime reads the
  // struct.
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0: 1994-04-15 becomes tm_year 94, tm_mon 3, tm_mday
  // 15.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies on that date, so the stored instant
  // reads back as the same local clock fields the report prints.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  utimbuf times{when, when};
  // A fatal assertion here leaves only this helper; the calling test goes on and fails later on
  // the date row instead.
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

class FileReportTest : public testing::Test {
 protected:
  void SetUp() override {
    windows_ = std::make_unique<search_testing::ScopedWindowsDirectory>(dir_.Path() / "windows");
    // Made before any test writes system profile rows, so WriteSystemProfileString has a directory
    // to write into.
    std::filesystem::create_directories(dir_.Path() / "windows");
    // Lives inside the temporary tree, so every test starts with no extension descriptions unless
    // it writes one.
    settingsPath_ = dir_.File("QUENTARO.INI");
    previousDir_ = std::filesystem::current_path();
    // Makes the report's Current Directory row equal dir_.Path(), which the expected strings end
    // with; TearDown switches back so other tests see their old directory.
    std::filesystem::current_path(dir_.Path());
  }
  void TearDown() override { std::filesystem::current_path(previousDir_); }

  std::string Report(const std::string& path, lorvane::FileType type) {
    // Built on each call, after the test has written its rows, and handed to the report only
    // through the extension lookup callback.
    const lorvane::SettingsStore store(settingsPath_);
    return lorvane::FileReportText(lorvane::GatherFileReport(
        path, type, [&store](std::string_view ext) { return store.ExtensionDescription(ext); }));
  }

  // Declared before windows_, so it is destroyed after it: the scoped windows directory is
  // released while its folder still exists.
  TempDir dir_;
  std::unique_ptr<search_testing::ScopedWindowsDirectory> windows_;
  std::string settingsPath_;
  std::filesystem::path previousDir_;
};

// The settings row is stored under TXT for notes.txt, and the report still shows it. Size 2048
// prints as [2k] because 2048 / 1024 = 2.
TEST_F(FileReportTest, KnownExtensionRowAndAssociationAreShown) {
  ASSERT_TRUE(platform::WriteProfileString(settingsPath_, "Extensions", "TXT", "Plain text document"));
  ASSERT_TRUE(platform::WriteSystemProfileString("Extensions", "txt", "notepad.exe ^.txt"));
  const std::string path = dir_.Write("notes.txt", std::string(2048, 'x'));
  SetModified(path, 1994, 4, 15, 9, 5, 3);
  EXPECT_EQ(Report(path, lorvane::FileType::Unknown),
            "Name             : " + path +
                "\r\n\r\nType             : Plain text document"
                "\r\nAssociation      : notepad.exe ^.txt"
                "\r\n\r\nSize             : 2048 bytes [2k]"
                "\r\nLast Modified    : 94/04/15 09:05:03"
                "\r\n\r\nCurrent Directory: " + dir_.Path().string());
}

// An association alone does not name the type. The Type row falls back while the Association row
// still shows the system entry; 8 bytes is [0k] because the division rounds down.
TEST_F(FileReportTest, AssociationWithoutADescriptionRowLeavesTheTypeUnidentified) {
  ASSERT_TRUE(platform::WriteSystemProfileString("Extensions", "log", "viewer.exe ^.log"));
  const std::string path = dir_.Write("run.log", "started\n");
  SetModified(path, 1999, 12, 31, 23, 59, 58);
  EXPECT_EQ(Report(path, lorvane::FileType::Unknown),
            "Name             : " + path +
                "\r\n\r\nType             : Unable to identify the file"
                "\r\nAssociation      : viewer.exe ^.log"
                "\r\n\r\nSize             : 8 bytes [0k]"
                "\r\nLast Modified    : 99/12/31 23:59:58"
                "\r\n\r\nCurrent Directory: " + dir_.Path().string());
}

// With no extension there is nothing to look up, so Association reads None; 1023 bytes, one short
// of 1024, still shows [0k].
TEST_F(FileReportTest, FileWithoutExtensionIsUnidentifiedAndUnassociated) {
  const std::string path = dir_.Write("README", std::string(1023, 'x'));
  SetModified(path, 2005, 6, 7, 18, 30, 44);
  EXPECT_EQ(Report(path, lorvane::FileType::Unknown),
            "Name             : " + path +
                "\r\n\r\nType             : Unable to identify the file"
                "\r\nAssociation      : None"
                "\r\n\r\nSize             : 1023 bytes [0k]"
                "\r\nLast Modified    : 05/06/07 18:30:44"
                "\r\n\r\nCurrent Directory: " + dir_.Path().string());
}

// Detection on the file's first bytes returns Gif, and the report given that type describes a GIF
// even though a BMP description row exists.
TEST_F(FileReportTest, FirstBytesWinOverTheExtension) {
  ASSERT_TRUE(platform::WriteProfileString(settingsPath_, "Extensions", "BMP", "Windows bitmap"));
  const std::string path = dir_.Write("PICTURE.BMP", "GIF89a");
  const std::string head = "GIF89a";
  const auto type = lorvane::DetectFileType(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  ASSERT_EQ(type, lorvane::FileType::Gif);
  const std::string report = Report(path, type);
  EXPECT_NE(report.find("\r\n\r\nType             : CompuServe GIF compressed Image\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Size             : 6 bytes [0k]"), std::string::npos);
}

// Both stored values are 60 characters; the report shows only the first 50 of each, followed
// directly by the line break.
TEST_F(FileReportTest, LongTableValuesAreCutAtFiftyCharacters) {
  ASSERT_TRUE(platform::WriteProfileString(settingsPath_, "Extensions", "dat", std::string(60, 'd')));
  ASSERT_TRUE(platform::WriteSystemProfileString("Extensions", "dat", std::string(60, 'a')));
  const std::string path = dir_.Write("x.dat", "x");
  const std::string report = Report(path, lorvane::FileType::Unknown);
  EXPECT_NE(report.find(": " + std::string(50, 'd') + "\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find(": " + std::string(50, 'a') + "\r\n"), std::string::npos) << report;
}

// Only the size and date rows depend on the file being present; each is replaced by the same
// sentence.
TEST_F(FileReportTest, FileGoneFromDiskSaysSoInsteadOfNumbers) {
  const std::string path = dir_.Write("gone.txt", "soon deleted");
  std::filesystem::remove(path);
  const std::string report = Report(path, lorvane::FileType::Unknown);
  EXPECT_NE(report.find("\r\n\r\nSize             : File no longer found on disk"
                        "\r\nLast Modified    : File no longer found on disk\r\n"),
            std::string::npos)
      << report;
}

// Each report reads the file again: after rewriting to 3000 bytes it shows [2k] (3000 / 1024 = 2),
// not the earlier 2 bytes.
TEST_F(FileReportTest, SizeAndDateAreReadAtTheMomentOfTheReport) {
  const std::string path = dir_.Write("grow.log", "12");
  EXPECT_NE(Report(path, lorvane::FileType::Unknown).find(": 2 bytes [0k]"), std::string::npos);
  dir_.Write("grow.log", std::string(3000, 'z'));
  EXPECT_NE(Report(path, lorvane::FileType::Unknown).find(": 3000 bytes [2k]"), std::string::npos);
}

// A row of the describer test: kind is the type detected from the first bytes, type the expected
// Type row text, contentAsked whether the content callback must receive the path.
struct ContentRow {
  const char* name;
  const char* file;
  lorvane::FileType kind;  // from the first bytes
  const char* settingsRow;  // nullptr: no row for the extension
  const char* type;
  bool contentAsked;
};

// Reuses FileReportTest's setup, so each row gets its own temporary tree, settings file and
// current directory.
class ContentDescriberTest : public FileReportTest, public testing::WithParamInterface<ContentRow> {};

// From the rows, a detected type wins over a settings row, a settings row wins over the content
// describer, and a file without an extension asks nothing.
TEST_P(ContentDescriberTest, TheContentIsAskedOnlyForAnExtensionNothingElseNamed) {
  const ContentRow& row = GetParam();
  const std::string path = dir_.Write(row.file, "data\n");
  if (row.settingsRow != nullptr) {
    // ExtensionOf(path) gives the key, so the row is stored under exactly the spelling the lookup
    // will receive.
    ASSERT_TRUE(platform::WriteProfileString(settingsPath_, "Extensions", lorvane::ExtensionOf(path),
                                             row.settingsRow));
  }
  const lorvane::SettingsStore store(settingsPath_);
  // Records every path handed to the content describer; comparing with exactly {path} also proves
  // it is asked at most once.
  std::vector<std::string> asked;
  const lorvane::FileReportInput input = lorvane::GatherFileReport(
      path, row.kind, [&store](std::string_view ext) { return store.ExtensionDescription(ext); },
      [&asked](const std::string& file) {
        asked.push_back(file);
        return std::string("described by content");
      });
  const std::string text = lorvane::FileReportText(input);
  EXPECT_NE(text.find(std::string("Type             : ") + row.type + "\r\n"), std::string::npos) << text;
  EXPECT_EQ(asked, row.contentAsked ? std::vector<std::string>{path} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ContentDescriberTest,
    testing::Values(
        ContentRow{"ExtensionWithoutARow", "run.sh", lorvane::FileType::Unknown, nullptr, "described by content", true},
        ContentRow{"SettingsRowWins", "run.sh", lorvane::FileType::Unknown, "Script", "Script", false},
        ContentRow{"TypeCodeWins", "pic.bmp", lorvane::FileType::Gif, nullptr, "CompuServe GIF compressed Image",
                   false},
        ContentRow{"NoExtensionStaysUnidentified", "README", lorvane::FileType::Unknown, nullptr, "Unable to identify the file",
                   false}),
    [](const testing::TestParamInfo<ContentRow>& p) { return p.param.name; });

}  // namespace
